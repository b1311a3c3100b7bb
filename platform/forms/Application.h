#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QMessageBox;
class TForm;

// The application object: title, forms, message loop and the global error report.
// Every effect that waits for a person goes through a seam that tests replace.
class TApplication {
public:
    using BoxSeam = std::function<void(const QString& caption, const QString& text)>;

    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    QString Title;

    void Initialize();

    // Creates a form owned by the application; the first one becomes the main form.
    template <class F> void CreateForm(F*& reference) {
        auto form = std::make_unique<F>();
        reference = form.get();
        AddForm(std::move(form));
    }
    TForm* MainForm() const { return FMainForm; }

    // Shows the main form and runs the message loop until it closes; then destroys
    // every form the application owns. Returns the process's exit code.
    int Run();

    // The global error report for an error that escaped a handler.
    void HandleException(const std::exception& error);
    void ShowException(const QString& message);

    // The simple message box of the program.
    void ShowMessageBox(const QString& text);

    // Seams: when set, they receive the boxes' captions and texts instead of a real box.
    BoxSeam MessageBoxSeam;
    BoxSeam ErrorBoxSeam;
    // Told of every box before it is shown, seam or not (the end-to-end test logs them).
    BoxSeam BoxObserver;

    void MainFormClosed();

private:
    void AddForm(std::unique_ptr<TForm> form);

    std::vector<std::unique_ptr<TForm>> FForms;
    TForm* FMainForm = nullptr;
};

extern TApplication* Application;

// Text of the error box: the message, with "." appended when it is not empty and its
// last character's code is above that of ".".
QString ErrorBoxText(const QString& message);

// The error box and the simple message box, not yet shown. Their text is plain text.
std::unique_ptr<QMessageBox> MakeErrorBox(const QString& caption, const QString& text);
std::unique_ptr<QMessageBox> MakeMessageBox(const QString& caption, const QString& text);

// Runs an event handler of the program: an error that escapes it ends the handler only
// and is reported by the application; it never unwinds through the toolkit.
void Dispatch(const std::function<void()>& handler) noexcept;

// The simple message box: no icon, the application title as caption, one "OK" button.
void ShowMessage(const QString& text);
