// The KXR8853 roles behind the shared dialogs: MUXOUT, clock out, bias,
// advanced demodulator, AFC, AGC, sync word, readback and the Gaussian
// calculator. The model's procedures run the handlers a load step would run;
// the windows show what they return without running them a second time.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "kx/conv.h"
#include "kx/forms/selector.h"
#include "kx/forms/toggle.h"
#include "kxeval/dialog_texts.h"
#include "kxr8853/dialogs.h"
#include "kxr8853ui/Kxr8853Main.h"
#include "kxr8853ui/Kxr8853Roles.h"
#include "kxtrxui/frmAFC.h"
#include "kxtrxui/frmAGC.h"
#include "kxevalui/frmClockOut.h"
#include "kxtrxui/frmDemod.h"
#include "kxr8853ui/frmGFSK.h"
#include "kxevalui/frmPowerdown.h"
#include "kxtrxui/frmReadback.h"
#include "kxtrxui/frmSWD.h"
#include "kxevalui/muxform.h"

namespace kxr8853ui {

using kxr8853::F;

namespace {

// The model works in std::string and Qt in QString. These two helpers convert at that boundary,
// both ways as UTF-8, so text read from a box and written back unchanged stays the same.
QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// Finds a dialog by its registered name and casts it to W. The result can be null, so every
// handler below tests it before touching a control.
template <class W>
W* dialog(kxtrxui::EvalForms& forms, const char* name)
{
    return forms.windowAs<W>(QString::fromLatin1(name));
}

// Signals stay blocked until the blocker goes out of scope, after set has run, and then return to
// their earlier state. The control must not be null, because set dereferences it; callers test the
// optional controls first. Callers name C explicitly, since it cannot be deduced from a lambda
// passed as a std::function.
template <class C>
void quietly(C* control, const std::function<void(C*)>& set)
{
    QSignalBlocker b(control);
    set(control);
}

// An index of -1 clears the list's selection, so callers that want the present choice kept must
// skip the call.
void quietIndex(QComboBox* list, int index) { quietly<QComboBox>(list, [index](QComboBox* l) { l->setCurrentIndex(index); }); }
void quietText(QLineEdit* box, const std::string& text)
{
    quietly<QLineEdit>(box, [&text](QLineEdit* b) { b->setText(qs(text)); });
}
void quietToggle(kx::forms::Toggle* t, bool on)
{
    quietly<kx::forms::Toggle>(t, [on](kx::forms::Toggle* x) { x->setValue(on); });
}

}  // namespace

// ---------------------------------------------------------------- MUXOUT

void Kxr8853Roles::muxLoad()
{
    kxeval::muxform& w = forms().mux();
    // The field's value is itself the option's code. When no button exists for that code, the
    // pointer is null and the present selection stays.
    if (QRadioButton* o = w.option(static_cast<int>(model_.fields.value(F::R0Muxout))))
        o->setChecked(true);
}

void Kxr8853Roles::updateMux()
{
    kxeval::muxform& w = forms().mux();
    // A negative code means that no option is selected; the field and the front panel's label then
    // keep their values.
    const int code = w.selectedCode();
    if (code < 0)
        return;
    model_.fields.set(F::R0Muxout, code);
    if (QRadioButton* o = w.option(code))
        panel().LblMuxOut->setText(o->text());
}

// ---------------------------------------------------------------- clock out

void Kxr8853Roles::clockOutLoad()
{
    kxeval::frmClockOut& w = forms().clockOut();
    // The view is taken before the selector moves. Setting the position can run updateClockout,
    // which writes the model and the frequency label, so the label is written again afterwards
    // from this view.
    const kxeval::ClockOutLoad view = kxr8853::clockOutOnLoad(model_);
    w.lblcrystalfreq->setText(qs(view.crystal));
    w.SelClockoutDivide->setValue(view.position);  // may run UpdateClockout
    w.lblclkoutfrequency->setText(qs(view.frequency));
    for (int p = 0; p < kxeval::kClockOutPositions; ++p) {
        // The ID picks the position that the next caption applies to, so it has to be set first on
        // each pass.
        w.SelClockoutDivide->setSelectionID(p);
        w.SelClockoutDivide->setSelectionCaption(qs(kxeval::clockOutCaption(p)));
    }
}

void Kxr8853Roles::updateClockout()
{
    kxeval::frmClockOut& w = forms().clockOut();
    // An empty result leaves both labels alone. Otherwise the dialog and the front panel get the
    // same text, so they cannot disagree.
    if (const auto text = kxr8853::updateClockOut(model_, w.SelClockoutDivide->value())) {
        w.lblclkoutfrequency->setText(qs(*text));
        panel().LblClockout->setText(qs(*text));
    }
}

// ---------------------------------------------------------------- bias

void Kxr8853Roles::biasLoad()
{
    kxeval::frmPowerdown& w = forms().bias();
    // All values are read once, before any slider moves. The sliders' handlers write to the model,
    // so reading it again between two sliders could pick up a change made by the first.
    const kxr8853::BiasLoad l = kxr8853::biasOnLoad(model_);
    // Setting a slider runs its handler when the position changes; the
    // captions set here come after it.
    w.HScrVCOAdjust->setValue(l.vcoAdjust);
    w.lblVCOAdjust->setText(qs(l.lblVcoAdjust));
    w.HScrVCObias->setValue(l.vcoBias);
    w.lblVCObias->setText(qs(l.lblVcoBias));
    if (l.lblVcoB)
        w.lblVCOB->setText(qs(*l.lblVcoB));
    // Unlike the sliders, the list is set with its signals blocked, so loading does not run
    // mixerLinearityChosen.
    quietIndex(w.cmbMixerLinearity, l.mixerIndex);
    w.HScrPABias->setValue(l.paBias);
    w.lblPABias->setText(qs(l.lblPaBias));
}

void Kxr8853Roles::vcoAdjustChanged(int v)
{
    // The model takes the slider position and returns a caption only when there is one to show;
    // without it the old caption stays.
    if (const auto text = kxr8853::vcoAdjustChange(model_, v))
        forms().bias().lblVCOAdjust->setText(qs(*text));
}

void Kxr8853Roles::vcoBiasChanged(int v)
{
    // One slider move yields two texts, the current and the setting, which are returned together
    // so that both labels change or neither does.
    if (const auto texts = kxr8853::vcoBiasChange(model_, v)) {
        forms().bias().lblVCObias->setText(qs(texts->current));
        forms().bias().lblVCOB->setText(qs(texts->setting));
    }
}

void Kxr8853Roles::paBiasChanged(int v)
{
    if (const auto text = kxr8853::paBiasChange(model_, v))
        forms().bias().lblPABias->setText(qs(*text));
}

// The list's choice takes effect at once (the close box keeps it); no assembly.
void Kxr8853Roles::mixerLinearityChosen(int index) { kxr8853::mixerLinearityChange(model_, index); }

// ---------------------------------------------------------------- demodulator

void Kxr8853Roles::demodLoad()
{
    auto* w = dialog<kxtrxui::frmDemod>(forms(), "frmDemod");
    if (!w)
        return;
    // The load works from the model's panel state, so the front panel's controls must be copied
    // into it first; otherwise the dividers and clocks shown could belong to older settings.
    readPanel();
    showDemodLoad(kxr8853::demodOnLoad(model_));
}

// Kept apart from demodLoad so that a load result obtained elsewhere can be shown too. It
// therefore looks up the window itself and returns, without showing the messages, when there is
// none.
void Kxr8853Roles::showDemodLoad(const kxr8853::DemodLoad& l)
{
    auto* w = dialog<kxtrxui::frmDemod>(forms(), "frmDemod");
    if (!w)
        return;
    quietText(w->txtDemodBW, l.txtDemodBw);
    w->lblDemodBW->setText(qs(l.lblDemodBw));
    w->txtIFFilter->setText(QString::number(l.ifFilter));
    w->txtBBOffset->setText(QString::number(l.bbOffset));
    w->txtDemod->setText(QString::number(l.demod));
    w->txtCDR->setText(QString::number(l.cdr));
    w->txtSeq->setText(QString::number(l.seq));
    w->lblIFfilterclk->setText(qs(l.lblIfFilterClk));
    w->lblBBoffsetclk->setText(qs(l.lblBbOffsetClk));
    w->lblDemodclk->setText(qs(l.lblDemodClk));
    w->lblCDRclk->setText(qs(l.lblCdrClk));
    w->lblSeqclk->setText(qs(l.lblSeqClk));
    // This box is optional, but its frequency label is not, so only the box is guarded.
    if (w->txtT4delay)
        quietText(w->txtT4delay, l.txtT4Delay);
    w->lblT4Frequency->setText(qs(l.lblT4Frequency));
    w->lblDemodBW_disp->setText(qs(l.lblDemodBwDisp));
    quietIndex(w->cmbLockmode, l.lockModeIndex);
    show(l.messages);
}

void Kxr8853Roles::demodBandwidthChanged()
{
    auto* w = dialog<kxtrxui::frmDemod>(forms(), "frmDemod");
    if (!w)
        return;
    // The text goes to the model as typed, and the box is not rewritten here. Either label can be
    // absent from the result and then keeps its old text.
    const kxr8853::DemodBandwidth r = kxr8853::demodBandwidthChange(model_, ss(w->txtDemodBW->text()));
    if (r.lblDemodBw)
        w->lblDemodBW->setText(qs(*r.lblDemodBw));
    if (r.lblDemodBwDisp)
        w->lblDemodBW_disp->setText(qs(*r.lblDemodBwDisp));
    finish(r.messages);
}

void Kxr8853Roles::demodLockModeChosen(int index) { kxr8853::lockModeChange(model_, index); }

void Kxr8853Roles::demodDiscrimChanged()
{
    auto* w = dialog<kxtrxui::frmDemod>(forms(), "frmDemod");
    if (!w || !w->txtT4delay)
        return;
    const kxr8853::DiscriminatorEntry r = kxr8853::discriminatorChange(model_, ss(w->txtT4delay->text()));
    // The box is rewritten only when the model's text differs from what was typed. Setting even
    // the same text would move the cursor to the end while the user is typing. The signals are
    // blocked so that the correction does not run this handler again.
    if (r.box && ss(w->txtT4delay->text()) != *r.box)
        quietText(w->txtT4delay, *r.box);
    if (r.lblT4Frequency)
        w->lblT4Frequency->setText(qs(*r.lblT4Frequency));
    show(r.messages);
}

// ---------------------------------------------------------------- AFC

void Kxr8853Roles::afcLoad()
{
    auto* w = dialog<kxtrxui::frmAFC>(forms(), "frmAFC");
    if (!w)
        return;
    // Every control is set with signals blocked; otherwise each would run its own handler and
    // write the value just read back into the model.
    const kxr8853::AfcLoad l = kxr8853::afcOnLoad(model_);
    quietText(w->txtAFCScaling, l.scaling);
    quietIndex(w->cmbKp, l.kp);
    quietIndex(w->cmbKi, l.ki);
    quietToggle(w->Toggle1, l.afcOn);
    // The second toggle can be missing from the window, so it is tested separately.
    if (w->Toggle2)
        quietToggle(w->Toggle2, l.calOn);
    refreshCaptions();
    show(l.messages);
}

// These four pass the choice straight to the model. The control already shows it, so nothing in
// the window is updated; the front panel's button captions follow in afcReturn.
void Kxr8853Roles::afcToggled(bool on) { kxr8853::afcToggle(model_, on); }
void Kxr8853Roles::afcIfCalToggled(bool on) { kxr8853::ifCalToggle(model_, on); }
void Kxr8853Roles::afcKiChosen(int index) { kxr8853::kiClick(model_, index); }
void Kxr8853Roles::afcKpChosen(int index) { kxr8853::kpClick(model_, index); }

void Kxr8853Roles::afcScalingChanged()
{
    auto* w = dialog<kxtrxui::frmAFC>(forms(), "frmAFC");
    if (!w)
        return;
    const kxeval::Messages m = kxr8853::afcScalingChange(model_, ss(w->txtAFCScaling->text()));
    refreshCaptions();
    show(m);
}

void Kxr8853Roles::afcReturn()
{
    // The result comes from the model alone, so no window is looked up and the two front panel
    // buttons are updated in any case.
    const kxr8853::AfcReturn r = kxr8853::afcReturn(model_);
    panel().Command8->setText(qs(r.command8));
    panel().Command10->setText(qs(r.command10));
    refreshCaptions();
}

// ---------------------------------------------------------------- AGC

void Kxr8853Roles::agcLoad()
{
    auto* w = dialog<kxtrxui::frmAGC>(forms(), "frmAGC");
    if (!w)
        return;
    const kxr8853::AgcLoad l = kxr8853::agcOnLoad(model_);
    // A negative index means that the model has no entry to select. Passing -1 on would clear the
    // list, so the call is skipped and the list keeps its choice.
    if (l.modeIndex >= 0)
        quietIndex(w->Combo1, l.modeIndex);
    // This is an optional bool with three cases: true enables both gain lists, false disables
    // them, and no value leaves them as they are. The test asks only whether a value is present;
    // the dereference gives the value.
    if (l.gainsEnabled) {
        w->Combo2->setEnabled(*l.gainsEnabled);
        w->Combo3->setEnabled(*l.gainsEnabled);
    }
    if (l.lnaIndex >= 0)
        quietIndex(w->Combo2, l.lnaIndex);
    if (l.filterIndex >= 0)
        quietIndex(w->Combo3, l.filterIndex);
    // The numbering runs against the order: Text2 holds the high threshold and Text1 the low one.
    quietText(w->Text2, l.high);
    quietText(w->Text1, l.low);
    refreshCaptions();
    show(l.messages);
}

void Kxr8853Roles::agcModeChosen(int index)
{
    auto* w = dialog<kxtrxui::frmAGC>(forms(), "frmAGC");
    // The model call stands in the initialiser, so the mode is stored even when the window is
    // missing. Only enabling the lists needs the window.
    if (const auto enabled = kxr8853::agcModeClick(model_, index); enabled && w) {
        w->Combo2->setEnabled(*enabled);
        w->Combo3->setEnabled(*enabled);
    }
}

void Kxr8853Roles::agcLnaGainChosen(int index) { kxr8853::lnaGainClick(model_, index); }
void Kxr8853Roles::agcFilterGainChosen(int index) { kxr8853::filterGainClick(model_, index); }

void Kxr8853Roles::agcLowChanged()
{
    if (auto* w = dialog<kxtrxui::frmAGC>(forms(), "frmAGC")) {
        const kxeval::Messages m = kxr8853::agcLowChange(model_, ss(w->Text1->text()));
        refreshCaptions();
        show(m);
    }
}

void Kxr8853Roles::agcHighChanged()
{
    if (auto* w = dialog<kxtrxui::frmAGC>(forms(), "frmAGC")) {
        const kxeval::Messages m = kxr8853::agcHighChange(model_, ss(w->Text2->text()));
        refreshCaptions();
        show(m);
    }
}

void Kxr8853Roles::agcReturn()
{
    auto* w = dialog<kxtrxui::frmAGC>(forms(), "frmAGC");
    if (!w)
        return;
    // Both boxes are read again here, low first and then high; swapping the arguments would
    // exchange the thresholds without a compile error.
    const kxr8853::AgcReturn r = kxr8853::agcReturn(model_, ss(w->Text1->text()), ss(w->Text2->text()));
    show(r.messages);
    if (r.command9)
        panel().Command9->setText(qs(*r.command9));
    refreshCaptions();
}

// ---------------------------------------------------------------- sync word

void Kxr8853Roles::swdLoad()
{
    auto* w = dialog<kxtrxui::frmSWD>(forms(), "frmSWD");
    if (!w)
        return;
    const kxr8853::SwdLoad l = kxr8853::swdOnLoad(model_);
    // Only the mode is guarded against a negative index. The length index is applied as it comes,
    // so -1 there would clear the list.
    if (l.modeIndex >= 0)
        quietIndex(w->cmbInterupt, l.modeIndex);
    quietIndex(w->cmbPreamble, l.lengthIndex);
    quietText(w->txtErrors, l.errors);
    quietText(w->txtPreamble, l.pattern);
}

void Kxr8853Roles::swdModeChosen(int index) { kxr8853::swdModeClick(model_, index); }
void Kxr8853Roles::swdLengthChosen(int index) { kxr8853::syncLengthClick(model_, index); }

void Kxr8853Roles::swdErrorsChanged()
{
    if (auto* w = dialog<kxtrxui::frmSWD>(forms(), "frmSWD"))
        show(kxr8853::matchingErrorsChange(model_, ss(w->txtErrors->text())));
}

void Kxr8853Roles::swdPatternChanged()
{
    if (auto* w = dialog<kxtrxui::frmSWD>(forms(), "frmSWD"))
        show(kxr8853::syncPatternChange(model_, ss(w->txtPreamble->text())));
}

void Kxr8853Roles::swdReturn()
{
    // The button's caption changes only when the model returns one, but the other captions are
    // refreshed either way.
    if (const auto caption = kxr8853::swdReturn(model_))
        panel().Command11->setText(qs(*caption));
    refreshCaptions();
}

// ---------------------------------------------------------------- readback

void Kxr8853Roles::readbackLoad()
{
    auto* w = dialog<kxtrxui::frmReadback>(forms(), "frmReadback");
    if (!w)
        return;
    // Loading is given the board and can carry out a write of its own, whose messages are shown at
    // the end. The toggle is set with signals blocked so that readbackAdcToggled does not go to
    // the board a second time.
    const kxr8853::ReadbackLoad l = kxr8853::readbackOnLoad(model_, forms().board());
    if (l.adcFrameEnabled)
        w->ADC_Status->setEnabled(*l.adcFrameEnabled);
    quietToggle(w->Tog_ADC_Enable, l.adcToggle);
    if (l.write)
        show(l.write->messages);
}

void Kxr8853Roles::readbackKindChosen(int index) { kxr8853::chooseReadbackKind(model_, index); }

void Kxr8853Roles::readbackRead()
{
    auto* w = dialog<kxtrxui::frmReadback>(forms(), "frmReadback");
    // The read runs before the window is tested, so the revision and device labels on the front
    // panel are updated even when the dialog is missing. Each text is optional and leaves its
    // label alone when absent.
    const kxr8853::ReadbackResult r = kxr8853::readback(model_, forms().board());
    if (w) {
        if (r.raw)
            w->lblReadbackDisplay->setText(qs(*r.raw));
        if (r.decoded)
            w->lblReadbackSpecificDisplay->setText(qs(*r.decoded));
    }
    if (r.labelRev)
        panel().Labelrev->setText(qs(*r.labelRev));
    if (r.devInUse)
        panel().devinuse->setText(qs(*r.devInUse));
    show(r.messages);
}

void Kxr8853Roles::readbackAdcToggled(bool on) { show(kxr8853::adcToggle(model_, on, forms().board()).messages); }

// ---------------------------------------------------------------- Gaussian calculator

void Kxr8853Roles::gaussianLoad()
{
    auto* w = dialog<kxr8853ui::frmGFSK>(forms(), "frmGFSK");
    if (!w)
        return;
    const kxr8853::GaussianLoad l = kxr8853::gaussianOnLoad(model_);
    // Plain setters are enough here, because GaussianHandlers has no handler for changes to these
    // controls; only Calculate and Update act on them.
    w->txtDivider->setText(qs(l.divider));
    w->cmbIndexCount->setCurrentIndex(l.indexCount);
    w->cmbModCtrl->setCurrentIndex(l.modCtrl);
    w->Label6->setVisible(l.label6Visible);
    w->LabelGOOK->setVisible(l.labelGookVisible);
}

void Kxr8853Roles::gaussianCalculate()
{
    auto* w = dialog<kxr8853ui::frmGFSK>(forms(), "frmGFSK");
    if (!w)
        return;
    readPanel();
    // A list without a selection passes -1 as its index. The divider goes in as text, and the
    // model can return a replacement for the box.
    const kxr8853::GaussianResult r = kxr8853::gaussianCalculate(
        model_, w->cmbModCtrl->currentIndex(), w->cmbIndexCount->currentIndex(), ss(w->txtDivider->text()));
    if (r.dividerBox)
        w->txtDivider->setText(qs(*r.dividerBox));
    // A deviation text also brings up the note in Label6, which gaussianLoad may have hidden.
    if (r.lblFdev) {
        w->lblFdev->setText(qs(*r.lblFdev));
        w->Label6->setVisible(true);
    }
    if (r.lblDatarate)
        w->lblDatarate->setText(qs(*r.lblDatarate));
    finish(r.messages);
}

void Kxr8853Roles::gaussianUpdate()
{
    // Nothing is read from the window here; the update works from what the model already holds.
    kxr8853::gaussianUpdate(model_);
    refreshCaptions();
}

}  // namespace kxr8853ui
