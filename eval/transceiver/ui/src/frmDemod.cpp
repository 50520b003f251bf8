/*
 * Builds the demodulator settings window and passes its events on to TransceiverProgram, which
 * does the work behind them. The constructor creates and lays out the controls from top to bottom
 * and connects most handlers at the end, once the controls they use exist. The program's constants
 * decide whether the correlator frame or a typed discriminator setting is shown. Loading asks the
 * program to prepare the window, and leaving it ends with the registers being assembled.
 */
#include "kxtrxui/frmDemod.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "kx/forms/controls.h"
#include "kxevalui/Editing.h"
#include "kxtrx/receiver_items.h"
#include "kxtrxui/EvalForms.h"
#include "kxtrxui/TransceiverProgram.h"
#include "kxtrxui/Main.h"
#include "kxevalui/Widgets.h"

namespace kxtrxui {

namespace {

// The parent owns the label, so callers can drop the pointer once it is in a layout.
QLabel* label(const char* text, QWidget* parent) { return new QLabel(QString::fromLatin1(text), parent); }

}  // namespace

frmDemod::frmDemod(TransceiverProgram& program, EvalForms& forms)
    : kx::forms::Form(&forms.main()), program_(program)
{
    setObjectName(QStringLiteral("frmDemod"));
    setWindowTitle(QStringLiteral("Advanced Demod Settings"));
    auto* outer = new QVBoxLayout(this);

    // The dividers only display what the data rate and the IF filter set.
    auto* clocks = new QGroupBox(this);
    auto* cg = new QGridLayout(clocks);
    // The last two parameters are references to the form's own pointers, so each call both adds a
    // grid row and sets the two members through which its texts can be changed later.
    auto divider = [clocks, cg](const char* caption, const char* box, const char* clock, int row,
                                QLineEdit*& text, QLabel*& clk) {
        text = kxeval::named(new QLineEdit(clocks), box);
        text->setEnabled(false);
        text->setReadOnly(true);
        clk = kxeval::named(new QLabel(QStringLiteral("Fclock"), clocks), clock);
        cg->addWidget(label(caption, clocks), row, 0);
        cg->addWidget(text, row, 1);
        cg->addWidget(clk, row, 2);
    };
    // Entries 0 to 4 are read without a test, so the constants must hold at least five captions,
    // in the order of the rows.
    const auto& captions = program_.constants().demodDividerCaptions;
    divider(captions[0].c_str(), "txtIFFilter", "lblIFfilterclk", 0, txtIFFilter, lblIFfilterclk);
    divider(captions[1].c_str(), "txtBBOffset", "lblBBoffsetclk", 1, txtBBOffset, lblBBoffsetclk);
    divider(captions[2].c_str(), "txtDemod", "lblDemodclk", 2, txtDemod, lblDemodclk);
    divider(captions[3].c_str(), "txtCDR", "lblCDRclk", 3, txtCDR, lblCDRclk);
    divider(captions[4].c_str(), "txtSeq", "lblSeqclk", 4, txtSeq, lblSeqclk);
    outer->addWidget(clocks);

    Frame6 = kxeval::named(new QGroupBox(QStringLiteral("Correlator Setting"), this), "Frame6");
    auto* kg = new QGridLayout(Frame6);
    cmbdiscrim = kxeval::makeEditableList(Frame6, "cmbdiscrim", kxtrx::discriminatorItems());
    cmbdiscrim->setToolTip(QStringLiteral(
        "Increasing the Discrim B/W improves the frequency tolerance of the receiver. It will also cause a "
        "slight degradation in sensitivity"));
    CmdKup = kxeval::named(new QToolButton(Frame6), "CmdKup");
    CmdKup->setArrowType(Qt::UpArrow);
    cmdKdown = kxeval::named(new QToolButton(Frame6), "cmdKdown");
    cmdKdown->setArrowType(Qt::DownArrow);
    cmdKreset = kxeval::named(new QPushButton(QStringLiteral("reset"), Frame6), "cmdKreset");
    Label14 = kxeval::named(new QLabel(Frame6), "Label14");
    lblT4Frequency = kxeval::named(new QLabel(Frame6), "lblT4Frequency");
    Label16 = kxeval::named(new QLabel(Frame6), "Label16");
    kg->addWidget(cmbdiscrim, 0, 0, 1, 4);
    kg->addWidget(label("K value =", Frame6), 1, 0);
    kg->addWidget(Label14, 1, 1);
    auto* steps = new QHBoxLayout;
    steps->addWidget(CmdKup);
    steps->addWidget(cmdKdown);
    steps->addWidget(cmdKreset);
    kg->addLayout(steps, 1, 2, 1, 2);
    kg->addWidget(label("Discrim BW =", Frame6), 2, 0);
    kg->addWidget(lblT4Frequency, 2, 1, 1, 3);
    kg->addWidget(label("Discrim Centre Freq =", Frame6), 3, 0);
    kg->addWidget(Label16, 3, 1, 1, 3);
    outer->addWidget(Frame6);
    // The frame's controls are created in either case and only hidden here, so cmbdiscrim and the
    // K buttons remain valid for the connections below and for code that writes to them.
    if (!program_.constants().demodCorrelator) {
        // No correlator frame: the discriminator bandwidth is typed in.
        Frame6->hide();
        auto* discrim = kxeval::named(new QGroupBox(this), "FrDiscrim");
        auto* dg = new QGridLayout(discrim);
        txtT4delay = kxeval::named(new QLineEdit(discrim), "txtT4delay");
        dg->addWidget(label("Discrim BW Setting", discrim), 0, 0);
        dg->addWidget(txtT4delay, 0, 1);
        dg->addWidget(label("Discrim BW", discrim), 1, 0);
        // The label already sits in Frame6, and adding it to this grid moves it to the new group.
        // Left where it was, it would be hidden together with the frame.
        dg->addWidget(lblT4Frequency, 1, 1);
        outer->addWidget(discrim);
        // Connected here and not with the others below because txtT4delay is created only in this
        // branch. Code that uses the box elsewhere has to allow for a window without it.
        kxeval::onEntry(txtT4delay, "Discrim BW Setting", [this] { program_.demodDiscrimChanged(); });
    }

    auto* post = new QGroupBox(this);
    auto* pg = new QGridLayout(post);
    txtDemodBW = kxeval::named(new QLineEdit(post), "txtDemodBW");
    lblDemodBW = kxeval::named(new QLabel(post), "lblDemodBW");
    lblDemodBW_disp = kxeval::named(new QLabel(post), "lblDemodBW_disp");
    pg->addWidget(label("Desired BW(3dB)", post), 0, 0);
    pg->addWidget(txtDemodBW, 0, 1);
    pg->addWidget(label("kHz", post), 0, 2);
    pg->addWidget(label(program_.constants().demodActualBwCaption.c_str(), post), 1, 0);
    pg->addWidget(lblDemodBW, 1, 1, 1, 2);
    pg->addWidget(lblDemodBW_disp, 2, 0, 1, 3);
    outer->addWidget(post);

    auto* lock = new QGroupBox(QStringLiteral("Linear Demod Threshold"), this);
    auto* lv = new QVBoxLayout(lock);
    cmbLockmode = kxeval::makeEditableList(lock, "cmbLockmode", kxtrx::lockModeItems());
    lv->addWidget(cmbLockmode);
    auto* note = label("Note: Locking the threshold will also have the effect of locking the AFC and AGC.", lock);
    note->setWordWrap(true);
    lv->addWidget(note);
    outer->addWidget(lock);

    Command1 = kxeval::named(new QPushButton(QStringLiteral("Return to Front Panel"), this), "Command1");
    setCancelButton(Command1);
    // The same button is default and cancel button, so both ways of pressing it run
    // Command1_Click.
    Command1->setDefault(true);
    outer->addWidget(Command1);

    // The handlers capture the program object itself through this reference, not a local of the
    // constructor, so they stay valid after it returns. The program has to outlive the window.
    TransceiverProgram& p = program_;
    kxeval::onChosen(cmbdiscrim, [&p](int i) { p.demodDiscrimChosen(i); });
    connect(CmdKup, &QToolButton::clicked, this, [&p] { p.demodKUp(); });
    connect(cmdKdown, &QToolButton::clicked, this, [&p] { p.demodKDown(); });
    connect(cmdKreset, &QPushButton::clicked, this, [&p] { p.demodKReset(); });
    kxeval::onEntry(txtDemodBW, "Desired BW(3dB)", [&p] { p.demodBandwidthChanged(); });
    kxeval::onChosen(cmbLockmode, [&p](int i) { p.demodLockModeChosen(i); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

// The constructor leaves the values blank; the program gets its chance to fill them at each load.
void frmDemod::Form_Load() { program_.demodLoad(); }

void frmDemod::Command1_Click()
{
    // program_ is a member and is still read after unload(), so this order depends on unload() not
    // destroying the form at once.
    unload();
    program_.assembleRegisters();
}

}  // namespace kxtrxui
