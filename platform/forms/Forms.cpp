/*
 * Implements a form's life as a window: loading, placing, showing, modal running, keys and
 * closing. Loaded expects the stored properties and child controls to be there already. Showing
 * places the form, lays it out, runs OnShow and then sets the focus. ShowModal runs a nested event
 * loop that ends through SetModalResult; FModalLoop is set only during that time, and closeEvent
 * uses it to tell a modal form from an ordinary one.
 */
#include "Forms.h"

#include "Accessibility.h"
#include "Align.h"
#include "Application.h"
#include "ProgramFont.h"
#include "TButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    InstallAccessibility();
    setFont(ProgramFont());
}

TForm::~TForm() {
    if (FModalLoop)
        FModalLoop->quit();
}

void TForm::SetModalResult(int result) {
    FModalResult = result;
    if (result == mrNone || !FModalLoop)
        return;
    // As in the form library, the modal loop looks at the result once the message that
    // set it has been handled, so a handler may still change it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Both are checked again because, before this queued call runs, a handler may have put
            // the result back to mrNone or the loop may have ended.
            if (FModalResult != mrNone && FModalLoop)
                FModalLoop->quit();
        },
        Qt::QueuedConnection);
}

int TForm::ShowModal() {
    // A QPointer, since that window may be destroyed while the modal loop runs.
    QPointer<QWidget> previouslyActive = QApplication::activeWindow();
    // Cleared before show(), because OnShow runs inside it and may already set a result.
    FModalResult = mrNone;
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    FModalLoop = &loop;
    // A dialog still open when the application ends, ends as cancelled.
    const auto quitConnection = QObject::connect(qApp, &QCoreApplication::aboutToQuit, this,
                                                 [this] { SetModalResult(mrCancel); });
    show();
    activateWindow();
    // A result set by OnShow means the dialog is finished, so the loop is not entered.
    if (FModalResult == mrNone)
        loop.exec(QEventLoop::DialogExec);
    QObject::disconnect(quitConnection);
    // The loop is a local variable, so the pointer must not outlive this call.
    FModalLoop = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    if (previouslyActive)
        previouslyActive->activateWindow();
    return FModalResult;
}

void TForm::Loaded() {
    const QString position = property("Position").toString();
    if (position == QLatin1String("poMainFormCenter"))
        Position = TPosition::poMainFormCenter;
    else if (position == QLatin1String("poDesigned"))
        Position = TPosition::poDesigned;
    const QVariant left = property("Left");
    const QVariant top = property("Top");
    if (left.isValid() && top.isValid())
        move(left.toInt(), top.toInt());
    BindPublishedHandlers(this);
    // Must come before Realign: the margins are taken from the designed geometry, which Realign
    // may change.
    RecordAnchors(this);
    Realign(this);
}

TEventField TForm::PublishedEvent(const QByteArray& name) {
    if (name == "OnShow")
        return &OnShow;
    if (name == "OnClose")
        return &OnClose;
    return {};
}

QPoint TForm::CenteredPosition(const QRect& mainFrame, const QSize& outerSize) {
    // Integer division truncates toward zero, as the form library does.
    const int left = mainFrame.left() + (mainFrame.width() - outerSize.width()) / 2;
    // A main frame at (100, 50) of 800x600 and a form of 400x300 give (300, 200). A form much
    // larger than the main frame could give negative values, which are raised to 0.
    const int top = mainFrame.top() + (mainFrame.height() - outerSize.height()) / 2;
    return {std::max(0, left), std::max(0, top)};
}

void TForm::PlaceOnShow() {
    if (Position != TPosition::poMainFormCenter)
        return;
    QRect mainFrame;
    QSize frameExtra;
    // The main form cannot be centred on itself, so it is centred on the primary screen, as is a
    // form shown when there is no main form.
    const TForm* mainForm = Application ? Application->MainForm() : nullptr;
    if (mainForm && mainForm != this) {
        mainFrame = mainForm->frameGeometry();
        // This window has no frame yet; assume it will get one like the main form's.
        frameExtra = mainFrame.size() - mainForm->size();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        mainFrame = screen->geometry();
    }
    move(CenteredPosition(mainFrame, size() + frameExtra));
}

// Placed only when going from hidden to shown, so showing a visible form again does not move it
// back, and before the base call, so it does not appear elsewhere first.
void TForm::setVisible(bool visible) {
    if (visible && !isVisible())
        PlaceOnShow();
    QWidget::setVisible(visible);
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance on restoring a minimised
    // window; OnShow must not run again for them.
    if (event->spontaneous())
        return;
    Realign(this);
    if (OnShow)
        Dispatch([this] { OnShow(this); });
    // Comes after OnShow so that a focus chosen by the handler is kept.
    if (!focusWidget())
        FocusFirstControl();
}

// The focus chain is a ring, so coming back to the form means that no control was suitable.
void TForm::FocusFirstControl() {
    QWidget* candidate = nextInFocusChain();
    while (candidate && candidate != this) {
        if ((candidate->focusPolicy() & Qt::TabFocus) && candidate->isEnabled() &&
            candidate->isVisibleTo(this) && candidate->window() == this) {
            candidate->setFocus(Qt::TabFocusReason);
            return;
        }
        candidate = candidate->nextInFocusChain();
    }
}

void TForm::closeEvent(QCloseEvent* event) {
    if (FModalLoop) {
        // The close box, Alt+F4 and closing from code end a modal form as cancelled.
        event->ignore();
        // The event is ignored because ShowModal hides the form itself once its loop ends. OnClose
        // does not run on this path.
        SetModalResult(mrCancel);
        return;
    }
    // Hiding is the default; if OnClose throws before changing the action, Dispatch reports the
    // error and the form still closes.
    TCloseAction action = TCloseAction::caHide;
    if (OnClose)
        Dispatch([&] { OnClose(this, action); });
    if (action == TCloseAction::caNone) {
        event->ignore();
        return;
    }
    event->accept();
    if (Application && Application->MainForm() == this)
        Application->MainFormClosed();
}

// Takes the first usable match. Hidden or disabled buttons are passed over, so Enter cannot click
// them.
TButton* TForm::DefaultButton() const {
    for (TButton* button : findChildren<TButton*>())
        if (button->Default() && button->isVisibleTo(this) && button->isEnabled())
            return button;
    return nullptr;
}

TButton* TForm::CancelButton() const {
    for (TButton* button : findChildren<TButton*>())
        if (button->Cancel() && button->isVisibleTo(this) && button->isEnabled())
            return button;
    return nullptr;
}

bool TForm::ClickMnemonic(const QString& text) {
    // Builds the same Alt combination that QKeySequence::mnemonic reads from a caption: "s" gives
    // Alt+S, which matches "&Save". The text must not be empty, which keyPressEvent ensures by
    // passing a single character.
    const QKeySequence wanted(Qt::ALT | QKeySequence(text.toUpper())[0].key());
    for (TButton* button : findChildren<TButton*>())
        if (button->isVisibleTo(this) && button->isEnabled() &&
            QKeySequence::mnemonic(button->text()) == wanted) {
            button->setFocus(Qt::ShortcutFocusReason);
            button->click();
            return true;
        }
    return false;
}

// Keys reach the form when the focused control did not take them.
void TForm::keyPressEvent(QKeyEvent* event) {
    // Enter on the numeric keypad carries KeypadModifier; without removing it, that key would not
    // count as unmodified.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (TButton* button = DefaultButton()) {
                button->click();
                return;
            }
            break;
        case Qt::Key_Escape:
            if (TButton* button = CancelButton()) {
                button->click();
                return;
            }
            break;
        default:
            // An access letter alone works while the focus is on a control that takes
            // no typed characters.
            if (qobject_cast<QAbstractButton*>(focusWidget()) && event->text().size() == 1 &&
                event->text()[0].isLetterOrNumber() && ClickMnemonic(event->text()))
                return;
            break;
        }
    }
    QWidget::keyPressEvent(event);
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Realign goes through nested containers too, so the form's own resize event is enough to lay
    // out everything below it.
    Realign(this);
}
