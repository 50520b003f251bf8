// Printing an image of a window (the front panel's "Print This Form"): the
// user picks a printer in Qt's print dialog; the window is drawn at the top
// left of the page at its own size, or scaled down to the page width when wider.
#pragma once

#include <functional>

#include <QRect>

class QImage;
class QPrinter;
class QWidget;

namespace kxeval {

class EvalForms;

// Where printImage draws image on the page, in printer dots from the top left
// of the printable area: the window's size as it measures on screen, or scaled
// down to printableWidth when wider. Empty when there is nothing to draw.
QRect printedRect(const QImage& image, int screenDpiX, int screenDpiY, int printerDpi, int printableWidth);

// Draws image, a picture of a window at the resolution of `screen`, on one
// page of printer. False when nothing could be drawn (no page or empty image).
bool printImage(const QImage& image, int screenDpiX, int screenDpiY, QPrinter& printer);

// The menu command: pictures `form`, asks for a printer and prints. Tells the
// user when no printer is installed.
void printThisForm(QWidget& form, EvalForms& forms);

// How the printer is found, replaceable in tests.
struct PrintHooks {
    std::function<bool()> printerAvailable;          // any printer installed?
    std::function<bool(QPrinter&, QWidget*)> choose;  // the print dialog; false: cancelled
};
// Replaces the hooks; default-constructed hooks restore the real ones.
void setPrintHooks(PrintHooks hooks);

}  // namespace kxeval
