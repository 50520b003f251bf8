// The KXR8853 program's files: the settings file (save and load) and the
// Velmora link configuration file. The Qt-free keys and checks are in
// kxr8853/files.h; the writes go through the KXR8857 files' shared writers.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>

#include "kx/conv.h"
#include "kx/forms/toggle.h"
#include "kxeval/captions.h"
#include "kxeval/link_file.h"
#include "kxeval/numbers.h"
#include "kxeval/profile_file.h"
#include "kxr8853/files.h"
#include "kxr8853/synth.h"
#include "kxr8853ui/Kxr8853Main.h"
#include "kxr8853ui/Kxr8853Roles.h"
#include "kxevalui/frmPowerdown.h"
#include "kxtrxui/frmSWD.h"
#include "kxtrxui/synthform.h"

namespace kxr8853ui {

using kxr8853::F;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// Clears the import-in-progress flag on every way out of the import.
class ImportFlag {
public:
    explicit ImportFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ImportFlag() { flag_ = false; }
    ImportFlag(const ImportFlag&) = delete;
    ImportFlag& operator=(const ImportFlag&) = delete;

private:
    bool& flag_;
};

}  // namespace

// ---------------------------------------------------------------- settings export

void Kxr8853Roles::exportSettings(const std::string& path)
{
    Kxr8853Main& m = panel();
    // Dialogs that are not open are loaded hidden, and stay so.
    kxtrxui::synthform& s = forms().synth();
    kxeval::frmPowerdown& b = forms().bias();
    auto* w = forms().windowAs<kxtrxui::frmSWD>(QStringLiteral("frmSWD"));
    kxr8853::SettingsExport v;
    v.path = path;
    v.inductor = m.chkInductor->isChecked();
    v.modulationText = ss(m.cmbModulation->currentText());
    v.dataRateBox = ss(m.txtDatarate->text());
    v.frequencyBox = ss(s.txtVCOout1->text());
    v.rawN = model_.values.rawN;
    v.rawFrac = model_.values.rawFrac;
    v.rawR = model_.values.rawR;
    v.fskPaLevel = m.HScroll2->value();
    v.deviationBox = ss(m.TxtFSKdev->text());
    v.deviationLabel = ss(m.Lblfskdev->text());
    v.askHigh = m.HScrollASKFine1->value();
    v.askLow = m.HScrollOOKfine1->value();
    v.indexCounter = model_.fields.value(F::R2GaussIndex);
    v.dividerFactor = model_.fields.value(F::R2Deviation);
    v.modControl = model_.fields.value(F::R2GaussModCtrl);
    v.ifbwIndex = m.cmbIFBW->currentIndex();
    v.mixerIndex = b.cmbMixerLinearity->currentIndex();
    v.lnaMode = model_.fields.value(F::R6LnaMode);
    v.crystalBox = ss(s.TxtCrystal1->text());
    v.icpIndex = m.Chgpumpvalue->currentIndex();
    v.vcoBand = b.HScrVCOAdjust->value();
    v.divideBy2 = s.lblVCOdiv2->value();
    v.vcoBias = b.HScrVCObias->value();
    if (w) {
        v.syncDetect = w->cmbInterupt->currentIndex();
        v.syncWord = ss(w->txtPreamble->text());
        v.wordLength = w->cmbPreamble->currentIndex();
        v.numErrors = ss(w->txtErrors->text());
    }
    const kxr8853::SettingsWrites writes = kxr8853::settingsWrites(v);
    if (!writes.messages.empty()) {
        show(writes.messages);
        return;
    }
    show(kxeval::writeProfileFile(path, writes.writes));
}

// ---------------------------------------------------------------- settings import

void Kxr8853Roles::importSettings(const std::string& path)
{
    kxr8853::SettingsReader r(path);
    if (!r.versionOk()) {
        show({kxeval::importRefusal(path)});
        return;
    }
    const ImportFlag flag(importing_);
    auto stopped = [this, &r] { show(r.messages()); };
    Kxr8853Main& m = panel();

    // A grayed box (2) counts as not ticked, as the inductor's handler, the
    // Chip key and the link file's chip_type read it.
    const auto lext = r.within("VCO", "Lext", 0, 2, "the check box's values");
    if (!lext)
        return stopped();
    m.chkInductor->setChecked(*lext == 1);

    kxtrxui::synthform& s = forms().synth();
    s.txtVCOout1->setText(qs(r.text("Tx", "Frequency")));
    s.TxtCrystal1->setText(qs(r.text("PLL", "CrystalFreq")));
    const auto refDivider = r.integer("PLL", "RefDivider");
    if (!refDivider)
        return stopped();
    if (*refDivider != 0) {
        const auto crystal = r.number("PLL", "CrystalFreq", ss(s.TxtCrystal1->text()));
        if (!crystal)
            return stopped();
        s.txtpfd1->setText(qs(kx::NumText(*crystal / *refDivider)));
    } else {
        s.txtpfd1->setText(s.TxtCrystal1->text());
    }
    const auto icp = r.within("PLL", "IcpIndex", -1, 3, "its list");
    if (!icp)
        return stopped();
    m.Chgpumpvalue->setCurrentIndex(*icp);
    const auto divider = r.divider("VCO", "VCODivider");
    if (!divider)
        return stopped();
    s.lblVCOdiv2->setValue(*divider);
    kxeval::frmPowerdown& b = forms().bias();
    const auto band = r.within("VCO", "VCOBand", 0, 3, "its slider");
    if (!band)
        return stopped();
    b.HScrVCOAdjust->setValue(*band);
    const auto bias = r.integer("VCO", "VCOBias");
    if (!bias)
        return stopped();
    if (*bias != 0) {
        const auto v = r.within("VCO", "VCOBias", 0, 15, "its slider");
        if (!v)
            return stopped();
        b.HScrVCObias->setValue(*v);
    }
    synthCalculate();

    const std::string modulation = r.text("Phy", "Modulation");
    auto paLevel = [&r](const char* key) { return r.within("Tx", key, 0, 63, "its slider"); };
    if (modulation == "FSK") {
        const auto dev = r.number("Phy", "Deviation_kHz", r.text("Phy", "Deviation_kHz"));
        if (!dev)
            return stopped();
        m.TxtFSKdev->setText(qs(kx::NumText(kx::Round(*dev, 3))));
        const auto pa = paLevel("PALevel");
        if (!pa)
            return stopped();
        m.HScroll2->setValue(*pa);
        m.cmbModulation->setCurrentIndex(0);
    } else if (modulation == "GFSK" || modulation == "GOOK") {
        const auto index = r.within("Phy", "INDEX_COUNTER", 0, 3, "its field");
        const auto factor = index ? r.within("Phy", "DIVIDER_FACTOR", 0, 511, "its field") : std::nullopt;
        const auto control = factor ? r.within("Phy", "GFSK_MOD_CONTROL", 0, 7, "its field") : std::nullopt;
        if (!control)
            return stopped();
        model_.fields.set(F::R2GaussIndex, *index);
        model_.fields.set(F::R2Deviation, *factor);
        model_.fields.set(F::R2GaussModCtrl, *control);
        // The list's handler runs the Gaussian calculation unseen while the
        // import is in progress.
        m.cmbModulation->setCurrentIndex(modulation == "GFSK" ? 1 : 4);
        const auto pa = paLevel("PALevel");
        if (!pa)
            return stopped();
        (modulation == "GFSK" ? m.HScroll2 : m.HScrollASKFine1)->setValue(*pa);
    } else if (modulation == "ASK") {
        m.cmbModulation->setCurrentIndex(2);
        const auto low = paLevel("PALevelLow");
        if (!low)
            return stopped();
        m.HScrollOOKfine1->setValue(*low);
        const auto high = paLevel("PALevel");
        if (!high)
            return stopped();
        m.HScrollASKFine1->setValue(*high);
    } else if (modulation == "OOK") {
        m.cmbModulation->setCurrentIndex(3);
        const auto high = paLevel("PALevel");
        if (!high)
            return stopped();
        m.HScrollASKFine1->setValue(*high);
    }

    const auto baud = r.number("Phy", "BaudRate", r.text("Phy", "BaudRate"));
    if (!baud)
        return stopped();
    m.txtDatarate->setText(qs(kx::NumText(*baud / 1000)));
    if (modulation == "GFSK") {
        // The unseen Gaussian calculation gives the deviation of the file's
        // Gaussian keys; a program that saved GFSK without calculating showed
        // (and tuned the discriminator to) another one, which the file keeps
        // as Deviation_kHz. With the data rate in, the deviation box's handler
        // brings that deviation and its discriminator and K bits back; the
        // R2 fields stay as the Gaussian keys set them.
        const std::string saved = r.text("Phy", "Deviation_kHz");
        if (const auto dev = kxeval::readBox(saved); dev && saved != ss(m.Lblfskdev->text()))
            m.TxtFSKdev->setText(qs(kx::NumText(kx::Round(*dev, 3))));
    }
    const auto ifbw = r.within("Rx", "IF_BW", -1, 2, "its list");
    if (!ifbw)
        return stopped();
    m.cmbIFBW->setCurrentIndex(*ifbw);
    const auto mixer = r.within("Rx", "MIXER_LINEARITY", 0, 1, "its field");
    if (!mixer)
        return stopped();
    model_.fields.set(F::R6MixerLinearity, *mixer);
    // The bias window is loaded by now and the next save reads its list.
    {
        const QSignalBlocker quiet(b.cmbMixerLinearity);
        b.cmbMixerLinearity->setCurrentIndex(static_cast<int>(*mixer));
    }
    const auto lna = r.within("Rx", "LNA_MODE", 0, 1, "its field");
    if (!lna)
        return stopped();
    model_.fields.set(F::R6LnaMode, *lna);

    auto* w = forms().windowAs<kxtrxui::frmSWD>(QStringLiteral("frmSWD"));
    const auto detect = r.within("Sync", "SyncDetect", -1, 2, "its list");
    if (!detect)
        return stopped();
    const auto word = r.syncWord("Sync", "SyncWord");
    if (!word)
        return stopped();
    const auto length = r.within("Sync", "Wordlength", -1, 3, "its list");
    if (!length)
        return stopped();
    const auto errors = r.within("Sync", "NumErrors", 0, 3, "its field");
    if (!errors)
        return stopped();
    if (w) {
        w->cmbInterupt->setCurrentIndex(*detect);
        w->txtPreamble->setText(qs(*word));
        w->cmbPreamble->setCurrentIndex(*length);
        w->txtErrors->setText(qs(std::to_string(*errors)));
    }
    assembleRegisters();
}

// ---------------------------------------------------------------- link configuration file

void Kxr8853Roles::writeHostIni(const std::string& path, bool withMacDefaults)
{
    Kxr8853Main& m = panel();
    kxtrxui::synthform& s = forms().synth();  // loaded hidden when it is not open

    // Everything that must convert is checked before anything changes.
    const kxr8853::LinkNumbersResult numbers =
        kxr8853::linkNumbers(ss(s.TxtCrystal1->text()), ss(m.lblRxCLK->text()), ss(m.txtDatarate->text()),
                             ss(s.txtVCOout1->text()), withMacDefaults);
    if (!numbers.numbers) {
        show(numbers.messages);
        return;
    }

    const kxr8853::Model saved = model_;
    const kxeval::SynthEntries entries{ss(s.txtVCOout1->text()), ss(s.txtpfd1->text()), ss(s.TxtCrystal1->text())};
    readPanel();
    const bool rx = model_.fields.value(F::R0Rx) != 0;
    const std::optional<std::string> other = kxeval::otherR0(
        rx, model_.display,
        {[this](bool on) { model_.fields.set(F::R0Rx, on ? 1 : 0); },
         [this, &entries] {
             const kxeval::SynthResult r = kxr8853::calculateSynth(model_, entries);
             show(r.messages);
             return !r.refused;
         },
         [this] { return model_.display.captions[0].text; }});
    if (!other) {
        model_ = saved;
        refreshCaptions();
        show({kxeval::otherR0Refusal(rx)});
        return;
    }
    showPanel();
    refreshCaptions();

    kxr8853::LinkInputs in;
    const std::string r0 = model_.display.captions[0].text;
    in.rxR0 = rx ? r0 : *other;
    in.txR0 = rx ? *other : r0;
    for (int reg : {1, 2, 3, 6, 9, 10, 11, 12, 13})
        in.captions[static_cast<std::size_t>(reg)] = model_.display.captions[static_cast<std::size_t>(reg)].text;
    // The host's link runs with lock mode 2 ("SWD On - Free Running"): the
    // file's R4 has it, and the field keeps it once the file is written.
    kxr8853::Kxr8853Fields withLock2 = model_.fields;
    withLock2.set(F::R4LockMode, 2);
    in.captions[4] = kxeval::captionText(withLock2.word(4));
    in.inductor = m.chkInductor->isChecked();
    in.paLevel = m.HScroll2->value();
    in.rawR = model_.values.rawR;
    in.gfsk = m.cmbModulation->currentText() == QLatin1String("GFSK");
    in.numbers = *numbers.numbers;
    const kxeval::Messages failed = kxeval::writeProfileFile(path, kxr8853::linkFileWrites(in, withMacDefaults));
    if (!failed.empty()) {
        show(failed);
        return;
    }
    model_.fields.set(F::R4LockMode, 2);
    assembleRegisters();
}

}  // namespace kxr8853ui
