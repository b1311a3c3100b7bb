/*
 * Declares a purely decorative widget whose shape and style are plain integer properties, so that
 * a layout can set them by number; each setter stores the value and asks for a repaint.
 */
#pragma once

#include <QWidget>

// Painting treats a shape other than 1 or 2 as a box, and a style other than 0 as raised.
enum TBevelShape { bsBox = 0, bsTopLine = 1, bsBottomLine = 2 };
enum TBevelStyle { bsLowered = 0, bsRaised = 1 };

// An etched line or box: a button-shadow line beside a button-highlight line.
class TBevel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Shape READ Shape WRITE SetShape)
    Q_PROPERTY(int Style READ Style WRITE SetStyle)
public:
    explicit TBevel(QWidget* parent = nullptr);

    int Shape() const { return FShape; }
    void SetShape(int shape);
    int Style() const { return FStyle; }
    void SetStyle(int style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FShape = bsBox;
    int FStyle = bsLowered;
};
