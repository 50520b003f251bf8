// Renders a window to an image without a display (works on the offscreen
// platform), so windows can be reviewed from tests and tools.
// A hidden window is given the size it opens at first (sizeForOpening); it
// stays hidden.
#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace kx::forms {

QImage renderWidget(QWidget &widget);
// Writes a PNG; returns false when it cannot be written.
bool saveScreenshot(QWidget &widget, const QString &pngPath);
// When KX_SCREENSHOT_DIR is set, writes <dir>/<name>.png and returns its path;
// otherwise does nothing and returns an empty text.
QString screenshotIfRequested(QWidget &widget, const QString &name);

}  // namespace kx::forms
