/*
 * Logic behind the Gaussian dialog and the bias dialog. Loading copies register fields into what
 * the dialog shows and changes nothing in the model. The Gaussian calculation checks its input,
 * stores three fields, derives deviation and data rate from the PFD frequency, and passes them to
 * the front panel through the panel's own change handlers. The bias handlers store one field and
 * do not assemble the register words themselves.
 */
#include <cmath>

#include "kx/conv.h"
#include "kxeval/numbers.h"
#include "kxr8853/dialogs.h"
#include "kxr8853/modulation.h"

namespace kxr8853 {

using kxeval::fmtSingle;
using kxeval::readBox;
using kxeval::refusal;

GaussianLoad gaussianOnLoad(const Model& m) {
    GaussianLoad l;
    l.divider = std::to_string(m.fields.value(F::R2Deviation));
    l.indexCount = static_cast<int>(m.fields.value(F::R2GaussIndex));
    l.modCtrl = static_cast<int>(m.fields.value(F::R2GaussModCtrl));
    const bool gfsk = m.fields.value(F::R2Modulation) == kGfsk;
    l.label6Visible = gfsk;
    l.labelGookVisible = !gfsk;
    return l;
}

// Nothing is stored until both the index and the divider text have passed. A bad index count
// returns without a message, bad text returns with one, and calculated is set on neither path.
GaussianResult gaussianCalculate(Model& m, int modCtrlIndex, int indexCountIndex, const std::string& dividerText) {
    GaussianResult res;
    // An unusable modulation index falls back to 0 instead of ending the calculation, unlike the
    // index count below.
    const int modCtrl = modCtrlIndex >= 0 && modCtrlIndex <= 7 ? modCtrlIndex : 0;
    if (indexCountIndex < 0 || indexCountIndex > 3) return res;
    // Indexes 0 to 3 give 16, 32, 64 and 128.
    const int count = 16 << indexCountIndex;

    const auto typed = readBox(dividerText);
    if (!typed) {
        res.messages.push_back(
            refusal("The divider number must be a whole number from 1 to 127. Nothing was changed.",
                    MessageIcon::Exclamation));
        return res;
    }
    // Clamped before it is made whole, so no entry overflows.
    int divider = 0;
    if (*typed >= 127.5) {  // what rounds above 127; 127.4 is 127 as typed
        divider = 127;
        res.dividerBox = " 127";
    } else if (*typed < 0) {
        divider = 1;
        res.dividerBox = " 1";
    } else {
        // CInt rounds ties to even, so 2.5 is stored as 2 and the box text is left alone. An entry
        // of 0.5 rounds to 0 and is raised to 1, and then the box is rewritten.
        divider = kx::CInt(*typed);
        if (divider < 1) {
            divider = 1;
            res.dividerBox = " 1";
        }
    }
    // The deviation field carries the divider here; gaussianOnLoad reads it back from the same
    // field.
    m.fields.set(F::R2Deviation, divider);
    m.fields.set(F::R2GaussModCtrl, modCtrl);
    m.fields.set(F::R2GaussIndex, indexCountIndex);

    const float pfd = m.values.pfdMHz;
    // The RF divide-by-2 stage halves the deviation, which is the same as one more power of two in
    // the divisor.
    const int k = m.fields.value(F::R1RfDivideBy2) != 0 ? 13 : 12;
    // With a PFD of 10 MHz, modCtrl 3 and k 12 this is 8 * 10000000 / (4096 * 1000) = 19.531 kHz.
    const float dev = static_cast<float>(1 << modCtrl) * pfd * 1e6f / (static_cast<float>(1 << k) * 1000.0f);
    // The divisor cannot be zero, since divider is at least 1 and count at least 16. A 10 MHz PFD,
    // divider 10 and count 32 give 10000 / 320 = 31.25.
    const double rate =
        kx::Round(kxeval::singleAsDecimal(pfd * 1000.0f / static_cast<float>(divider * count)), 3);
    // Stands for the modulations other than GFSK; the branch below replaces it.
    m.values.actualDeviationKHz = 50.0f;
    if (m.fields.value(F::R2Modulation) == kGfsk) {
        m.values.actualDeviationKHz =
            static_cast<float>(kx::Round(kxeval::singleAsDecimal(dev), 3));
        const std::string text = fmtSingle(dev, "#0.000");
        res.lblFdev = text + " kHz";
        m.panel.lblFskDev = text;
        // The handler runs only when the text differs, as a box raises its change event. The text
        // is stored first because the handler is given nothing but the model.
        if (m.panel.deviation != text) {
            m.panel.deviation = text;
            const DeviationResult d = deviationChange(m);
            res.messages.insert(res.messages.end(), d.messages.begin(), d.messages.end());
        }
    }
    res.lblDatarate = kxeval::fmt(rate, "#0.000") + " kbits/s";
    const std::string rateText = kx::NumText(rate);
    if (m.panel.dataRate != rateText) {
        m.panel.dataRate = rateText;
        const DataRateResult r = dataRateChange(m);
        res.messages.insert(res.messages.end(), r.messages.begin(), r.messages.end());
    }
    // Reached even when a change handler added messages, so callers must look at both.
    res.calculated = true;
    return res;
}

void gaussianUpdate(Model& m) { assembleRegisters(m); }

BiasLoad biasOnLoad(const Model& m) {
    BiasLoad l;
    l.vcoAdjust = static_cast<int>(m.fields.value(F::R1VcoAdjust));
    // Loading has its own label helper; later moves of the slider use vcoAdjustLabel.
    l.lblVcoAdjust = kxeval::vcoAdjustLoadLabel(l.vcoAdjust);
    l.vcoBias = static_cast<int>(m.fields.value(F::R1VcoBias));
    l.lblVcoBias = kxeval::vcoBiasCurrentLabel(l.vcoBias);
    // A fresh slider sits at 0: its handler runs only when the setting is not.
    if (l.vcoBias != 0) l.lblVcoB = kxeval::vcoBiasSettingLabel(l.vcoBias);
    l.mixerIndex = static_cast<int>(m.fields.value(F::R6MixerLinearity));
    l.paBias = static_cast<int>(m.fields.value(F::R2PaBias));
    l.lblPaBias = kxeval::paBiasLabel(l.paBias);
    return l;
}

// The range is what the two-bit field holds. Outside it the field stays as it was and the empty
// result gives the caller no label to show.
std::optional<std::string> vcoAdjustChange(Model& m, int v) {
    if (v < 0 || v > 3) return std::nullopt;
    m.fields.set(F::R1VcoAdjust, v);
    return kxeval::vcoAdjustLabel(v);
}

std::optional<VcoBiasTexts> vcoBiasChange(Model& m, int v) {
    if (v < 0 || v > 15) return std::nullopt;
    m.fields.set(F::R1VcoBias, v);
    return VcoBiasTexts{kxeval::vcoBiasCurrentLabel(v), kxeval::vcoBiasSettingLabel(v)};
}

std::optional<std::string> paBiasChange(Model& m, int v) {
    if (v < 0 || v > 3) return std::nullopt;
    m.fields.set(F::R2PaBias, v);
    return kxeval::paBiasLabel(v);
}

// Other indexes, such as -1 for no selection, are ignored without a message.
void mixerLinearityChange(Model& m, int index) {
    if (index == 0 || index == 1) m.fields.set(F::R6MixerLinearity, index);
}

}  // namespace kxr8853
