/*
 * Finds the program's own libraries and data files on disk and opens a library the first time a
 * symbol of it is asked for. Both lookups turn the folders from PlacesFor into candidate paths and
 * take the first that is a file; when none is, the same list goes into the error text. The folder
 * override is shared by the whole process under its own mutex, while each module guards its
 * library with another, so a slow opening of one module does not hold up the rest.
 */
#include "OnDemandModule.h"

#include "SysUtils.h"

#include <QFileInfo>

namespace {

struct TFolders {
    std::mutex Mutex;
    QStringList Chosen;
};

// Built on first use, which the language makes thread-safe, so even a call during static
// initialization finds it ready.
TFolders& Folders() {
    static TFolders folders;
    return folders;
}

// Beside the executable first, then where the program's package installs them.
QStringList PlacesFor(const char* installed) {
    {
        // The test and the copy happen under one lock, so the caller gets a whole list even while
        // SetProgramFileFolders replaces it.
        std::lock_guard lock(Folders().Mutex);
        if (!Folders().Chosen.isEmpty())
            return Folders().Chosen;
    }
    return {ExtractFilePath(ExecutableFileName()), QString::fromUtf8(installed)};
}

// ExtractFilePath leaves a separator at the end and an installed folder may have none: "/opt/x/"
// and "/opt/x" both give "/opt/x/name".
QString InFolder(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QString LookedAt(const QStringList& files) {
    return QStringLiteral("looked for %1").arg(files.join(QStringLiteral(", ")));
}

QString FirstPresent(const QStringList& files) {
    for (const QString& file : files)
        if (QFileInfo(file).isFile())
            return file;
    return {};
}

} // namespace

TOnDemandModule::TOnDemandModule(QString baseName) : FBaseName(std::move(baseName)) {}

QStringList TOnDemandModule::Places() const {
#if defined(Q_OS_WIN)
    const QString file = FBaseName + QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
    const QString file = QStringLiteral("lib") + FBaseName + QStringLiteral(".dylib");
#else
    const QString file = QStringLiteral("lib") + FBaseName + QStringLiteral(".so");
#endif
    QStringList files;
    for (const QString& folder : PlacesFor(LANYE_MODULE_DIR))
        files << InFolder(folder, file);
    return files;
}

// Takes no lock, since it reads only the constant base name. The answer is a snapshot: a later
// Resolve looks again and may differ.
bool TOnDemandModule::Present(QString* why) const {
    const QStringList files = Places();
    if (!FirstPresent(files).isEmpty())
        return true;
    if (why)
        *why = QStringLiteral("module %1 missing: %2").arg(FBaseName, LookedAt(files));
    return false;
}

QFunctionPointer TOnDemandModule::Resolve(const char* symbol, QString* error) {
    // Held through the load, so a second caller waits and then finds the library open instead of
    // loading it again.
    std::lock_guard lock(FMutex);
    QString why;
    // Until it is open it is looked for again each time: it may have been installed since.
    if (!FLibrary.isLoaded()) {
        const QStringList files = Places();
        const QString file = FirstPresent(files);
        if (file.isEmpty()) {
            why = QStringLiteral("module %1 missing: %2").arg(FBaseName, LookedAt(files));
        } else {
            FLibrary.setFileName(file);
            // Its symbols stay its own, and it is never unloaded: threads may still run in it
            // when the program ends.
            FLibrary.setLoadHints(QLibrary::PreventUnloadHint);
            if (!FLibrary.load())
                why = QStringLiteral("module %1 could not be opened: %2")
                          .arg(file, FLibrary.errorString());
        }
    }
    QFunctionPointer address = FLibrary.isLoaded() ? FLibrary.resolve(symbol) : nullptr;
    // An empty why here means the library is open and only the symbol is lacking; the earlier
    // reasons must not be overwritten.
    if (!address && why.isEmpty())
        why = QStringLiteral("module %1 has no %2")
                  .arg(FLibrary.fileName(), QString::fromLatin1(symbol));
    if (!address && error)
        *error = why;
    return address;
}

QString ProgramDataFile(const QString& relative, QString* why) {
    QStringList files;
    for (const QString& folder : PlacesFor(LANYE_DATA_DIR))
        files << InFolder(folder, relative);
    const QString file = FirstPresent(files);
    if (file.isEmpty() && why)
        *why = QStringLiteral("%1 missing: %2").arg(relative, LookedAt(files));
    return file;
}

// Affects later lookups only: a module already open is not looked for again.
void SetProgramFileFolders(const QStringList& folders) {
    std::lock_guard lock(Folders().Mutex);
    Folders().Chosen = folders;
}
