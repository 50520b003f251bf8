// The KXR8857 roles behind the MUXOUT, clock-out, bias and PA ramp windows.
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <chrono>

#include "kx/forms/controls.h"
#include "kx/forms/selector.h"
#include "kxr8857/dialogs.h"
#include "kxtrxui/EvalForms.h"
#include "kxr8857ui/Kxr8857Roles.h"
#include "kxr8857ui/Kxr8857Main.h"
#include "kxevalui/Pause.h"
#include "kxevalui/frmClockOut.h"
#include "kxr8857ui/frmPARamp.h"
#include "kxevalui/frmPowerdown.h"
#include "kxevalui/muxform.h"

namespace kxr8857ui {

using kxr8857::F;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Stands in for the PA tests' short busy wait between two R2 writes: long
// enough for a ramp of a few bit periods to show on a scope between edges.
constexpr std::chrono::milliseconds kPaTestPause{2};

}  // namespace

// ---------------------------------------------------------------- MUXOUT

void Kxr8857Roles::muxLoad()
{
    kxeval::muxform& w = forms().mux();
    // Cleared first, so that a code with no button of its own leaves none marked instead of the
    // previous choice.
    kx::forms::clearOptions(w.options);
    const std::uint32_t code = model_.fields.value(F::R0Muxout);
    if (code < w.lblmux.size())
        w.lblmux[code]->setChecked(true);
}

void Kxr8857Roles::updateMux()
{
    kxeval::muxform& w = forms().mux();
    // A button's place in lblmux is the code stored in R0, so the array must stay in code order.
    // The first checked button decides; with none checked, the field and caption stay as they are.
    for (std::size_t code = 0; code < w.lblmux.size(); ++code) {
        if (!w.lblmux[code]->isChecked())
            continue;
        setField(F::R0Muxout, static_cast<std::int64_t>(code));
        panel().LblMuxOut->setText(w.lblmux[code]->text());
        return;
    }
}

// ---------------------------------------------------------------- clock out

void Kxr8857Roles::clockOutLoad()
{
    kxeval::frmClockOut& w = forms().clockOut();
    const kxr8857::ClockOutLoad view =
        kxr8857::clockOutOnLoad(values_.crystalMHz, model_.fields.value(F::R1ClkoutDivide));
    w.lblcrystalfreq->setText(qs(view.crystal));
    w.SelClockoutDivide->setValue(view.position);  // may run UpdateClockout
    // Set again after the position, because the slider's handler does not run when the position is
    // unchanged.
    w.lblclkoutfrequency->setText(qs(view.frequency));
    for (int p = 0; p < kxr8857::kClockOutPositions; ++p) {
        // The ID picks which entry the next caption goes to, so it must be set before the caption
        // on each pass.
        w.SelClockoutDivide->setSelectionID(p);
        w.SelClockoutDivide->setSelectionCaption(qs(kxr8857::clockOutCaption(p)));
    }
}

void Kxr8857Roles::updateClockout()
{
    kxeval::frmClockOut& w = forms().clockOut();
    const int p = w.SelClockoutDivide->value();
    // A position outside the list leaves the field alone. The text below is worked out from the
    // field, so both windows show the divider actually stored.
    if (p >= 0 && p < kxr8857::kClockOutPositions)
        setField(F::R1ClkoutDivide, p);
    const QString text =
        qs(kxr8857::clockOutFrequency(values_.crystalMHz, model_.fields.value(F::R1ClkoutDivide)));
    w.lblclkoutfrequency->setText(text);
    panel().LblClockout->setText(text);
}

// ---------------------------------------------------------------- bias

void Kxr8857Roles::biasLoad()
{
    kxeval::frmPowerdown& w = forms().bias();
    // Each slider's own handler runs first when its position changes; the
    // labels set here follow it.
    const auto adjust = static_cast<int>(model_.fields.value(F::R1VcoAdjust));
    // The slider is null in a window without VCO settings. A stored value outside 0 to 3 leaves
    // the slider and its label untouched.
    if (w.HScrVCOAdjust && adjust >= 0 && adjust <= 3) {
        w.HScrVCOAdjust->setValue(adjust);
        w.lblVCOAdjust->setText(qs(kxr8857::vcoAdjustLoadLabel(adjust)));
    }
    const auto vcoBias = static_cast<int>(model_.fields.value(F::R1VcoBias));
    if (w.HScrVCObias) {
        w.HScrVCObias->setValue(vcoBias);
        w.lblVCObias->setText(qs(kxr8857::vcoBiasCurrentLabel(vcoBias)));
        w.lblVCOB->setText(qs(kxr8857::vcoBiasSettingLabel(vcoBias)));
    }
    {
        // Showing the stored value must not count as a choice, which would run
        // mixerLinearityChosen() and reassemble the registers. The braces end the blocking before
        // the sliders below are set.
        const QSignalBlocker quiet(w.cmbMixerLinearity);
        w.cmbMixerLinearity->setCurrentIndex(static_cast<int>(model_.fields.value(F::R9MixerLinearity)));
    }
    const auto paBias = static_cast<int>(model_.fields.value(F::R2PaBias));
    w.HScrPABias->setValue(paBias);
    w.lblPABias->setText(qs(kxr8857::paBiasLabel(paBias)));
    const auto xtalBias = static_cast<int>(model_.fields.value(F::R1XtalBias));
    w.HScrXtalBias->setValue(xtalBias);
    w.lblXtalBias->setText(qs(kxr8857::xtalBiasLabel(xtalBias)));
}

// The sliders only set their fields: the captions follow at the next assembly.

void Kxr8857Roles::vcoAdjustChanged(int v)
{
    setField(F::R1VcoAdjust, v);
    // The field is set whether or not the window has this label.
    if (QLabel* label = forms().bias().lblVCOAdjust)
        label->setText(qs(kxr8857::vcoAdjustLabel(v)));
}

void Kxr8857Roles::vcoBiasChanged(int v)
{
    setField(F::R1VcoBias, v);
    kxeval::frmPowerdown& w = forms().bias();
    // One test covers both labels: they belong to the same group of VCO controls, present or
    // absent together.
    if (!w.lblVCObias)
        return;
    w.lblVCObias->setText(qs(kxr8857::vcoBiasCurrentLabel(v)));
    w.lblVCOB->setText(qs(kxr8857::vcoBiasSettingLabel(v)));
}

void Kxr8857Roles::xtalBiasChanged(int v)
{
    setField(F::R1XtalBias, v);
    forms().bias().lblXtalBias->setText(qs(kxr8857::xtalBiasLabel(v)));
}

void Kxr8857Roles::paBiasChanged(int v)
{
    setField(F::R2PaBias, v);
    forms().bias().lblPABias->setText(qs(kxr8857::paBiasLabel(v)));
}

void Kxr8857Roles::mixerLinearityChosen(int index)
{
    // Another index, such as -1 for no selection, leaves the field alone, but the words are still
    // assembled. That also brings in whatever the sliders have stored since the last assembly.
    if (index == 0 || index == 1)
        setField(F::R9MixerLinearity, index);
    assembleRegisters();
}

// ---------------------------------------------------------------- PA ramp

void Kxr8857Roles::writeR2()
{
    // The word must be rebuilt from the fields before it is sent, or the board would get R2 as it
    // was at the last assembly.
    assembleRegisters();
    select(2);
    writeRegister();
}

void Kxr8857Roles::paRampLoad()
{
    // Opening the window resets the ramp to entry 0 in both the field and the list; it does not
    // show the value stored before.
    setField(F::R2PaRamp, 0);
    familyForms().paRamp().cmbPARamp->setCurrentIndex(0);
    assembleRegisters();
}

void Kxr8857Roles::paRampChosen(int index) { listThenAssemble(F::R2PaRamp, index); }

void Kxr8857Roles::paRampTest(kxtrx::PaTest test)
{
    // A test is a list of steps, each of which sets the PA enable bit and sends R2. The pause
    // follows only the steps that ask for one, which keeps the PA in that state for a moment
    // before the next write.
    for (const kxr8857::PaStep& step : kxr8857::paTestSteps(test)) {
        setField(F::R2PaEnable, step.enable);
        writeR2();
        if (step.pauseAfter)
            forms().pause().wait(kPaTestPause);
    }
}

void Kxr8857Roles::paRampReturn()
{
    // Whatever state the tests left, closing ends with the PA enabled and ramp 0. The words are
    // only assembled here, not sent to the board.
    setField(F::R2PaEnable, 1);
    setField(F::R2PaRamp, 0);
    assembleRegisters();
}

}  // namespace kxr8857ui
