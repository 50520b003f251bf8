#include "kx/forms/screenshot.h"

#include <QDir>
#include <QWidget>

#include "kx/forms/form.h"

namespace kx::forms {

QImage renderWidget(QWidget &widget)
{
    widget.ensurePolished();
    if (!widget.isVisible())
        sizeForOpening(widget);
    return widget.grab().toImage();
}

bool saveScreenshot(QWidget &widget, const QString &pngPath)
{
    const QImage image = renderWidget(widget);
    return !image.isNull() && image.save(pngPath, "PNG");
}

QString screenshotIfRequested(QWidget &widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR");
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return {};
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    return saveScreenshot(widget, path) ? path : QString();
}

}  // namespace kx::forms
