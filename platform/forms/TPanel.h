#pragma once

#include <QWidget>

enum TBevelCut { bvNone = 0, bvLowered = 1, bvRaised = 2 };

// A panel: a plain area in its own colour, with an optional one-pixel outer bevel.
class TPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
public:
    explicit TPanel(QWidget* parent = nullptr);

    int BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(int bevel);
    // An invalid colour means the button face of the palette.
    QColor Color() const { return FColor; }
    void SetColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FBevelOuter = bvRaised;
    QColor FColor;
};
