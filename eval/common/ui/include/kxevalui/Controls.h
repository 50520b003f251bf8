// The control types the shared windows use, in one place.
#pragma once

#include <QLabel>

#include "kx/forms/regcaption.h"
#include "kx/forms/toggle.h"

namespace kxeval {

using Toggle = kx::forms::Toggle;
using CaptionLabel = kx::forms::RegisterCaption;

// A label that reports mouse clicks (the front panel's frequency and status
// labels open windows).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr);
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace kxeval
