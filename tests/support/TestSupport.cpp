/*
 * Replaces the application's two boxes with lambdas that record their texts, drives a modal form
 * from a timer, and points AppPath at a temporary folder for one object's lifetime. The timer is
 * queued first because ShowModal blocks. It then fires inside the form's own event loop.
 */
#include "support/TestSupport.h"

#include "Forms.h"
#include "UntConfig.h"

#include <QTimer>

TestApplication::TestApplication() {
    Initialize();
    Title = QStringLiteral("澜页软件");
    MessageBoxSeam = [this](const QString& caption, const QString& text) {
        lastCaption = caption;
        messages << text;
    };
    ErrorBoxSeam = [this](const QString& caption, const QString& text) {
        lastCaption = caption;
        errors << text;
    };
}

void TestApplication::clearBoxes() {
    messages.clear();
    errors.clear();
    lastCaption.clear();
}

int showModalAndDrive(TForm& form, const std::function<void()>& drive) {
    QTimer::singleShot(0, &form, [&form, drive] {
        if (!form.isVisible())
            return;
        drive();
        // A driver that leaves the form open closes it, so a failing test cannot hang.
        QTimer::singleShot(0, &form, [&form] {
            // A result the driver has set, such as mrOk, is kept.
            if (form.IsModal() && form.ModalResult() == mrNone)
                form.SetModalResult(99);
        });
    });
    return form.ShowModal();
}

TemporaryProgramFolder::TemporaryProgramFolder() {
    AppPath = path();
}

TemporaryProgramFolder::~TemporaryProgramFolder() {
    AppPath.clear();
}

QString TemporaryProgramFolder::path() const {
    return FDir.path() + QLatin1Char('/');
}
