/*
 * Runs the front panel and secondary windows of a transmitter evaluation program around one set of
 * register fields. Panel and window handlers change model_.fields; writeRegister then assembles
 * the word of the selected register from them and sends it to the board. initialiseBoard has to
 * claim the port first, since only then are the fields filled and the device name set that
 * writeRegister tests. Windows are built by the factories registered in attach and looked up again
 * by name. The frequencies and the R Set value live here, not in the windows, so they outlast a
 * closed window and feed later calculations.
 */
#include "kxtxui/TransmitterProgram.h"

#include "kxevalui/Editing.h"
#include "kxevalui/aboutform.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "kx/conv.h"
#include "kx/forms/controls.h"
#include "kx/forms/selector.h"
#include "kx/port_layer.h"
#include "kxeval/captions.h"
#include "kxtxui/PanelHelpers.h"
#include "kxevalui/EvalForms.h"
#include "kxevalui/conversionform.h"
#include "kxevalui/frmClockOut.h"
#include "kxevalui/muxform.h"
#include "kxtx/tx_calc.h"
#include "kxtxui/Main.h"
#include "kxtxui/Windows.h"

namespace kxtxui {

namespace {

using kxtx::TxField;

// Passes the length explicitly because a string_view need not end in a null character.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Describes the program to the shared evaluation framework: its titles, its one board, and for
// each register the index, caption, widget names and texts.
kxeval::ProgramConstants makeConstants(const kxtx::TxBuild& b)
{
    kxeval::ProgramConstants c;
    c.title = std::string(b.title);
    c.deviceName = std::string(b.deviceLabel);
    // One board, on the parallel port; the list is not shown.
    c.boardList = {"Parallel Port"};
    // Runs parallel to boardList, so an entry added to one needs its partner at the same index in
    // the other.
    c.boardKinds = {kxeval::BoardKind::ParallelPort};
    c.portBoard = kxeval::PortBoard::Transmitter;
    c.helpMenu = {{"About this Rev (Rev 1.0)", "mnuRev", "revform", "Help / Information"}};
    c.registers = {
        {kxtx::kRegR, "R", "lblRhex", "cmdR", "R Register", "Update R Register"},
        {kxtx::kRegN, "N", "lblNhex", "cmdN", "N Register", "Update N Register"},
        {kxtx::kRegModulation, "Mod", "lblMhex", "cmdmod2", "Modulation Register", "Update Modulation Register"},
        {kxtx::kRegFunction, "Function", "lblFhex", "cmdfunction", "Function Register",
         "Update Function Register"},
    };
    c.updateAllOrder = {kxtx::kRegR, kxtx::kRegN, kxtx::kRegModulation, kxtx::kRegFunction};
    // Words are assembled in the same sequence as they are sent: R, N, modulation, function.
    c.assemblyOrder = c.updateAllOrder;
    c.quietRegisters = 0xF;
    kxeval::nameKxr8857AboutTexts(c);
    return c;
}

using panel::windowOf;

}  // namespace

// Lays out the fields and gives the four register labels their start text. The fields themselves
// get their start values later, in initialiseFields, once the port has been claimed.
TransmitterProgram::TransmitterProgram(const kxtx::TxBuild& build)
    : build_(build), constants_(makeConstants(build)), model_(kxtx::txLayout())
{
    // Until a register is first written its label shows the power-on word.
    const auto words = kxtx::powerOnWords(build_);
    // The register number indexes both the power-on words and the captions, so the two must keep
    // the same order.
    for (int reg = 0; reg < 4; ++reg) {
        kxeval::Caption& c = model_.display.captions[static_cast<std::size_t>(reg)];
        c.text = kxeval::hexSuffixText(words[static_cast<std::size_t>(reg)]);
        // Clears the pending mark just as writeRegister does after a successful send, so a start
        // word is shown as settled.
        c.pending = false;
    }
}

// Registers a factory for each window name. The names must match the strings passed to windowOf
// elsewhere in this class, or the lookup will not find the window. The lambdas keep this and the
// forms pointer, so both objects must outlive the registrations.
void TransmitterProgram::attach(kxeval::EvalForms& forms)
{
    kxeval::EvalProgram::attach(forms);
    kxeval::EvalForms* f = &forms;
    forms.provide(QStringLiteral("synthform"), [this, f] { return std::make_unique<synthform>(*this, *f); });
    forms.provide(QStringLiteral("frmChargePump"), [this, f] { return std::make_unique<frmChargePump>(*this, *f); });
    forms.provide(QStringLiteral("muxform"), [this, f] { return std::make_unique<kxeval::muxform>(*this, *f); });
    forms.provide(QStringLiteral("frmClockOut"),
                  [this, f] { return std::make_unique<kxeval::frmClockOut>(*this, *f); });
    forms.provide(QStringLiteral("TestModesNEW"), [this, f] { return std::make_unique<TestModesNEW>(*this, *f); });
    forms.provide(QStringLiteral("portform"), [this, f] { return std::make_unique<portform>(*this, *f); });
    forms.provide(QStringLiteral("conversionform"), [f] { return std::make_unique<kxeval::conversionform>(*f); });
    forms.provide(QStringLiteral("registerform"), [f] {
        return std::make_unique<TextWindow>(
            *f, "registerform", QStringLiteral("Registerform"), QStringLiteral("Register Direct Programming"),
            QStringLiteral("To Program the registers directly open registers.exe. This is not linked into this "
                           "program yet. So any changes with the registers won't update the graphical interface "
                           "version. This will be implemented on version 2"),
            "cmdregok", QString());
    });
    // Uses the same generic text window as registerform; the object name and button name are what
    // tell the two apart.
    forms.provide(QStringLiteral("revform"), [f] {
        return std::make_unique<TextWindow>(
            *f, "revform", QStringLiteral("Help / Information"), QString(),
            QStringLiteral("This page will show the changes made to the software from revision to revision"),
            "Command1", QStringLiteral("Back to the Main Window"));
    });
    // The conversion calculator and the about window are the transceiver
    // programs' windows; until they are provided the forms show a window
    // saying they are not built yet.
}

std::unique_ptr<kxeval::EvalMain> TransmitterProgram::createMain(kxeval::EvalForms& forms)
{
    return std::make_unique<Main>(*this, forms);
}

// The cast is unchecked and holds because createMain builds a Main for this program. The main
// window must exist before this is called.
Main& TransmitterProgram::panel() { return static_cast<Main&>(forms().main()); }

// ---------------------------------------------------------------- frame

void TransmitterProgram::initialiseBoard()
{
    // Brings the panel up in a fixed order: labels first, then the board choice, then the port
    // claim, and the fields last. A failed claim stops before the fields, so the panel appears but
    // writeRegister sends nothing.
    Main& m = panel();
    m.device->setText(qs(build_.deviceLabel));
    refreshCaptions();
    // There may be no chooser, hence the null test. Index 0 is the single "Parallel Port" entry
    // from makeConstants.
    if (kxeval::BoardChooser* chooser = forms().chooser())
        chooser->choose(0);
    // The port is claimed at start-up: the board list is never chosen.
    if (!claimPort())
        return;  // inert: every field 0 and the write gate closed
    // firstLoad_ is set after the first successful claim, so running this again keeps the settings
    // the user has made since.
    if (!firstLoad_)
        initialiseFields();
    firstLoad_ = true;
}

// Puts fields, shared values and panel into the power-on state. The fields are filled before the
// widgets are set because panel handlers write into the same fields; in the opposite order this
// fill would overwrite what they stored.
void TransmitterProgram::initialiseFields()
{
    kxtx::initialiseFields(model_.fields, build_);
    // Opens the gate in writeRegister, which refuses to send while the name differs from
    // kDeviceGate.
    deviceName_ = std::string(kxtx::kDeviceGate);
    rSet_ = kxtx::kPowerOnRSet;
    portAddress_ = kxtx::kPowerOnPort;
    initialiseFrontPanel();
    Main& m = panel();
    m.lblGFSK->hide();
    // Called directly so that the field and the data labels agree with the toggle even if setting
    // it raised no change.
    dataInvertToggled(m.TogDataInvert->value());
}

// Loads the frequencies of this build and sets the controls to their start positions. The
// frequencies are copied before showFrequencies because that method reads the members.
void TransmitterProgram::initialiseFrontPanel()
{
    Main& m = panel();
    rf_ = build_.rfMHz;
    pfd_ = build_.pfdMHz;
    crystal_ = build_.crystalMHz;
    showFrequencies();
    m.togprescaler->setValue(build_.prescalerToggle);
    m.TogCrystal->setValue(true);
    m.TogDataInvert->setValue(false);
    m.TogFastlock->setValue(false);
    // A fixed start text; chargePumpReturn and chargePumpLoadNow later replace it with a
    // calculated current.
    m.lblchargepump->setText(QStringLiteral("2.02mA"));
    m.TogPLL->setValue(true);
    m.TogOutput->setValue(true);
    m.TogClockout->setValue(false);
    m.TogVCO->setValue(true);
    m.cmbModulation->setCurrentIndex(0);
    // A Qt list already at index 0 reports no change when set to 0, so the frames for FSK are
    // shown and hidden here as well as in cmbModulation_Click.
    m.FrFSK->show();
    m.FrFSKpower->show();
    m.FrOOK->hide();
    m.frASK->hide();
}

// Redraws the three panel labels from rf_, pfd_ and crystal_. Nothing refreshes them by itself, so
// code that changes these members has to call this afterwards.
void TransmitterProgram::showFrequencies()
{
    Main& m = panel();
    m.lblvcofreq->setText(qs(kxtx::mhzText(rf_) + "MHz"));
    m.lblpfd_freq->setText(qs(kxtx::mhzText(pfd_) + "MHz"));
    m.lblcrystal->setText(qs(kxtx::mhzText(crystal_) + "MHz"));
}

// Sends the register named by the selector. It returns silently if the selector is outside 0 to 3
// or the device name is not set, and on a refused send the label keeps the last word that did go
// out.
void TransmitterProgram::writeRegister()
{
    const int reg = selector();
    if (reg < 0 || reg > 3)
        return;
    if (deviceName_ != kxtx::kDeviceGate)
        return;
    const std::uint32_t word = model_.fields.word(reg);
    // Recorded before the send, so after a refusal currentWord_ holds the attempted word while the
    // caption still shows the earlier one.
    currentWord_ = word;
    // The label shows the word only once the port took all of it.
    if (!forms().board().writeRegister(word))
        return;
    kxeval::Caption& c = model_.display.captions[static_cast<std::size_t>(reg)];
    c.text = kxeval::hexSuffixText(word);
    c.pending = false;
    refreshCaption(reg);
}

// Moves the selector and leaves it on this register, so a later plain writeRegister sends the same
// one again.
void TransmitterProgram::writeNow(int reg)
{
    setSelector(reg);
    writeRegister();
}

// Ends the program at most once. The flag is set before endProgram, so if closing the windows
// leads back here through formUnload, the second call returns at once.
void TransmitterProgram::exitProgram()
{
    if (exited_)
        return;
    exited_ = true;
    forms().endProgram();
}

void TransmitterProgram::formUnload()
{
    // The port is given up before the program ends, whichever way the main window was closed.
    releasePort();
    exitProgram();
}

// ---------------------------------------------------------------- front panel

void TransmitterProgram::cmbModulation_Click(int index)
{
    // Stores the modulation scheme and swaps the power frames to suit it. Entries 0 and 1 use the
    // FSK frames, 2 uses separate levels for data 0 and data 1, and 3 has a level for data 1
    // alone. Any other index, such as the -1 Qt gives for no selection, changes nothing.
    Main& m = panel();
    auto& f = model_.fields;
    switch (index) {
    case 0:
    case 1:
        // Both entries store scheme 0; what differs between them here is whether lblGFSK is
        // visible.
        f.set(TxField::ModulationScheme, 0);
        m.FrFSK->show();
        m.FrFSKpower->show();
        m.FrOOK->hide();
        m.frASK->hide();
        m.lblGFSK->setVisible(index == 1);
        return;
    case 2:
    case 3:
        break;
    default:
        return;
    }
    // Read once for both branches, since with inverted data the frame captions trade places.
    const bool inverted = f.value(TxField::DataInvert) != 0;
    m.lblGFSK->hide();
    m.FrFSK->hide();
    m.FrFSKpower->hide();
    if (index == 2) {
        f.set(TxField::ModulationScheme, 2);
        m.FrOOK->show();
        m.frASK->show();
        m.FrOOK->setTitle(QStringLiteral("ASK"));
        m.Lbldata0->setText(inverted ? QStringLiteral("Data = 1") : QStringLiteral("Data = 0"));
        m.Lbldata1->setText(inverted ? QStringLiteral("Data = 0") : QStringLiteral("Data = 1"));
        // The data-0 level is kept in the deviation field.
        const int dev = static_cast<int>(f.value(TxField::Deviation));
        // Reverses the packing in data0FineChanged: 69 gives coarse 69 >> 5 = 2 and fine 69 & 31 =
        // 5. Both parts are taken before a slider moves, because data0CoarseChanged rewrites the
        // field using the fine slider's old position.
        const int coarse = dev >> 5;
        const int fine = dev & 0x1F;
        // Set ahead of the sliders because data0FineChanged combines the fine value with this
        // member.
        data0Coarse_ = coarse;
        m.HScrollOOKPA1->setValue(coarse);
        m.HScrollOOKfine1->setValue(fine);
        if (coarse > 0)
            m.lblpower0->setText(qs(kxtx::paPowerText(coarse, fine)));
    } else {
        f.set(TxField::ModulationScheme, 3);
        m.FrOOK->hide();
        m.frASK->show();
        m.frASK->setTitle(QStringLiteral("OOK"));
        m.Lbldata1->setText(inverted ? QStringLiteral("Data = 0") : QStringLiteral("Data = 1"));
    }
    // The data 1 level lives in the same PaCoarse and PaFine fields as the FSK output power, so a
    // level set under one scheme carries over to the other.
    const int coarse = static_cast<int>(f.value(TxField::PaCoarse));
    const int fine = static_cast<int>(f.value(TxField::PaFine));
    m.HScrollASKPA1->setValue(coarse);
    m.HScrollASKFine1->setValue(fine);
    // askCoarseChanged stores whatever the fine slider holds at that moment, so the value read
    // above is stored again once both sliders are in place.
    f.set(TxField::PaFine, fine);
    if (coarse >= 1)
        m.Lblpower1->setText(qs(kxtx::paPowerText(coarse, fine)));
}

namespace {

// Fills the name and the low and high limits for a coarse step. At step 0 it also clears the power
// text, because the fine handlers write that text only for steps above 0 and would leave an old
// figure standing.
void showCoarse(int coarse, QLabel* name, QLabel* low, QLabel* high, QLabel* power)
{
    const kxtx::PaCoarseText t = kxtx::paCoarseText(coarse);
    name->setText(qs(t.name));
    low->setText(qs(t.low));
    high->setText(qs(t.high));
    if (coarse == 0)
        power->clear();
}

}  // namespace

// Stores the coarse step before calling fskFineChanged, which reads it back to work out the power
// text.
void TransmitterProgram::fskCoarseChanged(int coarse)
{
    Main& m = panel();
    model_.fields.set(TxField::PaCoarse, coarse);
    showCoarse(coarse, m.LblFSKPowercoarse, m.lblFSKpowerlow, m.lblfskpowerhigh, m.LblFSKpower);
    fskFineChanged(m.HScroll2->value());
}

// Takes the coarse step from the field, not from a slider, so the power shown matches what will be
// sent.
void TransmitterProgram::fskFineChanged(int fine)
{
    model_.fields.set(TxField::PaFine, fine);
    const int coarse = static_cast<int>(model_.fields.value(TxField::PaCoarse));
    if (coarse > 0)
        panel().LblFSKpower->setText(qs(kxtx::paPowerText(coarse, fine)));
}

// The data 1 counterpart of fskCoarseChanged. It writes the same two fields but reads and updates
// the ASK widgets.
void TransmitterProgram::askCoarseChanged(int coarse)
{
    Main& m = panel();
    model_.fields.set(TxField::PaCoarse, coarse);
    showCoarse(coarse, m.lblASKcoarse, m.LblASKmin, m.LblASKmax, m.Lblpower1);
    askFineChanged(m.HScrollASKFine1->value());
}

// With coarse at 0 the fine value is still stored, but the power label stays as showCoarse left
// it, which is empty.
void TransmitterProgram::askFineChanged(int fine)
{
    model_.fields.set(TxField::PaFine, fine);
    const int coarse = static_cast<int>(model_.fields.value(TxField::PaCoarse));
    if (coarse > 0)
        panel().Lblpower1->setText(qs(kxtx::paPowerText(coarse, fine)));
}

// Keeps the coarse step in data0Coarse_ since both parts share one field, which data0FineChanged
// then rebuilds whole.
void TransmitterProgram::data0CoarseChanged(int coarse)
{
    Main& m = panel();
    data0Coarse_ = coarse;
    showCoarse(coarse, m.LblOOKcoarse, m.LblOOKmin, m.LblOOKmax, m.lblpower0);
    data0FineChanged(m.HScrollOOKfine1->value());
}

// Packs the data 0 level into the deviation field: coarse 2 and fine 5 store 5 + (2 << 5) = 69.
// Fine must stay within 0 to 31, or it would spill into the coarse bits. FSK deviation uses this
// field too, so the two settings replace each other.
void TransmitterProgram::data0FineChanged(int fine)
{
    // Fine in bits 11-15, coarse in bits 16-17 of the deviation field.
    model_.fields.set(TxField::Deviation, fine + (data0Coarse_ << 5));
    if (data0Coarse_ > 0)
        panel().lblpower0->setText(qs(kxtx::paPowerText(data0Coarse_, fine)));
}

// Turns the typed deviation into a field code using the current pfd_. Messages are shown whether
// or not the entry is accepted; a refused entry leaves both the field and the shown deviation as
// they were.
void TransmitterProgram::TxtFSKdev_LostFocus()
{
    Main& m = panel();
    const kxtx::DeviationResult r = kxtx::deviationFor(m.TxtFSKdev->text().toStdString(), pfd_);
    show(r.messages);
    kxeval::entryVerdict(m.TxtFSKdev, r.stored);
    if (!r.stored)
        return;
    model_.fields.set(TxField::Deviation, r.code);
    m.Lblfskdev->setText(qs(r.shown));
}

// Stores the flag and relabels the frames. With inversion on, the data 0 frame reads "Data = 1"
// and the data 1 frame "Data = 0". ASK shows both frames, OOK just the data 1 frame, and the FSK
// entries need no relabelling.
void TransmitterProgram::dataInvertToggled(bool on)
{
    Main& m = panel();
    model_.fields.set(TxField::DataInvert, on ? 1 : 0);
    const QString list = m.cmbModulation->currentText();
    if (list == QLatin1String("ASK")) {
        m.Lbldata0->setText(on ? QStringLiteral("Data = 1") : QStringLiteral("Data = 0"));
        m.Lbldata1->setText(on ? QStringLiteral("Data = 0") : QStringLiteral("Data = 1"));
    }
    if (list == QLatin1String("OOK"))
        m.Lbldata1->setText(on ? QStringLiteral("Data = 0") : QStringLiteral("Data = 1"));
}

// Takes the value for each state from the caller, so a field whose active state is 0 can be driven
// by passing 0 as onValue.
void TransmitterProgram::setFlag(TxField field, bool on, int onValue, int offValue)
{
    model_.fields.set(field, on ? onValue : offValue);
}

// ---------------------------------------------------------------- synthform

void TransmitterProgram::synthLoad()
{
    // Fills the boxes from the program's current frequencies, so reopening the window starts from
    // the last accepted result.
    auto& w = windowOf<synthform>(forms(), "synthform");
    w.txtVCOout1->setText(qs(kxtx::boxText(rf_)));
    w.txtpfd1->setText(qs(kxtx::boxText(pfd_)));
    w.TxtCrystal1->setText(qs(kxtx::boxText(crystal_)));
    // A step does not start from this pair, since synthStepF first runs a calculation that
    // replaces both values.
    synthN_ = 47;
    synthF_ = 2752;
    w.Lblprescaler1->setText(model_.fields.value(TxField::Prescaler) ? QStringLiteral("8/9")
                                                                      : QStringLiteral("4/5"));
}

// Works in three stages, each able to stop the rest: check the boxes, calculate the divides, store
// them. It returns true only when the divides were stored, which synthStepF relies on.
bool TransmitterProgram::synthCalculate_Click()
{
    auto& w = windowOf<synthform>(forms(), "synthform");
    const kxtx::SynthEntries e = w.checkEntries();
    if (e.failed != kxtx::SynthBox::None) {
        show(e.messages);
        return false;
    }
    const kxtx::SynthDivides d = kxtx::synthCalculate(e.vcoMHz, e.pfdMHz, e.crystalMHz);
    show(d.messages);
    // Messages can be mere notices, so they are all shown first and only a refusal among them ends
    // the calculation.
    if (kxeval::anyRefusal(d.messages))
        return false;
    return updateSynthF(d.rawR, d.rawN, d.rawF, d.vcoBand, d.pfdMHz, d.crystalMHz);
}

// Stores the divides in the fields, then updates the members, the window and the panel. Storing
// comes first because it can refuse, and in that case the members and labels must keep describing
// the last accepted setting.
bool TransmitterProgram::updateSynthF(int rawR, int rawN, int rawF, std::optional<bool> vcoBand, float pfd,
                                      float crystal)
{
    const kxeval::Messages refused = kxtx::storeSynth(model_.fields, rawR, rawN, rawF, vcoBand);
    if (!refused.empty()) {
        show(refused);
        return false;
    }
    synthR_ = rawR;
    synthN_ = rawN;
    synthF_ = rawF;
    pfd_ = pfd;
    crystal_ = crystal;
    // Worked out from the divides and not copied from the box, so the frequency shown is the one
    // these divides give, which can differ from the one typed.
    rf_ = kxtx::rfChannel(rawN, rawF, pfd);
    auto& w = windowOf<synthform>(forms(), "synthform");
    w.txtVCOout1->setText(qs(kxtx::mhzText(rf_)));
    w.txtpfd1->setText(qs(kxtx::mhzText(pfd_)));
    w.TxtCrystal1->setText(qs(kxtx::mhzText(crystal_)));
    showFrequencies();
    w.LblR->setText(QString::number(rawR));
    w.LblN->setText(QString::number(rawN));
    w.LblF->setText(QString::number(rawF));
    return true;
}

// Moves F one step up or down. It calculates from the boxes first, so edits not yet calculated are
// taken in before the step.
void TransmitterProgram::synthStepF(int direction)
{
    // A refused entry leaves nothing to step from.
    if (!synthCalculate_Click())
        return;
    // Yields N as well as F, so both go into the update below.
    const kxtx::Divide s = kxtx::stepF(synthN_, synthF_, direction);
    auto& w = windowOf<synthform>(forms(), "synthform");
    // Read again because the calculation above has just rewritten the boxes.
    const kxtx::SynthEntries e = w.checkEntries();
    if (e.failed != kxtx::SynthBox::None)
        return;
    // R is kept from that calculation, and no VCO band is passed because a step does not work one
    // out.
    updateSynthF(synthR_, s.rawN, s.rawF, std::nullopt, e.pfdMHz, e.crystalMHz);
}

void TransmitterProgram::synthLoadNow()
{
    synthCalculate_Click();
    writeNow(kxtx::kRegN);
    writeNow(kxtx::kRegR);
}

// ---------------------------------------------------------------- frmChargePump

void TransmitterProgram::chargePumpLoad()
{
    // Shows the stored R Set and knob position, then captions each position with its current for
    // that resistor. Without a positive R Set the captions are left alone.
    auto& w = windowOf<frmChargePump>(forms(), "frmChargePump");
    w.Text2->setText(qs(kx::NumText(rSet_)));
    w.SelChargepump->setValue(static_cast<int>(model_.fields.value(TxField::ChargePump)));
    if (rSet_ > 0)
        for (int i = 0; i < kxtx::kChargePumpPositions; ++i) {
            // Picks the position that the caption set on the next line belongs to.
            w.SelChargepump->setSelectionID(i);
            w.SelChargepump->setSelectionCaption(qs(kxtx::chargePumpText(i, rSet_)));
        }
}

void TransmitterProgram::UpdateChargePump()
{
    // Takes the knob and the R Set box into the program. The two are independent: a refused
    // resistor entry still lets the knob position through, and the current is then worked out with
    // the previous rSet_.
    auto& w = windowOf<frmChargePump>(forms(), "frmChargePump");
    const int position = w.SelChargepump->value();
    if (position >= 0 && position < kxtx::kChargePumpPositions)
        model_.fields.set(TxField::ChargePump, position);
    const kxtx::RSetResult r = kxtx::readRSet(w.Text2->text().toStdString());
    show(r.messages);
    kxeval::entryVerdict(w.Text2, r.ohms.has_value());
    if (r.ohms) {
        rSet_ = *r.ohms;
        for (int i = 0; i < kxtx::kChargePumpPositions; ++i) {
            w.SelChargepump->setSelectionID(i);
            w.SelChargepump->setSelectionCaption(qs(kxtx::chargePumpText(i, rSet_)));
        }
    }
    if (rSet_ > 0)
        chargePumpCurrent_ =
            kxtx::chargePumpMilliamps(static_cast<int>(model_.fields.value(TxField::ChargePump)), rSet_);
}

void TransmitterProgram::chargePumpReturn()
{
    // Reads the knob and the box, so it has to run before the window is unloaded below.
    UpdateChargePump();
    panel().lblchargepump->setText(qs(kx::Format(chargePumpCurrent_, "#0.000") + "mA"));
    windowOf<frmChargePump>(forms(), "frmChargePump").unload();
}

void TransmitterProgram::chargePumpLoadNow()
{
    // Same update as chargePumpReturn, but the window stays open and the function register is
    // sent.
    UpdateChargePump();
    panel().lblchargepump->setText(qs(kx::Format(chargePumpCurrent_, "#0.000") + "mA"));
    writeNow(kxtx::kRegFunction);
}

// ---------------------------------------------------------------- muxform

kxeval::MuxWindowView TransmitterProgram::muxView() const
{
    // Supplies the texts and choices for the shared mux window, pairing each caption with the code
    // that updateMux later stores.
    kxeval::MuxWindowView view;
    view.title = "Test Mode Options";
    for (const kxtx::MuxOption& o : kxtx::muxOptions())
        view.options.push_back({std::string(o.caption), {}, o.code});
    view.loadNow = true;
    view.loadNowTip = "Update KXR8873";
    return view;
}

void TransmitterProgram::muxLoad()
{
    windowOf<kxeval::muxform>(forms(), "muxform").selectCode(static_cast<int>(model_.fields.value(TxField::Muxout)));
}

void TransmitterProgram::updateMux()
{
    auto& w = windowOf<kxeval::muxform>(forms(), "muxform");
    const int code = w.selectedCode();
    // A negative code means no option is chosen, so the field and the panel label stay as they
    // are.
    if (code < 0)
        return;
    model_.fields.set(TxField::Muxout, code);
    panel().LblMuxOut->setText(qs(kxtx::muxCaption(code)));
}

void TransmitterProgram::muxLoadNow()
{
    updateMux();
    showFrequencies();
    writeNow(kxtx::kRegFunction);
}

// ---------------------------------------------------------------- frmClockOut

kxeval::ClockOutWindowView TransmitterProgram::clockOutView() const
{
    kxeval::ClockOutWindowView view;
    view.crystalHeading = "Xtal Frequency  :";
    view.loadNow = true;
    view.loadNowTip = "Updates internally and writes to parallel port";
    return view;
}

void TransmitterProgram::clockOutLoad()
{
    auto& w = windowOf<kxeval::frmClockOut>(forms(), "frmClockOut");
    const std::uint32_t index = model_.fields.value(TxField::ClockOutDivide);
    w.lblcrystalfreq->setText(qs(kxtx::singleText(crystal_, "#0.00") + " MHz"));
    // An index of 0 puts the knob at 0 (a ratio of 1 has no position of its own).
    w.SelClockoutDivide->setValue(kxtx::clockOutPosition(index));
    w.lblclkoutfrequency->setText(qs(kxtx::clockOutText(crystal_, index, "MHz")));
    for (int p = 0; p < kxtx::kClockOutPositions; ++p) {
        w.SelClockoutDivide->setSelectionID(p);
        w.SelClockoutDivide->setSelectionCaption(qs(kxtx::clockOutCaption(p)));
    }
}

void TransmitterProgram::clockOutTurned()
{
    // Stores the knob position directly as the divide index, then reads the field back for the
    // text. A position out of range therefore shows the frequency of the index still stored.
    auto& w = windowOf<kxeval::frmClockOut>(forms(), "frmClockOut");
    const int p = w.SelClockoutDivide->value();
    if (p >= 0 && p < kxtx::kClockOutPositions)
        model_.fields.set(TxField::ClockOutDivide, p);
    const QString text =
        qs(kxtx::clockOutText(crystal_, model_.fields.value(TxField::ClockOutDivide), " MHz"));
    w.lblclkoutfrequency->setText(text);
    panel().LblClockout->setText(text);
}

void TransmitterProgram::clockOutLoadNow()
{
    // Takes in the knob once more before the R register, which carries the divide, is sent.
    clockOutTurned();
    writeNow(kxtx::kRegR);
}

// ---------------------------------------------------------------- TestModesNEW

void TransmitterProgram::testModesLoad()
{
    auto& w = windowOf<TestModesNEW>(forms(), "TestModesNEW");
    // Both lists open with no entry chosen, whatever the fields hold.
    w.cmbRTestmodes->setEditText(QStringLiteral("Normal operation"));
    w.cmbSDTestModes->setEditText(QStringLiteral("Normal operation"));
}

void TransmitterProgram::testModeChosen(int index)
{
    // The list index is itself the stored code. The size is cast to int so that a -1 index is
    // compared as negative and not as a huge unsigned number.
    if (index >= 0 && index < static_cast<int>(kxtx::regularTestModes().size()))
        model_.fields.set(TxField::TestMode, index);
}

void TransmitterProgram::sigmaDeltaChosen(int index)
{
    if (index >= 0 && index < static_cast<int>(kxtx::sigmaDeltaTestModes().size()))
        model_.fields.set(TxField::SigmaDeltaTest, index);
}

// ---------------------------------------------------------------- portform

namespace {
// Shares its order with kPortNames and with the option buttons of portform, since one index is
// used for all three.
constexpr std::array<std::uint16_t, 3> kPorts = {0x378, 0x278, 0x3BC};
constexpr std::array<const char*, 3> kPortNames = {"LPT1", "LPT2", "PRN"};
}  // namespace

void TransmitterProgram::portLoad()
{
    // Checks the button of the port in use; an address missing from the table checks none.
    auto& w = windowOf<portform>(forms(), "portform");
    for (std::size_t i = 0; i < kPorts.size(); ++i)
        if (kPorts[i] == portAddress_)
            w.options()[i]->setChecked(true);
}

void TransmitterProgram::portOk()
{
    // Applies the first checked option. The address and the panel label change together, and only
    // after a present board has moved to the new port. On a refusal both keep the old port. The
    // window closes either way, also when nothing is checked.
    auto& w = windowOf<portform>(forms(), "portform");
    for (std::size_t i = 0; i < kPorts.size(); ++i) {
        if (!w.options()[i]->isChecked())
            continue;
        // With no parallel port board there is no claim to move, and the choice is simply
        // recorded.
        if (kxeval::ParallelPortBoard* port = portBoard()) {
            // The claim moves with the port; a port that refuses it is not taken.
            if (!port->moveTo(kPorts[i])) {
                forms().message(std::string(kx::parport::kClaimRefusedMessage));
                break;
            }
        }
        portAddress_ = kPorts[i];
        panel().lblport->setText(QString::fromLatin1(kPortNames[i]));
        break;
    }
    w.unload();
}

}  // namespace kxtxui
