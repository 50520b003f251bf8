/*
 * Carries out the front panel's and synthesizer dialog's actions on one shared model_. A typical
 * handler copies the widgets into the model with readPanel, runs a Qt-free kxr8853 procedure on
 * it, and calls finish to show the result and its messages. Widgets are mostly written back with
 * their signals blocked, so that showing a result does not start another handler. The importing_
 * flag makes the Gaussian step run without its dialog while a settings file is loaded. The
 * constants table near the top describes this part to the shared transceiver program.
 */
#include "kxr8853ui/Kxr8853Roles.h"

#include "kxevalui/Editing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "kxr8853/synth.h"
#include "kxr8853ui/Kxr8853Main.h"
#include "kxr8853ui/frmGFSK.h"
#include "kxtrxui/synthform.h"

namespace kxr8853ui {

using kxr8853::F;

namespace {

// Both conversions use UTF-8, so text that goes to a widget and back compares equal in quietText.
QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

void append(kxeval::Messages& to, const kxeval::Messages& from) { to.insert(to.end(), from.begin(), from.end()); }

// A box's text from code without its handler (the procedure that set the
// model already ran what the handler would).
void quietText(QLineEdit* box, const std::string& text)
{
    // Equal text is left alone, so the refresh after a handler does not rewrite boxes that have
    // not changed.
    if (ss(box->text()) != text)
        kxeval::setTextInEffect(box, text);
}

// Without the blocker, an index that showPanel writes back to the modulation list would run
// modulationChosen from inside showPanel.
void quietIndex(QComboBox* list, int index)
{
    if (list->currentIndex() == index)
        return;
    QSignalBlocker b(list);
    list->setCurrentIndex(index);
}

// Only the bar's signals are held back; it still moves and repaints.
void quietValue(QScrollBar* bar, int value)
{
    QSignalBlocker b(bar);
    bar->setValue(value);
}

// An empty optional means "leave the label as it is", which differs from an empty string, which
// clears it.
void setIf(QLabel* label, const std::optional<std::string>& text)
{
    if (label && text)
        label->setText(qs(*text));
}

// Signals stay on here, unlike in the quiet helpers above, so new text still sends textChanged.
void setIf(QLineEdit* box, const std::optional<std::string>& text)
{
    if (box && text)
        box->setText(qs(*text));
}

}  // namespace

// Built once, on the first call, and shared by reference from then on. The order of the item lists
// matters as much as their text, because handlers and the settings file work with list positions.
const kxtrxui::TransceiverConstants& kxr8853Constants()
{
    static const kxtrxui::TransceiverConstants c = [] {
        kxtrxui::TransceiverConstants k;
        k.title = "KXR8853-X Config SW";
        k.deviceName = "KXR8853";
        k.revisionMenu = "&About this Rev";
        k.boardList = {"EVAL-KXR88xxMBZ2"};
        k.registers = kxtrxui::transceiverRegisterRows();
        k.assemblyOrder.assign(kxr8853::kAssemblyOrder.begin(), kxr8853::kAssemblyOrder.end());
        k.quietRegisters = 0;
        k.macCloseBeforeInitialise = true;
        k.updateAllOrder = {0, 1, 2, 3, 4, 6, 5};
        k.updateAllCaption = "Program Registers 0 - 6";
        // The Kxr8853Main constructor gives Chgpumpvalue the same four texts in the same order.
        // The position is stored as the R1 charge-pump field, so "Icp = 1.5mA" is 2; moving an
        // item changes the value programmed.
        k.icpItems = {"Icp = 0.3mA", "Icp = 0.9mA", "Icp = 1.5mA", "Icp = 2.1mA"};
        // Both text and position are relied on. The settings export saves the chosen text, and the
        // import matches it and selects by number, for example GFSK at 1 and GOOK at 4; the link
        // file also compares the text with "GFSK".
        k.modulationItems = {"FSK", "GFSK", "ASK", "OOK", "GOOK"};
        k.demodItems = {"2FSK Linear", "2FSK Correlator", "ASK"};
        // ifbwChosen stores the position in the R1 field, so 200kHz is 2.
        k.ifbwItems = {"100kHz", "150kHz", "200kHz"};
        // testDataChosen acts on the positions 1 and 2, so new items belong at the end.
        k.testDataItems = {"Off", "Tx PN9 sequence", "Toggle Invert TxData bit"};
        k.paLevelMax = 63;
        k.paLevelDesign = 48;
        k.paLowEnd = "-16dBm";
        k.paHighEnd = "+13dBm";
        k.portMenu = false;
        k.aboutDescription = "An evaluation tool for the NVR KXR8853 low-power ISM-band transceiver";
        // The revision line is the one the KXR8857 program's about box shows.
        k.aboutRevision = "REV 3.3 Release, June 2010";
        k.ifCalButtonWindow = "frmAFC";
        k.ifCalButtonCaption = "AFC";
        k.synth.fButtons = false;
        k.synth.fstep = false;
        k.synth.actualChannel = false;
        k.synth.synthesizerBox = true;
        // The toggle's value is collected by readPanel instead, at the next Calculate for example.
        k.synth.divideBy2Handler = false;
        k.synth.rfLabel1 = " Enter RF Frequency (MHz):";
        k.synth.rfLabel5 = "Enter RF Frequency (MHz)";
        k.synth.note =
            "Calculate values first. Then once Return to Front Panel is clicked, the register values will "
            "update. The user must then program these register settings to the part.";
        k.biasXtalSlider = false;
        k.demodCorrelator = false;
        k.demodDividerCaptions = {"IF Filter Divider", "BB Offset Divider", "Demod Divider", "CDR Divider",
                                  "Seq Divider"};
        k.demodActualBwCaption = "Actual BW";
        k.advancedFrameCaption = "Advanced Features";
        k.afcRange = false;
        k.afcIfCalToggle = true;
        k.afcModeless = false;  // every dialog but the bias window is modal here
        k.agcModeItems = {"Auto", "Freeze", "Manual"};
        k.swd.dpl = false;
        k.swd.modeItems = {"Off", "SWD On - Free Running", "SWD On - Lock Threshold"};
        k.swd.modeText = "SWD Off";
        k.swd.frameCaption = "Sync Word Detect (SWD)";
        k.swd.pattern = "0xAAAAAA";
        k.swd.patternMax = 8;
        k.readback.title = "Readback Function";
        k.readback.items = {"RSSI", "Battery Voltage", "Temp Sensor", "External Pin", "Frequency Error",
                            "Filter Cal", "Silicon Revision"};
        k.readback.valueCaption = "Readback Value (decimal):";
        k.readback.note =
            "Silicon Revision can be checked in either Tx, Rx or Idle mode. When in Tx Mode you need to enable "
            "the ADC Status to ON to do a readback of the other parameters. It is not possible to do a Battery "
            "Voltage or Temp Sensor readback in receive mode";
        k.readback.gainLabels = false;
        k.registerWindow.preset7 = "007";
        k.registerWindow.preset8 = "00008";
        k.registerWindow.preset14 = "0000E";
        k.registerWindow.preset15 = "0000F";
        k.registerWindow.blankText = " 0xZZZZZZZ";
        k.registerWindow.warning =
            "WARNING : Direct Programming of the registers will not update the Graphical interface. "
            "Programming of Registers 9 to 13 is not advised. The part should be reset to assume default "
            "values for these registers. Use 0x before all register values.  ";
        k.registerWindow.box13Limit = 10;
        k.registerWindow.fixedWordCaption = "Linear Demod         CDR bypass";
        k.registerWindow.fixedWord = 0x0000C00Cu;
        return k;
    }();
    return c;
}

void Kxr8853Roles::attach(kxeval::EvalForms& forms)
{
    kxtrxui::TransceiverProgram::attach(forms);
    // The name is the key runGaussian uses to show or fetch the dialog. The factory keeps this
    // object and the forms by pointer, so both must live as long as it can be called.
    forms.provide(QStringLiteral("frmGFSK"), [this, f = &forms] { return std::make_unique<frmGFSK>(*this, *f); });
}

Kxr8853Roles::Kxr8853Roles() = default;

std::unique_ptr<kxtrxui::Main> Kxr8853Roles::createPanel(kxtrxui::EvalForms& forms)
{
    auto panel = std::make_unique<Kxr8853Main>(*this, forms);
    // Must run before the panel is handed out: applyModulationView uses the ASK sliders and labels
    // made here without testing them for null.
    panel->addKxr8853Controls();
    return panel;
}

// The cast is unchecked and relies on createPanel having made the main window as a Kxr8853Main.
Kxr8853Main& Kxr8853Roles::panel() { return static_cast<Kxr8853Main&>(forms().main()); }

// ---------------------------------------------------------------- plumbing

void Kxr8853Roles::readPanel()
{
    // Run this before a model procedure that depends on typed entries. The model works from its
    // own copy of the texts and indexes, and showPanel later writes that copy back over the
    // widgets.
    Kxr8853Main& m = panel();
    kxr8853::Panel& p = model_.panel;
    p.dataRate = ss(m.txtDatarate->text());
    p.deviation = ss(m.TxtFSKdev->text());
    p.modulationIndex = m.cmbModulation->currentIndex();
    p.demodIndex = m.cmbDemod->currentIndex();
    // A null pointer counts as no inductor, so the panel can be read before addKxr8853Controls has
    // made the box.
    p.inductor = m.chkInductor && m.chkInductor->isChecked();
    // Asking for the dialog would load it, so the toggle is read only if it is already there;
    // otherwise the model keeps its last value.
    if (forms().synthLoaded())
        p.divideBy2Toggle = forms().synth().lblVCOdiv2->value();
}

void Kxr8853Roles::showPanel()
{
    // The reverse of readPanel, except that the divide-by-2 toggle is left to synthLoad and
    // showSynthResult.
    Kxr8853Main& m = panel();
    const kxr8853::Panel& p = model_.panel;
    quietText(m.txtDatarate, p.dataRate);
    quietText(m.TxtFSKdev, p.deviation);
    quietIndex(m.cmbModulation, p.modulationIndex);
    quietIndex(m.cmbDemod, p.demodIndex);
    // An unblocked change would run inductorClicked, which resets the VCO bias and recalculates
    // the synthesizer.
    if (m.chkInductor && m.chkInductor->isChecked() != p.inductor) {
        QSignalBlocker b(m.chkInductor);
        m.chkInductor->setChecked(p.inductor);
    }
    m.lblRxCLK->setText(qs(p.lblRxClk));
    m.Lblfskdev->setText(qs(p.lblFskDev));
    m.LblClockout->setText(qs(p.lblClockOut));
    showFrequencies();
}

// The common end of the handlers. The panel and captions are brought up to date first, so a
// message appears over the values it refers to.
void Kxr8853Roles::finish(const kxeval::Messages& messages)
{
    showPanel();
    refreshCaptions();
    show(messages);
}

// ---------------------------------------------------------------- registers

void Kxr8853Roles::assembleRegisters()
{
    kxr8853::assembleRegisters(model_);
    refreshCaptions();
}

void Kxr8853Roles::writeRegister()
{
    // Copied before the write, so the caption refreshed below belongs to the register just sent
    // even if the call moves the selector.
    const int sel = model_.selector;
    const kxeval::WriteResult r = kxr8853::writeRegister(model_, forms().board());
    show(r.messages);
    refreshCaption(sel);
}

void Kxr8853Roles::showFrequencies()
{
    Kxr8853Main& m = panel();
    const kxeval::FrequencyLabels labels = frequencyLabels();
    m.lblvcofreq->setText(qs(labels.rf));
    m.lblpfd_freq->setText(qs(labels.pfd));
    m.lblcrystal->setText(qs(labels.crystal));
}

// ---------------------------------------------------------------- start-up

void Kxr8853Roles::initialiseBoard()
{
    // The model runs the start-up's procedures (power-on fields, the front
    // panel's lists, the synthesizer's Calculate and Return twice, the data
    // rate and deviation); the windows then show what they left.
    const kxeval::Messages messages = kxr8853::initialiseBoard(model_);
    Kxr8853Main& m = panel();
    m.devinuse->setText(qs(model_.values.deviceName));
    m.Labelrev->setText(qs(model_.values.siliconRevision));
    // Set up before finish, so that the start-up's messages come after the whole panel is in
    // place.
    initialiseFrontPanel();
    finish(messages);
}

void Kxr8853Roles::initialiseFrontPanel()
{
    Kxr8853Main& m = panel();
    {
        // Blocked because paToggled would overwrite the PA field that the model's start-up left;
        // OSC_EN below is blocked for the same reason with its crystal field.
        QSignalBlocker a(m.PA_EN);
        m.PA_EN->setValue(true);
    }
    // Chip Enable's handler selects the chip; no link exists yet, so the link
    // library drops the call.
    m.Synth_EN->setValue(true);
    {
        QSignalBlocker a(m.OSC_EN);
        m.OSC_EN->setValue(true);
    }
    // What the modulation list showed for FSK (the model already ran its handler).
    kxr8853::Model scratch = model_;
    // The procedure may change the model it is given, so it runs on the copy and only the view is
    // kept.
    applyModulationView(kxr8853::chooseModulation(scratch, 0, {}).view);
    // The field's value is also the list position, as in ifbwChosen.
    quietIndex(m.cmbIFBW, static_cast<int>(model_.fields.value(F::R1IfBandwidth)));
    showStartSelections();
    m.FrFSK->setVisible(true);
    m.FrFSKpower->setVisible(true);
    m.ConnectUSB->setEnabled(false);
    // The board list's handler selects the chip again (dropped as well).
    m.cmbMB->setCurrentIndex(0);
}

void Kxr8853Roles::showStartSelections()
{
    Kxr8853Main& m = panel();
    quietIndex(m.Chgpumpvalue, static_cast<int>(model_.fields.value(F::R1ChargePump)));
    // Test data starts off; choosing it would write register 12.
    if (m.cmbTestdata && m.cmbTestdata->count() > 0)
        quietIndex(m.cmbTestdata, 0);
    m.showMode(model_.fields.value(F::R0Rx) != 0);
}

// ---------------------------------------------------------------- synthesizer

void Kxr8853Roles::synthLoad()
{
    kxtrxui::synthform& s = forms().synth();
    // synthOnLoad looks at the model and not at the widgets, so the current panel has to be copied
    // in first.
    readPanel();
    const kxr8853::SynthLoad l = kxr8853::synthOnLoad(model_);
    s.lblHeading->setText(qs(l.heading));
    s.lblVCOdiv2->setEnabled(l.toggleEnabled);
    // Label5 and Label1 are alternatives: exactly one of them is shown, depending on the external
    // inductor.
    s.Label5->setVisible(l.externalLabel);
    s.Label1->setVisible(!l.externalLabel);
    s.Label3->setVisible(false);
    s.Label7->setVisible(false);
    s.txtVCOout1->setText(qs(l.boxes.rf));
    s.txtpfd1->setText(qs(l.boxes.pfd));
    s.TxtCrystal1->setText(qs(l.boxes.crystal));
    s.frmVCOdiv2->setVisible(true);
    s.lblVCOdiv2->setVisible(true);
    s.lblVCOdiv2->setValue(model_.panel.divideBy2Toggle);
}

void Kxr8853Roles::synthCalculate()
{
    kxtrxui::synthform& s = forms().synth();
    readPanel();
    // The boxes go in as plain text; a refused entry comes back in the result, and showSynthResult
    // then clears its box.
    const kxeval::SynthEntries entries{ss(s.txtVCOout1->text()), ss(s.txtpfd1->text()), ss(s.TxtCrystal1->text())};
    showSynthResult(calculateSynth(entries));
}

void Kxr8853Roles::showSynthResult(const kxeval::SynthResult& r)
{
    kxtrxui::synthform& s = forms().synth();
    const kxeval::SynthDisplay& d = r.display;
    // Only the values present in the result are written, so a refused calculation can leave the
    // others as they were.
    setIf(s.txtVCOout1, d.rfBox);
    setIf(s.txtpfd1, d.pfdBox);
    setIf(s.TxtCrystal1, d.crystalBox);
    setIf(s.LblR, d.lblR);
    setIf(s.LblN, d.lblN);
    setIf(s.LblF, d.lblF);
    setIf(s.lblRxLO, d.rxLo);
    setIf(s.Text1, d.text1);
    if (d.divideBy2Toggle)
        s.lblVCOdiv2->setValue(*d.divideBy2Toggle);
    if (d.noteVisible)
        s.showNote(*d.noteVisible);
    // The box at fault is emptied and given the focus before finish shows the messages. A box
    // other than Pfd or Crystal falls through to the RF frequency.
    if (r.refused && r.clearBox != kxeval::SynthBox::None) {
        QLineEdit* box = r.clearBox == kxeval::SynthBox::Pfd       ? s.txtpfd1
                         : r.clearBox == kxeval::SynthBox::Crystal ? s.TxtCrystal1
                                                                   : s.txtVCOout1;
        box->clear();
        box->setFocus();
    }
    finish(r.messages);
}

void Kxr8853Roles::synthReturn()
{
    // Unloaded before readPanel, which then leaves the divide-by-2 value in the model as the last
    // Calculate read it.
    forms().unloadSynth();
    readPanel();
    finish(returnFromSynth());
}

// Redoes the synthesizer after a change that affects it. A loaded dialog is calculated from its
// own boxes and then unloaded, so a caller must not go on using a reference to it; without one,
// the model supplies the entries.
void Kxr8853Roles::calculateAndReturn()
{
    if (forms().synthLoaded()) {
        synthCalculate();
        synthReturn();
        return;
    }
    // A fresh load of the dialog, its Calculate and its Return, without
    // building the window only to unload it again.
    readPanel();
    finish(calculateAndReturnUnseen());
}

kxeval::FrequencyLabels Kxr8853Roles::frequencyLabels() const { return kxr8853::showFrequencies(model_.values); }

kxeval::SynthResult Kxr8853Roles::calculateSynth(const kxeval::SynthEntries& entries)
{
    return kxr8853::calculateSynth(model_, entries);
}

kxeval::Messages Kxr8853Roles::returnFromSynth() { return kxr8853::synthReturn(model_); }

kxeval::Messages Kxr8853Roles::calculateAndReturnUnseen()
{
    // synthOnLoad supplies the texts the dialog would have shown, and these serve as the entries.
    // The Return step runs even when the calculation was refused, and the messages of both are
    // kept in order.
    const kxr8853::SynthLoad load = kxr8853::synthOnLoad(model_);
    kxeval::Messages messages = kxr8853::calculateSynth(model_, load.boxes).messages;
    append(messages, kxr8853::synthReturn(model_));
    return messages;
}

// ---------------------------------------------------------------- data rate and deviation

void Kxr8853Roles::datarateChange()
{
    readPanel();
    const kxr8853::DataRateResult r = kxr8853::dataRateChange(model_);
    // The box gets its verdict before finish, whose showPanel may rewrite the text.
    kxeval::entryVerdict(panel().txtDatarate, r.calculated);
    finish(r.messages);
}

void Kxr8853Roles::fskDevChange()
{
    readPanel();
    const kxr8853::DeviationResult r = kxr8853::deviationChange(model_);
    kxeval::entryVerdict(panel().TxtFSKdev, r.calculated);
    finish(r.messages);
}

// ---------------------------------------------------------------- front panel

void Kxr8853Roles::rxChosen(bool rxSelected)
{
    // The call for the mode being left is ignored, so one change of mode calculates once; txChosen
    // does the same.
    if (!rxSelected)
        return;
    // Set before the calculation because register 0 differs between receive and transmit;
    // writeHostIni flips this same field to obtain the other word.
    model_.fields.set(F::R0Rx, 1);
    calculateAndReturn();
    assembleRegisters();
}

void Kxr8853Roles::txChosen(bool txSelected)
{
    if (!txSelected)
        return;
    model_.fields.set(F::R0Rx, 0);
    calculateAndReturn();
    // Transmit also reruns the deviation entry, after the synthesizer so that it works on the
    // model the synthesizer left.
    fskDevChange();
    assembleRegisters();
}

void Kxr8853Roles::icpChosen(int index)
{
    // An index outside the list, such as -1 for no selection, keeps the stored current; the
    // registers are assembled either way.
    if (index >= 0 && index <= 3)
        model_.fields.set(F::R1ChargePump, index);
    assembleRegisters();
}

void Kxr8853Roles::crystalToggled(bool on)
{
    model_.fields.set(F::R1XoscEnable, on ? 1 : 0);
    assembleRegisters();
}

void Kxr8853Roles::paToggled(bool on)
{
    model_.fields.set(F::R2PaEnable, on ? 1 : 0);
    assembleRegisters();
}

void Kxr8853Roles::inductorClicked(bool ticked)
{
    model_.panel.inductor = ticked;
    model_.fields.set(F::R1VcoInductor, ticked ? 1 : 0);
    // Each click replaces the bias, with 3 when ticked and 10 when not. The settings import
    // therefore has to set the box before it sets the saved bias.
    model_.fields.set(F::R1VcoBias, ticked ? 3 : 10);
    // The toggle can be used only with the external inductor.
    if (forms().synthLoaded())
        forms().synth().lblVCOdiv2->setEnabled(ticked);
    calculateAndReturn();
    assembleRegisters();
}

// Called back by chooseModulation for the Gaussian modulations. A user gets the dialog; an import
// gets the same calculation unseen, because its file has already supplied the fields.
kxeval::Messages Kxr8853Roles::runGaussian()
{
    if (importing_) {
        // The import set the Gaussian fields; the dialog's calculation and
        // update run on them without showing it.
        gaussianCalculate();
        // Must follow the calculation, whose results it takes over.
        gaussianUpdate();
        // Drops the dialog if the unseen run loaded it, so none stays behind after the import.
        if (auto* w = forms().windowAs<kxr8853ui::frmGFSK>(QStringLiteral("frmGFSK")))
            w->unload();
        return {};
    }
    forms().showWindow(QStringLiteral("frmGFSK"), QStringLiteral("Gaussian ASK/FSK Form"), true);
    return {};
}

void Kxr8853Roles::applyModulationView(const kxr8853::ModulationView& v)
{
    Kxr8853Main& m = panel();
    m.FrFSK->setTitle(qs(v.frameCaption));
    m.FrFSK->setVisible(true);
    m.FrFSKpower->setVisible(v.fskPowerVisible);
    m.FrASK->setVisible(v.askVisible);
    if (v.askCaption)
        m.FrASK->setTitle(qs(*v.askCaption));
    // Hidden by row, so the caption goes with the box. Visible and enabled are separate settings,
    // so a box can be shown without accepting input.
    Kxr8853Main::setRowVisible(m.TxtFSKdev, v.deviationVisible);
    m.TxtFSKdev->setEnabled(v.deviationEnabled);
    Kxr8853Main::setRowVisible(m.Lblfskdev, v.actualVisible);
    m.txtDatarate->setEnabled(v.dataRateEnabled);
    Kxr8853Main::setRowVisible(m.lblRxCLK, v.rxClkVisible);
    for (QWidget* w : std::initializer_list<QWidget*>{m.HScrollOOKfine1, m.Label28, m.lblOOKmin, m.lblOOKmax,
                                                      m.Lblpower0})
        w->setVisible(v.lowLevelVisible);
    // The sliders' handlers would store what the list already stored; the
    // list writes the captions after them.
    if (v.lowLevel)
        quietValue(m.HScrollOOKfine1, *v.lowLevel);
    setIf(m.Lblpower0, v.lblPower0);
    if (v.highLevel)
        quietValue(m.HScrollASKFine1, *v.highLevel);
    setIf(m.Lblpower1, v.lblPower1);
}

void Kxr8853Roles::modulationChosen(int index)
{
    readPanel();
    // runGaussian runs in the middle of this call and works on the same model_, so the view
    // applied below already reflects the Gaussian step.
    const kxr8853::ModulationResult r = kxr8853::chooseModulation(model_, index, [this] { return runGaussian(); });
    if (r.acted)
        applyModulationView(r.view);
    finish(r.messages);
}

void Kxr8853Roles::demodChosen(int index)
{
    readPanel();
    finish(kxr8853::chooseDemodulator(model_, index));
}

void Kxr8853Roles::ifbwChosen(int index)
{
    // Accepts only the list's three positions; -1, which the settings import allows, leaves the
    // field unchanged.
    if (index >= 0 && index <= 2)
        model_.fields.set(F::R1IfBandwidth, index);
    assembleRegisters();
}

void Kxr8853Roles::testDataChosen(int index)
{
    // Register 12 goes out at once, past the selector and its caption.
    std::uint32_t word = 12;
    // The low bits hold the register number 12. Item 1 adds bit 11, giving 12 + 2048 = 2060
    // (0x80C); the other items send plain 12, which clears that bit.
    if (index == 1) {
        word = 12u + (1u << 11);
    } else if (index == 2) {
        // Flips the stored bit at each choice, so choosing the item a second time turns the
        // inversion off again.
        model_.fields.set(F::R2TxDataInvert, model_.fields.value(F::R2TxDataInvert) == 0 ? 1 : 0);
        assembleRegisters();
    }
    forms().board().writeRegister(word);
}

void Kxr8853Roles::paLevelChanged(int position)
{
    // The three slider handlers share paSliderChange; the PaSlider value tells it which level the
    // position belongs to, and each writes the caption, if there is one, to its own label.
    const kxr8853::SliderResult r = kxr8853::paSliderChange(model_, kxr8853::PaSlider::FskPower, position);
    setIf(panel().LblFSKpower, r.caption);
    finish(r.messages);
}

void Kxr8853Roles::askHighChanged(int position)
{
    const kxr8853::SliderResult r = kxr8853::paSliderChange(model_, kxr8853::PaSlider::AskHigh, position);
    setIf(panel().Lblpower1, r.caption);
    finish(r.messages);
}

void Kxr8853Roles::askLowChanged(int position)
{
    const kxr8853::SliderResult r = kxr8853::paSliderChange(model_, kxr8853::PaSlider::AskLow, position);
    setIf(panel().Lblpower0, r.caption);
    finish(r.messages);
}

void Kxr8853Roles::chipEnableToggled(bool on)
{
    // Goes straight to the board, not through a register field. The part has to be programmed
    // again after a toggle, as the tool tip says.
    forms().board().chipSelect(on);
    assembleRegisters();
}

void Kxr8853Roles::connectClicked()
{
    // Runs first because the colour is chosen from the caption it leaves: the Connect caption
    // means there is no link and gets the constructor's colour, while any other caption clears the
    // style.
    TransceiverProgram::connectClicked();
    QPushButton* b = panel().ConnectUSB;
    b->setStyleSheet(b->text() == QLatin1String(kxeval::kConnectCaption)
                         ? QStringLiteral("background-color: #FFC0C0")
                         : QString());
}

}  // namespace kxr8853ui
