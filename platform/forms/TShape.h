#pragma once

#include <QWidget>

// A rectangle outlined along its first and last rows and columns with a one-pixel dotted
// line of alternating dark and light dashes; nothing else is painted, so what lies below
// shows through.
//
// Left, Top, Width and Height (in the parent's coordinates) are kept as set, also when
// the width or height is negative: the rectangle shown is then the one between (Left, Top)
// and (Left + Width, Top + Height). A width or height of 0 shows nothing. Only a shape
// with a positive width and height takes the mouse presses over its bounds.
class TShape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
public:
    explicit TShape(QWidget* parent = nullptr);

    int Left() const { return FLeft; }
    void SetLeft(int left);
    int Top() const { return FTop; }
    void SetTop(int top);
    int Width() const { return FWidth; }
    void SetWidth(int width);
    int Height() const { return FHeight; }
    void SetHeight(int height);

    // The rectangle shown, in the parent's coordinates; empty when nothing is shown.
    QRect Outline() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Place();

    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
};
