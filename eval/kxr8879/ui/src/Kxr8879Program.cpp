/*
 * Connects the evaluation windows to a model of the device's register fields. A control's handler
 * stores its setting in model_.fields, then assembleRegisters builds the register words again and
 * marks those that differ from the last ones the board took. Handlers that only store leave that
 * refresh to their caller. writeRegister sends the word of the selected register to the board. The
 * reference frequency, crystal and divider values are kept beside the fields, because the
 * deviation, data rate and clock-out figures are worked out from them. A new frequency therefore
 * has to be calculated before those figures.
 */
#include "kxtxui/Kxr8879Program.h"

#include "kxevalui/Editing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <stdexcept>

#include "kx/forms/controls.h"
#include "kx/forms/colours.h"
#include "kx/forms/selector.h"
#include "kxeval/captions.h"
#include "kxtxui/PanelHelpers.h"
#include "kxevalui/EvalForms.h"
#include "kxevalui/aboutform.h"
#include "kxevalui/frmClockOut.h"
#include "kxevalui/muxform.h"
#include "kxeval/register_file.h"
#include "kxevalui/frmPowerdown.h"
#include "kxevalui/frmRegisters.h"
#include "kxevalui/infoforms.h"
#include "kxtx/kxr8879_settings.h"
#include "kxtx/tx_calc.h"
#include "kxtxui/Kxr8879Main.h"
#include "kxtxui/Kxr8879Windows.h"

namespace kxtxui {

namespace {

using F = kxtx::Kxr8879Field;

QString qs(const std::string& s) { return QString::fromStdString(s); }

kxeval::ProgramConstants makeConstants()
{
    kxeval::ProgramConstants c;
    c.title = "KXR8879 Evaluation Software";
    c.deviceName = "KXR8879";
    c.revisionMenu = "&About this Rev (Rev 4.0)";
    c.helpMenu = {{"", "mnuAbout", "aboutform", "Who's behind this software ?"},
                  {"&Revision History", "mnuRev", "revform", "Help / Information"},
                  {"&IBM Think Pad Help", "mnuIBM", "IBMhelpform", "IBM Thinkpad Help"}};
    c.exitMenu = "&Exit";
    c.boardList = {"EVAL-KXR88XXMB2 (USB Interface)"};
    c.registers = {
        {kxtx::kRegR8879, "R", "lblRhex", "cmdR", "R Register", "Update R Register"},
        {kxtx::kRegN8879, "N", "lblNhex", "cmdN", "N Register", "Update N Register"},
        {kxtx::kRegMod8879, "Mod", "lblMhex", "cmdmod2", "Mod Register", "Update Mod Register"},
        {kxtx::kRegFunction8879, "Function", "lblFhex", "cmdfunction", "Function Register",
         "Update Function Register"},
    };
    c.updateAllCaption = "Program Registers";
    c.updateAllOrder = {kxtx::kRegR8879, kxtx::kRegN8879, kxtx::kRegMod8879, kxtx::kRegFunction8879};
    // assembleRegisters walks this list, so a register left out of it would keep an old caption
    // and an old pending mark.
    c.assemblyOrder = {kxtx::kRegFunction8879, kxtx::kRegMod8879, kxtx::kRegN8879, kxtx::kRegR8879};
    kxeval::nameKxr8857AboutTexts(c);
    return c;
}

using panel::windowOf;

}  // namespace

Kxr8879Program::Kxr8879Program() : constants_(makeConstants()), model_(kxtx::kxr8879Layout()) {}

// Registers a factory for each window under a name. The same names are passed to windowOf in the
// handlers, so a name changed here has to change there too. The factories capture this program and
// the address of forms, and both must still exist whenever a factory runs.
void Kxr8879Program::attach(kxeval::EvalForms& forms)
{
    kxeval::EvalProgram::attach(forms);
    // Held as a pointer so that the lambdas copy an address and not the forms object.
    kxeval::EvalForms* f = &forms;
    forms.provide(QStringLiteral("synthform"), [this, f] { return std::make_unique<synthform>(*this, *f); });
    forms.provide(QStringLiteral("muxform"), [this, f] { return std::make_unique<kxeval::muxform>(*this, *f); });
    forms.provide(QStringLiteral("frmClockOut"),
                  [this, f] { return std::make_unique<kxeval::frmClockOut>(*this, *f); });
    forms.provide(QStringLiteral("frmOtherFeatures"),
                  [this, f] { return std::make_unique<frmOtherFeatures>(*this, *f); });
    forms.provide(QStringLiteral("frmTestModes"), [this, f] { return std::make_unique<frmTestModes>(*this, *f); });
    forms.provide(QStringLiteral("frmPowerdown"), [this, f] {
        kxeval::BiasWindowView view;
        view.vcoCaption = "VCO Bias";
        view.xtalBias = false;
        view.mixerLinearity = false;
        view.paBiasMax = 7;
        return std::make_unique<kxeval::frmPowerdown>(*this, *f, view);
    });
    // The window receives the text-to-word conversion as a function. A word entered there is not
    // stored in model_.fields by this code, which is what the warning text tells the user.
    forms.provide(QStringLiteral("frmRegisters"), [this, f] {
        kxeval::DirectRegisterView view;
        view.labels = {"Register 00 (Hex)", "Register 01 (Hex)", "Register 02 (Hex)", "Register 03 (Hex)"};
        view.warning = "WARNING : Direct Programming of the registers will not update the"
                       "                    Graphical interface.";
        view.updateAll = true;
        view.word = [](std::string_view box) { return kxtx::kxr8879DirectWord(box); };
        return std::make_unique<kxeval::frmRegisters>(*this, *f, std::move(view));
    });
    forms.provide(QStringLiteral("revform"),
                  [f] { return std::make_unique<kxeval::revform>(*f, std::string("Unload Me")); });
    forms.provide(QStringLiteral("IBMhelpform"), [f] { return std::make_unique<kxeval::IBMhelpform>(*f); });
}

// Builds the front panel and adjusts its captions through m, since panel() can reach the window
// only after it has been handed over to the forms. A register without a caption gives a null
// pointer and is passed over.
std::unique_ptr<kxeval::EvalMain> Kxr8879Program::createMain(kxeval::EvalForms& forms)
{
    auto m = std::make_unique<Kxr8879Main>(*this, forms);
    for (int reg = 0; reg < 4; ++reg)
        if (kx::forms::RegisterCaption* l = m->registerCaption(reg))
            l->setWrittenColour(kx::forms::colour::ButtonFace);
    return m;
}

// The cast is unchecked. It relies on the main window being the one createMain built, so nothing
// here may call it before that window exists.
Kxr8879Main& Kxr8879Program::panel() { return static_cast<Kxr8879Main&>(forms().main()); }

// ---------------------------------------------------------------- frame

void Kxr8879Program::initialiseBoard()
{
    // The fields are set up on the first call only; later calls leave the user's settings as they
    // are.
    if (!firstLoad_)
        initialiseFields();
    firstLoad_ = true;
}

// The fields are reset before the controls, because setting a control can run a handler that
// stores into the fields. The closing assembleRegisters then shows the words that result from
// both.
void Kxr8879Program::initialiseFields()
{
    model_.fields.resetToPowerOn();
    doubler_ = 1;
    initialiseFrontPanel();
    assembleRegisters();
}

void Kxr8879Program::initialiseFrontPanel()
{
    Kxr8879Main& m = panel();
    // These three must be set before showFrequencies, which prints them.
    rf_ = kxtx::kKxr8879RfMHz;
    pfd_ = kxtx::kKxr8879PfdMHz;
    crystal_ = kxtx::kKxr8879CrystalMHz;
    showFrequencies();
    auto& other = windowOf<frmOtherFeatures>(forms(), "frmOtherFeatures");
    other.togprescaler->setValue(false);
    m.TogCrystal->setValue(true);
    other.TogDataInvert->setValue(false);
    m.TogPLL->setValue(true);
    m.TogOutput->setValue(true);
    m.TogVCO->setValue(true);
    m.LblClockout->setText(QStringLiteral("Off"));
    m.cmbModCtrl->setCurrentIndex(0);
    m.cmbIndexCount->setCurrentIndex(0);
    m.cmbModulation->setCurrentIndex(0);
    m.FrFSK->show();
    m.FrFSKpower->show();
    m.frASK->hide();
    m.cmbIcp->setCurrentIndex(2);
    m.cmbMB->setCurrentIndex(0);
    m.ConnectUSB->setVisible(true);
    m.ConnectUSB->setEnabled(true);
    m.ConnectUSB->setText(QString::fromLatin1(kxeval::kConnectCaption));
    m.Label50->setVisible(true);
    m.Toggle4->setVisible(true);
    m.Toggle4->setValue(true);
    // Called directly because the toggle runs its handler on a change, and setting it to on
    // changes nothing if it was on already.
    forms().board().chipSelect(true);
}

void Kxr8879Program::showFrequencies()
{
    Kxr8879Main& m = panel();
    m.lblvcofreq->setText(qs(kxtx::mhzText(rf_) + "MHz"));
    m.lblpfd_freq->setText(qs(kxtx::mhzText(pfd_) + "MHz"));
    m.lblcrystal->setText(qs(kxtx::mhzText(crystal_) + "MHz"));
}

// Brings captions in line with the fields. The pending mark comes from comparing the new word with
// the last one the board took, not from noting that something was edited. Changing a field and
// then changing it back therefore gives the written word again and clears the mark without a
// write.
void Kxr8879Program::assembleRegisters()
{
    for (int reg : constants_.assemblyOrder) {
        const std::uint32_t word = model_.fields.word(reg);
        kxeval::Caption& c = model_.display.captions[static_cast<std::size_t>(reg)];
        c.pending = word != lastWritten_[static_cast<std::size_t>(reg)];
        c.text = kxtx::kxr8879Caption(word);
        refreshCaption(reg);
    }
}

void Kxr8879Program::writeRegister()
{
    // The selector decides which register is written. Values outside 0 to 3 are dropped here
    // because the number indexes the caption and last-written arrays below.
    const int reg = selector();
    if (reg < 0 || reg > 3)
        return;
    // Taken fresh from the fields, so what is sent does not depend on the caption text.
    const std::uint32_t word = model_.fields.word(reg);
    // A word counts as written only when the board took it; otherwise the
    // label keeps showing it pending.
    if (!forms().board().writeRegister(word))
        return;
    lastWritten_[static_cast<std::size_t>(reg)] = word;
    kxeval::Caption& c = model_.display.captions[static_cast<std::size_t>(reg)];
    c.text = kxtx::kxr8879Caption(word);
    c.pending = false;
    refreshCaption(reg);
}

// Sets the marks without comparing words, for the moment the chip is enabled, when
// chipEnableToggled wants every register shown as due for writing.
void Kxr8879Program::markAllPending()
{
    for (int reg = 0; reg < 4; ++reg) {
        model_.display.captions[static_cast<std::size_t>(reg)].pending = true;
        refreshCaption(reg);
    }
}

// Chip enable on: a change runs its handler, which selects the chip and marks
// every label pending; the connect sequence then selects the chip.
void Kxr8879Program::targetInitialised() { panel().Toggle4->setValue(true); }

void Kxr8879Program::boardChosen(int index)
{
    Kxr8879Main& m = panel();
    if (index == 0) {
        // Qt reports a widget as not visible while a parent is hidden, so the caption is tested as
        // well to catch an open link in that case.
        if (m.ConnectUSB->isVisible() || m.ConnectUSB->text() == QString::fromLatin1(kxeval::kDisconnectCaption))
            forms().board().closeLink();
        m.ConnectUSB->setText(QString::fromLatin1(kxeval::kConnectCaption));
        // The operating-system check of the parallel-port layer cannot fail
        // here: the button and the toggle are shown again at once.
    }
    // The base class handles the choice after the link has been closed and the button caption put
    // back.
    kxeval::EvalProgram::boardChosen(index);
    m.Toggle4->setValue(true);
}

void Kxr8879Program::chipEnableToggled(bool on)
{
    // The select line follows the toggle both ways, but only switching on marks the registers
    // pending.
    forms().board().chipSelect(on);
    if (on)
        markAllPending();
}

// ---------------------------------------------------------------- modulation

void Kxr8879Program::cmbModulation_Click(int index)
{
    // An index outside the five entries, such as the -1 Qt gives for a list with no selection,
    // leaves the scheme alone and just refreshes the captions. The check also protects the two
    // table lookups below.
    if (index < 0 || index > 4) {
        assembleRegisters();
        return;
    }
    Kxr8879Main& m = panel();
    auto& f = model_.fields;
    // Stored before anything else because TxtFSKdev_Change and FnUpdateGaussian, both called
    // further down, read the scheme back from the field to decide what to do.
    f.set(F::ModulationScheme, kxtx::kKxr8879SchemeCodes[static_cast<std::size_t>(index)]);
    static const char* const captions[] = {"FSK", "GFSK", "ASK", "OOK", "OOK"};
    m.FrFSK->setTitle(QString::fromLatin1(captions[index]));
    // Entries 1 and 4 are the Gaussian ones and share the divider and data rate controls. Entry 4
    // carries the same OOK title as entry 3 but hides the modulation control list.
    const bool gaussian = index == 1 || index == 4;
    if (index <= 2)
        m.FrFSK->show();
    if (index <= 1)
        m.FrFSKpower->show();
    m.frASK->setVisible(index == 2);
    m.frHideFSK->setVisible(index >= 2);
    m.deviationRows->setVisible(index < 2);
    m.frGaussian->setVisible(gaussian);
    m.lblTitleDateRate->setVisible(gaussian);
    m.lblDatarate->setVisible(gaussian);
    if (index == 1) {
        m.cmbModCtrl->show();
        m.lblTitleModCtrl->show();
    } else if (index == 4) {
        m.cmbModCtrl->hide();
        m.lblTitleModCtrl->hide();
    }
    // In entry 0 the user types the deviation; in entry 1 it is a result that FnUpdateGaussian
    // writes into the box, so typing is turned off.
    if (index == 0)
        m.TxtFSKdev->setEnabled(true);
    else if (index == 1)
        m.TxtFSKdev->setEnabled(false);
    // The two ASK labels swap when data is inverted. With inversion on, the first reads "Data = 0"
    // and the second "Data = 1". dataInvertToggled applies the same rule and has to stay in step
    // with this one.
    const bool inverted = f.value(F::DataInvert) != 0;
    if (index == 2) {
        m.Lbldata0->setText(inverted ? QStringLiteral("Data = 0") : QStringLiteral("Data = 1"));
        m.Lbldata1->setText(inverted ? QStringLiteral("Data = 1") : QStringLiteral("Data = 0"));
    } else {
        m.Lbldata0->setText(QStringLiteral("PA Level"));
    }
    switch (index) {
    case 0:
        f.set(F::ModControl, 0);
        f.set(F::IndexCounter, 0);
        TxtFSKdev_Change();
        // Needed even though TxtFSKdev_Change assembles on success: with an empty or refused entry
        // it returns early, and the new scheme would not reach the captions.
        assembleRegisters();
        break;
    case 2:
        // A slider already at 1 signals no change, so the level is also stored directly on the
        // next line.
        m.HScrollASKFine1->setValue(1);
        f.set(F::Deviation, 1);
        f.set(F::ModControl, 0);
        f.set(F::IndexCounter, 0);
        assembleRegisters();
        assembleRegisters();
        break;
    case 3:
        f.set(F::Deviation, 0);
        f.set(F::ModControl, 0);
        f.set(F::IndexCounter, 0);
        assembleRegisters();
        assembleRegisters();
        break;
    // Entries 1 and 4 take deviation, modulation control and index counter from the Gaussian
    // controls instead of fixed values.
    default:
        FnUpdateGaussian();
        assembleRegisters();
        break;
    }
}

// Turns the typed deviation into a field code using the current pfd_, so it has to run again
// whenever that frequency changes, as updateSynthF does. An empty or refused entry is flagged on
// the box and leaves the stored code and the shown deviation unchanged.
void Kxr8879Program::TxtFSKdev_Change()
{
    Kxr8879Main& m = panel();
    const std::string text = m.TxtFSKdev->text().toStdString();
    // Outside FSK the box shows what the modulation gives; it is not read.
    if (model_.fields.value(F::ModulationScheme) != 0)
        return;
    if (text.empty()) {
        kxeval::entryNotTaken(m.TxtFSKdev);
        return;
    }
    const kxtx::Kxr8879Deviation d = kxtx::kxr8879FskDeviation(text, pfd_);
    show(d.messages);
    kxeval::entryVerdict(m.TxtFSKdev, d.stored);
    if (!d.stored)
        return;
    model_.fields.set(F::Deviation, d.code);
    m.Lblfskdev->setText(qs(d.shown));
    assembleRegisters();
}

// Works out divider, modulation control, index counter and data rate from the two lists, the
// divider box and pfd_. An ignored or unstored result leaves the fields as they were. It does not
// assemble the registers itself, so callers do that afterwards.
void Kxr8879Program::FnUpdateGaussian()
{
    Kxr8879Main& m = panel();
    const bool gook = model_.fields.value(F::ModulationScheme) == kxtx::kKxr8879Gook;
    const kxtx::Kxr8879Gaussian g = kxtx::kxr8879Gaussian(
        m.cmbModCtrl->currentIndex(), m.cmbIndexCount->currentIndex(), m.txtDivider->text().toStdString(), pfd_, gook);
    if (g.ignored) {
        kxeval::entryNotTaken(m.txtDivider);
        return;
    }
    // The nested run triggered here completes before this one goes on, and this one then stores
    // its own result from g.
    if (g.dividerBox)
        m.txtDivider->setText(qs(*g.dividerBox));  // runs its Change handler once more
    if (!g.stored)
        return;
    auto& f = model_.fields;
    f.set(F::Deviation, g.divider);
    f.set(F::ModControl, g.modControl);
    f.set(F::IndexCounter, g.indexCounterCode);
    // Only GFSK has a deviation to show. Writing the box runs TxtFSKdev_Change, which returns at
    // once because the scheme is not FSK, so the Gaussian divider just stored in the deviation
    // field is not overwritten.
    if (f.value(F::ModulationScheme) == kxtx::kKxr8879Gfsk) {
        m.Lblfskdev->setText(qs(g.deviationKHz + " kHz"));
        m.TxtFSKdev->setText(qs(g.deviationKHz));
    }
    m.lblDatarate->setText(qs(g.rateText));
}

void Kxr8879Program::gaussianListClicked()
{
    FnUpdateGaussian();
    assembleRegisters();
}

void Kxr8879Program::txtDivider_Change()
{
    // The box is empty for a moment while a number is being retyped; the last values are kept
    // until there is text to read.
    if (panel().txtDivider->text().isEmpty())
        return;
    gaussianListClicked();
}

void Kxr8879Program::HScroll2_Change(int value)
{
    // A value the field refuses changes neither the label nor the registers, so the text shown
    // matches what is stored.
    if (!model_.fields.set(F::PaLevel, value))
        return;
    panel().LblFSKpower->setText(qs(kxtx::kxr8879PaLevelText(value)));
    assembleRegisters();
}

// The ASK level is kept in the same field as the FSK deviation and the Gaussian divider. Whichever
// handler ran last decides its content, so this slider should move only when its value is meant to
// replace the others.
void Kxr8879Program::HScrollASKFine1_Change(int value)
{
    if (!model_.fields.set(F::Deviation, value))
        return;
    panel().Lblpower1->setText(qs(kxtx::kxr8879PaLevelText(value)));
    assembleRegisters();
}

void Kxr8879Program::cmbIcp_Click(int index)
{
    // An index outside 0 to 3, such as -1 for no selection, keeps the stored setting.
    if (index >= 0 && index <= 3)
        model_.fields.set(F::ChargePump, index);
    assembleRegisters();
}

// The two values let a caller choose what on and off mean in the register. With 1 and 0 the bit
// follows the toggle; with 0 and 1 it would be the opposite.
void Kxr8879Program::setFlag(F field, bool on, int onValue, int offValue)
{
    model_.fields.set(field, on ? onValue : offValue);
    assembleRegisters();
}

// ---------------------------------------------------------------- frmOtherFeatures, frmTestModes

void Kxr8879Program::otherFeaturesLoad()
{
    // Copies the stored flags into the toggles. A toggle that changes here runs its handler, which
    // stores the same value again, so loading the window does not alter a setting.
    auto& w = windowOf<frmOtherFeatures>(forms(), "frmOtherFeatures");
    w.TogDataInvert->setValue(model_.fields.value(F::DataInvert) != 0);
    w.TogLDP->setValue(model_.fields.value(F::LockDetectPrecision) != 0);
    w.togprescaler->setValue(model_.fields.value(F::Prescaler) != 0);
}

void Kxr8879Program::dataInvertToggled(bool on)
{
    model_.fields.set(F::DataInvert, on ? 1 : 0);
    Kxr8879Main& m = panel();
    // Only ASK names the data levels on these labels. In the other schemes the first one reads "PA
    // Level" and must be left alone.
    if (m.cmbModulation->currentIndex() == 2) {
        m.Lbldata0->setText(on ? QStringLiteral("Data = 0") : QStringLiteral("Data = 1"));
        m.Lbldata1->setText(on ? QStringLiteral("Data = 1") : QStringLiteral("Data = 0"));
    }
    assembleRegisters();
}

void Kxr8879Program::testModeWrite(int mode)
{
    // Stores the mode and updates the captions; the word itself goes out through writeRegister.
    model_.fields.set(F::TestMode, mode);
    assembleRegisters();
}

// ---------------------------------------------------------------- synthform

SynthWindowView Kxr8879Program::synthView() const
{
    SynthWindowView v;
    v.rfCaption = QStringLiteral("Enter Desired RF Channel Frequency (MHz):");
    v.pfdCaption = QStringLiteral("Enter PFD Reference Frequency (MHz):");
    v.crystalCaption = QStringLiteral("Enter the Crystal Frequency (MHz)");
    v.note.clear();
    v.returnCaption = QStringLiteral("Return to Front Panel");
    v.loadNow = false;
    v.doublerAndDivider = true;
    return v;
}

// Refills the window from the values in use, so text that was typed earlier but not calculated is
// replaced.
void Kxr8879Program::synthLoad()
{
    auto& w = windowOf<synthform>(forms(), "synthform");
    w.txtVCOout1->setText(qs(kxtx::boxText(rf_)));
    w.txtpfd1->setText(qs(kxtx::boxText(pfd_)));
    w.TxtCrystal1->setText(qs(kxtx::boxText(crystal_)));
    rawN_ = 47;
    rawF_ = 2752;
    w.Lblprescaler1->setText(model_.fields.value(F::Prescaler) ? QStringLiteral("8/9") : QStringLiteral("4/5"));
    w.optDoubler->setChecked(doubler_ == 2);
    w.cmbVCODivide->setCurrentIndex(static_cast<int>(model_.fields.value(F::VcoDivide)));
}

// Returns true only when new dividers were stored. There are three places to fail: the entries
// themselves, the divider calculation and the range check in updateSynthF. Each shows its own
// messages, and synthStepF depends on the result.
bool Kxr8879Program::synthCalculate_Click()
{
    auto& w = windowOf<synthform>(forms(), "synthform");
    const kxtx::SynthEntries e = w.checkEntries();
    if (e.failed != kxtx::SynthBox::None) {
        show(e.messages);
        return false;
    }
    const kxtx::Kxr8879Divides d =
        kxtx::kxr8879Synth(e.vcoMHz, e.pfdMHz, e.crystalMHz, doubler_, model_.fields.value(F::Prescaler) != 0);
    show(d.messages);
    if (!d.stored)
        return false;
    rawR_ = d.rawR;
    return updateSynthF(d.rawR, d.rawN, d.rawF, d.pfdMHz, d.crystalMHz);
}

// Takes a complete set of dividers, or none of it: the check comes before the first assignment, so
// a refusal leaves frequencies, boxes and fields as they were. After that it stores the set and
// recalculates whatever depends on it.
bool Kxr8879Program::updateSynthF(int rawR, int rawN, int rawF, float pfd, float crystal)
{
    if (const auto refused = kxtx::kxr8879DividesRefusal(rawR, rawN, rawF)) {
        show({*refused});
        return false;
    }
    rawR_ = rawR;
    rawN_ = rawN;
    rawF_ = rawF;
    pfd_ = pfd;
    crystal_ = crystal;
    // The channel is worked out again from the whole-number dividers, so the panel shows the
    // frequency they give, which can differ slightly from the one typed.
    rf_ = kxtx::rfChannel(rawN, rawF, pfd);
    auto& w = windowOf<synthform>(forms(), "synthform");
    w.txtVCOout1->setText(qs(kxtx::mhzText(rf_)));
    w.txtpfd1->setText(qs(kxtx::mhzText(pfd_)));
    w.TxtCrystal1->setText(qs(kxtx::mhzText(crystal_)));
    showFrequencies();
    model_.fields.set(F::N, rawN);
    model_.fields.set(F::F, rawF);
    model_.fields.set(F::RCounter, rawR);
    w.LblR->setText(QString::number(rawR));
    w.LblN->setText(QString::number(rawN));
    w.LblF->setText(QString::number(rawF));
    assembleRegisters();
    // The deviation code and the Gaussian rate are based on pfd_, which may just have changed.
    // Entries 2 and 3 use no such figure and need nothing here.
    const int scheme = panel().cmbModulation->currentIndex();
    if (scheme == 0) {
        TxtFSKdev_Change();
    } else if (scheme == 1 || scheme == 4) {
        FnUpdateGaussian();
        assembleRegisters();
    }
    // The clock-out frequency is a division of the crystal, so it is refreshed after crystal_ is
    // set.
    updateClockout();
    assembleRegisters();
    return true;
}

void Kxr8879Program::synthStepF(int direction)
{
    // A refused entry leaves nothing to step from.
    if (!synthCalculate_Click())
        return;
    // The calculation above has brought rawN_ and rawF_ in line with the boxes, so the step starts
    // from what the user sees.
    const kxtx::Divide s = kxtx::stepF(rawN_, rawF_, direction);
    auto& w = windowOf<synthform>(forms(), "synthform");
    // Read again because a successful calculation rewrites the boxes. The step then keeps the
    // reference and crystal and changes only the channel dividers.
    const kxtx::SynthEntries e = w.checkEntries();
    if (e.failed != kxtx::SynthBox::None)
        return;
    updateSynthF(rawR_, s.rawN, s.rawF, e.pfdMHz, e.crystalMHz);
}

// Keeps the setting in two forms: the factor 1 or 2 for the frequency calculation, and the bit for
// the register. The captions follow at the next assembleRegisters, for instance after a
// calculation.
void Kxr8879Program::synthDoublerClicked(bool checked)
{
    doubler_ = checked ? 2 : 1;
    model_.fields.set(F::Doubler, checked ? 1 : 0);
}

void Kxr8879Program::synthVcoDivideChosen(int index)
{
    // No selection gives -1, which must not reach the field.
    if (index >= 0 && index <= 3)
        model_.fields.set(F::VcoDivide, index);
}

// ---------------------------------------------------------------- muxform, frmClockOut

kxeval::MuxWindowView Kxr8879Program::muxView() const
{
    kxeval::MuxWindowView view;
    view.title = "Muxout Options";
    const auto& options = kxtx::kxr8879MuxOptions();
    // The position in the table is the register code, so the third entry is code 2. Hidden options
    // are passed along with their flag instead of being left out, and the table must not be
    // reordered.
    for (std::size_t code = 0; code < options.size(); ++code)
        view.options.push_back(
            {std::string(options[code].caption), {}, static_cast<int>(code), options[code].hidden});
    return view;
}

void Kxr8879Program::muxLoad()
{
    windowOf<kxeval::muxform>(forms(), "muxform").selectCode(static_cast<int>(model_.fields.value(F::Muxout)));
}

// Stores the chosen option and copies its text to the front panel. With nothing selected, or a
// code the field refuses, both stay unchanged. It does not assemble; muxReturn and importSettings
// do that after it.
void Kxr8879Program::updateMux()
{
    auto& w = windowOf<kxeval::muxform>(forms(), "muxform");
    const int code = w.selectedCode();
    if (code < 0 || !model_.fields.set(F::Muxout, code))
        return;
    panel().LblMuxOut->setText(w.option(code)->text());
}

void Kxr8879Program::muxReturn()
{
    updateMux();
    assembleRegisters();
}

kxeval::ClockOutWindowView Kxr8879Program::clockOutView() const
{
    kxeval::ClockOutWindowView view;
    view.crystalHeading = "Crystal Frequency";
    return view;
}

void Kxr8879Program::clockOutLoad()
{
    // Finds the knob position from the divide and enable fields, and gives each position its
    // caption before the knob is moved.
    auto& w = windowOf<kxeval::frmClockOut>(forms(), "frmClockOut");
    w.lblcrystalfreq->setText(qs(kxtx::singleText(crystal_, "#0.00") + " MHz"));
    const int n = kxtx::kxr8879ClockOutPosition(model_.fields.value(F::ClockOutDivide),
                                                model_.fields.value(F::ClockOutEnable) != 0);
    for (int i = 0; i < kxeval::frmClockOut::kPositions; ++i) {
        w.SelClockoutDivide->setSelectionID(i);
        w.SelClockoutDivide->setSelectionCaption(qs(kxtx::kxr8879KnobCaption(i)));
    }
    // Setting the knob runs UpdateClockout, which stores the same fields.
    w.SelClockoutDivide->setValue(n);
    // Position n divides the crystal by 2n: a 12 MHz crystal at position 3 gives 12 / 6 = 2 MHz.
    // Position 0 means off and is handled apart, which also avoids dividing by zero.
    w.lblclkoutfrequency->setText(
        n > 0 ? qs(kxtx::singleText(crystal_ / static_cast<float>(2 * n), "#0.00") + "MHz") : QStringLiteral("Off"));
}

// The knob is the source here, not the fields: its position and crystal_ determine the divide, the
// enable bit and the text on both windows. Code that wants another setting has to move the knob
// first.
void Kxr8879Program::updateClockout()
{
    auto& w = windowOf<kxeval::frmClockOut>(forms(), "frmClockOut");
    const kxtx::Kxr8879ClockOut c = kxtx::kxr8879ClockOut(w.SelClockoutDivide->value(), crystal_);
    model_.fields.set(F::ClockOutDivide, c.divide);
    model_.fields.set(F::ClockOutEnable, c.enabled ? 1 : 0);
    w.lblclkoutfrequency->setText(qs(c.shown));
    panel().LblClockout->setText(qs(c.shown));
    assembleRegisters();
}

// ---------------------------------------------------------------- frmPowerdown

void Kxr8879Program::biasLoad()
{
    auto& w = windowOf<kxeval::frmPowerdown>(forms(), "frmPowerdown");
    const auto& f = model_.fields;
    // The labels are written directly because a slider that already holds the value signals no
    // change and would leave its label untouched.
    w.lblVCOAdjust->setText(qs(kxtx::kxr8879SettingText(static_cast<int>(f.value(F::VcoAdjust)))));
    w.lblVCObias->setText(qs(kxtx::kxr8879SettingText(static_cast<int>(f.value(F::VcoBias)))));
    w.lblPABias->setText(qs(kxtx::kxr8879PaBiasText(static_cast<int>(f.value(F::PaBias)))));
    w.HScrVCOAdjust->setValue(static_cast<int>(f.value(F::VcoAdjust)));
    w.HScrVCObias->setValue(static_cast<int>(f.value(F::VcoBias)));
    w.HScrPABias->setValue(static_cast<int>(f.value(F::PaBias)));
}

// This and the two handlers below follow one rule: the field is stored first, and label and
// captions change only if it was accepted.
void Kxr8879Program::vcoAdjustChanged(int v)
{
    if (!model_.fields.set(F::VcoAdjust, v))
        return;
    windowOf<kxeval::frmPowerdown>(forms(), "frmPowerdown").lblVCOAdjust->setText(qs(kxtx::kxr8879SettingText(v)));
    assembleRegisters();
}

void Kxr8879Program::vcoBiasChanged(int v)
{
    if (!model_.fields.set(F::VcoBias, v))
        return;
    windowOf<kxeval::frmPowerdown>(forms(), "frmPowerdown").lblVCObias->setText(qs(kxtx::kxr8879SettingText(v)));
    assembleRegisters();
}

void Kxr8879Program::paBiasChanged(int v)
{
    if (!model_.fields.set(F::PaBias, v))
        return;
    windowOf<kxeval::frmPowerdown>(forms(), "frmPowerdown").lblPABias->setText(qs(kxtx::kxr8879PaBiasText(v)));
    assembleRegisters();
}

// ---------------------------------------------------------------- files

void Kxr8879Program::exportSettings(const std::string& path)
{
    // Gathers the state from two sources. Lists, sliders and box texts come from the windows as
    // they stand, while the R counter, the mux code and the on/off flags come from the stored
    // fields. A new setting has to be added both here and in importSettings to survive a save and
    // load.
    Kxr8879Main& m = panel();
    auto& synth = windowOf<synthform>(forms(), "synthform");
    auto& bias = windowOf<kxeval::frmPowerdown>(forms(), "frmPowerdown");
    auto& clock = windowOf<kxeval::frmClockOut>(forms(), "frmClockOut");
    const auto& f = model_.fields;
    kxtx::Kxr8879SettingsState s;
    s.modulation = m.cmbModulation->currentText().toStdString();
    s.rfBox = synth.txtVCOout1->text().toStdString();
    s.crystalBox = synth.TxtCrystal1->text().toStdString();
    s.rawN = rawN_;
    s.rawF = rawF_;
    s.rawR = static_cast<int>(f.value(F::RCounter));
    s.doubler = f.value(F::Doubler) != 0;
    s.icpIndex = m.cmbIcp->currentIndex();
    s.prescaler89 = f.value(F::Prescaler) != 0;
    s.vcoDivideIndex = synth.cmbVCODivide->currentIndex();
    s.paLevel = m.HScroll2->value();
    s.deviationBox = m.TxtFSKdev->text().toStdString();
    s.indexCountIndex = m.cmbIndexCount->currentIndex();
    s.dividerBox = m.txtDivider->text().toStdString();
    s.modControlIndex = m.cmbModCtrl->currentIndex();
    s.askLevel = m.HScrollASKFine1->value();
    s.vcoAdjust = bias.HScrVCOAdjust->value();
    s.vcoBias = bias.HScrVCObias->value();
    s.paBias = bias.HScrPABias->value();
    s.clockOutPosition = clock.SelClockoutDivide->value();
    s.muxout = static_cast<int>(f.value(F::Muxout));
    s.dataInvert = f.value(F::DataInvert) != 0;
    s.lockDetectPrecision = f.value(F::LockDetectPrecision) != 0;
    show(kxeval::writeProfileFile(path, kxtx::kxr8879SettingsWrites(path, s)));
}

// Applies a settings file through the same controls the user would operate. A file that is not
// accepted changes nothing, and a value missing from an accepted one keeps its current setting.
// The order matters, since later steps read what earlier ones stored.
void Kxr8879Program::importSettings(const std::string& path)
{
    const kxtx::Kxr8879SettingsImport in = kxtx::readKxr8879Settings(path);
    if (!in.accepted) {
        show(in.messages);
        return;
    }
    Kxr8879Main& m = panel();
    auto& synth = windowOf<synthform>(forms(), "synthform");
    if (in.rfBox)
        synth.txtVCOout1->setText(qs(*in.rfBox));
    if (in.crystalBox)
        synth.TxtCrystal1->setText(qs(*in.crystalBox));
    if (in.pfdBox)
        synth.txtpfd1->setText(qs(*in.pfdBox));
    if (in.doubler)
        synth.optDoubler->setChecked(*in.doubler);
    if (in.vcoDivideIndex)
        synth.cmbVCODivide->setCurrentIndex(*in.vcoDivideIndex);
    if (in.icpIndex)
        m.cmbIcp->setCurrentIndex(*in.icpIndex);
    if (in.prescaler89) {
        windowOf<frmOtherFeatures>(forms(), "frmOtherFeatures").togprescaler->setValue(*in.prescaler89);
        // Stored directly as well, so that the calculation below sees the right prescaler even if
        // the toggle did not change.
        model_.fields.set(F::Prescaler, *in.prescaler89 ? 1 : 0);
    }
    // Runs once all its inputs are in place, and before the modulation settings, whose deviation
    // and rate are computed from the resulting pfd_.
    if (in.calculate)
        synthCalculate_Click();
    // Comes before the deviation box, which is read only while the scheme is FSK, and before the
    // ASK level, because choosing ASK puts that slider back to 1.
    if (in.modulationIndex)
        m.cmbModulation->setCurrentIndex(*in.modulationIndex);
    if (in.deviationBox)
        m.TxtFSKdev->setText(qs(*in.deviationBox));
    if (in.indexCountIndex)
        m.cmbIndexCount->setCurrentIndex(*in.indexCountIndex);
    if (in.dividerBox)
        m.txtDivider->setText(qs(*in.dividerBox));
    if (in.modControlIndex)
        m.cmbModCtrl->setCurrentIndex(*in.modControlIndex);
    if (in.askLevel)
        m.HScrollASKFine1->setValue(*in.askLevel);
    if (in.paLevel)
        m.HScroll2->setValue(*in.paLevel);
    // Done after the index counter, divider and modulation control have all been loaded, so the
    // result rests on the complete set.
    if (in.gaussian)
        FnUpdateGaussian();
    if (in.vcoAdjust || in.vcoBias || in.paBias) {
        auto& bias = windowOf<kxeval::frmPowerdown>(forms(), "frmPowerdown");
        if (in.vcoAdjust)
            bias.HScrVCOAdjust->setValue(*in.vcoAdjust);
        if (in.vcoBias)
            bias.HScrVCObias->setValue(*in.vcoBias);
        if (in.paBias)
            bias.HScrPABias->setValue(*in.paBias);
    }
    if (in.clockOutPosition) {
        windowOf<kxeval::frmClockOut>(forms(), "frmClockOut").SelClockoutDivide->setValue(*in.clockOutPosition);
        // Called explicitly because a knob that is already at this position has no change to
        // report.
        updateClockout();
    }
    if (in.muxout) {
        windowOf<kxeval::muxform>(forms(), "muxform").selectCode(*in.muxout);
        updateMux();
    }
    if (in.dataInvert) {
        windowOf<frmOtherFeatures>(forms(), "frmOtherFeatures").TogDataInvert->setValue(*in.dataInvert);
        model_.fields.set(F::DataInvert, *in.dataInvert ? 1 : 0);
    }
    if (in.lockDetectPrecision) {
        windowOf<frmOtherFeatures>(forms(), "frmOtherFeatures").TogLDP->setValue(*in.lockDetectPrecision);
        model_.fields.set(F::LockDetectPrecision, *in.lockDetectPrecision ? 1 : 0);
    }
    show(in.messages);
    // Covers the steps above that store a field without assembling, such as updateMux and the
    // direct flag settings.
    assembleRegisters();
}

}  // namespace kxtxui
