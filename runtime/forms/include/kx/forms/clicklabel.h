// A label that opens something: a left click, or Space/Enter while it has the
// focus, raises `clicked`. It takes the focus by Tab and by click, and draws a
// focus frame while it has it, so a keyboard user sees where they are.
#pragma once

#include <QLabel>

namespace kx::forms {

class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString &text, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

}  // namespace kx::forms
