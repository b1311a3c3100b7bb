#pragma once

#include "PublishedEvents.h"

#include <QPushButton>

// A push button with the form library's modal result, default and cancel settings. A
// click sets its form's modal result from the button, then runs OnClick.
class TButton : public QPushButton, public TPublishedEvents {
    Q_OBJECT
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
public:
    explicit TButton(QWidget* parent = nullptr);

    int ModalResult() const { return FModalResult; }
    void SetModalResult(int result) { FModalResult = result; }
    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }

    TNotifyEvent OnClick;
    TEventField PublishedEvent(const QByteArray& name) override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Click();

    int FModalResult = 0;
    bool FDefault = false;
    bool FCancel = false;
};
