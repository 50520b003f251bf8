/*
 * A label that emits clicked() when the left button is released inside it; dragging off before
 * letting go cancels the click.
 */
#include "kxr8857ui/Controls.h"

#include <QMouseEvent>

namespace kxr8857ui {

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

}  // namespace kxr8857ui
