#include "kxr8857/synth.h"

#include <cmath>

#include "kx/conv.h"
#include "kxr8857/kxr8857_layout.h"
#include "kxeval/numbers.h"

namespace kxr8857 {

using kxeval::fmt;
using kxeval::fmtSingle;
using kxeval::readBox;
using kxeval::readFormatted;
using kxeval::refusal;
using kxeval::warning;

namespace {

const char* const kTitleWarning = "Warning";


// The three boxes read as numbers. A box that is not a number, not above zero
// or beyond single precision once scaled (RF in Hz, PFD and crystal in kHz)
// is refused with its message.
struct Entries {
    double rf = 0;
    double pfd = 0;
    float crystal = 0;
};

std::optional<Entries> checkEntries(const SynthEntries& e, SynthResult& res) {
    auto c = kxeval::checkSynthEntries(e);
    if (!c.numbers) {
        res.messages.insert(res.messages.end(), c.messages.begin(), c.messages.end());
        res.refused = true;
        // This dialog keeps a refused RF box as typed.
        res.clearBox = c.badBox == SynthBox::Rf ? SynthBox::None : c.badBox;
        return std::nullopt;
    }
    return Entries{c.numbers->rf, c.numbers->pfd, kx::ToSingle(c.numbers->crystal)};
}

// Band and divide-by-2 decision; nothing when RF is outside the VCO range
// (the message is added).
std::optional<bool> bandDivideBy2(double rf, const Kxr8857Fields& fields, const SynthRule& rule, SynthResult& res) {
    if (fields.value(F::R1ExternalInductor) == 0) {
        for (const SynthRule::Band& b : rule.internalBands)
            if (b.rf.holds(rf)) return b.divideBy2;
        res.messages.push_back(refusal(
            "Frequency outside of VCO Range for Internal VCO inductor! Please consult the " + rule.datasheet +
                " datasheet for achievable frequency ranges",
            kxeval::MessageIcon::Stop, kTitleWarning));
        return std::nullopt;
    }
    if (!(rf > rule.externalVco.low && rf < rule.externalVco.high)) {
        res.messages.push_back(refusal("Frequency outside of VCO Range for External VCO Inductor!",
                                       kxeval::MessageIcon::Stop, kTitleWarning));
        return std::nullopt;
    }
    return fields.value(F::R1RfDivideBy2) != 0;
}

std::string mhz(double v) { return fmt(v, "#0.000000") + " MHz"; }

std::string pllMhz(double v, const char* mask) { return fmt(v, mask) + " MHz"; }

// The box texts and their values as the tail stores them.
struct Boxes {
    std::string rf, pfd, crystal;
    double rfMHz = 0;
    double pfdMHz = 0;
    float crystalMHz = 0;
};

// The tail of every calculation once N and FRAC are known: the front panel's
// labels and the shared values from the boxes, the N warning, the Fstep label
// (Calculate only), the fields, the divider labels and the diagram's boxes
// around `synth` (the synthesizer frequency, or the RF box's value when the
// channel was not worked out).
void storeDividers(const Boxes& b, double synth, std::int16_t n, std::int32_t frac, bool divideBy2,
                   bool fromCalculate, Kxr8857Fields& fields, SharedValues& values, SynthResult& res) {
    SynthDisplay& d = res.display;
    d.mainRf = b.rf + "MHz";
    d.mainPfd = b.pfd + "MHz";
    d.mainCrystal = b.crystal + "MHz";
    values.rfMHz = b.rfMHz;
    values.pfdMHz = b.pfdMHz;
    values.crystalMHz = b.crystalMHz;

    if (n < 23)
        res.messages.push_back(warning(
            "Minimum N divide is 23. Please lower the PFD frequency by increasing the R-divide or "
            "changing the XTAL frequency ",
            kxeval::MessageIcon::None));
    if (fromCalculate)
        d.fstep = "Fstep = " + fmt(values.pfdMHz / (divideBy2 ? 65536.0 : 32768.0) * 1e6, "#0.00") + " Hz";

    fields.set(F::R0N, n);
    fields.set(F::R0Frac, frac);
    fields.set(F::R1R, values.rawR);
    values.rawN = n;
    values.rawFrac = frac;
    res.dividersStored = true;
    d.lblR = std::to_string(values.rawR);
    d.lblN = std::to_string(n);
    d.lblF = std::to_string(frac);

    SynthDisplay::PllBoxes pll;
    pll.crystal = fmtSingle(b.crystalMHz, "#0.000000") + " MHz";
    pll.r = *d.lblR;
    pll.pfd = pllMhz(values.pfdMHz, "#0.00000");
    pll.n = *d.lblN;
    pll.synth = pllMhz(synth, "#0.000000");
    pll.vco = pllMhz(2 * synth, "#0.000000");
    pll.loHidden = fromCalculate && fields.value(F::R0Rx) == 0;
    d.pll = pll;
}

// Displays and the common tail once N and FRAC are known.
void finish(double pfd, float crystal, std::int16_t n, std::int32_t frac, bool divideBy2,
            bool showFstep, bool rfBoxFollowsChannel, const std::string& rfBoxIn, const SynthRule& rule,
            Kxr8857Fields& fields, SharedValues& values, SynthResult& res) {
    const bool rx = fields.value(F::R0Rx) != 0;
    const bool external = fields.value(F::R1ExternalInductor) != 0;
    SynthDisplay& d = res.display;

    const double s = (frac / 32768.0 + n) * pfd;
    const double actual = rx ? (divideBy2 ? (s + 0.2) / 2 : s + 0.1) : (divideBy2 ? s / 2 : s);
    d.actualChannel = mhz(actual);
    d.rxLo = mhz(divideBy2 ? s / 2 : s);
    if (external) d.synthesizer = mhz(s);
    d.rfBox = rfBoxFollowsChannel ? fmt(actual, "#0.000000") : rfBoxIn;
    d.pfdBox = fmt(pfd, "#0.00000");
    d.crystalBox = fmtSingle(crystal, "#0.00000");
    if (rule.divideBy2Note) d.noteVisible = divideBy2;

    const Boxes boxes{*d.rfBox, *d.pfdBox, *d.crystalBox, readFormatted(*d.rfBox), readFormatted(*d.pfdBox),
                      kxeval::toSingleOr(readFormatted(*d.crystalBox), crystal)};
    storeDividers(boxes, s, n, frac, divideBy2, showFstep, fields, values, res);
}

// The synthesizer from the desired RF: divide-by-2, N, FRAC, displays, tail.
void updateSynthRf(double rf, double pfd, float crystal, Kxr8857Fields& fields, SharedValues& values,
                   const SynthRule& rule, SynthResult& res) {
    const auto div2 = bandDivideBy2(rf, fields, rule, res);
    if (!div2) return;
    const bool rx = fields.value(F::R0Rx) != 0;

    double f = rx ? rf - 0.1 : rf;
    if (*div2) f *= 2;
    std::int32_t n = 0;
    std::int32_t frac = 0;
    try {
        n = kx::CInt(kx::Int(f / pfd));
        const int decimals = *div2 ? 4 : (rx ? 8 : 7);
        const double r = kx::Round(f - n * pfd, decimals);
        frac = r > 0 ? kx::CLng(32768.0 * (r / pfd)) : 0;
    } catch (const kx::VbError&) {
        n = -1;
    }
    // A remainder that rounds up to a whole PFD step is the next N.
    if (frac >= 32768) {
        frac -= 32768;
        n += 1;
    }
    const auto& nSpec = fields.layout().fields[static_cast<std::size_t>(F::R0N)];
    if (!fields.fits(F::R0N, n) || !fields.fits(F::R0Frac, frac)) {
        res.messages.push_back(refusal(n < 0 || !fields.fits(F::R0Frac, frac) ? "The N divide cannot be calculated for these frequencies; "
                                               "the synthesizer fields keep their values."
                                             : fieldRefusalText(nSpec, n),
                                       kxeval::MessageIcon::Exclamation));
        return;
    }
    if (fields.value(F::R1ExternalInductor) == 0) {
        fields.set(F::R1RfDivideBy2, *div2 ? 1 : 0);
        res.display.divideBy2Toggle = *div2;
    }
    finish(pfd, crystal, static_cast<std::int16_t>(n), frac, *div2, true, false,
           fmt(rf, "#0.000000"), rule, fields, values, res);
}

}  // namespace

const SynthRule& kxr8857SynthRule() {
    static const SynthRule rule = [] {
        SynthRule r;
        r.internalBands = {{{840, 960}, false}, {{420, 480}, true}};
        r.externalVco = {70, 660};
        r.externalDivided = {70, 330};
        r.externalUndivided = {150, 660};
        r.datasheet = "KXR8857";
        r.upperToneDivisor = 263;
        r.lowerToneDivisor = 131.6;
        r.afcScaling = true;
        return r;
    }();
    return rule;
}

SynthEntries synthBoxesOnLoad(const SharedValues& v) {
    return SynthEntries{fmt(v.rfMHz, ".000000"), fmt(v.pfdMHz, ".000000"),
                        fmtSingle(v.crystalMHz, ".000000")};
}

FrequencyLabels showFrequencies(const SharedValues& v) {
    return FrequencyLabels{fmt(v.rfMHz, "#0.00000") + "MHz", fmt(v.pfdMHz, "#0.00000") + "MHz",
                           fmtSingle(v.crystalMHz, "#0.00000") + "MHz"};
}

ToneAndAfc toneAndAfc(float crystalMHz, const SynthRule& rule) {
    ToneAndAfc t;
    const double c = crystalMHz;
    // A divide that cannot be worked out is -1, which no field takes.
    auto divided = [c](const std::optional<double>& divisor) -> std::int64_t {
        if (!divisor) return 0;
        try {
            return kx::CLng(c * 1000 / *divisor);
        } catch (const kx::VbError&) {
            return -1;
        }
    };
    t.upperTone = divided(rule.upperToneDivisor);
    t.lowerTone = divided(rule.lowerToneDivisor);
    try {
        t.afcScaling = kx::CLng(kx::Divide(16777216.0 * 500, c * 1e6));
    } catch (const kx::VbError&) {
        t.afcScaling = -1;
    }
    return t;
}

namespace {

// What the rule sets from one crystal (tones, AFC scaling), all or none; the
// first that does not fit when none.
std::optional<FieldWrite> storeTones(float crystalMHz, const SynthRule& rule, Kxr8857Fields& fields) {
    const ToneAndAfc t = toneAndAfc(crystalMHz, rule);
    std::vector<FieldWrite> writes;
    if (rule.ifbwTones)
        writes = ifbwToneWrites(*rule.ifbwTones, ifbwToneRow(*rule.ifbwTones, fields.value(F::R4IfBandwidth)),
                                crystalMHz);
    if (rule.upperToneDivisor) writes.push_back(write(F::R6UpperTone, t.upperTone));
    if (rule.lowerToneDivisor) writes.push_back(write(F::R6LowerTone, t.lowerTone));
    if (rule.afcScaling) writes.push_back(write(F::R10AfcScaling, t.afcScaling));
    if (writes.empty()) return std::nullopt;
    return fields.setAll(writes);
}

}  // namespace

SynthResult calculateSynth(const SynthEntries& entries, Kxr8857Fields& input, SharedValues& stored,
                           const SynthRule& rule) {
    SynthResult res;
    const auto e = checkEntries(entries, res);
    if (!e) return res;
    // Worked out on copies and kept only when no part of it is refused, so
    // raw R, the R field, N, FRAC, the shared frequencies and the tones always
    // come from one calculation.
    Kxr8857Fields fields = input;
    SharedValues values = stored;
    const double rf = e->rf;
    double pfd = e->pfd;
    float crystal = e->crystal;

    const bool div2Now = fields.value(F::R1RfDivideBy2) != 0;
    if ((!div2Now && pfd < 2.35) || (div2Now && pfd < 1.2))
        res.messages.push_back(warning(kxeval::kPfdTooLowText, kxeval::MessageIcon::Stop, kTitleWarning));

    if (crystal > 40 || static_cast<float>(pfd) > crystal) {
        res.messages.push_back(warning(kxeval::kInvalidCrystalText, kxeval::MessageIcon::Stop, kTitleWarning));
        crystal = static_cast<float>(pfd);
    }

    // crystal >= PFD > 0 here, so R is at least 1.
    std::int32_t r = -1;
    try {
        r = kx::CInt(static_cast<double>(crystal) / pfd);
    } catch (const kx::VbError&) {
    }
    const auto& rSpec = fields.layout().fields[static_cast<std::size_t>(F::R1R)];
    bool dividersOk = true;
    if (r < 1 || !fields.fits(F::R1R, r)) {
        res.messages.push_back(refusal(r < 1 ? "The R divide cannot be calculated for these frequencies; "
                                               "the synthesizer fields keep their values."
                                             : fieldRefusalText(rSpec, r),
                                       kxeval::MessageIcon::Exclamation));
        dividersOk = false;
    } else {
        values.rawR = static_cast<std::int16_t>(r);
        if (std::fabs(static_cast<double>(static_cast<float>(crystal / static_cast<float>(r))) - pfd) > 0.001) {
            res.messages.push_back(
                warning("Crystal frequency should be an integer multiple of PFD ", kxeval::MessageIcon::Exclamation));
            pfd = static_cast<double>(crystal) / r;
        }
    }

    if (dividersOk && fields.value(F::R1ExternalInductor) != 0) {
        const bool toggle = fields.value(F::R1RfDivideBy2) != 0;
        if (!(toggle ? rule.externalDivided : rule.externalUndivided).holds(rf)) {
            res.messages.push_back(refusal("Cannot acheive specified RF Channel Frequency. Refer to " +
                                               rule.datasheet + " datasheet for RF Frequency limits",
                                           kxeval::MessageIcon::None));
            dividersOk = false;
        }
    }
    if (dividersOk) updateSynthRf(rf, pfd, crystal, fields, values, rule, res);

    if (!kxeval::anyRefusal(res.messages)) {
        // What the rule sets from the crystal follows it in every case.
        const auto bad = storeTones(values.crystalMHz, rule, fields);
        if (!bad) {
            input = fields;
            stored = values;
            return res;
        }
        res.messages.push_back(refusal(fieldRefusalText(fields.layout().fields[bad->field], bad->value) +
                                           " The synthesizer settings were not changed.",
                                       kxeval::MessageIcon::Exclamation));
    }
    // Refused: nothing of this calculation is kept. The tones are worked out
    // again from the crystal frequency in force, which gives what they hold.
    res.dividersStored = false;
    res.display = SynthDisplay{};
    (void)storeTones(stored.crystalMHz, rule, input);
    return res;
}

SynthResult stepFrac(bool up, const FracStepEntries& entries, Kxr8857Fields& fields, SharedValues& values,
                     const SynthRule& rule) {
    SynthResult res;
    const auto nText = readBox(entries.lblN);
    const auto fText = readBox(entries.lblF);
    if (entries.lblN.empty() || entries.lblF.empty() || !nText || !fText) {
        res.refused = true;
        return res;
    }
    std::int32_t n = 0;
    std::int32_t frac = 0;
    try {
        n = kx::CInt(*nText);
        frac = kx::CInt(*fText);
    } catch (const kx::VbError&) {
        res.refused = true;
        return res;
    }
    if (up) {
        if (frac >= rule.fracMax) {
            frac = rule.fracMin;
            ++n;
        } else {
            ++frac;
        }
    } else {
        if (frac <= rule.fracMin) {
            frac = rule.fracMax;
            --n;
        } else {
            --frac;
        }
    }
    const auto& nSpec = fields.layout().fields[static_cast<std::size_t>(F::R0N)];
    if (!fields.fits(F::R0N, n)) {
        res.messages.push_back(refusal(fieldRefusalText(nSpec, n), kxeval::MessageIcon::Exclamation));
        res.refused = true;
        return res;
    }
    const auto e = checkEntries(entries.boxes, res);
    if (!e) return res;

    // Outside the rule's F-step range the channel is not worked out again;
    // N and FRAC are stored all the same.
    if (fields.value(F::R1ExternalInductor) != 0 && rule.fStepRange && !rule.fStepRange->holds(e->rf)) {
        const Boxes boxes{entries.boxes.rf, entries.boxes.pfd, entries.boxes.crystal, e->rf, e->pfd, e->crystal};
        storeDividers(boxes, e->rf, static_cast<std::int16_t>(n), frac, fields.value(F::R1RfDivideBy2) != 0,
                      false, fields, values, res);
        return res;
    }
    // Outside the band the step is refused whole: N, FRAC, their labels and
    // the raw values stay as they were.
    const auto div2 = bandDivideBy2(e->rf, fields, rule, res);
    if (!div2) return res;
    if (fields.value(F::R1ExternalInductor) == 0) {
        fields.set(F::R1RfDivideBy2, *div2 ? 1 : 0);
        res.display.divideBy2Toggle = *div2;
    }
    finish(e->pfd, e->crystal, static_cast<std::int16_t>(n), frac, *div2, false, true, {}, rule, fields, values,
           res);
    return res;
}

}  // namespace kxr8857
