// The KXR8857 program's files: the settings file and the Velmora link
// configuration file.
#include "kxr8857ui/Kxr8857Roles.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "kx/forms/toggle.h"
#include "kx/conv.h"
#include "kxeval/link_file.h"
#include "kxeval/profile_file.h"
#include "kxr8857/captions.h"
#include "kxr8857/link_file.h"
#include "kxr8857/receiver.h"
#include "kxr8857/settings_file.h"
#include "kxtrxui/EvalForms.h"
#include "kxr8857ui/Kxr8857Main.h"
#include "kxtrxui/frmAFC.h"
#include "kxtrxui/frmAGC.h"
#include "kxr8857ui/frmIFCal.h"
#include "kxevalui/frmPowerdown.h"
#include "kxtrxui/frmSWD.h"
#include "kxtrxui/synthform.h"

namespace kxr8857ui {

using kxr8857::F;

namespace {

// The dialog, loaded hidden when it is not (it stays loaded); nullptr when the
// program provided a window of another type under that name.
template <class W>
W* dialog(kxtrxui::EvalForms& forms, const char* name)
{
    return forms.windowAs<W>(QString::fromLatin1(name));
}

}  // namespace

// Writes the link configuration file, which needs R0 for receive and for transmit although the
// model holds one direction at a time. The word for the other direction is found by switching the
// model over, recalculating the synthesizer and reading the caption. A failure there puts the
// model back as it was.
void Kxr8857Roles::writeHostIni(const std::string& path, bool withMacDefaults)
{
    Kxr8857Main& m = panel();
    kxtrxui::synthform& s = forms().synth();  // loaded hidden when it is not open

    // Everything that must convert is checked before anything changes.
    const kxr8857::LinkFileNumbersResult numbers = kxr8857::linkFileNumbers(
        s.TxtCrystal1->text().toStdString(), m.txtDatarate->text().toStdString(),
        s.txtVCOout1->text().toStdString(), withMacDefaults);
    // A box that does not convert ends the method here, with the model and the file untouched.
    if (!numbers.numbers) {
        show(numbers.messages);
        return;
    }

    // These four copies cover what the recalculation for the other direction can change: fields,
    // derived values, captions and the selected register. They are used only if it fails.
    const kxr8857::Kxr8857Fields savedFields = model_.fields;
    const kxr8857::SharedValues savedValues = values_;
    const kxr8857::RegisterDisplay savedDisplay = model_.display;
    const std::uint8_t savedSelector = model_.selector;
    const bool rx = model_.fields.value(F::R0Rx) != 0;
    // Reads the caption at the moment of the call, not now. That matters because the same lambda
    // serves both directions, before and after the model is switched.
    auto r0 = [this] { return model_.display.captions[0].text; };
    // otherR0() is driven by three callbacks: set the direction, recalculate and assemble, and
    // read R0. The middle one returns false when the synth entries are refused, which stops the
    // work before a stale caption can be taken for the new word.
    const std::optional<std::string> other = kxeval::otherR0(
        rx, model_.display,
        {[this](bool on) { setField(F::R0Rx, on ? 1 : 0); },
         [this, &s] {
             const kxr8857::SynthEntries entries{s.txtVCOout1->text().toStdString(),
                                                 s.txtpfd1->text().toStdString(),
                                                 s.TxtCrystal1->text().toStdString()};
             if (!synthOutcome(kxr8857::calculateSynth(entries, model_.fields, values_, synthRule())))
                 return false;
             assembleRegisters();
             return true;
         },
         r0});
    // The fields alone would not be enough: the derived values and captions must match them again
    // before refreshCaptions() redraws the panel.
    if (!other) {
        model_.fields = savedFields;
        values_ = savedValues;
        model_.display = savedDisplay;
        model_.selector = savedSelector;
        refreshCaptions();
        show({kxeval::otherR0Refusal(rx)});
        return;
    }
    refreshCaptions();

    kxr8857::LinkFileInputs in;
    // The current direction's word is read from the caption and the other one comes from the
    // result. In receive, rxR0 is the caption and txR0 is the other word; in transmit it is the
    // reverse.
    in.rxR0 = rx ? r0() : *other;
    in.txR0 = rx ? *other : r0();
    // R0 and R12 are missing from this list because they are filled separately, above and below.
    for (int reg : {1, 2, 3, 4, 5, 6, 9, 10, 13})
        in.captions[static_cast<std::size_t>(reg)] = model_.display.captions[static_cast<std::size_t>(reg)].text;
    // The host's link runs with SWD mode 2: the file's R12 has it, and the
    // field keeps it once the file is written.
    kxr8857::Kxr8857Fields withSwd2 = model_.fields;
    // Set on a copy, so that a failed file write leaves the SWD mode in the model unchanged.
    withSwd2.set(F::R12SwdMode, 2);
    in.captions[12] = kxr8857::captionText(withSwd2.word(12));
    in.paLevel = m.HScroll2->value();
    in.rawR = values_.rawR;
    in.numbers = *numbers.numbers;
    // An empty list means success; otherwise its messages are shown and the SWD field is not
    // touched.
    const kxeval::Messages failed = kxeval::writeProfileFile(path, kxr8857::linkFileWrites(in, withMacDefaults));
    if (!failed.empty()) {
        show(failed);
        return;
    }
    setField(F::R12SwdMode, 2);
    assembleRegisters();
}

// Collects the settings from the controls as they stand, so text is saved as typed. The raw N,
// fraction and R counts have no box here and come from values_, and the chip name and VCO bias
// rule come from the constants.
void Kxr8857Roles::exportSettings(const std::string& path)
{
    Kxr8857Main& m = panel();
    // Dialogs that are not open are loaded hidden, and stay so.
    kxtrxui::synthform& s = forms().synth();
    kxeval::frmPowerdown& b = forms().bias();
    auto text = [](const QString& t) { return t.toStdString(); };
    kxr8857::SettingsExport v;
    v.path = path;
    v.chip = constants().deviceName;
    v.vcoBandBias = constants().vcoBiasSettings;
    v.modulationText = text(m.cmbModulation->currentText());
    v.modulationIndex = m.cmbModulation->currentIndex();
    v.dataRateBox = text(m.txtDatarate->text());
    v.rx = m.optRx->isChecked();
    v.deviationLabel = text(m.Lblfskdev->text());
    v.paBias = b.HScrPABias->value();
    v.alphaIndex = m.Combo1->currentIndex();
    v.vcoIndex = m.cmbVCO->currentIndex();
    // A window without VCO sliders saves 0 for the band, and likewise for the bias below.
    v.vcoBand = b.HScrVCOAdjust ? b.HScrVCOAdjust->value() : 0;
    v.divideBy2 = s.lblVCOdiv2->value();
    v.vcoBias = b.HScrVCObias ? b.HScrVCObias->value() : 0;
    v.frequencyBox = text(s.txtVCOout1->text());
    v.rawN = values_.rawN;
    v.rawFrac = values_.rawFrac;
    v.paLevel = m.HScroll2->value();
    v.ifbwIndex = m.cmbIFBW->currentIndex();
    v.mixerLinearityIndex = b.cmbMixerLinearity->currentIndex();
    v.demodIndex = m.cmbDemod->currentIndex();
    v.crystalBox = text(s.TxtCrystal1->text());
    v.icpIndex = m.cmbIcp->currentIndex();
    v.rawR = values_.rawR;
    // This group and the three after it are optional: if the dialog cannot be had under its
    // expected type, the group stays unset.
    if (kxtrxui::frmSWD* w = dialog<kxtrxui::frmSWD>(forms(), "frmSWD"))
        v.sync = kxr8857::SyncSettings{w->cmbInterupt->currentIndex(), text(w->txtPreamble->text()),
                                       w->cmbPreamble->currentIndex(), text(w->txtErrors->text())};
    // The closing 0 stands in the place of the numeric range count, which matters on import; here
    // the range travels as text.
    if (kxtrxui::frmAFC* w = dialog<kxtrxui::frmAFC>(forms(), "frmAFC"))
        v.afc = kxr8857::AfcSettings{w->Toggle1->value(), w->cmbKi->currentIndex(), w->cmbKp->currentIndex(),
                                     text(w->txtAFCRange->text()), 0};
    if (frmIFCal* w = dialog<frmIFCal>(forms(), "frmIFCal"))
        v.ifFilter = kxr8857::IfFilterSettings{text(w->Text1->text()), text(w->Text2->text()),
                                               text(w->Text3->text())};
    if (kxtrxui::frmAGC* w = dialog<kxtrxui::frmAGC>(forms(), "frmAGC"))
        v.agc = kxr8857::AgcSettings{w->Combo1->currentIndex(), text(w->Text1->text()), text(w->Text2->text()),
                                     w->Combo2->currentIndex(), w->Combo3->currentIndex()};
    const kxr8857::SettingsWrites w = kxr8857::settingsWrites(v);
    // Any message here means that a value could not be prepared, so the file is not written at
    // all.
    if (!w.messages.empty()) {
        show(w.messages);
        return;
    }
    show(kxeval::writeProfileFile(path, w.writes));
}

void Kxr8857Roles::importSettings(const std::string& path)
{
    Kxr8857Main& m = panel();
    const kxtrxui::TransceiverConstants& c = constants();
    // The limits come from this program's own lists and chip name, so a file is checked against
    // what these controls can hold.
    kxr8857::SettingsReadOptions limits;
    limits.vcoItems = static_cast<int>(c.vcoItems.size());
    limits.icpItems = static_cast<int>(c.icpItems.size());
    limits.ifbwItems = static_cast<int>(c.ifbwItems.size());
    limits.demodItems = static_cast<int>(c.demodItems.size());
    limits.paLevelMax = c.paLevelMax;
    limits.chip = c.deviceName;
    limits.vcoBandBias = c.vcoBiasSettings;
    // Every value is read and checked before a control changes.
    const kxr8857::SettingsImport in = kxr8857::readSettingsFile(path, m.cmbModulation->currentIndex(), limits);
    if (!in.ok) {
        show(in.messages);
        return;
    }
    // Each control is set from code, so that its own handler runs.
    kxtrxui::synthform& s = forms().synth();
    kxeval::frmPowerdown& b = forms().bias();
    auto qs = [](const std::string& t) { return QString::fromStdString(t); };
    m.cmbVCO->setCurrentIndex(in.vcoIndex);
    s.lblVCOdiv2->setValue(in.divideBy2);
    // Set directly from the control's value, so the field is right even when the toggle already
    // stood there and raised no change.
    setField(F::R1RfDivideBy2, s.lblVCOdiv2->value() ? 1 : 0);
    s.txtVCOout1->setText(qs(in.frequency));
    s.TxtCrystal1->setText(qs(in.crystal));
    s.txtpfd1->setText(qs(in.pfd));
    m.cmbIcp->setCurrentIndex(in.icpIndex);
    // The VCO sliders can be missing from the window, and the file may carry no bias, so both are
    // tested.
    if (b.HScrVCOAdjust)
        b.HScrVCOAdjust->setValue(in.vcoBand);
    if (in.vcoBias && b.HScrVCObias)
        b.HScrVCObias->setValue(*in.vcoBias);
    // Checking one button clears the other, so only the wanted one is set. A file without a
    // direction leaves the present one.
    if (in.rx)
        (*in.rx ? m.optRx : m.optTx)->setChecked(true);
    // Run after the divider, boxes and direction are in place, because the calculation works from
    // them and would otherwise mix old and new settings.
    s.CmdCalculate_Click();
    if (in.modulation) {
        // Deviation and PA level go in before the modulation index, so they are already there when
        // the list's handler runs.
        m.TxtFSKdev->setText(qs(in.modulation->deviation));
        m.HScroll2->setValue(in.modulation->paLevel);
        m.cmbModulation->setCurrentIndex(in.modulation->index);
    }
    m.txtDatarate->setText(qs(in.dataRate));
    if (in.alphaIndex)
        m.Combo1->setCurrentIndex(*in.alphaIndex);
    b.HScrPABias->setValue(in.paBias);
    m.cmbIFBW->setCurrentIndex(in.ifbwIndex);
    // The mixer list reacts to edits only, so the field is set here.
    setField(F::R9MixerLinearity, in.mixerLinearity);
    b.cmbMixerLinearity->setCurrentIndex(in.mixerLinearity);
    m.cmbDemod->setCurrentIndex(in.demodIndex);
    if (in.sync) {
        if (kxtrxui::frmSWD* w = dialog<kxtrxui::frmSWD>(forms(), "frmSWD")) {
            w->cmbInterupt->setCurrentIndex(in.sync->detect);
            w->txtPreamble->setText(qs(in.sync->pattern));
            w->cmbPreamble->setCurrentIndex(in.sync->length);
            w->txtErrors->setText(qs(in.sync->errors));
            w->txtDPL->setText(QStringLiteral("1"));
        }
        // The caption follows the mode held in the model. When there is no text for that mode, the
        // button keeps the one it has.
        if (const auto caption = kxr8857::swdCaption(model_.fields.value(F::R12SwdMode)))
            m.Command11->setText(qs(*caption));
    }
    if (in.afc) {
        if (kxtrxui::frmAFC* w = dialog<kxtrxui::frmAFC>(forms(), "frmAFC")) {
            w->Toggle1->setValue(in.afc->on);
            // Read back from the toggle, so that the field and the front panel's caption agree
            // with what the control accepted.
            const bool on = w->Toggle1->value();
            setField(F::R10AfcEnable, on ? 1 : 0);
            m.Command8->setText(qs(kxr8857::afcCaption(on)));
            w->cmbKi->setCurrentIndex(in.afc->ki);
            w->cmbKp->setCurrentIndex(in.afc->kp);
            // The box takes the text as saved; its handler reads 1-3 characters
            // only, so the range count is set from the number itself.
            w->txtAFCRange->setText(qs(in.afc->range));
            setField(F::R10AfcRange, in.afc->rangeCount);
            w->Label6->setText(qs("= " + kx::NumText(in.afc->rangeCount)));
        }
    }
    if (in.ifFilter) {
        if (frmIFCal* w = dialog<frmIFCal>(forms(), "frmIFCal")) {
            // No field is set here: a changed box runs ifCalBoxChanged(), which checks the text
            // and stores it in R6.
            w->Text1->setText(qs(in.ifFilter->dwell));
            w->Text2->setText(qs(in.ifFilter->upper));
            w->Text3->setText(qs(in.ifFilter->lower));
        }
    }
    if (in.agc) {
        if (kxtrxui::frmAGC* w = dialog<kxtrxui::frmAGC>(forms(), "frmAGC")) {
            w->Combo1->setCurrentIndex(in.agc->mode);
            w->Text1->setText(qs(in.agc->low));
            w->Text2->setText(qs(in.agc->high));
            w->Combo2->setCurrentIndex(in.agc->lnaGain);
            w->Combo3->setCurrentIndex(in.agc->filterGain);
        }
        // Taken from the field after the mode list has been set, so the caption shows the mode the
        // model ended up with.
        if (const auto caption = kxr8857::agcCaption(model_.fields.value(F::R9AgcMode)))
            m.Command9->setText(qs(*caption));
    }
    // The box itself reacts to 1-5 characters; the file's deviation reaches R2 whole.
    applyDeviationBox(std::string::npos);
    // The data rate is worked through again once all the controls hold their new values, and a
    // last assembly brings the words and captions in line with the fields set directly above.
    datarateChange();
    assembleRegisters();
}

}  // namespace kxr8857ui
