#pragma once

#include "Application.h"
#include "UntConfig.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>

class TForm;

// The application object of a test, with both boxes recorded instead of shown.
class TestApplication : public TApplication {
public:
    TestApplication();

    QStringList messages; // texts of ShowMessage
    QStringList errors;   // texts of the error box, as shown
    QString lastCaption;

    void clearBoxes();
};

// Shows the form modally and runs drive() once it is on screen; returns the result.
int showModalAndDrive(TForm& form, const std::function<void()>& drive);

// The visible top-level widget of type W, if any.
template <class W> W* visibleWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* typed = qobject_cast<W*>(w); typed && typed->isVisible())
            return typed;
    return nullptr;
}

// Runs the program's start-up of the settings unit on a temporary program folder.
class TemporaryProgramFolder {
public:
    TemporaryProgramFolder();
    ~TemporaryProgramFolder();
    QString path() const; // ends in a separator, like AppPath
    QString file(const QString& name) const { return path() + name; }

private:
    QTemporaryDir FDir;
};

// The program's settings object while a test runs: AppConfig from construction to
// destruction, read from the program folder of the moment.
class ScopedAppConfig {
public:
    ScopedAppConfig() { AppConfig = &FConfig; }
    ~ScopedAppConfig() { AppConfig = nullptr; }
    ScopedAppConfig(const ScopedAppConfig&) = delete;
    ScopedAppConfig& operator=(const ScopedAppConfig&) = delete;

private:
    TConfig FConfig;
};
