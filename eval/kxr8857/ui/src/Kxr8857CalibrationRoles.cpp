// The KXR8857 roles behind the readback, IF filter calibration and

#include "kxevalui/Editing.h"
// image-rejection calibration windows.
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <chrono>

#include "kx/conv.h"
#include "kxr8857/ifcal.h"
#include "kxr8857/ircal.h"
#include "kxr8857/readback.h"
#include "kxtrxui/EvalForms.h"
#include "kxr8857ui/Kxr8857Roles.h"
#include "kxr8857ui/Kxr8857Main.h"
#include "kxevalui/Pause.h"
#include "kxr8857ui/frmIFCal.h"
#include "kxr8857ui/frmIRcal.h"
#include "kxtrxui/frmReadback.h"
#include "kxtrxui/synthform.h"

namespace kxr8857ui {

using kxr8857::F;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// Stands in for the calibration's DelayLoop between two writes: a short wait
// the chip needs to start its calibration, never a loop the compiler drops.
constexpr std::chrono::milliseconds kDelayLoop{1};

// Gives null when the program registered a window of another type under that name, which is why
// the roles below test the result before they touch a control.
template <class W>
W* windowOf(kxtrxui::EvalForms& forms, const char* name)
{
    return forms.windowAs<W>(QString::fromLatin1(name));
}

}  // namespace

// Gives the calibration routines their way to the registers and the board as callbacks, so that
// they need no knowledge of the windows. The lambdas capture this, so the ports must not outlive
// the roles object; a new set is made for each call.
kxr8857::CalibrationPorts Kxr8857Roles::calibrationPorts()
{
    kxr8857::CalibrationPorts p;
    p.assemble = [this] { assembleRegisters(); };
    p.write = [this](std::uint8_t selector) {
        // Cleared first, so that a true result can come from this write alone and not from an
        // earlier one.
        lastWriteReached_ = false;
        select(selector);
        writeRegister();
        return lastWriteReached_;
    };
    p.pause = [this] { forms().pause().wait(kDelayLoop); };
    p.setRawText = [this](const std::string& text) { model_.rawText = text; };
    return p;
}

// ---------------------------------------------------------------- readback

void Kxr8857Roles::readbackLoad()
{
    kxtrxui::frmReadback* w = windowOf<kxtrxui::frmReadback>(forms(), "frmReadback");
    if (!w)
        return;
    Kxr8857Main& m = panel();
    // The ADC controls are enabled in transmit and disabled in receive. With neither button
    // checked they keep their state.
    if (m.optTx->isChecked() || m.optRx->isChecked()) {
        const bool tx = m.optTx->isChecked();
        w->ADC_Status->setEnabled(tx);
        w->Tog_ADC_Enable->setEnabled(tx);
    }
}

void Kxr8857Roles::readbackKindChosen(int index)
{
    // A refused index leaves the previous kind in force. The flag set below is what readbackRead()
    // requires before it asks the chip for anything.
    if (!kxr8857::chooseReadbackKind(index, model_.fields))
        return;
    readbackType_ = index;
    readbackKindChosen_ = true;
}

void Kxr8857Roles::readbackRead()
{
    kxtrxui::frmReadback* w = windowOf<kxtrxui::frmReadback>(forms(), "frmReadback");
    if (!w)
        return;
    // Before a kind is chosen, R7 would ask for the frequency error and the
    // answer would be decoded as RSSI.
    if (!readbackKindChosen_) {
        forms().message(kxr8857::kChooseReadbackKind, kx::forms::Icon::Exclamation);
        return;
    }
    // The enable bit has to be in R7 before the register is sent, since that write is what fetches
    // the answer into readbackWord.
    setField(F::R7ReadbackEnable, 1);
    lastWriteReached_ = false;
    select(kxr8857::kSelectReadback);
    writeRegister();
    // The decoder is given readbackReached along with the word, so the reply is not judged by its
    // bits alone. The word it returns replaces the one in the model.
    const kxr8857::ReadbackView v =
        kxr8857::decodeReadback(readbackType_, model_.readbackWord, model_.readbackReached, values_.demodClockMHz,
                                constants().readbackRssiLines);
    model_.readbackWord = v.storedWord;
    w->lblReadbackDisplay->setText(qs(v.raw));
    w->lblReadbackSpecificDisplay->setText(qs(v.specific));
    // The parts from here on are optional: a label changes when the decoder supplied its part and
    // the window has that label, and otherwise keeps its text.
    if (v.lnaGain && w->Label2)
        w->Label2->setText(qs(*v.lnaGain));
    if (v.filterGain && w->Label3)
        w->Label3->setText(qs(*v.filterGain));
    if (v.adcLevel && w->adcLevel)
        w->adcLevel->setText(qs(*v.adcLevel));
    if (v.gainCorrection && w->Label4)
        w->Label4->setText(qs(*v.gainCorrection));
    if (v.adcValue && w->Label8)
        w->Label8->setText(qs(*v.adcValue));
}

void Kxr8857Roles::readbackAdcToggled(bool on)
{
    // The switch acts on the board at once: the bit is set and its register is selected and
    // written in one go.
    setField(F::R8AdcEnable, on ? 1 : 0);
    select(kxr8857::kSelectPowerDown);
    writeRegister();
}

// ---------------------------------------------------------------- IF filter calibration

namespace {

void showDwellLabels(frmIFCal& w, std::uint32_t seqDivide, int dwell, float crystalMHz)
{
    // The total time is worked out from the tone label's text, not from the numbers again, so the
    // two labels cannot disagree.
    const std::string tone = kxr8857::toneCalTimeLabel(seqDivide, dwell, crystalMHz);
    w.Label8->setText(qs(tone));
    w.Label10->setText(qs(kxr8857::totalCalTimeLabel(tone)));
}

// The divider boxes (each raising its handler) and the tone labels beside them.
void showToneBoxes(frmIFCal& w, float crystalMHz, int upper, int lower)
{
    // setText() signals a change of text and stays silent when the box already holds the number,
    // so the label is set here as well and does not depend on the box's handler.
    w.Text2->setText(QString::number(upper));
    w.Label13->setText(qs(kxr8857::toneLabel(crystalMHz, upper)));
    w.Text3->setText(QString::number(lower));
    w.Label14->setText(qs(kxr8857::toneLabel(crystalMHz, lower)));
}

}  // namespace

void Kxr8857Roles::ifCalLoad()
{
    frmIFCal* w = windowOf<frmIFCal>(forms(), "frmIFCal");
    if (!w)
        return;
    // The slider's position is not the field's code: ifAdjustPosition() turns the code into a
    // position, and ifAdjustSlider() goes the other way when the slider moves. The slider pointer
    // may be null.
    showIfCalFields();
    if (w->scrollIFadjust)
        w->scrollIFadjust->setValue(kxr8857::ifAdjustPosition(model_.fields.value(F::R5IfFilterAdjust)));
}

void Kxr8857Roles::showIfCalFields()
{
    frmIFCal* w = windowOf<frmIFCal>(forms(), "frmIFCal");
    if (!w)
        return;
    // All three fields are copied before a box is filled, because filling a box can run
    // ifCalBoxChanged(), which stores into these same fields.
    const auto dwell = static_cast<int>(model_.fields.value(F::R6DwellTime));
    const auto upper = static_cast<int>(model_.fields.value(F::R6UpperTone));
    const auto lower = static_cast<int>(model_.fields.value(F::R6LowerTone));
    w->Text1->setText(QString::number(dwell));
    showDwellLabels(*w, model_.fields.value(F::R3SeqDivide), dwell, values_.crystalMHz);
    showToneBoxes(*w, values_.crystalMHz, upper, lower);
}

void Kxr8857Roles::ifCalBoxChanged(kxtrxui::IfCalBoxId id)
{
    frmIFCal* w = windowOf<frmIFCal>(forms(), "frmIFCal");
    if (!w)
        return;
    // The cast goes by number, so IfCalBoxId and kxr8857::IfCalBox must keep their values in the
    // same order.
    const auto box = static_cast<kxr8857::IfCalBox>(id);
    QLineEdit* edit = id == kxtrxui::IfCalBoxId::Dwell ? w->Text1 : id == kxtrxui::IfCalBoxId::Upper ? w->Text2 : w->Text3;
    const kxr8857::IfCalBoxResult r = kxr8857::ifCalBoxChanged(box, ss(edit->text()), model_.fields);
    show(r.messages);
    // A refused entry leaves the labels and the register words as they were; the box is marked as
    // not taken.
    if (!r.stored) {
        kxeval::entryNotTaken(edit);
        return;
    }
    switch (id) {
    case kxtrxui::IfCalBoxId::Dwell:
        // The labels are worked out from the field read back, not from the typed text, so they
        // show what was stored.
        showDwellLabels(*w, model_.fields.value(F::R3SeqDivide),
                        static_cast<int>(model_.fields.value(F::R6DwellTime)), values_.crystalMHz);
        break;
    case kxtrxui::IfCalBoxId::Upper:
        w->Label13->setText(qs(kxr8857::toneLabel(values_.crystalMHz,
                                                  static_cast<int>(model_.fields.value(F::R6UpperTone)))));
        break;
    case kxtrxui::IfCalBoxId::Lower:
        w->Label14->setText(qs(kxr8857::toneLabel(values_.crystalMHz,
                                                  static_cast<int>(model_.fields.value(F::R6LowerTone)))));
        break;
    }
    assembleRegisters();
}

void Kxr8857Roles::ifCalAutoCalculate()
{
    frmIFCal* w = windowOf<frmIFCal>(forms(), "frmIFCal");
    if (!w)
        return;
    // Without settings the boxes keep their entries and only the messages appear. With them,
    // filling the boxes below goes through the same handler as typing.
    const kxr8857::AutoCalcResult r = kxr8857::autoCalculateTones(values_.crystalMHz, model_.fields);
    show(r.messages);
    if (!r.settings)
        return;
    w->Text1->setText(QString::number(r.settings->dwell));
    showDwellLabels(*w, model_.fields.value(F::R3SeqDivide), r.settings->dwell, values_.crystalMHz);
    showToneBoxes(*w, values_.crystalMHz, r.settings->upper, r.settings->lower);
}

namespace {

void showCalibration(Kxr8857Main& m, const kxr8857::CalibrationResult& r, bool smallFont = false)
{
    // A result without a caption leaves the front panel's Command10 as it is.
    if (!r.caption)
        return;
    if (smallFont) {
        QFont f = m.Command10->font();
        f.setPointSize(7);
        m.Command10->setFont(f);
    }
    m.Command10->setText(qs(*r.caption));
}

}  // namespace

void Kxr8857Roles::showCalibrationResult(const kxr8857::CalibrationResult& r)
{
    show(r.messages);
    showCalibration(panel(), r);
}

void Kxr8857Roles::ifCalCoarse()
{
    frmIFCal* w = windowOf<frmIFCal>(forms(), "frmIFCal");
    if (!w)
        return;
    // Moving the slider runs ifCalAdjustChanged(), which stores the matching adjust code and
    // reassembles, so it has to come before the calibration's own writes. A slider already at 31
    // raises no change.
    if (w->scrollIFadjust)
        w->scrollIFadjust->setValue(31);
    showCalibrationResult(kxr8857::coarseCalibration(model_.fields, calibrationPorts()));
}

void Kxr8857Roles::ifCalFine()
{
    frmIFCal* w = windowOf<frmIFCal>(forms(), "frmIFCal");
    if (!w)
        return;
    // The boxes are passed as typed, not as stored: an entry that was refused is still in its box
    // but not in its field, so the calibration gets to check it again.
    const kxr8857::IfCalBoxes boxes{ss(w->Text1->text()), ss(w->Text2->text()), ss(w->Text3->text())};
    showCalibrationResult(kxr8857::fineCalibration(boxes, model_.fields, calibrationPorts(), fineCalRule()));
}

void Kxr8857Roles::ifCalWorkaround()
{
    frmIFCal* w = windowOf<frmIFCal>(forms(), "frmIFCal");
    if (!w)
        return;
    const kxr8857::CalibrationResult r =
        kxr8857::fineCalWorkaround(values_.crystalMHz, model_.fields, calibrationPorts());
    show(r.messages);
    showCalibration(panel(), r, true);
    if (!r.tones)
        return;
    // The workaround returns tones but its dwell is not taken from the result, so the time labels
    // are refreshed from the dwell box, and left alone when its text is not a valid entry. The
    // tone boxes come last, as filling them runs their handler.
    const std::optional<int> dwell = kxr8857::ifCalEntry(kxr8857::IfCalBox::Dwell, ss(w->Text1->text()));
    if (dwell)
        showDwellLabels(*w, model_.fields.value(F::R3SeqDivide), *dwell, values_.crystalMHz);
    showToneBoxes(*w, values_.crystalMHz, r.tones->upper, r.tones->lower);
}

void Kxr8857Roles::ifCalAdjustChanged(int position)
{
    frmIFCal* w = windowOf<frmIFCal>(forms(), "frmIFCal");
    const kxr8857::SliderView v = kxr8857::ifAdjustSlider(position);
    // The field is set even without a window; w is needed for the label alone.
    setField(F::R5IfFilterAdjust, v.adjustField);
    if (w && w->Label18)
        w->Label18->setText(qs(v.label));
    assembleRegisters();
}

void Kxr8857Roles::ifCalUpdateRegister5()
{
    const kxr8857::CalibrationResult r = kxr8857::updateRegister5(model_.fields, calibrationPorts());
    show(r.messages);
    showCalibration(panel(), r);
}

// ---------------------------------------------------------------- image-rejection calibration

std::optional<double> Kxr8857Roles::readIrRssi() { return kxr8857::readIrRssi(model_, calibrationPorts()); }

void Kxr8857Roles::irCalUpdateRf()
{
    frmIRcal* w = windowOf<frmIRcal>(forms(), "frmIRcal");
    if (!w)
        return;
    // Source 0 sets up the internal tone and source 1 asks the user to connect one. With another
    // index, such as -1 for an empty selection, the method goes straight on to the labels and
    // writes below.
    const int source = w->cmbCalsrc->currentIndex();
    if (source == 0) {
        const kxr8857::IrRfPlan plan = kxr8857::planImageTone(
            {w->Check1->isChecked(), w->Combo1->currentIndex()}, values_.crystalMHz, values_.demodClockMHz,
            values_.rfMHz);
        // The plan is checked before a field, box or register changes, so a refusal leaves
        // everything as it was.
        if (kxeval::anyRefusal(plan.messages)) {
            show(plan.messages);
            return;
        }
        // R6 goes out with the internal source selected, then R9 with its AGC fields replaced. The
        // steps keep the order of fields, assembly, selection and write, because the word sent is
        // built from the fields.
        kxr8857::selectInternalIrSource(model_.fields);
        assembleRegisters();
        select(6);
        writeRegister();
        model_.fields.setAll({kxr8857::write(F::R9AgcMode, 1), kxr8857::write(F::R9LnaGain, 0),
                              kxr8857::write(F::R9FilterGain, 0), kxr8857::write(F::R9AgcHigh, 0),
                              kxr8857::write(F::R9AgcLow, 0)});
        assembleRegisters();
        select(9);
        writeRegister();
        if (plan.clockText)
            w->Text1->setText(qs(*plan.clockText));
        // The synth calculation takes its entries from the synth window's boxes, so the planned
        // frequency is put there and not straight into values_. It has to run before the channel
        // and image texts below, which read values_.rfMHz.
        forms().synth().txtVCOout1->setText(qs(plan.rfBox));
        synthCalculate();
        synthReturn();
    } else if (source == 1) {
        forms().message("Ensure external RF source is connected to KXR8857 Daughter board and set to RF Channel "
                        "Frequency - 200kHz");
    }
    w->Text2->setText(qs(kxr8857::irChannelText(values_.rfMHz)));
    w->Text3->setText(qs(kxr8857::irImageText(values_.rfMHz)));
    // This is the program's update-all order of 1, 3, 0, 4, 2 without the last: oscillator and
    // clocks before the divider words. R2, which holds the PA fields, is not sent.
    for (int reg : {1, 3, 0, 4}) {
        select(reg);
        writeRegister();
    }
}

void Kxr8857Roles::irCalStart()
{
    frmIRcal* w = windowOf<frmIRcal>(forms(), "frmIRcal");
    if (!w)
        return;
    // The entries go in as text, so checking and converting them is the search's task. When it
    // reports that it did not run, the result boxes keep their contents.
    kxr8857::IrSearchEntries e;
    e.gainInit = ss(w->txtGainInit->text());
    e.phaseInit = ss(w->txtPhaseInit->text());
    e.iterations = ss(w->txtIter->text());
    e.suboptimal = ss(w->txtSubopt->text());
    e.modeIndex = w->cmbMode->currentIndex();
    const kxr8857::IrSearchResult r = kxr8857::runIrSearch(e, model_, calibrationPorts());
    show(r.messages);
    if (!r.ran)
        return;
    // A search a failed readback ended has no result to show.
    if (r.completed && r.best) {
        w->txtRSSIbest->setText(qs(kx::NumTextSingle(static_cast<float>(r.best->rssi))));
        w->txtGainbest->setText(QString::number(r.best->gain));
        w->txtPhasebest->setText(QString::number(r.best->phase));
    }
    // Shown even when the search ended early, so that the user sees the gain, phase and iteration
    // at which it stopped.
    w->txtGaincur->setText(QString::number(r.gain));
    w->txtPhasecur->setText(QString::number(r.phase));
    w->txtItercur->setText(QString::number(r.iterations));
}

}  // namespace kxr8857ui
