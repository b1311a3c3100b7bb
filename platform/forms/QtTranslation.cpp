/*
 * Loads Qt's base translation from the folder Qt reports for its translations and hands it to the
 * application, or logs a warning and reports failure.
 */
#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcTranslation, "lanye.translation")

} // namespace

bool InstallQtTranslation(QCoreApplication& application) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        qCWarning(lcTranslation)
            << "Qt's Chinese translation qtbase_zh_CN.qm is not in" << folder
            << "(package qt6-translations-l10n): standard buttons stay English";
        return false;
    }
    // installTranslator does not take ownership, so the application becomes the parent and deletes
    // the translator; until here the unique_ptr frees it if loading fails.
    translator->setParent(&application);
    return QCoreApplication::installTranslator(translator.release());
}
