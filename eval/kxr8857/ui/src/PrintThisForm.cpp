/*
 * Prints a picture of a window at its on-screen size. printThisForm renders the widget, checks for
 * a printer, lets the user choose one and hands the picture to printImage, which scales it from
 * screen to printer dots and paints it. The printer lookup and the dialog both go through one
 * shared set of hooks, so setPrintHooks can replace either.
 */
#include "kxr8857ui/PrintThisForm.h"

#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include "kx/forms/screenshot.h"
#include "kxr8857/dialogs.h"
#include "kxr8857ui/EvalForms.h"

namespace kxr8857ui {

namespace {

PrintHooks& hooks()
{
    // Built on the first call and returned by reference, so setPrintHooks changes what later calls
    // see; an unset hook falls back to Qt.
    static PrintHooks h;
    return h;
}

bool anyPrinter()
{
    if (hooks().printerAvailable)
        return hooks().printerAvailable();
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

bool choosePrinter(QPrinter& printer, QWidget* parent)
{
    if (hooks().choose)
        return hooks().choose(printer, parent);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print This Form"));
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

void setPrintHooks(PrintHooks h) { hooks() = std::move(h); }

bool printImage(const QImage& image, int screenDpiX, int screenDpiY, QPrinter& printer)
{
    // A screen DPI of 0 would divide by zero below.
    if (image.isNull() || screenDpiX <= 0 || screenDpiY <= 0)
        return false;
    // The window's size on paper in the printer's dots, as it measures on screen.
    const double formWidth = double(image.width()) * printer.resolution() / screenDpiX;
    // For example 960 pixels at 96 DPI on a 1200 DPI printer give 960 * 1200 / 96 = 12000 dots,
    // ten inches on both.
    const double formHeight = double(image.height()) * printer.resolution() / screenDpiY;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const kxr8857::PrintSize size = kxr8857::printSize(formWidth, formHeight, page.width());
    if (size.width <= 0 || size.height <= 0)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, int(size.width), int(size.height)), image);
    return painter.end();
}

void printThisForm(QWidget& form, EvalForms& forms)
{
    // Pictured before any dialog can cover it.
    const QImage image = kx::forms::renderWidget(form);
    if (!anyPrinter()) {
        forms.message("No printer is installed, so the front panel cannot be printed. Install a "
                      "printer and choose Print This Form again.",
                      kx::forms::Icon::Exclamation);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(form.windowTitle());
    // Cancelling the dialog ends quietly, without a message.
    if (!choosePrinter(printer, &form))
        return;
    if (!printImage(image, form.logicalDpiX(), form.logicalDpiY(), printer))
        forms.message("The front panel could not be printed on \"" + printer.printerName().toStdString() +
                          "\".",
                      kx::forms::Icon::Exclamation);
}

}  // namespace kxr8857ui
