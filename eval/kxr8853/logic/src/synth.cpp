/*
 * Works out the synthesizer's reference divide, N and FRAC from the typed frequencies and stores
 * them with the figures to display. calculateSynth keeps its results in local variables until the
 * last check has passed, so a refusal leaves the model unchanged. After that it stores the
 * dividers, and a changed crystal also renews the data rate settings and the AFC scaling.
 * inductorClick chains the whole dialog: load the boxes, calculate from them, then renew the FSK
 * deviation.
 */
#include "kxr8853/synth.h"

#include <cmath>

#include "kx/conv.h"
#include "kxeval/numbers.h"
#include "kxr8853/modulation.h"

namespace kxr8853 {

using kxeval::fmtSingle;
using kxeval::refusal;
using kxeval::warning;

namespace {

const char* const kWarning = "Warning";
constexpr int kMinN = 31;

}  // namespace

std::string mhzText(float mhz) { return fmtSingle(mhz, "#0.000") + " MHz"; }

SynthResult calculateSynth(Model& m, const SynthEntries& entries) {
    SynthResult res;
    const auto check = kxeval::checkSynthEntries(entries);
    if (!check.numbers) {
        res.messages = check.messages;
        res.refused = true;
        res.clearBox = check.badBox;
        return res;
    }
    // The check made sure each box fits a single.
    const float rf = kx::ToSingle(check.numbers->rf);
    float pfd = kx::ToSingle(check.numbers->pfd);
    float crystal = kx::ToSingle(check.numbers->crystal);
    const bool rx = m.fields.value(F::R0Rx) != 0;
    const bool external = m.panel.inductor;
    // Messages gathered earlier, such as a warning, stay in the result next to the refusal.
    auto refuse = [&](Message msg) {
        res.messages.push_back(std::move(msg));
        res.refused = true;
        return res;
    };

    bool div2 = false;
    float lo = 0;
    std::string text1;
    if (!external) {
        // The internal inductor decides the divide by two from the frequency alone, band limits
        // excluded. An output of 433.92 MHz needs the synthesizer at 867.84 MHz.
        if (rf > 840.0f && rf < 960.0f) {
            div2 = false;
        } else if (rf > 420.0f && rf < 480.0f) {
            div2 = true;
        } else {
            return refuse(refusal("Frequency outside of VCO Range for Internal VCO inductor! If you are using the "
                                  "KXR8853-1 make sure this is checked on the front panel",
                                  MessageIcon::Stop, kWarning));
        }
        // In receive the local oscillator sits 0.2 MHz, the IF, below the wanted frequency.
        lo = rx ? rf - 0.2f : rf;
        text1 = mhzText(div2 ? 2 * lo : lo);
    } else {
        if (!(rf > 134.9f && rf < 650.1f))
            return refuse(refusal("Frequency outside of VCO Range for KXR8853-1 External VCO Inductor!",
                                  MessageIcon::Stop, kWarning));
        // With the external inductor the panel's toggle decides the divide by two, not the
        // frequency.
        div2 = m.panel.divideBy2Toggle;
        if (div2) {
            // The RF box holds the synthesizer frequency.
            lo = rx ? rf / 2 - 0.2f : rf / 2;
            text1 = mhzText(rx ? 2 * lo : rf);
        } else {
            lo = rx ? rf - 0.2f : rf;
            text1 = mhzText(lo);
        }
    }

    // The PFD and crystal it returns replace the typed ones in everything that follows.
    const auto ref = kxeval::referenceDivide(pfd, crystal, div2, m.fields.spec(F::R1R), res.messages);
    if (!ref) {
        res.refused = true;
        return res;
    }
    pfd = ref->pfd;
    crystal = ref->crystal;
    const std::int16_t r = ref->r;

    float f = rf;
    if (rx) {
        f -= 0.2f;
        // The box holds the doubled frequency here, so an offset of 0.2 MHz at the output is 0.4
        // MHz at the synthesizer.
        if (div2 && external) f -= 0.2f;
    }
    // A PFD far below the RF gives an N the field cannot hold even before any
    // doubling: refused here, before the numbers grow.
    const float quotient = f / pfd;
    // The negated comparison also catches NaN and infinity. Those are shown as 1e9, since
    // converting them to an integer would be undefined.
    if (!(quotient < 256.0f)) {
        const double shown = std::isfinite(quotient) ? std::floor(static_cast<double>(quotient)) : 1e9;
        return refuse(refusal(kxeval::fieldRefusalText(m.fields.spec(F::R0N),
                                                       static_cast<std::int64_t>(std::fmin(shown, 1e9))) +
                                  " Nothing was changed.",
                              MessageIcon::Exclamation));
    }
    // N is the whole number of PFD steps and FRAC the rest in 1/32768 steps. For 868 MHz with a
    // PFD of 10 MHz, N is 86 and the rest of 8 MHz gives FRAC 26214.
    std::int64_t n = static_cast<std::int64_t>(std::floor(static_cast<double>(quotient)));
    std::int64_t frac = 0;
    {
        // Rounding to four decimals removes single precision noise, and a rest that is then not
        // above zero leaves FRAC at 0.
        const float rest = static_cast<float>(kx::Round(static_cast<double>(f - static_cast<float>(n) * pfd), 4));
        if (rest > 0) frac = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(32768.0f * rest / pfd)));
    }

    // UpdatesynthF(PFD, crystal, 15).
    float channel = (static_cast<float>(frac) / 32768.0f + static_cast<float>(n)) * pfd;
    if (rx) {
        channel += 0.2f;
        if (div2 && external) channel += 0.2f;
    }
    if (div2 && !external) {
        // The synthesizer runs at twice the output frequency.
        n *= 2;
        frac *= 2;
    }
    // A FRAC of a whole PFD step or more is the next N (a doubled 32768 is two).
    n += frac / 32768;
    frac %= 32768;
    // An N below the minimum only warns; one that does not fit its field is refused.
    if (n < kMinN)
        res.messages.push_back(warning(kxeval::kMinimumNText, MessageIcon::None));
    if (!m.fields.fits(F::R0N, n))
        return refuse(refusal(kxeval::fieldRefusalText(m.fields.spec(F::R0N), n) + " Nothing was changed.",
                              MessageIcon::Exclamation));

    const bool crystalChanged = m.values.crystalMHz != crystal;
    std::int64_t afc = 0;
    // The scaling is recalculated only for a new crystal, so a value typed in the AFC dialog
    // survives other changes. For 11.0592 MHz it is 758.5, stored as 759.
    if (crystalChanged) {
        afc = static_cast<std::int64_t>(
            std::nearbyint(16777216.0 * 500 / (static_cast<double>(crystal) * 1e6)));
        if (!m.fields.fits(F::R11AfcScaling, afc))
            return refuse(refusal(kxeval::fieldRefusalText(m.fields.spec(F::R11AfcScaling), afc) +
                                      " Nothing was changed.",
                                  MessageIcon::Exclamation));
    }

    // Nothing can be refused from here on.
    m.fields.set(F::R1RfDivideBy2, div2 ? 1 : 0);
    m.panel.divideBy2Toggle = div2;
    m.values.pfdMHz = pfd;
    m.values.crystalMHz = crystal;
    m.values.rfMHz = channel;
    m.values.rawR = r;
    m.values.rawN = static_cast<std::int16_t>(n);
    m.values.rawFrac = static_cast<std::int32_t>(frac);
    m.fields.set(F::R0N, n);
    m.fields.set(F::R0Frac, frac);
    m.fields.set(F::R1R, r);

    res.dividersStored = true;
    SynthDisplay& d = res.display;
    d.rxLo = mhzText(lo);
    d.text1 = text1;
    kxeval::showSynthFrequencies(d, fmtSingle(channel, "#0.00000"), fmtSingle(pfd, "#0.00000"),
                                 fmtSingle(crystal, "#0.00000"));
    d.divideBy2Toggle = div2;
    d.noteVisible = div2;

    if (crystalChanged) {
        // dataRateChange reads the crystal from the model, so it runs after the store above. If it
        // refuses, its message is passed on and the new dividers stay.
        const DataRateResult rate = dataRateChange(m);
        res.messages.insert(res.messages.end(), rate.messages.begin(), rate.messages.end());
        m.fields.set(F::R11AfcScaling, afc);
    }
    d.lblR = std::to_string(r);
    d.lblN = std::to_string(n);
    d.lblF = std::to_string(frac);
    assembleRegisters(m);
    return res;
}

SynthLoad synthOnLoad(Model& m) {
    SynthLoad l;
    l.heading = m.fields.value(F::R0Rx) != 0 ? "Receiver LO Frequency (MHz)" : "RF Output Frequency (MHz)";
    l.toggleEnabled = m.panel.inductor;
    l.externalLabel = m.panel.inductor;
    // A fresh load starts with the toggle off.
    m.panel.divideBy2Toggle = m.panel.inductor && m.fields.value(F::R1RfDivideBy2) == 1;
    l.boxes = SynthEntries{fmtSingle(m.values.rfMHz, ".000000"), fmtSingle(m.values.pfdMHz, ".000000"),
                           fmtSingle(m.values.crystalMHz, ".000000")};
    return l;
}

// The deviation code depends on the PFD and the divide by two, both of which the calculation may
// have changed.
Messages synthReturn(Model& m) {
    if (m.fields.value(F::R2Modulation) != kFsk) return {};
    // deviationChange ends with AssembleRegisters.
    return deviationChange(m).messages;
}

// The panel flag must be set first, because loading and calculating both read it. The deviation is
// renewed and the registers are assembled even when the calculation refuses the old frequency.
Messages inductorClick(Model& m, bool ticked) {
    m.panel.inductor = ticked;
    m.fields.set(F::R1VcoInductor, ticked ? 1 : 0);
    m.fields.set(F::R1VcoBias, ticked ? 3 : 10);
    const SynthLoad load = synthOnLoad(m);
    Messages out = calculateSynth(m, load.boxes).messages;
    const Messages back = synthReturn(m);
    out.insert(out.end(), back.begin(), back.end());
    assembleRegisters(m);
    return out;
}

}  // namespace kxr8853
