/*
 * A label that works as a button: only a left release inside its rectangle emits clicked, so
 * dragging off cancels.
 */
#include "kxevalui/Controls.h"

#include <QMouseEvent>

namespace kxeval {

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

}  // namespace kxeval
