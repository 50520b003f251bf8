// Renders the library's own controls to PNG files so their look can be reviewed
// without a display: forms-gallery <folder> (run with QT_QPA_PLATFORM=offscreen).
#include "kx/forms/form.h"
#include "kx/forms/regcaption.h"
#include "kx/forms/screenshot.h"
#include "kx/forms/selector.h"
#include "kx/forms/toggle.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include <cstdio>

using namespace kx::forms;

namespace {

// Shows the toggle in its different states: row 1 is off, the others are on, and row 3 is disabled
// while on.
QWidget *toggles(QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral(" PowerDown/Bias Currents"), parent);
    auto *grid = new QGridLayout(box);
    const char *names[] = {"Synth", "VCO", "PA", "Disabled"};
    for (int i = 0; i < 4; ++i) {
        auto *t = new Toggle(box);
        t->setValue(i != 1);
        t->setEnabled(i != 3);
        grid->addWidget(new QLabel(QString::fromLatin1(names[i]), box), i, 0);
        grid->addWidget(t, i, 1);
    }
    return box;
}

// Puts a captioned 16-position selector beside a 4-position one that is given no captions.
QWidget *selector(QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral("Clock Out Divide Ratio"), parent);
    auto *grid = new QGridLayout(box);
    auto *sel = new Selector(box);
    sel->setPositionCount(16);
    // The selection ID picks the position that the next caption call labels, so the two calls have
    // to stay in this order.
    sel->setSelectionID(0);
    sel->setSelectionCaption(QStringLiteral("OFF"));
    for (int i = 1; i < 16; ++i) {
        sel->setSelectionID(i);
        // Captions are twice the ID: position 1 reads "2" and position 15 reads "30", after "OFF"
        // at position 0.
        sel->setSelectionCaption(QString::number(2 * i));
    }
    sel->setValue(3);
    grid->addWidget(sel, 0, 0);
    auto *small = new Selector(box);
    small->setPositionCount(4);
    small->setValue(1);
    grid->addWidget(small, 0, 1);
    return box;
}

// Puts three looks of the caption side by side: row 0 is marked pending, row 1 keeps its defaults,
// and row 2 gets a different written colour.
QWidget *captions(QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral("Update Registers!"), parent);
    auto *grid = new QGridLayout(box);
    const char *words[] = {"0x2B1480A3", "0x80556214", "ZZZZZZh"};
    for (int i = 0; i < 3; ++i) {
        auto *c = new RegisterCaption(box);
        c->setText(QString::fromLatin1(words[i]));
        if (i == 0)
            c->setPending();
        if (i == 2)
            c->setWrittenColour(colour::ButtonFace);
        grid->addWidget(new QLabel(QStringLiteral("R%1").arg(i), box), i, 0);
        grid->addWidget(c, i, 1);
    }
    return box;
}

}  // namespace

// Exit codes are 2 for wrong usage, 1 when the folder or the picture cannot be written, and 0 on
// success, when the picture's path goes to standard output.
int main(int argc, char **argv)
{
    // Built before the argument check because Qt takes its own options out of argc and argv, which
    // leaves the folder as the one argument to count.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: forms-gallery <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // Creates missing parent folders too, and also succeeds when the folder is already there.
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    Form window;
    window.setWindowTitle(QStringLiteral("kxforms gallery"));
    auto *grid = new QGridLayout(&window);
    grid->addWidget(toggles(&window), 0, 0);
    grid->addWidget(captions(&window), 1, 0);
    // Spans both rows, so the selectors stand beside the toggles and the captions.
    grid->addWidget(selector(&window), 0, 1, 2, 1);
    const QString path = dir.filePath(QStringLiteral("gallery.png"));
    // The window is never shown; it is laid out and drawn for the picture alone.
    if (!saveScreenshot(window, path)) {
        std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", path.toLocal8Bit().constData());
    return 0;
}
