#pragma once

#include <QLabel>
#include <QStringList>

// A static caption, drawn on its parent's background at the top left of its bounds.
// With word wrap on, lines break only at spaces, as the layouts were written for: a run
// of characters without spaces moves whole to the next line, and is broken between
// characters only when it is wider than a line by itself. The spaces at a break are
// not shown.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);

    // The lines that a wrapped caption is shown in.
    QStringList WrappedLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
