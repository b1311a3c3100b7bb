#pragma once

#include <QLineEdit>

// A single-line text box.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);
};
