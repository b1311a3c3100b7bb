#pragma once

#include <QLabel>

// A static caption, drawn on its parent's background at the top left of its bounds.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);
};
