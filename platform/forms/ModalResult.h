#pragma once

class QWidget;

enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

// What a control may set on the window it lies on: the modal result. A form is one; a
// button sets it when clicked, knowing nothing else of forms.
class TModalResultOwner {
public:
    virtual void SetModalResult(int result) = 0;

protected:
    ~TModalResultOwner() = default;
};

// The modal result owner of the window the control lies on, or nullptr.
TModalResultOwner* ModalResultOwnerOf(const QWidget* control);
