// On/off toggle switch of the front panels. value() is true when on; Toggled
// runs whenever the value changes, by mouse, keyboard (Space) or setValue().
#pragma once

#include <QAbstractButton>

namespace kx::forms {

class Toggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit Toggle(QWidget *parent = nullptr);

    bool value() const { return isChecked(); }
    void setValue(bool on) { setChecked(on); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void Toggled(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
};

}  // namespace kx::forms
