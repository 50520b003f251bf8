/*
 * Prints a picture of a window, scaled from its size on screen to the printer's dots.
 * printThisForm takes the picture, looks for a printer, lets the user choose one and passes both
 * to printImage, which gets its target from printedRect. The printer search and the choice can be
 * replaced through one shared set of hooks.
 */
#include "kxevalui/PrintThisForm.h"

#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <climits>

#include "kx/forms/screenshot.h"
#include "kxeval/print_size.h"
#include "kxevalui/EvalForms.h"

namespace kxeval {

namespace {

// Built on first use and shared by every caller in the process; there is no lock around it.
PrintHooks& hooks()
{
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

// Returns an empty rectangle for a null image, a resolution of zero or less, or a size that does
// not fit, and printImage takes that as failure.
QRect printedRect(const QImage& image, int screenDpiX, int screenDpiY, int printerDpi, int printableWidth)
{
    if (image.isNull() || screenDpiX <= 0 || screenDpiY <= 0 || printerDpi <= 0)
        return {};
    // The window's size on paper in the printer's dots, as it measures on screen.
    // A picture taken on a high-density screen has more pixels than the window
    // has units: its device-independent size is the window's.
    const QSizeF onScreen = image.deviceIndependentSize();
    // Units over screen dpi give inches, times printer dpi give dots: 960 units at 96 dpi on a 600
    // dpi printer make 6000 dots.
    const double formWidth = onScreen.width() * printerDpi / screenDpiX;
    const double formHeight = onScreen.height() * printerDpi / screenDpiY;
    const kxeval::PrintSize size = kxeval::printSize(formWidth, formHeight, printableWidth);
    // Tested before the narrowing below, as a value beyond INT_MAX would not survive the
    // conversion to int.
    if (size.width <= 0 || size.height <= 0 || size.width > INT_MAX || size.height > INT_MAX)
        return {};
    return QRect(0, 0, int(size.width), int(size.height));
}

bool printImage(const QImage& image, int screenDpiX, int screenDpiY, QPrinter& printer)
{
    // Asked for at the printer's own resolution, so the printable width is in the same dots as the
    // picture's size.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect target = printedRect(image, screenDpiX, screenDpiY, printer.resolution(), page.width());
    // Leaves before the painter begins, so no print job is started for an empty picture.
    if (target.isEmpty())
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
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
    // Cancelling the dialog is not a failure and ends without a message.
    if (!choosePrinter(printer, &form))
        return;
    if (!printImage(image, form.logicalDpiX(), form.logicalDpiY(), printer))
        forms.message("The front panel could not be printed on \"" + printer.printerName().toStdString() +
                          "\".",
                      kx::forms::Icon::Exclamation);
}

}  // namespace kxeval
