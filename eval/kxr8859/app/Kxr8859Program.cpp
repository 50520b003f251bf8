/*
 * Ties the program's windows to the chip calculations: a typical handler brings the controls into
 * the model with readPanel, lets a kxr8859 function work on model_, and puts the returned view and
 * messages back on the controls. The threshold lock lives beside the model in lock_, so calls that
 * concern it take both. Register writes and readback also take portState_ and the boards, which
 * are gathered afresh from the board list for the call. The constructor sets the start values,
 * createPanel builds the panel with no board chosen, and initialiseBoard later fills it and
 * selects the USB entry. Controls that merely show a value are often set with signals blocked, so
 * that showing it does not run their handlers.
 */
#include "Kxr8859Program.h"

#include "kxevalui/Editing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "kx/forms/toggle.h"
#include "kxeval/parport_board.h"
#include "kxr8853ui/Kxr8853Main.h"
#include "kxtrxui/frmDemod.h"
#include "kxtrxui/frmReadback.h"
#include "kxtrxui/frmSWD.h"
#include "kxtrxui/synthform.h"
#include "kxr8859/modem.h"
#include "kxr8859/readback.h"
#include "kxr8859/synth.h"

namespace kxr8859app {

using kxr8853::F;
using kxr8853ui::Kxr8853Main;

namespace {

// QString and std::string are converted through UTF-8 in both directions, here and in ss.
QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// Runs set on the control with its signals blocked, so its handlers do not take the new value for
// a user's choice. The blocker restores the former signal state when it leaves scope, also if set
// throws.
template <class C, class F>
void quietly(C* control, F set)
{
    QSignalBlocker b(control);
    set(control);
}

// The caption label of the grid row that holds `control`.
QLabel* rowCaption(QWidget* control)
{
    QWidget* parent = control->parentWidget();
    auto* g = parent ? qobject_cast<QGridLayout*>(parent->layout()) : nullptr;
    if (!g)
        return nullptr;
    int row = 0, col = 0, rs = 0, cs = 0;
    g->getItemPosition(g->indexOf(control), &row, &col, &rs, &cs);
    // The caption is whatever label sits in column 0 of the control's row. An empty cell, or a
    // widget there that is not a QLabel, gives null, so callers test the result.
    QLayoutItem* item = g->itemAtPosition(row, 0);
    return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

// The program test compares this text character for character, with its doubled spaces and the
// blank at its end.
const char* const kUpdateAllTip =
    "Click here to Update Registers 0 to 6. Minimum Register writes for Tx mode is Regs  0,1,2. For Rx mode its "
    "Regs 0,1,3,4 and 6 ";

}  // namespace

// Built once, on the first call, and shared by reference afterwards. It starts as a copy of the
// KXR8853's constants, so a field not assigned here keeps the KXR8853's value; a new field there
// shows up here too.
const kxtrxui::TransceiverConstants& kxr8859Constants()
{
    static const kxtrxui::TransceiverConstants c = [] {
        kxtrxui::TransceiverConstants k = kxr8853ui::kxr8853Constants();
        k.title = "KXR8859 Config SW";
        k.deviceName = kxr8859::kDeviceName;
        k.boardList = {"EVAL-KXR88XXMBZ (Parallel Port)", "EVAL-KXR88XXMBZ2 (USB Port)"};
        // Runs parallel to boardList: entry 0 is the port and entry 1 the USB board. Reordering
        // one list without the other would send words to the wrong board.
        k.boardKinds = {kxeval::BoardKind::ParallelPort, kxeval::BoardKind::Usb};
        k.portBoard = kxeval::PortBoard::Kxr8859;
        k.macCloseBeforeInitialise = false;
        // The sequence in which one press of the button writes the registers: R6 goes before R5,
        // and R9 follows as the eighth word. The program test compares the words sent in this
        // order on both boards.
        k.updateAllOrder = {0, 1, 2, 3, 4, 6, 5, 9};
        k.updateAllCaption = "Program Registers 0 - 6";
        k.updateAllTip = kUpdateAllTip;
        k.modulationItems = {"FSK"};
        k.demodItems = {"2FSK Linear", "2FSK Correlator"};
        k.ifbwItems = {"600kHz", "900kHz", "1.2MHz"};
        // Emptied on purpose, because the copied constants would otherwise bring the KXR8853's
        // list along; the fixed word of the register window is cleared below for the same reason.
        k.testDataItems = {};
        k.aboutDescription = "An evaluation tool for the NVR KXR8859 low-power ISM-band transceiver";
        k.readback.items = kxr8859::readbackItems();
        k.readback.listCaption = "Type of readback";
        k.registerWindow.boxCount = kxr8859::kDirectRegisters;
        k.registerWindow.fixedWordCaption.clear();
        k.registerWindow.fixedWord = 0;
        return k;
    }();
    return c;
}

// Model and lock get their start values together, before a panel exists, so createPanel and the
// start-up find both filled.
Kxr8859Program::Kxr8859Program() { kxr8859::setStartValues(model_, lock_); }

std::unique_ptr<kxtrxui::Main> Kxr8859Program::createPanel(kxtrxui::EvalForms& forms)
{
    auto panel = std::make_unique<Kxr8853Main>(*this, forms);
    Kxr8853Main& m = *panel;
    // The copied panel has its own caption for this list; it is changed by looking up the label
    // beside the list, and left alone if none is found.
    if (QLabel* caption = rowCaption(m.cmbIFBW))
        caption->setText(QStringLiteral("Baseband BandWidth"));
    // The board list: editable, its design text the parallel-port entry.
    kxeval::makeEditable(m.cmbMB);
    m.cmbMB->setStyleSheet(QStringLiteral("QComboBox { background-color: #FFC0C0; }"));
    {
        // Blocked because a change of index or text would run the board handler while the panel is
        // still being built. With index -1 boardIndex() reports no board, although the text shown
        // is that of the port entry.
        QSignalBlocker b(m.cmbMB);
        m.cmbMB->setCurrentIndex(-1);
        m.cmbMB->setEditText(qs(constants().boardList.front()));
    }
    // The boxes' design texts (their handlers belong to the start-up).
    kxeval::setTextInEffect(m.txtDatarate, "172.8");
    kxeval::setTextInEffect(m.TxtFSKdev, "200");
    return panel;
}

// ---------------------------------------------------------------- boards

int Kxr8859Program::boardIndex()
{
    QComboBox* list = panel().cmbMB;
    const int i = list->currentIndex();
    return i >= 0 && list->currentText() == list->itemText(i) ? i : -1;
}

// Put together anew for a call, so a write or readback goes by the list as it stands at that
// moment.
kxr8859::Boards Kxr8859Program::boards()
{
    kxr8859::Boards b;
    b.chosen = boardIndex();
    b.port = portBoard();
    b.usb = usbBoard();
    return b;
}

void Kxr8859Program::writeRegister()
{
    // Taken before the write, so the caption refreshed afterwards belongs to the register that was
    // asked for, whatever the call does with the model.
    const int sel = model_.selector;
    const kxeval::WriteResult r = kxr8859::writeRegister(model_, boards(), portState_);
    show(r.messages);
    refreshCaption(sel);
}

// ---------------------------------------------------------------- start-up

void Kxr8859Program::initialiseBoard()
{
    // The model is set first because the labels and the front panel below are filled from it. The
    // messages wait until finish, when the panel is complete.
    const kxeval::Messages messages = kxr8859::initialiseBoard(model_, lock_);
    Kxr8853Main& m = panel();
    m.devinuse->setText(qs(model_.values.deviceName));
    m.Labelrev->setText(qs(model_.values.siliconRevision));
    initialiseFrontPanel();
    finish(messages);
}

void Kxr8859Program::initialiseFrontPanel()
{
    Kxr8853Main& m = panel();
    // The PA and OSC handlers would store what the fields hold; Chip Enable's
    // selects the chip before any link, which the link library drops.
    quietly(m.PA_EN, [](auto* t) { t->setValue(true); });
    m.Synth_EN->setValue(true);
    quietly(m.OSC_EN, [](auto* t) { t->setValue(true); });
    // What the modulation list showed for FSK (the model already ran its handler).
    kxr8853::Model scratch = model_;
    const kxr8859::ModulationView v = kxr8859::chooseModulation(scratch, 0).view;
    m.FrFSK->setTitle(qs(v.frameCaption));
    Kxr8853Main::setRowVisible(m.lblRxCLK, v.rxClkVisible);
    // The field's value is used directly as the list index: a start value of 1 shows the second
    // item, "900kHz".
    quietly(m.cmbIFBW, [this](QComboBox* l) { l->setCurrentIndex(static_cast<int>(model_.fields.value(F::R1IfBandwidth))); });
    showStartSelections();
    m.FrFSK->setVisible(true);
    m.FrFSKpower->setVisible(true);
    // The USB board: its handler releases the port, shows Connect USB and
    // selects the chip (dropped: no link yet).
    m.cmbMB->setCurrentIndex(kxr8859::kUsbEntry);
}

// ---------------------------------------------------------------- synthesizer

void Kxr8859Program::synthLoad()
{
    // Fills the window from synthOnLoad's result. The divide-by-2 toggle is disabled, as it
    // reports what the frequency calculation chose and is not an entry.
    kxtrxui::synthform& s = forms().synth();
    const kxr8859::SynthLoad l = kxr8859::synthOnLoad(model_);
    s.lblHeading->setText(qs(l.heading));
    s.lblVCOdiv2->setEnabled(false);
    s.Label1->setVisible(true);
    s.Label5->setVisible(false);
    s.Label3->setVisible(false);
    s.Label7->setVisible(false);
    s.txtVCOout1->setText(qs(l.boxes.rf));
    s.txtpfd1->setText(qs(l.boxes.pfd));
    s.TxtCrystal1->setText(qs(l.boxes.crystal));
    s.frmVCOdiv2->setVisible(true);
    s.lblVCOdiv2->setVisible(true);
    s.lblVCOdiv2->setValue(l.toggleOn);
}

kxeval::FrequencyLabels Kxr8859Program::frequencyLabels() const { return kxr8859::frequencyLabels(model_.values); }

kxeval::SynthResult Kxr8859Program::calculateSynth(const kxeval::SynthEntries& entries)
{
    return kxr8859::calculateSynth(model_, entries);
}

kxeval::Messages Kxr8859Program::returnFromSynth() { return kxr8859::synthReturn(model_); }

kxeval::Messages Kxr8859Program::calculateAndReturnUnseen() { return kxr8859::calculateAndReturn(model_); }

// ---------------------------------------------------------------- data rate and deviation

void Kxr8859Program::datarateChange()
{
    // The calculation works from the model, so what was typed has to be brought in first; without
    // this step it would use the previous rate.
    readPanel();
    const kxr8859::DataRateResult r = kxr8859::dataRateChange(model_);
    // The verdict goes to the box itself, so a refused entry can be marked while it is still being
    // typed in.
    kxeval::entryVerdict(panel().txtDatarate, r.calculated);
    finish(r.messages);
}

void Kxr8859Program::fskDevChange()
{
    readPanel();
    const kxr8859::DeviationResult r = kxr8859::deviationChange(model_);
    kxeval::entryVerdict(panel().TxtFSKdev, r.calculated);
    finish(r.messages);
}

void Kxr8859Program::modulationChosen(int index)
{
    readPanel();
    const kxr8859::ModulationResult r = kxr8859::chooseModulation(model_, index);
    // When the choice was not acted on, the view is not applied and the panel stays as it is; the
    // messages are still passed to finish.
    if (r.acted) {
        Kxr8853Main& m = panel();
        m.FrFSK->setTitle(qs(r.view.frameCaption));
        m.FrFSK->setVisible(true);
        m.FrFSKpower->setVisible(r.view.fskPowerVisible);
        Kxr8853Main::setRowVisible(m.TxtFSKdev, r.view.deviationVisible);
        m.TxtFSKdev->setEnabled(r.view.deviationEnabled);
        Kxr8853Main::setRowVisible(m.Lblfskdev, r.view.actualVisible);
        m.txtDatarate->setEnabled(r.view.dataRateEnabled);
        Kxr8853Main::setRowVisible(m.lblRxCLK, r.view.rxClkVisible);
    }
    finish(r.messages);
}

void Kxr8859Program::demodChosen(int index)
{
    readPanel();
    finish(kxr8859::chooseDemodulator(model_, index));
}

// ---------------------------------------------------------------- demodulator and sync word

void Kxr8859Program::demodLoad()
{
    readPanel();
    showDemodLoad(kxr8859::demodOnLoad(model_, lock_));
}

void Kxr8859Program::demodBandwidthChanged()
{
    // The handler reads its entry from the window, so without an open window there is nothing to
    // work from and the model stays untouched.
    auto* w = forms().windowAs<kxtrxui::frmDemod>(QStringLiteral("frmDemod"));
    if (!w)
        return;
    const kxr8853::DemodBandwidth r = kxr8859::demodBandwidthChange(model_, ss(w->txtDemodBW->text()));
    // An absent text leaves the label showing its previous value; the two labels are decided
    // separately.
    if (r.lblDemodBw)
        w->lblDemodBW->setText(qs(*r.lblDemodBw));
    if (r.lblDemodBwDisp)
        w->lblDemodBW_disp->setText(qs(*r.lblDemodBwDisp));
    finish(r.messages);
}

void Kxr8859Program::demodLockModeChosen(int index) { kxr8859::lockModeChange(model_, lock_, index); }

void Kxr8859Program::swdLoad()
{
    // The base fills the window first; the mode is set after it, so the KXR8859's own choice is
    // the one that stays.
    Kxr8853Roles::swdLoad();
    auto* w = forms().windowAs<kxtrxui::frmSWD>(QStringLiteral("frmSWD"));
    if (!w)
        return;
    const int mode = kxr8859::swdOnLoad(model_, lock_).modeIndex;
    // A negative index means there is no mode to show, and the list is left alone. Otherwise it is
    // set quietly, so that opening the window does not count as choosing a mode.
    if (mode >= 0)
        quietly(w->cmbInterupt, [mode](QComboBox* l) { l->setCurrentIndex(mode); });
}

void Kxr8859Program::swdModeChosen(int index) { kxr8859::swdModeClick(model_, lock_, index); }

void Kxr8859Program::swdReturn()
{
    // The front panel button gets a new caption if one is returned, while the register captions
    // are refreshed in either case.
    if (const auto caption = kxr8859::swdReturn(model_, lock_))
        panel().Command11->setText(qs(*caption));
    refreshCaptions();
}

// ---------------------------------------------------------------- readback

void Kxr8859Program::readbackLoad()
{
    auto* w = forms().windowAs<kxtrxui::frmReadback>(QStringLiteral("frmReadback"));
    if (!w)
        return;
    const kxr8859::ReadbackLoad l = kxr8859::readbackOnLoad(model_);
    // The status display and the toggle are enabled or disabled together, from the same flag.
    w->ADC_Status->setEnabled(l.adcEnabled);
    w->Tog_ADC_Enable->setEnabled(l.adcEnabled);
    // Opening the dialog writes nothing: the toggle only shows the field.
    quietly(w->Tog_ADC_Enable, [&l](auto* t) { t->setValue(l.adcToggle); });
}

void Kxr8859Program::readbackKindChosen(int index) { kxr8859::chooseReadbackKind(model_, index); }

void Kxr8859Program::readbackRead()
{
    auto* w = forms().windowAs<kxtrxui::frmReadback>(QStringLiteral("frmReadback"));
    const kxr8859::ReadbackResult r = kxr8859::readback(model_, boards(), portState_);
    // The read takes place even if the window is gone; then the front panel labels and the
    // messages are its remaining output.
    if (w) {
        w->lblReadbackDisplay->setText(qs(r.raw));
        w->lblReadbackSpecificDisplay->setText(qs(r.decoded));
    }
    // Set if the read gave a revision or device name. With the link down both are absent, and the
    // panel keeps "Check Readback".
    if (r.labelRev)
        panel().Labelrev->setText(qs(*r.labelRev));
    if (r.devInUse)
        panel().devinuse->setText(qs(*r.devInUse));
    show(r.messages);
}

void Kxr8859Program::readbackAdcToggled(bool on)
{
    const kxeval::WriteResult r = kxr8859::adcToggle(model_, on, boards(), portState_);
    show(r.messages);
}

// ---------------------------------------------------------------- direct register window

void Kxr8859Program::directRegisterUpdate(int /*n*/, const std::string& boxText)
{
    // The word carries its own register number: the button is only a label.
    kxr8859::directWrite(boxText, boards(), portState_);
}

}  // namespace kxr8859app
