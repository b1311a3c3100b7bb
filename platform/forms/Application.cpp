/*
 * Owns the program's forms, runs the message loop and turns errors into boxes. The constructor
 * publishes the object through the global pointer that Dispatch and ShowMessage use. Forms are
 * added before Run, which shows the first one and destroys them all after the loop. Errors from
 * event handlers pass from Dispatch to HandleException and on to ShowException, where a seam can
 * stand in for the modal box.
 */
#include "Application.h"

#include "Exception.h"
#include "Forms.h"
#include "Icons.h"
#include "ProgramFont.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <cstdio>

TApplication* Application = nullptr;

TApplication::TApplication() {
    Application = this;
}

TApplication::~TApplication() {
    // Destroyed while Application still points here, so that code run by the forms' destructors
    // can reach it.
    FForms.clear();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize() {
    // Qt would otherwise end the loop when the last window closes; here MainFormClosed asks for
    // the end.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("lanye-camera"));
    // Message boxes too use the font the layouts were designed with.
    QApplication::setFont(ProgramFont());
    QApplication::setWindowIcon(ResourceIcon(QStringLiteral("MAINICON")));
}

void TApplication::AddForm(std::unique_ptr<TForm> form) {
    if (!FMainForm)
        FMainForm = form.get();
    FForms.push_back(std::move(form));
}

int TApplication::Run() {
    if (FMainForm) {
        FMainForm->show();
        QApplication::exec();
    }
    FForms.clear();
    FMainForm = nullptr;
    return 0;
}

void TApplication::MainFormClosed() {
    QApplication::quit();
}

void TApplication::HandleException(const std::exception& error) {
    // The program's own exceptions carry a QString; the what() of others is bytes, decoded in the
    // local encoding.
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        ShowException(own->Message());
    else
        ShowException(QString::fromLocal8Bit(error.what()));
}

void TApplication::ShowException(const QString& message) {
    const QString text = ErrorBoxText(message);
    if (BoxObserver)
        BoxObserver(Title, text);
    if (ErrorBoxSeam) {
        ErrorBoxSeam(Title, text);
        return;
    }
    MakeErrorBox(Title, text)->exec();
}

void TApplication::ShowMessageBox(const QString& text) {
    if (BoxObserver)
        BoxObserver(Title, text);
    if (MessageBoxSeam) {
        MessageBoxSeam(Title, text);
        return;
    }
    MakeMessageBox(Title, text)->exec();
}

// The texts hold paths, folder and file names that anyone may have typed: they are never
// read as markup, so nothing in them becomes a link.
std::unique_ptr<QMessageBox> MakeErrorBox(const QString& caption, const QString& text) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    return box;
}

std::unique_ptr<QMessageBox> MakeMessageBox(const QString& caption, const QString& text) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    // The simple box keeps its own "OK", whatever language Qt's standard buttons speak.
    box->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box->setEscapeButton(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    // Long texts wrap at half the available screen width, for example 960px of 1920.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        box->setStyleSheet(QStringLiteral("QLabel { max-width: %1px; }")
                               .arg(screen->availableGeometry().width() / 2));
    return box;
}

// "Failed" becomes "Failed." and "Failed?" becomes "Failed?.", while "Failed!" stays as it is,
// since "!" has a lower code than ".".
QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

// Reporting has try blocks of its own: an exception leaving this noexcept function would terminate
// the program.
void Dispatch(const std::function<void()>& handler) noexcept {
    try {
        handler();
        return;
    } catch (const std::exception& error) {
        try {
            if (Application) {
                Application->HandleException(error);
                return;
            }
        } catch (...) {
        }
        // Reached when there is no application object or when the report itself threw.
        std::fprintf(stderr, "%s\n", error.what());
    } catch (...) {
        // Something thrown that is no std::exception has no text to show, so the box is empty.
        try {
            if (Application)
                Application->ShowException(QString());
        } catch (...) {
        }
    }
}

void ShowMessage(const QString& text) {
    if (Application)
        Application->ShowMessageBox(text);
}
