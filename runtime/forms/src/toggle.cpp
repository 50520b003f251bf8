/*
 * Sizes and paints a two-state switch on top of QAbstractButton, which keeps the checked state and
 * handles clicks and keys. The constructor makes the button checkable and relays its toggled
 * signal as Toggled. sizeHint and paintEvent share one geometry: the 2-pixel margin on each side
 * of the track is the 4 that the hint adds to h.
 */
#include "kx/forms/toggle.h"

#include <QPainter>
#include <QPainterPath>

namespace kx::forms {

Toggle::Toggle(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // toggled fires when the state changes, by a click or from code; setting the state it already
    // has emits nothing.
    connect(this, &QAbstractButton::toggled, this, &Toggle::Toggled);
}

QSize Toggle::sizeHint() const
{
    const QFontMetrics fm(font());
    const int h = std::max(22, fm.height() + 8);
    const int textW = std::max(fm.horizontalAdvance(QStringLiteral("OFF")),
                               fm.horizontalAdvance(QStringLiteral("ON")));
    // With h = 22 the widget is 26 high, the track 22, r 11 and the knob 18 wide, which leaves the
    // word textW + 8.5. The word is measured in the plain font but painted bold, so that spare
    // width has to cover the difference.
    return {h + textW + 16, h + 4};
}

void Toggle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const bool on = isChecked();
    const bool enabled = isEnabled();

    const QRectF track = QRectF(rect()).adjusted(2, 2, -2, -2);
    const double r = track.height() / 2;
    QColor fill = on ? QColor(46, 160, 67) : pal.color(QPalette::Mid);
    if (!enabled)
        fill = pal.color(QPalette::Disabled, QPalette::Button);
    p.setPen(QPen(pal.color(QPalette::Shadow), 1));
    p.setBrush(fill);
    p.drawRoundedRect(track, r, r);

    // The word sits on the side the knob has left.
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(enabled ? (on ? QColor(Qt::white) : pal.color(QPalette::ButtonText))
                     : pal.color(QPalette::Disabled, QPalette::ButtonText));
    const QRectF knob = on ? QRectF(track.right() - 2 * r + 2, track.top() + 2, 2 * r - 4, 2 * r - 4)
                           : QRectF(track.left() + 2, track.top() + 2, 2 * r - 4, 2 * r - 4);
    const QRectF textArea = on ? QRectF(track.left() + r / 2, track.top(), knob.left() - track.left() - r / 2, track.height())
                               : QRectF(knob.right(), track.top(), track.right() - knob.right() - r / 2, track.height());
    p.drawText(textArea, Qt::AlignCenter, on ? QStringLiteral("ON") : QStringLiteral("OFF"));

    p.setPen(QPen(pal.color(QPalette::Dark), 1));
    p.setBrush(enabled ? pal.color(QPalette::Light) : pal.color(QPalette::Disabled, QPalette::Light));
    p.drawEllipse(knob);

    if (hasFocus()) {
        p.setPen(QPen(pal.color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        // One pixel outside the track, so the radius grows by one to keep the corners concentric.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r + 1, r + 1);
    }
}

}  // namespace kx::forms
