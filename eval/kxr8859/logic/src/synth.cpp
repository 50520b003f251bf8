#include "kxr8859/synth.h"

#include <cmath>
#include <cstdint>

#include "kx/conv.h"
#include "kxeval/numbers.h"
#include "kxr8853/synth.h"
#include "kxr8859/modem.h"

namespace kxr8859 {

using kxeval::fmtSingle;
using kxeval::refusal;
using kxeval::warning;

namespace {

const char* const kWarning = "Warning";
constexpr int kMinN = 31;
constexpr std::int64_t kFracSteps = 32768;

enum class Band { High, Low };

// The VCO bias and adjust the RF asks for; nothing in the gap at 861-862 MHz.
struct VcoSetting {
    int bias = 0;
    int adjust = 0;
};
std::optional<VcoSetting> vcoSettingFor(float rf) {
    if (rf > 901.0f || (rf > 450.0f && rf < 465.0f)) return VcoSetting{12, 3};
    if ((rf > 862.0f && rf < 902.0f) || (rf > 430.0f && rf < 451.0f)) return VcoSetting{10, 0};
    return std::nullopt;
}

// The boxes and the front panel show the singles' own values (440.00012 for
// 440 MHz), not the seven digits a single prints.
std::string boxText(float mhz) { return kxeval::fmt(mhz, "#0.00000"); }

Message fieldRefusal(const kxr8853::Model& m, F f, std::int64_t v) {
    return refusal(kxeval::fieldRefusalText(m.fields.spec(f), v) + " Nothing was changed.",
                   MessageIcon::Exclamation);
}

}  // namespace

SynthResult calculateSynth(kxr8853::Model& m, const SynthEntries& entries) {
    SynthResult res;
    // A crystal of 0 or below takes the "Invalid Crystal Frequency" path below.
    const auto check = kxeval::checkSynthEntries(entries, kxeval::SynthCheckRules{true});
    if (!check.numbers) {
        res.messages = check.messages;
        res.refused = true;
        res.clearBox = check.badBox;
        return res;
    }
    auto refuse = [&](Message msg) {
        res.messages.push_back(std::move(msg));
        res.refused = true;
        return res;
    };
    // The check made sure each box fits a single.
    const float rf = kx::ToSingle(check.numbers->rf);
    float pfd = kx::ToSingle(check.numbers->pfd);
    float crystal = kx::ToSingle(check.numbers->crystal);

    Band band;
    if (rf > 861.0f && rf < 960.0f)
        band = Band::High;
    else if (rf > 430.0f && rf < 465.0f)
        band = Band::Low;
    else
        return refuse(refusal("Frequency outside of VCO Range for KXR8859", MessageIcon::Stop, kWarning));
    const bool div2 = band == Band::Low;

    const auto ref = kxeval::referenceDivide(pfd, crystal, div2, m.fields.spec(F::R1R), res.messages);
    if (!ref) {
        res.refused = true;
        return res;
    }
    pfd = ref->pfd;
    crystal = ref->crystal;
    const std::int16_t r = ref->r;

    // N before any doubling; one beyond the field is refused before the numbers grow.
    const float quotient = rf / pfd;
    if (!(quotient < 256.0f))
        return refuse(fieldRefusal(
            m, F::R0N, static_cast<std::int64_t>(std::fmin(std::floor(static_cast<double>(quotient)), 1e9))));
    std::int64_t n = static_cast<std::int64_t>(std::floor(static_cast<double>(quotient)));
    std::int64_t frac = 0;
    const float rest = static_cast<float>(kx::Round(static_cast<double>(rf - static_cast<float>(n) * pfd), 4));
    if (rest > 0) frac = kx::CLng(32768.0f * (rest / pfd));

    // UpdatesynthF(PFD, crystal, 15): the realised RF before the doubling,
    // worked out in double precision and kept as a single.
    const float channel = static_cast<float>((static_cast<double>(frac) / 32768.0 + static_cast<double>(n)) *
                                             static_cast<double>(pfd));
    if (div2) {
        n *= 2;
        frac *= 2;
    }
    // A FRAC of a whole PFD step (a doubled one, or one rounded up) is the next N.
    n += frac / kFracSteps;
    frac %= kFracSteps;
    if (!m.fields.fits(F::R0N, n)) return refuse(fieldRefusal(m, F::R0N, n));

    const bool crystalChanged = m.values.crystalMHz != crystal;
    std::int64_t afc = 0;
    if (crystalChanged) {
        afc = kx::CLng(16777216.0 * 500 / (static_cast<double>(crystal) * 1e6));
        if (!m.fields.fits(F::R11AfcScaling, afc)) return refuse(fieldRefusal(m, F::R11AfcScaling, afc));
    }
    if (n < kMinN)
        res.messages.push_back(warning(kxeval::kMinimumNText, MessageIcon::None));

    // Nothing can be refused from here on.
    m.fields.set(F::R1RfDivideBy2, div2 ? 1 : 0);
    m.panel.divideBy2Toggle = div2;
    if (const auto vco = vcoSettingFor(rf)) {
        m.fields.set(F::R1VcoBias, vco->bias);
        m.fields.set(F::R1VcoAdjust, vco->adjust);
    }
    m.values.rawR = r;
    m.values.pfdMHz = pfd;
    m.values.crystalMHz = crystal;
    m.values.rfMHz = channel;
    m.values.rawN = static_cast<std::int16_t>(n);
    m.values.rawFrac = static_cast<std::int32_t>(frac);
    m.fields.set(F::R0N, n);
    m.fields.set(F::R0Frac, frac);
    m.fields.set(F::R1R, r);

    res.dividersStored = true;
    kxeval::SynthDisplay& d = res.display;
    d.rxLo = kxr8853::mhzText(rf);
    d.text1 = kxr8853::mhzText(div2 ? 2 * rf : rf);
    kxeval::showSynthFrequencies(d, boxText(channel), boxText(pfd), boxText(crystal));
    d.divideBy2Toggle = div2;
    d.noteVisible = div2;

    if (crystalChanged) {
        const DataRateResult rate = kxr8859::dataRateChange(m);
        res.messages.insert(res.messages.end(), rate.messages.begin(), rate.messages.end());
        m.fields.set(F::R11AfcScaling, afc);
    }
    d.lblR = std::to_string(r);
    d.lblN = std::to_string(n);
    d.lblF = std::to_string(frac);
    kxr8853::assembleRegisters(m);
    return res;
}

kxeval::FrequencyLabels frequencyLabels(const kxr8853::Values& v) {
    return {boxText(v.rfMHz) + "MHz", boxText(v.pfdMHz) + "MHz", boxText(v.crystalMHz) + "MHz"};
}

SynthLoad synthOnLoad(const kxr8853::Model& m) {
    SynthLoad l;
    l.heading = m.fields.value(F::R0Rx) != 0 ? "Receiver LO Frequency (MHz)" : "RF Output Frequency (MHz)";
    l.boxes = SynthEntries{fmtSingle(m.values.rfMHz, ".000000"), fmtSingle(m.values.pfdMHz, ".000000"),
                           fmtSingle(m.values.crystalMHz, ".000000")};
    l.toggleOn = m.fields.value(F::R1RfDivideBy2) != 0;
    return l;
}

Messages synthReturn(kxr8853::Model& m) { return kxr8859::deviationChange(m).messages; }

Messages calculateAndReturn(kxr8853::Model& m) {
    Messages out = kxr8859::calculateSynth(m, kxr8859::synthOnLoad(m).boxes).messages;
    const Messages back = kxr8859::synthReturn(m);
    out.insert(out.end(), back.begin(), back.end());
    return out;
}

}  // namespace kxr8859
