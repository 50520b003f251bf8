/*
 * Builds the RF frequency window, in which the RF, PFD and crystal values are entered and the
 * resulting R, N and F are shown. The form holds the controls and the layout, while loading,
 * calculating, stepping F and returning are all handed to TransceiverProgram. The constants supply
 * captions and switch optional parts on or off. The only behaviour kept here is showing and hiding
 * the divide-by-2 note, which also resizes the window.
 */
#include "kxtrxui/synthform.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "kxtrxui/EvalForms.h"
#include "kxtrxui/Main.h"
#include "kxtrxui/TransceiverProgram.h"
#include "kxevalui/Widgets.h"

namespace kxtrxui {

synthform::synthform(TransceiverProgram& program, EvalForms& forms)
    : kx::forms::Form(&forms.main()), program_(program), forms_(forms)
{
    setObjectName(QStringLiteral("synthform"));
    setWindowTitle(QStringLiteral("RF Output Frequency"));

    const TransceiverConstants& c = program.constants();
    const TransceiverConstants::SynthParts& parts = c.synth;
    Label1 = kxeval::named(new QLabel(QString::fromStdString(parts.rfLabel1), this), "Label1");
    Label5 = kxeval::named(new QLabel(QString::fromStdString(parts.rfLabel5), this), "Label5");
    txtVCOout1 = kxeval::named(new QLineEdit(this), "txtVCOout1");
    txtpfd1 = kxeval::named(new QLineEdit(this), "txtpfd1");
    TxtCrystal1 = kxeval::named(new QLineEdit(this), "TxtCrystal1");
    frmVCOdiv2 = kxeval::named(new QGroupBox(QStringLiteral("RF Divide by 2"), this), "frmVCOdiv2");
    lblVCOdiv2 = kxeval::named(new kx::forms::Toggle(frmVCOdiv2), "lblVCOdiv2");
    (new QVBoxLayout(frmVCOdiv2))->addWidget(lblVCOdiv2);
    CmdCalculate = kxeval::named(new QPushButton(QStringLiteral("Calculate"), this), "CmdCalculate");
    CmdCalculate->setToolTip(QStringLiteral("This will calculate the R, N and F values."));
    CmdCalculate->setDefault(true);  // Enter in a box calculates
    Command1 = kxeval::named(new QPushButton(QStringLiteral("Return to front panel"), this), "Command1");
    setCancelButton(Command1);
    // Closed by its close box it goes as by Return: the F steps leave N and
    // FRAC unassembled, and the deviation code and the clock dividers follow
    // the PFD only on the way out, so the front panel would otherwise show
    // words and a deviation the fields no longer hold.
    setCloseBoxPressesCancel(true);
    Command1->setToolTip(QStringLiteral(
        "This will return you to the front panel and change the register values. The user must "
        "then program the appropriate registers by pressing the update button."));
    CmdFup = kxeval::named(new QToolButton(this), "CmdFup");
    CmdFup->setArrowType(Qt::UpArrow);
    cmdfdown = kxeval::named(new QToolButton(this), "cmdfdown");
    cmdfdown->setArrowType(Qt::DownArrow);
    LblR = kxeval::named(new QLabel(this), "LblR");
    LblN = kxeval::named(new QLabel(this), "LblN");
    LblF = kxeval::named(new QLabel(this), "LblF");
    Label9 = kxeval::named(new QLabel(QStringLiteral("Fstep = "), this), "Label9");
    Label7 = kxeval::named(new QLabel(QStringLiteral("Synthesizer Frequency"), this), "Label7");
    Label3 = kxeval::named(new QLabel(this), "Label3");
    lblHeading = kxeval::named(new QLabel(QStringLiteral("Receiver LO Frequency"), this), "lblHeading");
    lblRxLO = kxeval::named(new QLabel(this), "lblRxLO");
    Label6 = kxeval::named(new QLabel(QStringLiteral("Actual RF Channel Frequency"), this), "Label6");
    LblActualChnFreq = kxeval::named(new QLabel(this), "LblActualChnFreq");
    // Note and NoteText exist only for programs that carry the note. Both must otherwise be null,
    // because the layout code below and showNote test Note before using it.
    if (c.synthNote) {
        Note = kxeval::named(new QGroupBox(QStringLiteral("Note on Divide by 2"), this), "Note");
        NoteText = kxeval::named(new QLabel(QStringLiteral(
            "The Divide by 2 halves the Synthesizer frequency.This Divide by 2 is outside the "
            "synthesizer loop so the synthesizer is running at twice the RF ouput frequency.          "
            "                                                       To compensate for this, the "
            "feedback divider number (N + F) must be doubled."), Note), "NoteText");
        NoteText->setWordWrap(true);
        NoteText->setMinimumWidth(360);
        (new QVBoxLayout(Note))->addWidget(NoteText);
    }
    Label4 = kxeval::named(new QLabel(QString::fromStdString(parts.note), this), "Label4");
    Label4->setWordWrap(true);

    auto* g = new QGridLayout(this);
    // Counts grid rows; it is raised with the last control of each row, so optional rows further
    // down close up when they are absent.
    int r = 0;
    g->addWidget(Label1, r, 0);
    // Shares its cell with Label1, so the two captions overlap unless one of them is hidden or
    // empty.
    g->addWidget(Label5, r, 0);
    g->addWidget(txtVCOout1, r++, 1);
    g->addWidget(new QLabel(QString::fromStdString(c.synthPfdLabel), this), r, 0);
    g->addWidget(txtpfd1, r++, 1);
    g->addWidget(new QLabel(QString::fromStdString(c.synthCrystalLabel), this), r, 0);
    g->addWidget(TxtCrystal1, r++, 1);
    g->addWidget(frmVCOdiv2, r++, 0, 1, 2);

    auto* dividers = new QGridLayout;
    dividers->addWidget(new QLabel(QStringLiteral("R:"), this), 0, 0);
    dividers->addWidget(LblR, 0, 1);
    dividers->addWidget(new QLabel(QStringLiteral("N: (integer)"), this), 1, 0);
    dividers->addWidget(LblN, 1, 1);
    dividers->addWidget(new QLabel(QStringLiteral("F:"), this), 2, 0);
    auto* frac = new QVBoxLayout;
    frac->setSpacing(0);
    frac->addWidget(LblF);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    frac->addWidget(line);
    // The fraction is drawn as F above a line above this fixed text, so an F of 16384 reads as one
    // half. The text is not tied to any calculation and must be changed together with the modulus
    // the program uses.
    frac->addWidget(new QLabel(QStringLiteral("32768"), this));
    dividers->addLayout(frac, 2, 1);
    auto* steps = new QVBoxLayout;
    steps->addWidget(CmdFup);
    steps->addWidget(cmdfdown);
    dividers->addLayout(steps, 2, 2);
    dividers->addWidget(Label9, 3, 0, 1, 3);
    g->addLayout(dividers, r++, 0, 1, 2);

    g->addWidget(Label7, r, 0);
    g->addWidget(Label3, r++, 1);
    g->addWidget(lblHeading, r, 0);
    g->addWidget(lblRxLO, r++, 1);
    g->addWidget(Label6, r, 0);
    g->addWidget(LblActualChnFreq, r++, 1);
    // Text1 is created only in this variant, so code that reads it has to allow for a window
    // without it.
    if (parts.synthesizerBox) {
        Text1 = kxeval::named(new QLineEdit(this), "Text1");
        g->addWidget(new QLabel(QStringLiteral("Synthesizer Frequency (MHz)"), this), r, 0);
        g->addWidget(Text1, r++, 1);
    }
    // These controls are created in every variant and merely shown or hidden, so the connections
    // below and code that sets their texts need no null tests.
    CmdFup->setVisible(parts.fButtons);
    cmdfdown->setVisible(parts.fButtons);
    Label9->setVisible(parts.fstep);
    Label6->setVisible(parts.actualChannel);
    LblActualChnFreq->setVisible(parts.actualChannel);
    g->addWidget(Label4, r++, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CmdCalculate);
    buttons->addWidget(Command1);
    g->addLayout(buttons, r++, 0, 1, 2);
    // The note keeps its grid row while hidden, but a layout gives hidden widgets no room.
    // showNote can therefore reveal it later without rebuilding anything.
    if (Note) {
        g->addWidget(Note, r++, 0, 1, 2);
        Note->hide();
    }
    // The assignment inside the condition is intended: the program may return null for no diagram,
    // and then no row is added. The call comes after the other controls are made because the
    // diagram is handed the form and may use them. Adding it to the grid makes it a child of the
    // window.
    if ((Picture2 = program.createSynthDiagram(*this)))
        g->addWidget(Picture2, r++, 0, 1, 2);

    connect(CmdCalculate, &QPushButton::clicked, this, [this] { CmdCalculate_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(CmdFup, &QToolButton::clicked, this, [this] { CmdFup_Click(); });
    connect(cmdfdown, &QToolButton::clicked, this, [this] { cmdfdown_Click(); });
    // Without this option the toggle can still be switched, but this form does not report it to
    // the program.
    if (parts.divideBy2Handler)
        connect(lblVCOdiv2, &kx::forms::Toggle::Toggled, this,
                [this](bool on) { program_.synthDivideBy2Toggled(on); });
}

void synthform::Form_Load() { program_.synthLoad(); }

void synthform::showNote(bool visible)
{
    // Leaves when there is no note or it is already in the wanted state. For visible = true and a
    // shown note, isHidden() is false, the two differ, and nothing happens. isHidden() is used
    // because isVisible() would also be false while the window itself is not yet shown.
    if (!Note || Note->isHidden() != visible)
        return;
    Note->setVisible(visible);
    NoteText->setVisible(visible);
    // The window takes its opening size again to suit the changed content. Because of the early
    // return above, a call that changes nothing keeps the size the user has set.
    resize(kx::forms::openingSize(*this));
}
void synthform::CmdCalculate_Click() { program_.synthCalculate(); }
// There is no unload() here, unlike the other windows with a return button: the whole way out is
// left to synthReturn.
void synthform::Command1_Click() { program_.synthReturn(); }
// The argument is the direction of a single step, +1 for up and -1 for down; the form does no
// arithmetic on the F it displays.
void synthform::CmdFup_Click() { program_.synthUpdateF(+1); }
void synthform::cmdfdown_Click() { program_.synthUpdateF(-1); }


}  // namespace kxtrxui
