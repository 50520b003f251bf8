/*
 * Fills the free places of the shared front panel with this family's lists, toggles, labels and
 * buttons, and ties them to the program. A control does no work itself: its signal calls a handler
 * on the program, which stores the choice and updates the registers. List texts come from the
 * program's constants, while the handlers work by index, so the item order has to match what they
 * expect.
 */
#include "kxr8857ui/Kxr8857Main.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "kxevalui/Editing.h"
#include "kxevalui/Widgets.h"
#include "kxr8857ui/Kxr8857Forms.h"
#include "kxr8857ui/frmTestModes.h"
#include "kxtrxui/TransceiverProgram.h"

namespace kxr8857ui {

namespace {

// The modulation frame's rows this family adds, in the rows the shared panel
// leaves free between its own.
enum FamilyModulationRow {
    kAlphaRow = 5,
    kPostDemodRow = 9,
    kDetectorRow = 10,
    kPathMemoryRow = 11,
};

}  // namespace

Kxr8857Main::Kxr8857Main(kxtrxui::TransceiverProgram& program, kxtrxui::EvalForms& forms)
    : kxtrxui::Main(program, forms)
{
    const kxtrxui::TransceiverConstants& c = program.constants();
    kxtrxui::TransceiverProgram& p = program;

    QWidget* mode = modeGrid_->parentWidget();
    cmbInterface = kxeval::makeList(mode, "cmbInterface", c.interfaceItems);
    cmbVCO = kxeval::makeList(mode, "cmbVCO", c.vcoItems);
    addRow(modeGrid_, 0, "TxRxDATA Interface", cmbInterface);
    addRow(modeGrid_, 1, "VCO", cmbVCO);
    // The handlers capture the program by reference, so it must outlive this panel. They are
    // connected after makeList has received the items, so filling a list doesn't reach the
    // program.
    kxeval::onChosen(cmbInterface, [&p](int i) { p.interfaceChosen(i); });
    kxeval::onChosen(cmbVCO, [&p](int i) { p.vcoChosen(i); });

    cmbIcp = kxeval::makeList(pllGrid_->parentWidget(), "cmbIcp", c.icpItems);
    addRow(pllGrid_, 4, "Charge Pump Current", cmbIcp);
    kxeval::onChosen(cmbIcp, [&p](int i) { p.icpChosen(i); });

    TogCrystal = kxeval::named(new kx::forms::Toggle(featuresGrid_->parentWidget()), "TogCrystal");
    addRow(featuresGrid_, 0, "Crystal Oscillator", TogCrystal);
    connect(TogCrystal, &kx::forms::Toggle::Toggled, this, [&p](bool on) { p.crystalToggled(on); });

    QWidget* power = powerGrid_->parentWidget();
    Toggle1 = kxeval::named(new kx::forms::Toggle(power), "Toggle1");
    Toggle2 = kxeval::named(new kx::forms::Toggle(power), "Toggle2");
    Toggle3 = kxeval::named(new kx::forms::Toggle(power), "Toggle3");
    // The second label takes its text from the constants; the other two are fixed.
    addPowerToggles({{new QLabel(QStringLiteral("Synth"), power), Toggle1},
                     {kxeval::named(new QLabel(QString::fromStdString(c.vcoToggleLabel), power), "Label41"), Toggle2},
                     {new QLabel(QStringLiteral("PA"), power), Toggle3}});
    // The toggles act differently: synthToggled writes its register to the board at once, whereas
    // vcoToggled and paToggled reassemble the registers without a write.
    connect(Toggle1, &kx::forms::Toggle::Toggled, this, [&p](bool on) { p.synthToggled(on); });
    connect(Toggle2, &kx::forms::Toggle::Toggled, this, [&p](bool on) { p.vcoToggled(on); });
    connect(Toggle3, &kx::forms::Toggle::Toggled, this, [&p](bool on) { p.paToggled(on); });

    Combo1 = addModulationList(kAlphaRow, "Raised Cosine Alpha", "Combo1", c.alphaItems);
    // Created without text; the data rate and post-demodulator calculations fill it, and demodLoad
    // reads it back as an input.
    lblDemodBW = kxeval::named(new QLabel(FrFSK), "lblDemodBW");
    modulationGrid_->addWidget(new QLabel(QStringLiteral("Post Demod B/W"), FrFSK), kPostDemodRow, 0);
    modulationGrid_->addWidget(lblDemodBW, kPostDemodRow, 1);
    cmb3FSKDetect = kxeval::makeList(FrFSK, "cmb3FSKDetect", c.detectItems);
    cmbVPathMem = kxeval::makeList(FrFSK, "cmbVPathMem", c.pathMemItems);
    // Both captions are kept as members because modulationChosen hides and shows them together
    // with their lists.
    lbl3FSKDetect = kxeval::named(new QLabel(QStringLiteral("3FSK Detector"), FrFSK), "Label3FSKDetect");
    lblVPathMem = kxeval::named(new QLabel(QStringLiteral("Viterbi Path Memory"), FrFSK), "LabelVPathMem");
    modulationGrid_->addWidget(lbl3FSKDetect, kDetectorRow, 0);
    modulationGrid_->addWidget(cmb3FSKDetect, kDetectorRow, 1, 1, 2);
    modulationGrid_->addWidget(lblVPathMem, kPathMemoryRow, 0);
    modulationGrid_->addWidget(cmbVPathMem, kPathMemoryRow, 1, 1, 2);
    // Entry 0 of the detector list means Viterbi on, both in detectorChosen and in the
    // calculators' input.
    kxeval::onChosen(Combo1, [&p](int i) { p.alphaChosen(i); });
    kxeval::onChosen(cmb3FSKDetect, [&p](int i) { p.detectorChosen(i); });
    kxeval::onChosen(cmbVPathMem, [&p](int i) { p.pathMemoryChosen(i); });

    cmdPARamp = kxeval::named(new QPushButton(QStringLiteral("PA Ramp Testing"), FrFSKpower), "cmdPARamp");
    paGrid_->addWidget(cmdPARamp, 2, 0, 1, 3);
    opensOnClick(cmdPARamp, "frmPARamp", "PA Ramp Testing", true);

    Command5 = addAdvancedButton(4, "Test Modes", "Disabled", "Command5");
    // With any other type of forms object the button is still made, but a click does nothing. The
    // window is fetched at click time, so an unloaded one is not held on to.
    if (auto* f = dynamic_cast<Kxr8857Forms*>(&forms))
        connect(Command5, &QPushButton::clicked, this, [f] { f->testModes().showModal(); });

    addTestDataList();
    addAfcAndIfCalButtons();
}

}  // namespace kxr8857ui
