/*
 * Draws a rotary knob with captioned positions around it and lets mouse and keyboard turn it. The
 * position is the value of QAbstractSlider, from 0 to the number of captions less one, and each
 * change of it is passed on through Turned. angleOf maps a position to an angle for painting, and
 * positionAt maps a point back to a position for the mouse. The radii are worked out from the font
 * and the widest caption, so a change of captions must be followed by updateGeometry and update.
 */
#include "kx/forms/selector.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kx::forms {
namespace {
// The positions sweep clockwise from lower left (225 degrees) to lower right (-45 degrees).
constexpr double startAngle = 225.0;
constexpr double sweep = 270.0;
constexpr int tickGap = 6;
}  // namespace

Selector::Selector(QWidget *parent) : QAbstractSlider(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setPositionCount(2);
    setPageStep(1);
    connect(this, &QAbstractSlider::valueChanged, this, &Selector::Turned);
}

void Selector::setPositionCount(int count)
{
    count = std::max(1, count);
    while (captions_.size() > count)
        captions_.removeLast();
    // New captions are their own index: growing from 2 to 4 adds "2" and "3" and keeps the first
    // two.
    while (captions_.size() < count)
        captions_.append(QString::number(captions_.size()));
    // Pulls the value back into range as well: going from 5 positions to 3 with value 4 leaves 2
    // and reports the change through Turned.
    setRange(0, count - 1);
    updateGeometry();
    update();
}

void Selector::setSelectionCaption(const QString &text)
{
    // selectionID_ names the caption to replace; an index outside the list is ignored.
    if (selectionID_ < 0 || selectionID_ >= captions_.size())
        return;
    captions_[selectionID_] = text;
    updateGeometry();
    update();
}

// Degrees run counter-clockwise from the right, so four positions lie at 225, 135, 45 and -45. A
// single position points straight up, which also avoids dividing by zero.
double Selector::angleOf(int position) const
{
    const int n = positionCount();
    if (n <= 1)
        return 90.0;
    return startAngle - sweep * position / (n - 1);
}

namespace {
int widestCaption(const QStringList &captions, const QFontMetrics &fm)
{
    int widest = 0;
    for (const QString &c : captions)
        widest = std::max(widest, fm.horizontalAdvance(c));
    return widest;
}
}  // namespace

int Selector::captionRadius() const
{
    const QFontMetrics fm(font());
    const int half = std::max(widestCaption(captions_, fm), fm.height()) / 2;
    const int smallest = std::max(18, fm.height() * 3 / 2) + tickGap + 4 + half;
    // Neighbouring captions must not touch: the circle they sit on grows with
    // their number and width.
    const int n = positionCount();
    // Angle between neighbours in radians; dividing the room a caption needs by it gives the
    // radius. With 10 positions, a widest caption of 40 and a font height of 16, the step is 0.524
    // and the room 48, so the radius is 92 rather than the smallest, 54.
    const double step = n > 1 ? sweep / (n - 1) * std::numbers::pi / 180.0 : 2 * std::numbers::pi;
    const int spaced = int(std::ceil((2 * half + fm.height() / 2.0) / step));
    return std::max(smallest, spaced);
}

int Selector::knobRadius() const
{
    const QFontMetrics fm(font());
    const int half = std::max(widestCaption(captions_, fm), fm.height()) / 2;
    const int cr = captionRadius();
    // The upper bound is never below the lower one, as std::clamp requires, because captionRadius
    // returns at least `smallest`, built from the same terms. In the example above the knob gets
    // 92 * 11 / 20 = 50, within 24 to 62.
    return std::clamp(cr * 11 / 20, std::max(18, fm.height() * 3 / 2), cr - tickGap - 4 - half);
}

QSize Selector::sizeHint() const
{
    const QFontMetrics fm(font());
    const int widest = widestCaption(captions_, fm);
    const int r = captionRadius();
    return {2 * r + widest + 8, 2 * r + fm.height() + 8};
}

int Selector::positionAt(QPointF point) const
{
    const QPointF c = QRectF(rect()).center();
    const double dx = point.x() - c.x(), dy = c.y() - point.y();
    const int n = positionCount();
    // The exact centre has no direction, so the current position stays.
    if (n <= 1 || (dx == 0 && dy == 0))
        return value();
    const double a = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    double t = std::fmod(startAngle - a + 720.0, 360.0);  // degrees clockwise from position 0
    // The gap runs from 270 to 360 degrees: below 315 the last position is nearer, from there on
    // position 0. Within the sweep, a point straight above the centre gives 135, which with five
    // positions is 135 * 4 / 270 = 2.
    if (t > sweep)  // the gap at the bottom: the nearer end
        return t < sweep + (360.0 - sweep) / 2 ? n - 1 : 0;
    return std::clamp(int(std::lround(t * (n - 1) / sweep)), 0, n - 1);
}

void Selector::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const bool enabled = isEnabled();
    const QPointF c = QRectF(rect()).center();
    const double kr = knobRadius();
    const double cr = captionRadius();
    const QFontMetrics fm(font());
    const double textHalf = std::max(widestCaption(captions_, fm), fm.height()) / 2.0;
    // Widget y grows downwards while the angles run counter-clockwise, hence the minus on the
    // sine.
    auto at = [&](double deg, double radius) {
        const double rad = deg * std::numbers::pi / 180.0;
        return QPointF(c.x() + radius * std::cos(rad), c.y() - radius * std::sin(rad));
    };

    for (int i = 0; i < positionCount(); ++i) {
        const double a = angleOf(i);
        const bool current = i == value();
        p.setPen(QPen(pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText),
                      current ? 2.0 : 1.0));
        // The tick ends 3 pixels short of the caption, but reaches at least tickGap from the
        // knob's edge.
        p.drawLine(at(a, kr + 2), at(a, std::max(kr + tickGap, cr - textHalf - 3)));
        QFont f = font();
        f.setBold(current);
        p.setFont(f);
        const QPointF tc = at(a, cr);
        const QRectF box(tc.x() - cr, tc.y() - fm.height() / 2.0, 2 * cr, fm.height());
        p.drawText(box, Qt::AlignCenter, captions_[i]);
    }

    QRadialGradient g(c - QPointF(kr / 3, kr / 3), kr * 1.6);
    g.setColorAt(0, pal.color(QPalette::Light));
    g.setColorAt(1, pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Button).darker(125));
    p.setPen(QPen(pal.color(QPalette::Shadow), 1));
    p.setBrush(g);
    p.drawEllipse(c, kr, kr);

    // The pointer shows the position.
    p.setPen(QPen(enabled ? QColor(200, 30, 30) : pal.color(QPalette::Disabled, QPalette::WindowText), 3,
                  Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(angleOf(value()), kr * 0.25), at(angleOf(value()), kr - 3));

    if (hasFocus()) {
        p.setPen(QPen(pal.color(QPalette::Highlight), 1.5, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, kr + 1.5, kr + 1.5);
    }
}

void Selector::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // setValue reports only real changes, so dragging within one position does not repeat Turned.
    setValue(positionAt(event->position()));
    event->accept();
}

void Selector::mouseMoveEvent(QMouseEvent *event)
{
    // A move event names no single button, so the held ones are tested.
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    setValue(positionAt(event->position()));
    event->accept();
}

void Selector::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    // setValue keeps to the range, so a step past either end stays there rather than wrapping
    // round.
    case Qt::Key_Up: setValue(value() + singleStep()); break;
    case Qt::Key_Left:
    case Qt::Key_Down: setValue(value() - singleStep()); break;
    case Qt::Key_PageUp: setValue(value() + pageStep()); break;
    case Qt::Key_PageDown: setValue(value() - pageStep()); break;
    case Qt::Key_Home: setValue(minimum()); break;
    case Qt::Key_End: setValue(maximum()); break;
    default: QAbstractSlider::keyPressEvent(event); return;
    }
    event->accept();
}

}  // namespace kx::forms
