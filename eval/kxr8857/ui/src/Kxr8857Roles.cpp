/*
 * Connects the front panel and dialogs to the register model. A handler stores a choice with
 * setField, assembleRegisters builds the register words and refreshes their captions, and
 * writeRegister sends the selected one to the board. Assembly moves the selector to R0, so a write
 * to another register needs its select call after the assembly. The calculators share values_ and
 * return optional texts, which the methods here copy to the widgets. initialiseBoard sets the
 * starting state and needs the panel to exist.
 */
#include "kxr8857ui/Kxr8857Roles.h"

#include "kxevalui/Editing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "kxr8857/datarate.h"
#include "kxtrxui/EvalForms.h"
#include "kxr8857ui/Kxr8857Main.h"
#include "kxevalui/Pause.h"
#include "kxr8857ui/frmTestModes.h"
#include "kxtrxui/synthform.h"

namespace kxr8857ui {

using kxr8857::F;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// An empty optional means the calculator has no new text, so the old one stays; an empty string
// inside it does clear the widget.
void setIf(QLabel* label, const std::optional<std::string>& text)
{
    if (text)
        label->setText(qs(*text));
}

void setIf(QLineEdit* box, const std::optional<std::string>& text)
{
    if (text)
        box->setText(qs(*text));
}

// Slicer list entries and the R15 slicer select values they stand for.
constexpr int kSlicerValues[] = {0, 6, 5, 4};
// The test DAC's register 14 words, as the raw register text holds them.
constexpr std::int64_t kDacLinearBase = 171870;
// The gain sits above the base word: 171870 is less than 2^21, so adding whole steps never alters
// the base's bits. Gain 1 gives 2097152 + 171870 = 2269022.
constexpr std::int64_t kDacGainStep = 2097152;  // 2^21

}  // namespace

Kxr8857Roles::Kxr8857Roles(const kxr8857::RegisterLayout& layout) : model_(layout) {}

void Kxr8857Roles::attach(kxeval::EvalForms& forms)
{
    kxtrxui::TransceiverProgram::attach(forms);
    // The cast gives null for forms of another type, so methods that use the family's own windows
    // need a Kxr8857Forms here.
    familyForms_ = dynamic_cast<Kxr8857Forms*>(&forms);
}

std::unique_ptr<kxtrxui::Main> Kxr8857Roles::createPanel(kxtrxui::EvalForms& forms)
{
    return std::make_unique<Kxr8857Main>(*this, forms);
}

Kxr8857Main& Kxr8857Roles::panel() { return static_cast<Kxr8857Main&>(forms().main()); }

void Kxr8857Roles::setField(F field, std::int64_t value)
{
    // A refused value produces a message, not an error return, so callers carry on with their next
    // step. The field's enum value indexes the layout table for the message text, so the enum and
    // the table must keep the same order.
    if (!model_.fields.set(field, value))
        show({kxeval::Message{kxeval::MessageKind::Refusal,
                               kxr8857::fieldRefusalText(
                                   model_.fields.layout().fields[static_cast<std::size_t>(field)], value),
                               kxeval::MessageIcon::Exclamation, std::nullopt, false}});
}

// ---------------------------------------------------------------- captions

void Kxr8857Roles::refreshCaption(int reg)
{
    // Register 15 has its caption on the test-mode window instead of the front panel, so
    // refreshing it reaches for that window. The label is marked as written just when nothing is
    // pending.
    const kxr8857::Caption& cap = model_.display.captions[static_cast<std::size_t>(reg)];
    if (reg == 15) {
        kx::forms::RegisterCaption* label = familyForms().testModes().Label2;
        label->setText(qs(cap.text));
        if (!cap.pending)
            label->setWritten();
        return;
    }
    kxtrxui::TransceiverProgram::refreshCaption(reg);
}

void Kxr8857Roles::assembleRegisters()
{
    // Changes the model and captions and sends nothing to the board. It leaves the selector at R0,
    // so any earlier select is lost.
    kxr8857::assembleRegisters(model_);
    refreshCaptions();
}

void Kxr8857Roles::writeRegister()
{
    // The selector is copied before the write, so the caption refreshed below belongs to the
    // register that was sent even if the selector moves. Selections without a caption are skipped.
    const int sel = model_.selector;
    const kxr8857::WriteResult r = kxr8857::writeRegister(model_, forms().board());
    lastWriteReached_ = r.reached;
    show(r.messages);
    if (kxr8857::hasCaption(sel))
        refreshCaption(sel);
}

// ---------------------------------------------------------------- start-up

kxr8857::SharedValues Kxr8857Roles::powerOnValues() const
{
    kxr8857::SharedValues v;
    v.rawN = 44;
    v.rawFrac = 16244;
    v.rawR = 1;
    // 19.68 divided by 3 gives a demodulator clock of 6.56 MHz, computed in single precision.
    v.demodClockMHz = 19.68f / 3.0f;
    v.cdrClockKHz = 307.5f;
    v.actualDeviationKHz = 2.0f;
    return v;
}

void Kxr8857Roles::initialiseBoard()
{
    Kxr8857Main& m = panel();
    // The fields are reset first because the panel setup below reads its list positions, slider
    // and mode from them.
    model_.fields.resetToPowerOn();
    values_ = powerOnValues();
    if (constants().assembleAtPowerOn)
        assembleRegisters();
    m.device->setText(qs(constants().shownDevice()));
    initialiseFrontPanel();
    synthCalculate();
    synthReturn();
    // Runs after the two synthesizer calls, since those reassemble the registers and refresh the
    // captions. Clearing pending earlier could be undone by them.
    for (int reg : {6, 5, 9, 10, 11, 12, 13}) {
        model_.display.captions[static_cast<std::size_t>(reg)].pending = false;
        refreshCaption(reg);
    }
    m.ConnectUSB->setEnabled(false);
    m.cmbMB->setCurrentIndex(constants().powerOnBoardIndex);
}

void Kxr8857Roles::initialiseFrontPanel()
{
    Kxr8857Main& m = panel();
    // These go into values_ before any calculation, because synthLoad takes the synthesizer
    // window's entries from there and synthCalculate reads that window's boxes.
    values_.rfMHz = constants().powerOnRfMHz;
    values_.pfdMHz = 19.68;
    values_.crystalMHz = 19.68f;
    showFrequencies();

    m.TogCrystal->setValue(true);
    m.cmbInterface->setCurrentIndex(0);
    m.cmbVCO->setCurrentIndex(0);
    m.Toggle1->setValue(true);
    m.Toggle2->setValue(true);
    m.Toggle3->setValue(true);
    m.TogCrystal->setValue(true);
    m.cmbModulation->setCurrentIndex(0);
    m.cmbDemod->setCurrentIndex(1);
    // The field value is used directly as a list index, so the entries must be in field order.
    m.cmbIFBW->setCurrentIndex(static_cast<int>(model_.fields.value(F::R4IfBandwidth)));
    m.FrFSK->setVisible(true);
    m.FrFSKpower->setVisible(true);
    m.cmbIFBW->setCurrentIndex(static_cast<int>(model_.fields.value(F::R4IfBandwidth)));
    m.cmbIcp->setCurrentIndex(static_cast<int>(model_.fields.value(F::R1ChargePump)));

    // Runs once the lists and toggles are set. Frequencies come first, then the deviation and the
    // data rate, whose calculators take the fields and values_ that the synthesizer step works on.
    synthCalculate();
    synthReturn();
    fskDevChange();
    datarateChange();
    // The slider and the options show what their fields hold, so a settings
    // file saved now brings this state back.
    m.HScroll2->setValue(static_cast<int>(model_.fields.value(F::R2PaLevel)));
    m.showMode(model_.fields.value(F::R0Rx) != 0);
    m.Toggle4->setValue(true);
}

void Kxr8857Roles::showFrequencies()
{
    Kxr8857Main& m = panel();
    const kxr8857::FrequencyLabels labels = kxr8857::showFrequencies(values_);
    m.lblvcofreq->setText(qs(labels.rf));
    m.lblpfd_freq->setText(qs(labels.pfd));
    m.lblcrystal->setText(qs(labels.crystal));
}

// ---------------------------------------------------------------- synthesizer

void Kxr8857Roles::synthLoad()
{
    kxtrxui::synthform& s = forms().synth();
    // The receiver oscillator heading and value are visible in receive mode and hidden in transmit
    // mode.
    const bool rx = model_.fields.value(F::R0Rx) != 0;
    s.lblHeading->setText(QStringLiteral("Receiver LO Frequency (MHz)"));
    s.lblHeading->setVisible(rx);
    s.lblRxLO->setVisible(rx);
    // The divide-by-two toggle is enabled with the external inductor alone; vcoChosen keeps to the
    // same rule when the choice changes.
    const bool external = model_.fields.value(F::R1ExternalInductor) != 0;
    s.lblVCOdiv2->setEnabled(external);
    s.Label1->setVisible(!external);
    s.Label5->setVisible(external);
    s.Label3->setVisible(external);
    s.Label7->setVisible(external);
    const kxr8857::SynthEntries boxes = kxr8857::synthBoxesOnLoad(values_);
    s.txtVCOout1->setText(qs(boxes.rf));
    s.txtpfd1->setText(qs(boxes.pfd));
    s.TxtCrystal1->setText(qs(boxes.crystal));
    s.frmVCOdiv2->setVisible(true);
    s.lblVCOdiv2->setVisible(true);
    s.lblVCOdiv2->setValue(model_.fields.value(F::R1RfDivideBy2) != 0);
    // Blanked because no result exists yet for these entries. synthUpdateF reads the N and F
    // captions back as input, so text left from an earlier calculation would become a starting
    // point.
    s.LblN->clear();
    s.LblF->clear();
    s.LblR->clear();
}

void Kxr8857Roles::applySynthDisplay(const kxr8857::SynthDisplay& d)
{
    // Entries without a value are left alone, so a result may update just part of the display. The
    // window and the front panel take their texts from the same result and so stay in step.
    kxtrxui::synthform& s = forms().synth();
    setIf(s.txtVCOout1, d.rfBox);
    setIf(s.txtpfd1, d.pfdBox);
    setIf(s.TxtCrystal1, d.crystalBox);
    setIf(s.LblR, d.lblR);
    setIf(s.LblN, d.lblN);
    setIf(s.LblF, d.lblF);
    setIf(s.Label9, d.fstep);
    setIf(s.Label3, d.synthesizer);
    setIf(s.lblRxLO, d.rxLo);
    setIf(s.LblActualChnFreq, d.actualChannel);
    if (d.divideBy2Toggle)
        s.lblVCOdiv2->setValue(*d.divideBy2Toggle);
    if (d.noteVisible)
        s.showNote(*d.noteVisible);
    Kxr8857Main& m = panel();
    setIf(m.lblvcofreq, d.mainRf);
    setIf(m.lblpfd_freq, d.mainPfd);
    setIf(m.lblcrystal, d.mainCrystal);
    showSynthDiagram(d);
}

// Shows a result and tells the caller whether it was accepted. The box is cleared after the
// display is applied, so that the display can't put text back into it.
bool Kxr8857Roles::synthOutcome(const kxr8857::SynthResult& r)
{
    show(r.messages);
    applySynthDisplay(r.display);
    if (r.refused && r.clearBox != kxr8857::SynthBox::None) {
        kxtrxui::synthform& s = forms().synth();
        // Pfd and Crystal are matched by name; whatever else is reported falls through to the RF
        // box. None has already been excluded above.
        QLineEdit* box = r.clearBox == kxr8857::SynthBox::Pfd       ? s.txtpfd1
                         : r.clearBox == kxr8857::SynthBox::Crystal ? s.TxtCrystal1
                                                                    : s.txtVCOout1;
        box->clear();
        box->setFocus();
    }
    return !r.refused;
}

void Kxr8857Roles::synthCalculate()
{
    kxtrxui::synthform& s = forms().synth();
    const kxr8857::SynthEntries entries{ss(s.txtVCOout1->text()), ss(s.txtpfd1->text()),
                                        ss(s.TxtCrystal1->text())};
    // A refused calculation skips the assembly, so the register words and captions stay as they
    // were.
    if (synthOutcome(kxr8857::calculateSynth(entries, model_.fields, values_, synthRule())))
        assembleRegisters();
}

void Kxr8857Roles::synthReturn()
{
    // The window goes first; then the deviation is worked out again with the frequencies now in
    // values_, and the assembly puts both into the register words.
    forms().unloadSynth();
    fskDevChange();
    assembleRegisters();
}

void Kxr8857Roles::synthUpdateF(int direction)
{
    kxtrxui::synthform& s = forms().synth();
    kxr8857::FracStepEntries entries;
    entries.boxes = {ss(s.txtVCOout1->text()), ss(s.txtpfd1->text()), ss(s.TxtCrystal1->text())};
    entries.lblN = ss(s.LblN->text());
    entries.lblF = ss(s.LblF->text());
    // A direction above zero steps up, and zero or less steps down. The step shows its outcome
    // without assembling; synthReturn does that when the window is left.
    synthOutcome(kxr8857::stepFrac(direction > 0, entries, model_.fields, values_, synthRule()));
}

void Kxr8857Roles::synthDivideBy2Toggled(bool on) { setField(F::R1RfDivideBy2, on ? 1 : 0); }

// ---------------------------------------------------------------- modulation

namespace {

kxr8857::ModulationEntries modulationEntries(Kxr8857Main& m)
{
    kxr8857::ModulationEntries e;
    e.deviation = ss(m.TxtFSKdev->text());
    e.dataRate = ss(m.txtDatarate->text());
    // Entry 0 stands for Viterbi, matching detectorChosen, which stores 1 for that entry. The path
    // memory index is passed on as it is, so an unselected list gives -1.
    e.viterbi = m.cmb3FSKDetect->currentIndex() == 0;
    e.pathMemory = m.cmbVPathMem->currentIndex();
    return e;
}

void showDataRate(Kxr8857Main& m, const kxr8857::DataRateResult& r)
{
    setIf(m.lblRxCLK, r.lblRxClk);
    setIf(m.lblDemodBW, r.lblDemodBw);
}

}  // namespace

// Uses the default character limit of a fresh ModulationEntries, so the number is kept in one
// place.
void Kxr8857Roles::fskDevChange() { applyDeviationBox(kxr8857::ModulationEntries{}.deviationChars); }

void Kxr8857Roles::applyDeviationBox(std::size_t maxChars)
{
    Kxr8857Main& m = panel();
    kxr8857::ModulationEntries entries = modulationEntries(m);
    entries.deviationChars = maxChars;
    // The deviation calculation also returns a data rate result, so one entry can update both
    // groups of captions.
    const kxr8857::DeviationResult r = kxr8857::deviationChange(entries, model_.fields, values_);
    show(r.messages);
    setIf(m.Lblfskdev, r.lblFskDev);
    showDataRate(m, r.dataRate);
    // A deviation caption in the result counts as acceptance of the entry. If the data rate was
    // calculated as well, its box is marked as taken too, since its text was used.
    kxeval::entryVerdict(m.TxtFSKdev, r.lblFskDev.has_value());
    if (r.dataRate.calculated)
        kxeval::entryTaken(m.txtDatarate);
    // Assembles even when the entry was refused, unlike datarateChange, which does so after a
    // successful calculation.
    assembleRegisters();
}

void Kxr8857Roles::datarateChange()
{
    Kxr8857Main& m = panel();
    const kxr8857::DataRateResult r =
        kxr8857::dataRateChange(modulationEntries(m), model_.fields, values_);
    show(r.messages);
    showDataRate(m, r);
    // The verdict is set either way, but a failed calculation leaves the assembled registers
    // alone.
    kxeval::entryVerdict(m.txtDatarate, r.calculated);
    if (r.calculated)
        assembleRegisters();
}

// Each row gives the frame title, rate label, rate unit, deviation label, demodulator index,
// whether alpha applies and whether the 3FSK controls show. Row 2, 3FSK, gives demodulator 2, no
// alpha and visible 3FSK controls. The index is not checked here and must be 0 to 7;
// modulationChosen tests it first.
kxtrxui::ModulationView Kxr8857Roles::modulationView(int index) const
{
    static const kxtrxui::ModulationView views[] = {
        {"2FSK", "Data Rate", "kbps", "Desired Deviation", 1, false, false},
        {"Gaussian 2FSK", "Data Rate", "kbps", "Desired Deviation", 1, false, false},
        {"3FSK", "Symbol Rate", "kbps", "Desired Deviation", 2, false, true},
        {"4FSK", "Symbol Rate", "ksym/s", "Desired Deviation (inner)", 3, false, false},
        {"Oversampled 2FSK", "Data Rate", "kbps", "Desired Deviation", 1, false, false},
        {"Raised Cosine 2FSK", "Data Rate", "kbps", "Desired Deviation", 1, true, false},
        {"Raised Cosine 3FSK", "Data Rate", "kbps", "Desired Deviation", 2, true, true},
        {"Raised Cosine 4FSK", "Symbol Rate", "ksym/s", "Desired Deviation (inner)", 3, true, false},
    };
    return views[index];
}

void Kxr8857Roles::modulationChosen(int index)
{
    Kxr8857Main& m = panel();
    if (index >= 0 && index < 8) {
        const kxtrxui::ModulationView v = modulationView(index);
        setField(F::R2Modulation, index);
        m.FrFSK->setTitle(qs(v.frameCaption));
        m.Label23->setText(qs(v.rateLabel));
        m.Label36_2->setText(qs(v.rateUnit));
        m.Label26->setText(qs(v.deviationLabel));
        // The field is set before the list and before datarateChange, so the rate calculation
        // already sees the new demodulator.
        setField(F::R4Demodulator, v.demodIndex);
        m.cmbDemod->setCurrentIndex(v.demodIndex);
        datarateChange();
        m.Combo1->setEnabled(v.alphaEnabled);
        for (QWidget* w : {static_cast<QWidget*>(m.cmb3FSKDetect), static_cast<QWidget*>(m.cmbVPathMem),
                           static_cast<QWidget*>(m.lbl3FSKDetect), static_cast<QWidget*>(m.lblVPathMem)})
            w->setVisible(v.show3fsk);
    }
    // Outside the range check, so an index without a row changes no field but still reassembles.
    assembleRegisters();
}

void Kxr8857Roles::demodChosen(int index)
{
    if (index >= 0 && index < 4) {
        setField(F::R4Demodulator, index);
        // The parity field is kept for demodulator 1 and cleared for the other three, so a value
        // left over from it does not stay in the register.
        if (index != 1)
            setField(F::R4KHalfParity, 0);
    }
    // For demodulator 1 the rate is calculated before the assembly, so that field changes from it
    // are in the words built next.
    if (index == 1)
        datarateChange();
    assembleRegisters();
    datarateChange();
}

// ---------------------------------------------------------------- field controls

void Kxr8857Roles::listThenAssemble(F field, int value)
{
    // No selection (-1) changes no field but still reassembles.
    if (value >= 0)
        setField(field, value);
    assembleRegisters();
}

void Kxr8857Roles::interfaceChosen(int index)
{
    // The two tables are read with the same index: entry 0 gives interface 0 and test 0, entry 1
    // gives 1 and 7, entry 2 gives 1 and 0. Entries 1 and 2 therefore differ in the test register
    // alone, which is why that register is written as well.
    static const int interfaceBit[] = {0, 1, 1};
    static const int spiTest[] = {0, 7, 0};
    if (index >= 0 && index < 3) {
        setField(F::R0Interface, interfaceBit[index]);
        setField(F::R15SpiTest, spiTest[index]);
        // The test register is selected and written before the assembly, which would move the
        // selector away from it.
        select(kxr8857::kSelectTest);
        writeRegister();
    } else {
        setField(F::R0Interface, 0);
    }
    assembleRegisters();
    writeRegister();  // assembly leaves the selector at R0
}

void Kxr8857Roles::vcoChosen(int index)
{
    if (index == 0 || index == 1) {
        const bool external = index == 1;
        setField(F::R1ExternalInductor, external ? 1 : 0);
        // The bias goes with the inductor choice, 3 for external and 10 for internal, so the two
        // fields must change together.
        setField(F::R1VcoBias, external ? 3 : 10);
        forms().synth().lblVCOdiv2->setEnabled(external);
    }
    assembleRegisters();
}

void Kxr8857Roles::rxChosen(bool rxSelected)
{
    // Receives the state of the receive option, so false selects transmit. The synthesizer is then
    // recalculated for the new direction before the registers are assembled.
    setField(F::R0Rx, rxSelected ? 1 : 0);
    synthCalculate();
    synthReturn();
    assembleRegisters();
}

void Kxr8857Roles::txChosen(bool txSelected)
{
    // The mirror of rxChosen: here true clears the receive bit.
    setField(F::R0Rx, txSelected ? 0 : 1);
    synthCalculate();
    synthReturn();
    fskDevChange();
    assembleRegisters();
}

void Kxr8857Roles::icpChosen(int index) { listThenAssemble(F::R1ChargePump, index); }

void Kxr8857Roles::crystalToggled(bool on) { listThenAssemble(F::R1XoscEnable, on ? 1 : 0); }

void Kxr8857Roles::synthToggled(bool on)
{
    // Writes the power-down register directly, with no assembly between select and write. The VCO
    // and PA toggles don't write; they reassemble.
    setField(F::R8SynthEnable, on ? 1 : 0);
    select(kxr8857::kSelectPowerDown);
    writeRegister();
}

void Kxr8857Roles::vcoToggled(bool on) { listThenAssemble(F::R1VcoEnable, on ? 1 : 0); }

void Kxr8857Roles::paToggled(bool on) { listThenAssemble(F::R2PaEnable, on ? 1 : 0); }

void Kxr8857Roles::ifbwChosen(int index) { listThenAssemble(F::R4IfBandwidth, index); }

void Kxr8857Roles::detectorChosen(int index)
{
    if (index >= 0)
        setField(F::R13Viterbi, index == 0 ? 1 : 0);
    assembleRegisters();
}

void Kxr8857Roles::pathMemoryChosen(int index) { listThenAssemble(F::R13PathMemory, index); }

void Kxr8857Roles::alphaChosen(int index) { listThenAssemble(F::R2RcAlpha, index); }

void Kxr8857Roles::testDataChosen(int index)
{
    // With no selection the field keeps its value, but the register is still sent again.
    if (index >= 0)
        setField(F::R15TestData, index);
    select(kxr8857::kSelectTest);
    writeRegister();
}

void Kxr8857Roles::paLevelChanged(int position)
{
    // The slider position is stored as the field value without scaling, so the slider's range has
    // to fit the field.
    setField(F::R2PaLevel, position);
    panel().LblFSKpower->setText(QStringLiteral("Setting  %1").arg(position));
    assembleRegisters();
}

// ---------------------------------------------------------------- board connection

// ---------------------------------------------------------------- test modes

void Kxr8857Roles::testModesLoad()
{
    frmTestModes& t = familyForms().testModes();
    // 11 is the value testRssiChecked stores for on. Another non-zero value leaves the box
    // unchecked here, although testModesReturn would count it as enabled.
    t.Check1->setChecked(model_.fields.value(F::R15AnalogRssiTest) == 11);
    // The test DAC is driven by raw register text, so its state is kept in testDacOn_ and
    // testDacGain_, which outlast the window. The gain controls are shown for demodulator 0 alone.
    if (testDacOn_) {
        t.Check2->setChecked(true);
        const bool linear = model_.fields.value(F::R4Demodulator) == 0;
        t.Text1->setVisible(linear);
        t.VScroll1->setVisible(linear);
        t.Label4->setVisible(linear);
        if (linear)
            t.VScroll1->setValue(testDacGain_);
    } else {
        t.Check2->setChecked(false);
        t.Text1->hide();
        t.VScroll1->hide();
        t.Label4->hide();
    }
    // Looks the stored value up backwards: 5 is found at position 2 and selects entry 2. A value
    // not in the table leaves -1, which clears the selection.
    int index = -1;
    const auto slicer = static_cast<int>(model_.fields.value(F::R15SlicerSelect));
    for (int i = 0; i < 4; ++i)
        if (kSlicerValues[i] == slicer)
            index = i;
    t.cmbTestList->setCurrentIndex(index);
    assembleRegisters();
}

void Kxr8857Roles::testRssiChecked(bool on)
{
    setField(F::R15AnalogRssiTest, on ? 11 : 0);
    assembleRegisters();
    // The select must follow the assembly, which leaves the selector at R0; in the other order the
    // write would send R0 instead of the test register.
    select(kxr8857::kSelectTest);
    writeRegister();
}

void Kxr8857Roles::testSlicerChosen(int index)
{
    // Entries are translated through the table, so entry 1 stores 6. An index outside the table
    // keeps the field, but the register is still written.
    if (index >= 0 && index < 4)
        setField(F::R15SlicerSelect, kSlicerValues[index]);
    assembleRegisters();
    select(kxr8857::kSelectTest);
    writeRegister();
}

void Kxr8857Roles::testDacChecked(bool on)
{
    frmTestModes& t = familyForms().testModes();
    if (on) {
        testDacOn_ = true;
        const bool linear = model_.fields.value(F::R4Demodulator) == 0;
        // The raw text depends on the demodulator: the linear one starts from the base word, which
        // equals gain 0. The text must be in place before the raw write below.
        model_.rawText = linear ? std::to_string(kDacLinearBase) : "30";
        t.Text1->setVisible(linear);
        t.VScroll1->setVisible(linear);
        t.Label4->setVisible(linear);
        // The old divider is not saved; switching the test off runs datarateChange to calculate
        // the clock settings again.
        setField(F::R3CdrDivide, 1);
        select(kxr8857::kSelectRawText);
        writeRegister();
        // Assembly comes after the raw write, since it would move the selector back to R0.
        assembleRegisters();
    } else {
        model_.rawText = "14";
        testDacOn_ = false;
        t.Text1->hide();
        t.VScroll1->hide();
        t.Label4->hide();
        // Comes before the select because a successful rate calculation assembles the registers
        // and so changes the selector.
        datarateChange();
        select(kxr8857::kSelectRawText);
        writeRegister();
        assembleRegisters();
    }
}

void Kxr8857Roles::testDacGainChanged(int gain)
{
    // Gain 3 gives 3 x 2097152 + 171870 = 6463326. The step constant is 64 bits wide, so the
    // product can't overflow an int; that would happen from gain 1024 on.
    model_.rawText = std::to_string(kDacGainStep * gain + kDacLinearBase);
    // Remembered so that testModesLoad can put the slider back when the window is loaded again.
    testDacGain_ = gain;
    familyForms().testModes().Text1->setText(QString::number(gain));
    select(kxr8857::kSelectRawText);
    writeRegister();
}

void Kxr8857Roles::testModesReturn()
{
    // The window is unloaded before testModes() is called again, so the check box read below
    // reflects what testModesLoad restored from testDacOn_.
    familyForms().unloadTestModes();
    frmTestModes& t = familyForms().testModes();
    // One active test is enough for "Enabled". Slicer value 0, the first list entry, counts as
    // off.
    const bool enabled = model_.fields.value(F::R15AnalogRssiTest) != 0 ||
                         model_.fields.value(F::R15SlicerSelect) != 0 || t.Check2->isChecked();
    panel().Command5->setText(enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
}

}  // namespace kxr8857ui
