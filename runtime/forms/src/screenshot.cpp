#include "kx/forms/screenshot.h"

#include <QDir>
#include <QLayout>
#include <QWidget>

namespace kx::forms {

QImage renderWidget(QWidget &widget)
{
    widget.ensurePolished();
    if (!widget.isVisible()) {
        if (widget.layout())
            widget.layout()->activate();
        if (widget.size().isEmpty() || widget.testAttribute(Qt::WA_Resized) == false)
            widget.adjustSize();
    }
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
