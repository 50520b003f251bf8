// Tab order that follows what the window shows: orderTabsByLayout(window)
// chains every control that takes the focus by Tab in the order a reader
// meets them, derived from the layouts, so it does not depend on the order in
// which the controls were created or on which of them are shown at the moment.
//
// Inside a frame (a group box) the controls go top to bottom, left to right
// within a row. Outside frames the window is read as columns of frames: a
// part that splits into columns is read column by column, left to right; a
// part that does not, row by row. A grid is read by its cells, a box layout in
// its direction; a container without a layout by its children's geometry.
// A control no layout places (a hidden spare) comes last.
#pragma once

#include <QList>

class QWidget;

namespace kx::forms {

// The controls of `window` that Tab reaches, in reading order (hidden or
// disabled ones included: Tab skips them while they are).
QList<QWidget *> readingOrder(QWidget *window);
// Sets the window's tab order to readingOrder(window).
void orderTabsByLayout(QWidget *window);

}  // namespace kx::forms
