#pragma once

#include <QPlainTextEdit>

// A multi-line text box. It keeps Enter and Esc for itself, so they do not reach the
// form's default and cancel buttons.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
