// The KXR8857 roles behind the receiver dialogs: advanced demodulator, AFC,
// AGC and sync word detection. A program that provides its own window under
// one of these names gets none of these handlers' effects on it.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "kx/conv.h"
#include "kx/forms/toggle.h"
#include "kxr8857/receiver.h"
#include "kxtrxui/EvalForms.h"
#include "kxr8857ui/Kxr8857Roles.h"
#include "kxr8857ui/Kxr8857Main.h"
#include "kxtrxui/frmAFC.h"
#include "kxtrxui/frmAGC.h"
#include "kxtrxui/frmDemod.h"
#include "kxtrxui/frmSWD.h"

namespace kxr8857ui {

using kxr8857::F;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// The window, loaded on first touch; nullptr when the program provided one of
// another type under that name.
template <class W>
W* dialog(kxtrxui::EvalForms& forms, const char* name)
{
    return forms.windowAs<W>(QString::fromLatin1(name));
}

// Writes the three correlator captions together, so they come from one calculation. demodLoad
// passes a default-constructed set when the correlator is not in use.
void showLabels(kxtrxui::frmDemod& w, const kxr8857::CorrelatorLabels& l)
{
    w.Label14->setText(qs(l.k));
    w.lblT4Frequency->setText(qs(l.bandwidth));
    w.Label16->setText(qs(l.centre));
}

// A list index from a field value, when the list has that entry (setting it
// runs the list's handler when it changes).
void selectFrom(QComboBox* list, std::uint32_t value)
{
    // The comparison is unsigned, so a large field value can't turn into a negative index. With
    // three entries, value 2 selects the last one and value 3 leaves the list as it was.
    if (value < static_cast<std::uint32_t>(list->count()))
        list->setCurrentIndex(static_cast<int>(value));
}

}  // namespace

// ---------------------------------------------------------------- demodulator

std::string_view Kxr8857Roles::discriminatorWarning() const { return kxr8857::kDiscriminatorTooWide; }

// Fills the window from the fields and from values_. The discriminator list starts at multiplier
// 1, so multiplier 1 selects entry 0 and multiplier 4 selects entry 3; a multiplier below 1 would
// give a negative index and is skipped. Captions are written after the lists, since the list
// handlers can change K.
void Kxr8857Roles::demodLoad()
{
    kxtrxui::frmDemod* w = dialog<kxtrxui::frmDemod>(forms(), "frmDemod");
    if (!w)
        return;
    Kxr8857Main& m = panel();
    selectFrom(w->cmbLockmode, model_.fields.value(F::R12LockMode));
    // Re-derives K from the deviation in correlator mode.
    if (values_.discriminatorMultiplier >= 1)
        selectFrom(w->cmbdiscrim, static_cast<std::uint32_t>(values_.discriminatorMultiplier - 1));
    // Without a positive deviation there is nothing to derive from, so the stored discriminator is
    // left alone.
    if (values_.actualDeviationKHz > 0)
        show(kxr8857::storeDiscriminator(values_.correlatorK, model_.fields, values_, discriminatorWarning()));
    // Entry 0 is the demodulator that the test-mode code calls linear. It gets a disabled frame
    // and default captions in place of correlator figures.
    if (m.cmbDemod->currentIndex() != 0) {
        showLabels(*w, kxr8857::correlatorLabels(values_.correlatorK, model_.fields, values_));
    } else {
        w->Frame6->setEnabled(false);
        showLabels(*w, {});
    }
    // Demodulators 2 and 3 are the ones modulationView assigns to the 3FSK and 4FSK rows. For them
    // the discriminator list and the three K buttons are disabled; 0 and 1 leave them enabled.
    const std::uint32_t demod = model_.fields.value(F::R4Demodulator);
    const bool correlatorControls = demod != 2 && demod != 3;
    for (QWidget* c : {static_cast<QWidget*>(w->cmbdiscrim), static_cast<QWidget*>(w->CmdKup),
                       static_cast<QWidget*>(w->cmdKdown), static_cast<QWidget*>(w->cmdKreset)})
        c->setEnabled(correlatorControls);

    // The front panel's bandwidth caption is an input here, so it must be up to date before this
    // window loads.
    const kxr8857::DemodDividers d = kxr8857::demodDividers(model_.fields, values_, ss(m.lblDemodBW->text()));
    w->txtIFFilter->setText(qs(d.ifFilter));
    w->txtBBOffset->setText(qs(d.bbOffset));
    w->txtDemod->setText(qs(d.demod));
    w->txtCDR->setText(qs(d.cdr));
    w->txtSeq->setText(qs(d.seq));
    w->lblIFfilterclk->setText(qs(d.ifFilterClock));
    w->lblBBoffsetclk->setText(qs(d.bbOffsetClock));
    w->lblDemodclk->setText(qs(d.demodClock));
    w->lblCDRclk->setText(qs(d.cdrClock));
    w->lblSeqclk->setText(qs(d.seqClock));
    // Main's caption is longer than the box acts on: this only shows it.
    w->txtDemodBW->setText(m.lblDemodBW->text());
    w->lblDemodBW->setText(qs(d.demodBandwidth));
    w->lblDemodBW_disp->setText(qs(kxr8857::postDemodFieldLabel(model_.fields)));
}

namespace {

// A box handler's messages, then the assembly when it stored.
void applyBox(Kxr8857Roles& roles, const kxr8857::BoxResult& r)
{
    // Messages are shown whether or not the value was stored. A refused entry skips the assembly,
    // so the register words and captions stay as they were.
    roles.show(r.messages);
    if (r.stored)
        roles.assembleRegisters();
}

// Shared end of the discriminator and K steps. A null window doesn't lose the messages, and a step
// without labels leaves the old captions standing. There is no assembly here; the next
// assembleRegisters call picks up the changed fields.
void applyStep(Kxr8857Roles& roles, kxtrxui::frmDemod* w, const kxr8857::DemodStep& step)
{
    roles.show(step.messages);
    if (w && step.labels)
        showLabels(*w, *step.labels);
}

}  // namespace

// The new multiplier goes through the calculator even when the window is of another type; then
// just the caption update is dropped.
void Kxr8857Roles::demodDiscrimChosen(int index)
{
    applyStep(*this, dialog<kxtrxui::frmDemod>(forms(), "frmDemod"),
              kxr8857::discriminatorChosen(index, model_.fields, values_, discriminatorWarning()));
}

void Kxr8857Roles::demodKUp()
{
    applyStep(*this, dialog<kxtrxui::frmDemod>(forms(), "frmDemod"), kxr8857::kUp(model_.fields, values_, discriminatorWarning()));
}

void Kxr8857Roles::demodKDown()
{
    applyStep(*this, dialog<kxtrxui::frmDemod>(forms(), "frmDemod"),
              kxr8857::kDown(model_.fields, values_, discriminatorWarning()));
}

void Kxr8857Roles::demodKReset()
{
    // There is no stored K to go back to: the front panel's data rate calculation runs again, and
    // the captions then show the correlatorK that values_ holds afterwards.
    datarateChange();
    if (kxtrxui::frmDemod* w = dialog<kxtrxui::frmDemod>(forms(), "frmDemod"))
        showLabels(*w, kxr8857::correlatorLabels(values_.correlatorK, model_.fields, values_));
}

void Kxr8857Roles::demodBandwidthChanged()
{
    kxtrxui::frmDemod* w = dialog<kxtrxui::frmDemod>(forms(), "frmDemod");
    if (!w)
        return;
    // The calculator parses the box text and reports whether it stored a value. If it did not, its
    // messages are shown and the old captions stay.
    const kxr8857::PostDemodResult r = kxr8857::postDemodChange(ss(w->txtDemodBW->text()), model_.fields, values_);
    show(r.messages);
    if (!r.stored)
        return;
    // The three captions come from the same result, so the window and the front panel agree. The
    // panel's copy matters beyond display, because demodLoad feeds it to the divider calculation.
    w->lblDemodBW->setText(qs(r.dialogLabel));
    panel().lblDemodBW->setText(qs(r.mainLabel));
    w->lblDemodBW_disp->setText(qs(r.fieldLabel));
}

void Kxr8857Roles::demodLockModeChosen(int index)
{
    // An index outside 0 to 3, such as the -1 of a list with no selection, leaves the field
    // unchanged.
    if (index >= 0 && index <= 3)
        setField(F::R12LockMode, index);
}

// ---------------------------------------------------------------- AFC

void Kxr8857Roles::afcLoad()
{
    kxtrxui::frmAFC* w = dialog<kxtrxui::frmAFC>(forms(), "frmAFC");
    if (!w)
        return;
    // The field counts in halves of the unit shown in the box: a field of 75 appears as 37.5 in
    // the box and as "= 75" beside it. Dividing by 2.0 and not 2 keeps the half.
    const std::uint32_t range = model_.fields.value(F::R10AfcRange);
    w->txtAFCRange->setText(qs(kx::NumText(range / 2.0)));
    w->txtAFCScaling->setText(qs(kx::NumText(model_.fields.value(F::R10AfcScaling))));
    selectFrom(w->cmbKp, model_.fields.value(F::R10Kp));
    selectFrom(w->cmbKi, model_.fields.value(F::R10Ki));
    w->Toggle1->setValue(model_.fields.value(F::R10AfcEnable) != 0);
    w->Label6->setText(qs("= " + kx::NumText(range)));
}

void Kxr8857Roles::afcToggled(bool on) { setField(F::R10AfcEnable, on ? 1 : 0); }

void Kxr8857Roles::afcKiChosen(int index)
{
    // Ki accepts 0 to 15 but Kp below accepts 0 to 7, so the two limits are not interchangeable.
    // Anything outside is dropped without a message.
    if (index >= 0 && index <= 15)
        setField(F::R10Ki, index);
}

void Kxr8857Roles::afcKpChosen(int index)
{
    if (index >= 0 && index <= 7)
        setField(F::R10Kp, index);
}

void Kxr8857Roles::afcRangeChanged()
{
    kxtrxui::frmAFC* w = dialog<kxtrxui::frmAFC>(forms(), "frmAFC");
    if (!w)
        return;
    // The label is optional and independent of storing, so it can change even when applyBox then
    // skips the assembly.
    const kxr8857::BoxResult r = kxr8857::afcRangeChange(ss(w->txtAFCRange->text()), model_.fields);
    if (r.label)
        w->Label6->setText(qs(*r.label));
    applyBox(*this, r);
}

void Kxr8857Roles::afcScalingChanged()
{
    kxtrxui::frmAFC* w = dialog<kxtrxui::frmAFC>(forms(), "frmAFC");
    if (!w)
        return;
    // There is no label to update here, unlike the range box, so the result goes straight to
    // applyBox.
    applyBox(*this, kxr8857::afcScalingChange(ss(w->txtAFCScaling->text()), model_.fields));
}

void Kxr8857Roles::afcReturn()
{
    kxtrxui::frmAFC* w = dialog<kxtrxui::frmAFC>(forms(), "frmAFC");
    if (!w)
        return;
    // The toggle is read again on leaving, and the same value goes to the field and to the caption
    // on the front panel button, so the two can't disagree.
    const bool on = w->Toggle1->value();
    setField(F::R10AfcEnable, on ? 1 : 0);
    panel().Command8->setText(qs(kxr8857::afcCaption(on)));
}

// ---------------------------------------------------------------- AGC

void Kxr8857Roles::agcLoad()
{
    kxtrxui::frmAGC* w = dialog<kxtrxui::frmAGC>(forms(), "frmAGC");
    if (!w)
        return;
    // A mode above 2 has no list entry: the mode list and the enabled state of the gain lists are
    // then left alone, but the gains and thresholds below are still loaded.
    const std::uint32_t mode = model_.fields.value(F::R9AgcMode);
    if (mode <= 2) {
        w->Combo1->setCurrentIndex(static_cast<int>(mode));
        // Mode 0 disables both gain lists; modes 1 and 2 let the user choose. agcModeChosen
        // applies the same rule when the mode changes later.
        w->Combo2->setEnabled(mode != 0);
        w->Combo3->setEnabled(mode != 0);
    }
    selectFrom(w->Combo2, model_.fields.value(F::R9LnaGain));
    selectFrom(w->Combo3, model_.fields.value(F::R9FilterGain));
    // Text2 holds the high threshold and Text1 the low one, the reverse of their numbering. The
    // change handlers and agcReturn rely on the same pairing.
    w->Text2->setText(qs(kx::NumText(model_.fields.value(F::R9AgcHigh))));
    w->Text1->setText(qs(kx::NumText(model_.fields.value(F::R9AgcLow))));
}

void Kxr8857Roles::agcModeChosen(int index)
{
    kxtrxui::frmAGC* w = dialog<kxtrxui::frmAGC>(forms(), "frmAGC");
    if (index < 0 || index > 2)
        return;
    // The field is stored even if the window is of another type; the enabling below is what needs
    // the window.
    setField(F::R9AgcMode, index);
    if (w) {
        w->Combo2->setEnabled(index != 0);
        w->Combo3->setEnabled(index != 0);
    }
}

void Kxr8857Roles::agcLnaGainChosen(int index)
{
    // The three gain entries map directly to field values 0 to 2; other indexes are ignored, here
    // and in the filter gain handler.
    if (index >= 0 && index <= 2)
        setField(F::R9LnaGain, index);
}

void Kxr8857Roles::agcFilterGainChosen(int index)
{
    if (index >= 0 && index <= 2)
        setField(F::R9FilterGain, index);
}

void Kxr8857Roles::agcLowChanged()
{
    // The new value exists just as text in the window, so without that window there is nothing to
    // store.
    if (kxtrxui::frmAGC* w = dialog<kxtrxui::frmAGC>(forms(), "frmAGC"))
        applyBox(*this, kxr8857::agcLowChange(ss(w->Text1->text()), model_.fields));
}

void Kxr8857Roles::agcHighChanged()
{
    if (kxtrxui::frmAGC* w = dialog<kxtrxui::frmAGC>(forms(), "frmAGC"))
        applyBox(*this, kxr8857::agcHighChange(ss(w->Text2->text()), model_.fields));
}

void Kxr8857Roles::agcReturn()
{
    kxtrxui::frmAGC* w = dialog<kxtrxui::frmAGC>(forms(), "frmAGC");
    if (!w)
        return;
    // The low text goes first, then the high. The warnings don't hold up the return: the caption
    // is updated either way.
    show(kxr8857::agcReturnWarnings(ss(w->Text1->text()), ss(w->Text2->text())));
    // The caption follows the stored mode, not the list. When the mode has no caption, the button
    // keeps its old text.
    if (const auto caption = kxr8857::agcCaption(model_.fields.value(F::R9AgcMode)))
        panel().Command9->setText(qs(*caption));
}

// ---------------------------------------------------------------- sync word

void Kxr8857Roles::swdLoad()
{
    kxtrxui::frmSWD* w = dialog<kxtrxui::frmSWD>(forms(), "frmSWD");
    if (!w)
        return;
    // Both lists use the field value as the index, so their entries must stay in field order.
    selectFrom(w->cmbInterupt, model_.fields.value(F::R12SwdMode));
    w->txtDPL->setText(qs(kx::NumText(model_.fields.value(F::R12Dpl))));
    selectFrom(w->cmbPreamble, model_.fields.value(F::R11SyncLength));
    w->txtErrors->setText(qs(kx::NumText(model_.fields.value(F::R11MatchingErrors))));
    // The sync word is shown in hexadecimal, while the two numbers above use decimal.
    w->txtPreamble->setText(qs(kx::Hex(model_.fields.value(F::R11SyncWord))));
}

void Kxr8857Roles::swdModeChosen(int index)
{
    if (index >= 0 && index <= 3)
        setField(F::R12SwdMode, index);
}

void Kxr8857Roles::swdLengthChosen(int index)
{
    if (index >= 0 && index <= 3)
        setField(F::R11SyncLength, index);
}

void Kxr8857Roles::swdDplChanged()
{
    // Shows the messages and leaves the stored flag alone, as the other two sync text boxes do.
    // Unlike applyBox, these handlers don't assemble the registers.
    if (kxtrxui::frmSWD* w = dialog<kxtrxui::frmSWD>(forms(), "frmSWD"))
        show(kxr8857::dplChange(ss(w->txtDPL->text()), model_.fields).messages);
}

void Kxr8857Roles::swdErrorsChanged()
{
    if (kxtrxui::frmSWD* w = dialog<kxtrxui::frmSWD>(forms(), "frmSWD"))
        show(kxr8857::matchingErrorsChange(ss(w->txtErrors->text()), model_.fields).messages);
}

void Kxr8857Roles::swdPatternChanged()
{
    if (kxtrxui::frmSWD* w = dialog<kxtrxui::frmSWD>(forms(), "frmSWD"))
        show(kxr8857::syncPatternChange(ss(w->txtPreamble->text()), model_.fields).messages);
}

void Kxr8857Roles::swdReturn()
{
    // Needs nothing from the window: the mode is already in the field, so the caption can be set
    // whatever window the program provided.
    if (const auto caption = kxr8857::swdCaption(model_.fields.value(F::R12SwdMode)))
        panel().Command11->setText(qs(*caption));
}

}  // namespace kxr8857ui
