// The AFC, AGC and sync word windows: controls and their handlers' wiring.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kx/forms/controls.h"
#include "kx/forms/toggle.h"
#include "kxevalui/Editing.h"
#include "kxtrx/receiver_items.h"
#include "kxtrxui/EvalForms.h"
#include "kxtrxui/TransceiverProgram.h"
#include "kxtrxui/Main.h"
#include "kxevalui/Widgets.h"
#include "kxtrxui/frmAFC.h"
#include "kxtrxui/frmAGC.h"
#include "kxtrxui/frmSWD.h"

namespace kxtrxui {

namespace {

QLabel* label(const char* text, QWidget* parent) { return new QLabel(QString::fromLatin1(text), parent); }

// Gives "0" up to count - 1, so an item's index equals the number it shows: numbers(8) ends with
// "7". A count of 0 gives an empty list.
std::vector<std::string> numbers(int count)
{
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i)
        items.push_back(std::to_string(i));
    return items;
}

// Makes the button the default only. Setting it as cancel button is a call on the form itself, so
// each caller does that, along with placing it and connecting its click.
QPushButton* returnButton(QWidget* parent, const char* name)
{
    auto* b = kxeval::named(new QPushButton(QStringLiteral("Return to Front Panel"), parent), name);
    b->setDefault(true);
    return b;
}

}  // namespace

// ---------------------------------------------------------------- AFC

frmAFC::frmAFC(TransceiverProgram& program, EvalForms& forms)
    : kx::forms::Form(&forms.main()), program_(program)
{
    setObjectName(QStringLiteral("frmAFC"));
    setWindowTitle(QStringLiteral("AFC"));
    auto* outer = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    Toggle1 = kxeval::named(new kx::forms::Toggle(this), "Toggle1");
    // Index and shown number agree in both lists, so the index handed to the program on a choice
    // is the Ki or Kp number itself, 0 to 15 and 0 to 7.
    cmbKi = kxeval::makeList(this, "cmbKi", numbers(16));
    cmbKp = kxeval::makeEditableList(this, "cmbKp", numbers(8));
    txtAFCScaling = kxeval::named(new QLineEdit(this), "txtAFCScaling");
    // The box starts disabled although its entry handler is connected below, so it responds as
    // soon as other code enables it.
    txtAFCScaling->setEnabled(false);
    txtAFCRange = kxeval::named(new QLineEdit(this), "txtAFCRange");
    Label6 = kxeval::named(new QLabel(this), "Label6");
    // The caption uses r and its control r++, so the row advances once per pair and optional rows
    // leave no gap. With the range rows present, the calibration toggle lands in row 6; without
    // them it lands in row 4.
    int r = 0;
    g->addWidget(label("AFC Status", this), r, 0);
    g->addWidget(Toggle1, r++, 1);
    g->addWidget(label("Ki", this), r, 0);
    g->addWidget(cmbKi, r++, 1);
    g->addWidget(label("Kp", this), r, 0);
    g->addWidget(cmbKp, r++, 1);
    g->addWidget(label("AFC Scaling Factor", this), r, 0);
    g->addWidget(txtAFCScaling, r++, 1);
    if (program_.constants().afcRange) {
        g->addWidget(label("Max AFC Range (+/-) kHz", this), r, 0);
        g->addWidget(txtAFCRange, r++, 1);
        g->addWidget(label("Reg10_DB[24:31]", this), r, 0);
        g->addWidget(Label6, r++, 1);
    } else {
        // Both controls are already children of the form. Without hiding they would appear
        // unplaced in its top left corner, as no layout positions them in this variant.
        txtAFCRange->hide();
        Label6->hide();
    }
    if (program_.constants().afcIfCalToggle) {
        // Created only for programs with this option. Elsewhere the pointer keeps its initial
        // value, which has to be null for the test before the connection below to work.
        Toggle2 = kxeval::named(new kx::forms::Toggle(this), "Toggle2");
        g->addWidget(label("IF Filter Calibration", this), r, 0);
        g->addWidget(Toggle2, r++, 1);
    }
    outer->addLayout(g);
    Command2 = returnButton(this, "Command2");
    setCancelButton(Command2);
    outer->addWidget(Command2);

    TransceiverProgram& p = program_;
    connect(Toggle1, &kx::forms::Toggle::Toggled, this, [&p](bool on) { p.afcToggled(on); });
    if (Toggle2)
        connect(Toggle2, &kx::forms::Toggle::Toggled, this, [&p](bool on) { p.afcIfCalToggled(on); });
    // These handlers are connected after the lists have been filled, so building the window does
    // not report a choice to the program.
    kxeval::onChosen(cmbKi, [&p](int i) { p.afcKiChosen(i); });
    kxeval::onChosen(cmbKp, [&p](int i) { p.afcKpChosen(i); });
    kxeval::onEntry(txtAFCRange, "AFC Range", [&p] { p.afcRangeChanged(); });
    kxeval::onEntry(txtAFCScaling, "AFC Scaling", [&p] { p.afcScalingChanged(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void frmAFC::Form_Load() { program_.afcLoad(); }

void frmAFC::Command2_Click()
{
    // afcReturn runs while the window is still loaded, so its controls still hold what was
    // entered. The registers are assembled last, after the program has done its own part of the
    // return.
    program_.afcReturn();
    unload();
    program_.assembleRegisters();
}

// ---------------------------------------------------------------- AGC

frmAGC::frmAGC(TransceiverProgram& program, EvalForms& forms)
    : kx::forms::Form(&forms.main()), program_(program)
{
    setObjectName(QStringLiteral("frmAGC"));
    setWindowTitle(QStringLiteral("AGC"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    const std::vector<std::string>& modes = program_.constants().agcModeItems;
    // An empty mode list in the constants selects the standard one. The program receives the
    // index, so a replacement list must keep an order the program understands.
    Combo1 = kxeval::makeEditableList(this, "Combo1", modes.empty() ? kxtrx::agcModeItems() : modes);
    top->addWidget(label("AGC", this), 0, 0);
    top->addWidget(Combo1, 0, 1);
    outer->addLayout(top);

    auto* thresholds = new QGroupBox(QStringLiteral("AGC Thresholds"), this);
    auto* tg = new QGridLayout(thresholds);
    // The control names do not tell their role: Text1 is the low threshold and Text2 the high one,
    // and further down Combo2 is the LNA gain and Combo3 the IF filter gain. Swapping two of them
    // in the layout would send values to the wrong handler.
    Text1 = kxeval::named(new QLineEdit(thresholds), "Text1");
    Text2 = kxeval::named(new QLineEdit(thresholds), "Text2");
    tg->addWidget(label("Low", thresholds), 0, 0);
    tg->addWidget(Text1, 0, 1);
    tg->addWidget(label("High", thresholds), 1, 0);
    tg->addWidget(Text2, 1, 1);
    outer->addWidget(thresholds);

    auto* gains = new QGroupBox(QStringLiteral("Manual Gains"), this);
    auto* gg = new QGridLayout(gains);
    // Both gain lists come from the same items, so an index means the same entry in either; only
    // the handler tells the two gains apart.
    Combo2 = kxeval::makeEditableList(gains, "Combo2", kxtrx::agcGainItems());
    Combo3 = kxeval::makeEditableList(gains, "Combo3", kxtrx::agcGainItems());
    gg->addWidget(label("LNA Gain", gains), 0, 0);
    gg->addWidget(Combo2, 0, 1);
    gg->addWidget(label("IF Filter Gain", gains), 1, 0);
    gg->addWidget(Combo3, 1, 1);
    outer->addWidget(gains);

    Command2 = returnButton(this, "Command2");
    setCancelButton(Command2);
    outer->addWidget(Command2);

    TransceiverProgram& p = program_;
    kxeval::onChosen(Combo1, [&p](int i) { p.agcModeChosen(i); });
    kxeval::onChosen(Combo2, [&p](int i) { p.agcLnaGainChosen(i); });
    kxeval::onChosen(Combo3, [&p](int i) { p.agcFilterGainChosen(i); });
    kxeval::onEntry(Text1, "AGC Low Threshold", [&p] { p.agcLowChanged(); });
    kxeval::onEntry(Text2, "AGC High Threshold", [&p] { p.agcHighChanged(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

// Values are requested at load and not in the constructor, which leaves the thresholds empty.
void frmAGC::Form_Load() { program_.agcLoad(); }

void frmAGC::Command2_Click()
{
    // The same order as for the AFC window: the program's return step first, while the window is
    // loaded, then closing, then assembling.
    program_.agcReturn();
    unload();
    program_.assembleRegisters();
}

// ---------------------------------------------------------------- sync word

frmSWD::frmSWD(TransceiverProgram& program, EvalForms& forms)
    : kx::forms::Form(&forms.main()), program_(program)
{
    setObjectName(QStringLiteral("frmSWD"));
    setWindowTitle(QStringLiteral("Form1"));
    auto* outer = new QVBoxLayout(this);
    const TransceiverConstants::SwdParts& parts = program_.constants().swd;
    auto* frame = new QGroupBox(QString::fromStdString(parts.frameCaption), this);
    auto* g = new QGridLayout(frame);

    auto* mode = new QGroupBox(QStringLiteral("SWD Mode"), frame);
    cmbInterupt = kxeval::makeEditableList(mode, "cmbInterupt",
                                           parts.modeItems.empty() ? kxtrx::swdModeItems() : parts.modeItems);
    // Sets the visible text without selecting an item, so the text need not be one of the list's
    // entries. It works only because the list is editable.
    cmbInterupt->setEditText(QString::fromStdString(parts.modeText));
    (new QVBoxLayout(mode))->addWidget(cmbInterupt);
    g->addWidget(mode, 0, 0, 1, 2);

    txtDPL = kxeval::named(new QLineEdit(QStringLiteral("1"), frame), "txtDPL");
    txtDPL->setToolTip(QStringLiteral("Data Packet Length"));
    cmbPreamble = kxeval::makeEditableList(frame, "cmbPreamble", kxtrx::syncLengthItems());
    txtErrors = kxeval::named(new QLineEdit(QStringLiteral("0"), frame), "txtErrors");
    kxeval::limitTyping(txtErrors, 1);
    txtPreamble = kxeval::named(new QLineEdit(QString::fromStdString(parts.pattern), frame), "txtPreamble");
    kxeval::limitTyping(txtPreamble, parts.patternMax);
    // Row 0 is taken by the mode group. With the DPL row the sync word length goes to row 2,
    // without it to row 1.
    int r = 1;
    if (parts.dpl) {
        g->addWidget(label("DPL", frame), r, 0);
        g->addWidget(txtDPL, r++, 1);
    } else {
        // Hidden but still alive with its initial "1", so code that reads the box finds a number
        // in the variant without DPL too.
        txtDPL->hide();
    }
    g->addWidget(label("# of Sync Word bits", frame), r, 0);
    g->addWidget(cmbPreamble, r++, 1);
    g->addWidget(label("Matching Errors Permitted (0 - 3) ", frame), r, 0);
    g->addWidget(txtErrors, r++, 1);
    g->addWidget(label("Sync Word Pattern (Hex)", frame), r, 0);
    g->addWidget(txtPreamble, r++, 1);
    outer->addWidget(frame);

    // The object name is "return", which C++ reserves as a keyword, so the member has to be called
    // something else. Code that looks the button up by object name needs "return".
    cmdReturn = kxeval::named(new QPushButton(QStringLiteral("Return to Front Panel"), this), "return");
    setCancelButton(cmdReturn);
    cmdReturn->setToolTip(QStringLiteral("Return to front panel"));
    outer->addWidget(cmdReturn);

    TransceiverProgram& p = program_;
    kxeval::onChosen(cmbInterupt, [&p](int i) { p.swdModeChosen(i); });
    kxeval::onChosen(cmbPreamble, [&p](int i) { p.swdLengthChosen(i); });
    kxeval::onEntry(txtDPL, "DPL", [&p] { p.swdDplChanged(); });
    kxeval::onEntry(txtErrors, "Matching Errors Permitted", [&p] { p.swdErrorsChanged(); });
    kxeval::onEntry(txtPreamble, "Sync Word Pattern", [&p] { p.swdPatternChanged(); });
    connect(cmdReturn, &QPushButton::clicked, this, [this] { return_Click(); });
}

void frmSWD::Form_Load() { program_.swdLoad(); }

void frmSWD::return_Click()
{
    // Here the window is unloaded before the program's return step, the reverse of the AFC and AGC
    // windows. swdReturn therefore runs after unload(), and this object must still exist then
    // because program_ is read twice more.
    unload();
    program_.swdReturn();
    program_.assembleRegisters();
}

}  // namespace kxtrxui
