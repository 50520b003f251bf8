/*
 * Builds the IF filter calibration window from the program's ifCal constants, which decide what
 * parts exist, where Do Fine Cal stands and what the notes say. Entries, buttons and the scroll
 * are wired straight to ifCal methods of the shared program, which does the calculating and
 * register writing; the form itself does only layout and closing. Controls of a part the program
 * lacks are not created, so their pointers must be tested before use.
 */
#include "kxr8857ui/frmIFCal.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "kxevalui/Editing.h"
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "kxtrxui/EvalForms.h"
#include "kxtrxui/TransceiverProgram.h"
#include "kxr8857ui/Kxr8857Main.h"
#include "kxevalui/Widgets.h"

namespace kxr8857ui {

namespace {

QLabel* note(const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setWordWrap(true);
    return l;
}

}  // namespace

frmIFCal::frmIFCal(kxtrxui::TransceiverProgram& program, kxtrxui::EvalForms& forms)
    : kx::forms::Form(&forms.main()), program_(program)
{
    setObjectName(QStringLiteral("frmIFCal"));
    setWindowTitle(QStringLiteral("IF Filter Calibration"));
    const kxtrxui::TransceiverConstants::IfCalParts& parts = program.constants().ifCal;
    auto* top = new QVBoxLayout(this);
    // The parts stand in an outer frame when the program has one.
    QWidget* body = this;
    QVBoxLayout* outer = top;
    // An empty caption means no frame: body stays the window and outer the top layout, so the code
    // below is the same for both cases.
    if (!parts.frameCaption.empty()) {
        auto* frame = new QGroupBox(QString::fromStdString(parts.frameCaption), this);
        frame->setToolTip(QString::fromStdString(parts.frameTip));
        top->addWidget(frame);
        body = frame;
        outer = new QVBoxLayout(frame);
    }

    auto* cal = new QGroupBox(QString::fromStdString(parts.coarseCaption), body);
    auto* c = new QGridLayout(cal);
    auto* settings = new QGroupBox(QStringLiteral("Fine Cal Settings"), body);
    auto* g = new QGridLayout(settings);
    // An entry longer than 3 characters is ignored by its handler, not cut.
    auto box = [settings](const char* name) { return kxeval::named(new QLineEdit(settings), name); };
    Text1 = box("Text1");
    Text2 = box("Text2");
    Text3 = box("Text3");
    // Label8, Label10, Label13 and Label14 start empty and take calculated results: with a 19.68
    // MHz crystal and an upper divide of 83, Label13 shows 19680 / (2 * 83) = 118.55 as 118.6 kHz.
    Label8 = kxeval::named(new QLabel(settings), "Label8");
    Label10 = kxeval::named(new QLabel(settings), "Label10");
    Label13 = kxeval::named(new QLabel(settings), "Label13");
    Label14 = kxeval::named(new QLabel(settings), "Label14");
    g->addWidget(new QLabel(QStringLiteral("IF Cal Dwell Time"), settings), 0, 0);
    g->addWidget(Text1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("IF Tone Cal Time"), settings), 1, 0);
    g->addWidget(Label8, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("ms"), settings), 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Total Fine Cal Time"), settings), 2, 0);
    g->addWidget(Label10, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("ms"), settings), 2, 2);
    g->addWidget(new QLabel(QStringLiteral("Fine Cal Upper Tone"), settings), 3, 0);
    g->addWidget(Text2, 3, 1);
    g->addWidget(Label13, 3, 2);
    g->addWidget(new QLabel(QStringLiteral("kHz"), settings), 3, 3);
    g->addWidget(new QLabel(QStringLiteral("Fine Cal Lower Tone"), settings), 4, 0);
    g->addWidget(Text3, 4, 1);
    g->addWidget(Label14, 4, 2);
    g->addWidget(new QLabel(QStringLiteral("kHz"), settings), 4, 3);
    // Without autoCalculate Command4 is not created, which is why its connect below is guarded.
    if (parts.autoCalculate) {
        Command4 = kxeval::named(new QPushButton(QStringLiteral("Auto Calculate"), settings), "Command4");
        Command4->setToolTip(
            QStringLiteral("Auto Calculates dwell time, upper and lower tones to datasheet recommendations"));
        g->addWidget(Command4, 5, 0, 1, 4);
    }

    const QString fineTip = QStringLiteral(
        "Does Coarse cal followed by Fine Cal by programming Register 6 followed by Register 5. Fine Cal is "
        "recommended if using 18.75kHz or 12.5kHz IF Filter B/Ws");
    Command3 = kxeval::named(new QPushButton(QStringLiteral("Do Coarse Cal"), cal), "Command3");
    c->addWidget(Command3, 0, 0);
    c->addWidget(kxeval::named(note(parts.coarseNote.c_str(), cal), "Label2"), 0, 1);
    // Do Fine Cal stands with the calibrations when the workaround is beside
    // it, else under its settings.
    QGroupBox* fineFrame = parts.workaround ? cal : settings;
    QGridLayout* fineGrid = parts.workaround ? c : g;
    // Row 6 of the settings grid follows the settings in rows 0 to 4 and Auto Calculate in row 5;
    // in the calibration grid row 1 follows Do Coarse Cal in row 0.
    const int fineRow = parts.workaround ? 1 : 6;
    Command1 = kxeval::named(new QPushButton(QStringLiteral("Do Fine Cal"), fineFrame), "Command1");
    fineGrid->addWidget(Command1, fineRow, 0);
    QLabel* fineNote = kxeval::named(note(parts.fineNote.c_str(), fineFrame), "Label1");
    // Under the settings the note has the row to itself and keeps its blanks on one line.
    fineNote->setWordWrap(parts.workaround);
    // The settings grid has four columns, so the note spans the three right of the button; the
    // calibration grid has only two.
    fineGrid->addWidget(fineNote, fineRow, 1, 1, parts.workaround ? 1 : 3);
    if (parts.buttonTips) {
        Command3->setToolTip(QStringLiteral("Just does Coarse Cal"));
        if (parts.fineTip)
            Command1->setToolTip(fineTip);
    }
    if (parts.workaround) {
        Command6 = kxeval::named(new QPushButton(QStringLiteral("Do Workaround for Fine Cal"), cal), "Command6");
        if (parts.buttonTips)
            Command6->setToolTip(fineTip);
        c->addWidget(Command6, 2, 0);
        c->addWidget(note("Refer to KXR8857 anomaly sheet", cal), 2, 1);
    }
    if (parts.closingNote)
        c->addWidget(note("Note: Write to register 6 first then register 5 to perform a fine IF filter calibration",
                          cal),
                     3, 0, 1, 2);
    // The group holding Do Fine Cal goes last: with the workaround that is the calibration group,
    // else the settings group.
    if (parts.workaround) {
        outer->addWidget(settings);
        outer->addWidget(cal);
    } else {
        outer->addWidget(cal);
        outer->addWidget(settings);
    }

    if (parts.manualAdjust) {
        auto* manual = new QGroupBox(QStringLiteral("Manual Adjust"), body);
        auto* m = new QGridLayout(manual);
        // The labels give the range in kHz, but the scroll passes its raw 0 to 63 to
        // ifCalAdjustChanged, so any conversion belongs to the program.
        scrollIFadjust = kxeval::makeScroll(manual, "scrollIFadjust", Qt::Horizontal, 0, 63, 0);
        Label18 = kxeval::named(new QLabel(QStringLiteral("= "), manual), "Label18");
        m->addWidget(new QLabel(QStringLiteral("-9.3kHz"), manual), 0, 0);
        m->addWidget(scrollIFadjust, 0, 1);
        m->addWidget(new QLabel(QStringLiteral("+9.3kHz"), manual), 0, 2);
        m->addWidget(Label18, 1, 1);
        Command5 = kxeval::named(new QPushButton(QStringLiteral("Update Register 5"), manual), "Command5");
        m->addWidget(Command5, 2, 1);
        outer->addWidget(manual);
    }

    Command2 = kxeval::named(new QPushButton(QStringLiteral("Return to Front Panel"), this), "Command2");
    setCancelButton(Command2);
    Command2->setDefault(true);
    top->addWidget(Command2);

    // p names the program object itself, so the [&p] captures stay valid after this constructor
    // returns; the program must outlive the window.
    kxtrxui::TransceiverProgram& p = program_;
    // The caption goes along because a rejected entry is reported under it, for example: Fine Cal
    // Upper Tone: "300" was not taken.
    kxeval::onEntry(Text1, "IF Cal Dwell Time", [&p] { p.ifCalBoxChanged(kxtrxui::IfCalBoxId::Dwell); });
    kxeval::onEntry(Text2, "Fine Cal Upper Tone", [&p] { p.ifCalBoxChanged(kxtrxui::IfCalBoxId::Upper); });
    kxeval::onEntry(Text3, "Fine Cal Lower Tone", [&p] { p.ifCalBoxChanged(kxtrxui::IfCalBoxId::Lower); });
    if (Command4)
        connect(Command4, &QPushButton::clicked, this, [&p] { p.ifCalAutoCalculate(); });
    connect(Command3, &QPushButton::clicked, this, [&p] { p.ifCalCoarse(); });
    connect(Command1, &QPushButton::clicked, this, [&p] { p.ifCalFine(); });
    if (Command6)
        connect(Command6, &QPushButton::clicked, this, [&p] { p.ifCalWorkaround(); });
    // scrollIFadjust and Command5 are created together, so testing one covers both connects.
    if (scrollIFadjust) {
        kxeval::onReleasedValue(scrollIFadjust, [&p](int v) { p.ifCalAdjustChanged(v); });
        connect(Command5, &QPushButton::clicked, this, [&p] { p.ifCalUpdateRegister5(); });
    }
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

// Opening the window can change settings: in the KXR8857-N program ifCalLoad reapplies the tone
// rule, replacing tones and dwell typed earlier.
void frmIFCal::Form_Load() { program_.ifCalLoad(); }

// Nothing is taken over here, since entries already reached the program through their handlers.
void frmIFCal::Command2_Click() { unload(); }

}  // namespace kxr8857ui
