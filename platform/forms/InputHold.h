#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// While it lives, the user's input (mouse, keys, wheel, touch, context menus) reaches only
// the given widgets and their children, and no shortcut fires: the rest of the program acts on none of it, as
// while it is busy. Requests to close a window are not input and still arrive, so a
// window can be closed while the program works through events of its own.
class TInputHold : public QObject {
public:
    explicit TInputHold(QList<QWidget*> open);
    ~TInputHold() override;

    TInputHold(const TInputHold&) = delete;
    TInputHold& operator=(const TInputHold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QWidget>> FOpen;
};
