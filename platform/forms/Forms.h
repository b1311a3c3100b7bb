#pragma once

#include "ModalResult.h"
#include "PublishedEvents.h"

#include <QWidget>

class QEventLoop;
class TButton;

enum class TPosition { poDesigned, poMainFormCenter };

// A window of the program: a top-level widget with the form library's modal showing,
// modal results, placement, keyboard rules and alignment of its controls.
class TForm : public QWidget, public TPublishedEvents, public TModalResultOwner {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    int ModalResult() const { return FModalResult; }
    void SetModalResult(int result) override;

    // Shows the form modally; returns when the modal result is no longer 0.
    int ShowModal();
    bool IsModal() const { return FModalLoop != nullptr; }

    TPosition Position = TPosition::poDesigned;
    TNotifyEvent OnShow;
    TCloseEvent OnClose;

    // Runs once a stored layout has been applied: takes the layout's form settings
    // (dynamic properties "Position", "Left", "Top"), binds the handlers it names,
    // remembers the anchors at the designed size and aligns the controls.
    void Loaded();

    TEventField PublishedEvent(const QByteArray& name) override;

    // Where a form of this outer size is centred over the main form (or the screen),
    // halves truncated toward zero and negative results clamped to 0.
    static QPoint CenteredPosition(const QRect& mainFrame, const QSize& outerSize);

    TButton* DefaultButton() const;
    TButton* CancelButton() const;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceOnShow();
    void FocusFirstControl();
    bool ClickMnemonic(const QString& text);

    int FModalResult = mrNone;
    QEventLoop* FModalLoop = nullptr;
};
