// The KXR8859 program's File menu roles over the shared windows: "Save
// settings", "Get Settings" (and a file named on the command line) and the
// two Velmora link configuration commands.
#include "Kxr8859Program.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>

#include <functional>

#include "kx/forms/toggle.h"
#include "kxr8853ui/Kxr8853Main.h"
#include "kxr8853/dialogs.h"
#include "kxtrxui/EvalForms.h"
#include "kxevalui/frmPowerdown.h"
#include "kxtrxui/frmSWD.h"
#include "kxtrxui/synthform.h"
#include "kxr8859/link_source.h"
#include "kxr8859/modem.h"
#include "kxr8859/settings_file.h"

namespace kxr8859app {

// What the roles reach of the program: its windows, panel, model and lock.
struct FileRoleContext {
    kxtrxui::EvalForms& forms;
    kxr8853ui::Kxr8853Main& main;
    kxr8853::Model& model;
    kxr8859::ThresholdLock& lock;
    // The front panel's boxes and lists into model.panel.
    std::function<void()> readPanel;
    // The program's AssembleRegisters (the captions shown).
    std::function<void()> assembleRegisters;
    // The panel state and captions shown, then the messages.
    std::function<void(const kxeval::Messages&)> finish;
};

namespace {

using kxr8859::F;
using kxr8859::SettingsControl;

std::string ss(const QString& t) { return t.toStdString(); }
QString qs(const std::string& t) { return QString::fromStdString(t); }

kxtrxui::frmSWD* swd(FileRoleContext& c)
{
    return c.forms.windowAs<kxtrxui::frmSWD>(QStringLiteral("frmSWD"));
}

// Each value is set from code, as the user would set it, so the control's own
// handler runs (a window is loaded hidden the first time it is touched).
class Controls : public kxr8859::SettingsTarget {
public:
    explicit Controls(FileRoleContext& c) : c_(c) {}

    bool setText(SettingsControl control, const std::string& text) override
    {
        QLineEdit* box = nullptr;
        switch (control) {
        case SettingsControl::Frequency: box = c_.forms.synth().txtVCOout1; break;
        case SettingsControl::Crystal: box = c_.forms.synth().TxtCrystal1; break;
        case SettingsControl::Pfd: box = c_.forms.synth().txtpfd1; break;
        case SettingsControl::Deviation: box = c_.main.TxtFSKdev; break;
        case SettingsControl::DataRate: box = c_.main.txtDatarate; break;
        case SettingsControl::SyncWord:
            // A value its field refuses stops the import at its key, rather
            // than the box's own refusal and the next key.
            if (refused(kxr8853::syncPatternChange, text))
                return false;
            if (kxtrxui::frmSWD* w = swd(c_))
                box = w->txtPreamble;
            break;
        case SettingsControl::NumErrors:
            if (refused(kxr8853::matchingErrorsChange, text))
                return false;
            if (kxtrxui::frmSWD* w = swd(c_))
                box = w->txtErrors;
            break;
        default: break;
        }
        if (!box)
            return false;
        box->setText(qs(text));
        return true;
    }

    bool setNumber(SettingsControl control, int value) override
    {
        auto list = [value](QComboBox* l) {
            if (!l || value < -1 || value >= l->count())
                return false;
            l->setCurrentIndex(value);
            return l->currentIndex() == value;
        };
        auto bar = [value](QScrollBar* b) {
            if (value < b->minimum() || value > b->maximum())
                return false;
            b->setValue(value);
            return true;
        };
        switch (control) {
        case SettingsControl::ChargePump: return list(c_.main.Chgpumpvalue);
        case SettingsControl::VcoDivider: c_.forms.synth().lblVCOdiv2->setValue(value != 0); return true;
        case SettingsControl::VcoAdjust: return bar(c_.forms.bias().HScrVCOAdjust);
        case SettingsControl::VcoBias: return bar(c_.forms.bias().HScrVCObias);
        case SettingsControl::PaLevel: return bar(c_.main.HScroll2);
        case SettingsControl::Modulation: return list(c_.main.cmbModulation);
        case SettingsControl::IfBw: return list(c_.main.cmbIFBW);
        case SettingsControl::MixerLinearity: {
            // The field, and the bias window's list with it, so that the next
            // save writes what was loaded.
            c_.model.fields.set(F::R6MixerLinearity, static_cast<std::uint32_t>(value));
            QComboBox* l = c_.forms.bias().cmbMixerLinearity;
            QSignalBlocker quiet(l);
            l->setCurrentIndex(value);
            return true;
        }
        case SettingsControl::LnaMode:
            c_.model.fields.set(F::R6LnaMode, static_cast<std::uint32_t>(value));
            return true;
        case SettingsControl::SyncDetect: {
            kxtrxui::frmSWD* w = swd(c_);
            return w && list(w->cmbInterupt);
        }
        case SettingsControl::WordLength: {
            kxtrxui::frmSWD* w = swd(c_);
            return w && list(w->cmbPreamble);
        }
        default: return false;
        }
    }

    void calculate() override { c_.forms.synth().CmdCalculate_Click(); }
    void assembleRegisters() override { c_.assembleRegisters(); }

private:
    // Whether the box's handler would refuse the text (tried on a copy).
    template <class Handler>
    bool refused(Handler handler, const std::string& text) const
    {
        kxr8853::Model trial = c_.model;
        return kxeval::anyRefusal(handler(trial, text));
    }

    FileRoleContext& c_;
};

}  // namespace

FileRoleContext Kxr8859Program::fileRoles()
{
    return FileRoleContext{forms(), panel(), model_, lock_, [this] { readPanel(); }, [this] { assembleRegisters(); },
                           [this](const kxeval::Messages& m) { finish(m); }};
}

// The 23 keys from the controls (the synthesizer, bias and sync-word windows
// loaded hidden when they are not), one rewrite.
void Kxr8859Program::exportSettings(const std::string& path)
{
    FileRoleContext c = fileRoles();
    kxr8853ui::Kxr8853Main& m = c.main;
    kxtrxui::synthform& s = c.forms.synth();
    kxeval::frmPowerdown& b = c.forms.bias();
    c.readPanel();
    kxr8859::SettingsExport v;
    v.path = path;
    v.modulationText = ss(m.cmbModulation->currentText());
    v.modulationIndex = m.cmbModulation->currentIndex();
    v.dataRateBox = ss(m.txtDatarate->text());
    if (const std::optional<kxeval::Message> refused = kxr8859::dataRateRefusal(c.model))
        v.dataRateRefusal = {*refused};
    v.frequencyBox = ss(s.txtVCOout1->text());
    v.rawN = c.model.values.rawN;
    v.rawFrac = c.model.values.rawFrac;
    v.paLevel = m.HScroll2->value();
    v.deviationBox = ss(m.TxtFSKdev->text());
    v.ifbwIndex = m.cmbIFBW->currentIndex();
    v.mixerLinearityIndex = b.cmbMixerLinearity->currentIndex();
    v.lnaMode = static_cast<int>(c.model.fields.value(F::R6LnaMode));
    v.crystalBox = ss(s.TxtCrystal1->text());
    v.icpIndex = m.Chgpumpvalue->currentIndex();
    v.rawR = c.model.values.rawR;
    v.vcoAdjust = b.HScrVCOAdjust->value();
    v.vcoDivider = s.lblVCOdiv2->value();
    v.vcoBias = b.HScrVCObias->value();
    if (kxtrxui::frmSWD* w = swd(c)) {
        v.syncDetect = w->cmbInterupt->currentIndex();
        v.syncWordBox = ss(w->txtPreamble->text());
        v.wordLength = w->cmbPreamble->currentIndex();
        v.numErrorsBox = ss(w->txtErrors->text());
    }
    c.finish(kxr8859::exportSettings(path, v));
}

// Each value through its control, so that the control's own handler sets the
// fields; stops at a value that cannot be applied, naming its key.
void Kxr8859Program::importSettings(const std::string& path)
{
    FileRoleContext c = fileRoles();
    kxr8859::SettingsLimits limits;
    limits.chargePumpItems = c.main.Chgpumpvalue->count();
    limits.modulationItems = c.main.cmbModulation->count();
    limits.ifbwItems = c.main.cmbIFBW->count();
    limits.paLevelMax = c.main.HScroll2->maximum();
    Controls controls(c);
    c.finish(kxr8859::importSettings(path, controls, limits));
}

// In create mode (with the MAC defaults) or modify mode.
void Kxr8859Program::writeHostIni(const std::string& path, bool create)
{
    FileRoleContext c = fileRoles();
    kxtrxui::synthform& s = c.forms.synth();
    c.readPanel();
    kxr8859::ModelLinkSource source(
        c.model, c.lock, {ss(s.txtVCOout1->text()), ss(s.txtpfd1->text()), ss(s.TxtCrystal1->text())},
        c.main.HScroll2->value());
    const kxeval::Messages written = kxr8859::writeHostIni(path, create, source);
    kxeval::Messages all = source.synthMessages();
    all.insert(all.end(), written.begin(), written.end());
    c.finish(all);
}

}  // namespace kxr8859app
