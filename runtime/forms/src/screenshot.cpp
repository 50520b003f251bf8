#include "kx/forms/screenshot.h"

#include <QDir>
#include <QLayout>
#include <QWidget>

#include "kx/forms/form.h"

namespace kx::forms {

namespace {

// A change since the event loop last ran (a new text, a bigger font) has only
// asked for a new layout, one window level per turn of the loop; lay out now,
// inner layouts first, so a picture never shows the layout of a moment before.
void layOutNow(QWidget &window)
{
    const QList<QWidget *> inner = window.findChildren<QWidget *>();
    for (auto it = inner.crbegin(); it != inner.crend(); ++it)  // descendants before ancestors
        if (QLayout *layout = (*it)->layout())
            layout->activate();
    if (QLayout *layout = window.layout())
        layout->activate();
}

}  // namespace

QImage renderWidget(QWidget &widget)
{
    widget.ensurePolished();
    if (!widget.isVisible())
        sizeForOpening(widget);
    layOutNow(widget);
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
