/*
 * Turns the typed data rate and deviation into register fields, shared clock values and label
 * texts. A deviation entry is converted first and the data rate is then worked out from the
 * deviation in force, because the demodulator divide and correlator K both depend on it. Field
 * writes for a rate are collected in a list and stored together, and the shared values follow only
 * once the fields have accepted them. Refusals come back as messages, while an entry still being
 * typed ends quietly with nothing changed.
 */
#include "kxr8857/datarate.h"

#include <cmath>
#include <limits>
#include <vector>

#include "kx/conv.h"
#include "kxeval/rate_messages.h"
#include "kxr8857/kxr8857_layout.h"
#include "kxr8857/receiver.h"
#include "kxeval/numbers.h"

namespace kxr8857 {

using kxeval::fmt;
using kxeval::fmtSingle;
using kxeval::readBox;
using kxeval::jitterWarning;
using kxeval::kDeviationTooLarge;
using kxeval::refusal;

namespace {

const char* const kTooLow =
    "Desired datrate is too low for the given xtal. Minimum datarate is XTAL/12,240. Please re-adjust.";
const char* const kTooHigh =
    "Desired datarate is too high for the given xtal: the clock recovery divide would be 0. "
    "Please re-adjust.";
const char* const kAboveMaximum = "Desired datarate is too high. Maximum datarate is 75 kbps. Please re-adjust.";
const char* const kCannotCalculate = "The data rate cannot be calculated for these settings. Nothing was changed.";

constexpr int kMaxDemodDivide = 15;

// Rounding to single at these exact points is part of the result: dropping one can move a value
// across a rounding boundary and change a divider.
float single(double x) { return kx::ToSingle(x); }
std::int32_t nearest(double x) { return kx::CLng(x); }

// The deviation box while it is being typed: nothing when it is not a number
// yet or reads 0 ("0", "0." on the way to "0.5"). Both leave everything as it
// was, without a message, and stop the data rate as well.
std::optional<double> readDeviation(const std::string& text) {
    // Both callers treat an empty result as "stop without a message", so zero must not reach them
    // as a value; it would later become a divisor.
    const auto v = readBox(text);
    if (!v || *v == 0) return std::nullopt;
    return v;
}

}  // namespace

// Nudges a 4FSK K towards a value where K, or (K + 1) / 4 rounded, is a multiple of 4. It tries
// one below first and, if that fails too, goes to one above the original: 5 becomes 4, while 11
// tries 10 and ends at 12. A K that already qualifies, such as 14 (15 / 4 rounds to 4), is
// returned unchanged.
std::int32_t adjustK4fsk(std::int32_t k) {
    auto q = [](std::int32_t v) { return kx::CLng((v + 1) / 4.0); };
    if (k % 4 != 0 && q(k) % 4 != 0) k -= 1;
    if (k % 4 != 0 && q(k) % 4 != 0) k += 2;
    return k;
}

// Works in three stages: choose the clock dividers, derive the demodulator settings from them,
// then store everything at once. Nothing in fields or values changes before setAll accepts the
// list, so each early return leaves the previous rate fully in force.
DataRateResult dataRateChange(const ModulationEntries& entries, Kxr8857Fields& fields, SharedValues& values) {
    DataRateResult res;
    const std::string& rateText = entries.dataRate;
    if (rateText.empty() || rateText.size() > 6 || !kx::IsNumeric(rateText)) return res;
    // A deviation the deviation method refused leaves the actual deviation in
    // force, which the calculation below uses; only a box still being typed stops it.
    if (!readDeviation(entries.deviation)) return res;
    const auto rate = readBox(rateText);
    if (!rate || *rate == 0) return res;
    if (*rate < 0) {
        res.messages.push_back(refusal(kTooLow));
        return res;
    }
    if (*rate > 75) {
        // Up to what a number can hold this is quietly ignored like any rate
        // above 75; beyond it the box would otherwise look accepted.
        if (*rate > static_cast<double>(std::numeric_limits<float>::max()))
            res.messages.push_back(kxeval::entryRefusal(kAboveMaximum));
        return res;
    }

    try {
        const float r = single(*rate);
        const float x = values.crystalMHz;
        const float a = values.actualDeviationKHz;
        // The deviation method never leaves an actual deviation of 0, and the
        // synthesizer never a crystal of 0; should either arrive, refuse.
        if (!(x > 0) || !(a > 0)) {
            res.messages.push_back(kxeval::entryRefusal(kCannotCalculate));
            return res;
        }
        const auto demod = static_cast<std::int32_t>(fields.value(F::R4Demodulator));

        std::vector<FieldWrite> w;
        // A 19.68 MHz crystal gives 19680 / 50 = 393.6, so 394; the cap of 511 keeps large
        // crystals from having the whole calculation refused.
        w.push_back(write(F::R5IfFilterDivider, std::min(nearest(x * 1000.0 / 50), 511)));
        w.push_back(write(F::R3BbosDivide, x > 16 ? 2 : (x > 8 ? 1 : 0)));

        // Both searches only raise d; past 15 the result is refused anyway.
        const double fdev = demod == 3 ? 16 : (demod == 2 ? 8 : 4);
        // The first search keeps the expected discriminator value at or below 600: with K near 100
        // / a, clock x K / 0.4 equals clock in kHz / (4a), and fdev is 8 or 16 where K is halved
        // or quartered. At 19.68 MHz, 2 kHz and demodulator 1, d = 4 gives 615 and d = 5 gives
        // 492. The second search raises d further until a clock recovery divide of at most 255 can
        // reach a rate this low.
        int d = 1;
        while (d <= kMaxDemodDivide && single(static_cast<double>(x) / d) * 1000.0 / (a * fdev) > 600) ++d;
        while (d <= kMaxDemodDivide && single(x * 1000.0 / (d * 255.0 * 32)) > r) ++d;
        if (d > kMaxDemodDivide) {
            res.messages.push_back(refusal(kTooLow));
            return res;
        }
        float demodClock = single(static_cast<double>(x) / d);
        // The clock recovery clock should run at 32 times the data rate. For 9.6 kbps and a 3.936
        // MHz demodulator clock, 3936 / 307.2 = 12.8 gives a divide of 13.
        std::int32_t c = kx::CInt(kx::Round(single(demodClock * 1e6 / (r * 32.0 * 1000))));
        if (c <= 0) {
            res.messages.push_back(kxeval::entryRefusal(kTooHigh));
            return res;
        }
        float cdrClock = single(x * 1000.0 / (c * d));
        const double target = 32.0 * r;
        double e = std::fabs(cdrClock - target) / target;
        // More than 3% off the target, so larger demodulator divides are tried until one comes
        // closer. At 19.68 MHz and 38.4 kbps, d = 5 with c = 3 gives 1312 kHz against 1228.8, 6.8%
        // off; 6 and 7 are worse, and d = 8 with c = 2 gives 1230 kHz, 0.1% off.
        if (e > 0.03) {
            int d2 = d;
            float clock2 = demodClock;
            std::int32_t c2 = c;
            // The value 99 marks a failed search: it ends the loop and also blocks the acceptance
            // test below, even if the last candidate was close.
            while (e != 99 && e > 0.03) {
                ++d2;
                clock2 = single(x / static_cast<double>(d2));
                c2 = kx::CInt(kx::Round(single(clock2 * 1e6 / (r * 32.0 * 1000))));
                if (c2 == 0) {
                    // No clock-recovery divide exists here: the search has failed.
                    res.messages.push_back(jitterWarning());
                    e = 99;
                    break;
                }
                const float cdr2 = single(clock2 * 1000.0 / c2);
                e = std::fabs(cdr2 - target) / target;
                if (c2 > 255 || d2 > kMaxDemodDivide) {
                    res.messages.push_back(jitterWarning());
                    e = 99;
                }
                // A divide of 1 ends the search as failed however small its error, since a larger
                // d2 could only lower c2 further.
                if (c2 == 1) {
                    res.messages.push_back(jitterWarning());
                    e = 99;
                }
            }
            // After a failed search d, c and demodClock keep the first choice, so the rate is
            // still stored, accompanied by the jitter warning.
            if (c2 <= 255 && d2 <= kMaxDemodDivide && c2 != 0 && e != 99) {
                d = d2;
                demodClock = clock2;
                c = c2;
            }
            cdrClock = single(x * 1000.0 / (d * c));
        }
        w.push_back(write(F::R3DemodDivide, d));
        w.push_back(write(F::R3CdrDivide, c));
        // The rate really achieved, in kbps, which may differ from the typed one: 2460 / (2 x 32)
        // shows 38.4375 for an entry of 38.4.
        res.lblRxClk = fmt(demodClock * 1000.0 / (c * 32.0), "#0.0000");
        w.push_back(write(F::R3SeqDivide, std::min(nearest(x * 1e6 / 100000), 255)));

        const double fpd = demod == 2 ? 1.0 : (demod == 3 ? 0.8 : 0.75);
        // Rounding down and adding 1 puts the bandwidth just above the wanted fpd x rate. For 9.6
        // kbps, fpd 0.75 and a 3936 kHz clock, 11.77 becomes 12, which the label shows as about
        // 7.34 kHz against 7.2 wanted.
        const std::int32_t p = kx::CLng(kx::Int(1024 * fpd * 6.2832 * r / (demodClock * 1000.0))) + 1;
        w.push_back(write(F::R4PostDemod, p));
        res.lblDemodBw = fmtSingle(single(p * static_cast<double>(demodClock) * 1000.0 / (1024 * 6.2832)), "#0.0000");

        std::int16_t k = values.correlatorK;
        std::int16_t mult = values.discriminatorMultiplier;
        // Only queues the write; whether the value fits its field is decided by setAll. K = 50 at
        // 3.936 MHz gives 492.
        auto discriminator = [&](std::int32_t kv) {
            w.push_back(write(F::R4Discriminator, nearest(single(demodClock * static_cast<double>(kv)) * 1e6 / 400000)));
        };
        // Clears the R13 settings left by another demodulator. The threshold is optional because
        // demodulator 3 queues its own value.
        auto zeroR13 = [&](bool threshold) {
            if (threshold) w.push_back(write(F::R13Threshold, 0));
            for (F f : {F::R13Viterbi, F::R13PathMemory, F::R13ThreeFsk, F::R13ThreeFskCdrThreshold,
                        F::R13ThreeFskPreamble})
                w.push_back(write(f, 0));
        };
        if (demod == 1) {
            k = kx::CInt(100.0 / a);
            mult = 1;
            discriminator(k);
            kParityWrites(k, w);
            zeroR13(true);
        } else if (demod == 2) {
            k = kx::CInt(100.0 / (2.0 * a));
            mult = 2;
            discriminator(k);
            kParityWrites(k, w);
            w.push_back(write(F::R13Threshold, kx::CLng(kx::Round(single(k * static_cast<double>(a) * 57 / 100)))));
            w.push_back(write(F::R13ThreeFskPreamble, 15));
            w.push_back(write(F::R13ThreeFskCdrThreshold,
                              kx::CLng(kx::Round(single(k * static_cast<double>(a) * 62 / 100)))));
            w.push_back(write(F::R13Viterbi, entries.viterbi ? 1 : 0));
            // A negative index means no list choice, so the path memory field keeps its present
            // value.
            if (entries.pathMemory >= 0) w.push_back(write(F::R13PathMemory, entries.pathMemory));
            w.push_back(write(F::R13ThreeFsk, 1));
        } else if (demod == 3) {
            k = kx::CInt(adjustK4fsk(kx::CInt(100.0 / (4.0 * a))));
            mult = 4;
            discriminator(k);
            // Demodulator 3 uses only the parity of K itself, so the half-parity field is cleared
            // here instead of calling kParityWrites.
            w.push_back(write(F::R4KHalfParity, 0));
            w.push_back(write(F::R4KParity, k % 2 != 0 ? 1 : 0));
            zeroR13(false);
            w.push_back(write(F::R13Threshold, kx::CLng(kx::Round(single(a * 3.0 * k * 78 / 100)))));
        } else {
            // Without a correlator demodulator K is 0, which later code must not use as a divisor;
            // the R13 fields are left as they are.
            k = 0;
            mult = 1;
            w.push_back(write(F::R4Discriminator, 0));
            w.push_back(write(F::R4KParity, 0));
            w.push_back(write(F::R4KHalfParity, 0));
        }

        if (const auto bad = fields.setAll(w)) {
            res.messages.push_back(kxeval::Message{kxeval::MessageKind::Refusal,
                                           fieldRefusalText(fields.layout().fields[bad->field], bad->value),
                                           kxeval::MessageIcon::Exclamation, std::nullopt, false});
            // The labels were filled in before the fields were checked, so they are withdrawn to
            // keep the window showing the rate still in force.
            res.lblRxClk.reset();
            res.lblDemodBw.reset();
            return res;
        }
        // Updated only after the fields were accepted, so the shared clocks and K always match the
        // stored dividers.
        values.demodClockMHz = demodClock;
        values.cdrClockKHz = cdrClock;
        values.correlatorK = k;
        values.discriminatorMultiplier = mult;
        res.calculated = true;
    } catch (const kx::VbError&) {
        // An overflow anywhere above: nothing was stored.
        res.messages.push_back(kxeval::Message{kxeval::MessageKind::Refusal, kCannotCalculate, kxeval::MessageIcon::Exclamation,
                                       std::nullopt, false});
        res.lblRxClk.reset();
        res.lblDemodBw.reset();
        res.calculated = false;
    }
    return res;
}

// The data rate runs even after a refused deviation, but not when the box is empty, too long or
// not yet a usable number.
DeviationResult deviationChange(const ModulationEntries& entries, Kxr8857Fields& fields, SharedValues& values) {
    DeviationResult res;
    const std::string& text = entries.deviation;
    if (text.empty() || text.size() > entries.deviationChars) return res;
    const auto dev = readDeviation(text);
    if (!dev) return res;

    // Each refusal keeps the deviation code and the actual deviation in force;
    // the data rate still runs on them.
    try {
        // The deviation step in Hz, about 300.3 at a PFD of 19.68 MHz. An entry of 2 kHz gives
        // 6.66, so code 7 and an actual deviation of 2.1021 kHz, which is what later calculations
        // use.
        const float step = single(1e6 * values.pfdMHz / 65536);
        const auto tooSmall = [&] {
            // Code 1 is the smallest deviation the PFD frequency allows.
            res.messages.push_back(kxeval::entryRefusal("Deviation frequency too small. The smallest deviation at this PFD "
                                           "frequency is " +
                                           fmtSingle(single(step / 1000.0), "#0.0000") + " kHz."));
        };
        if (*dev < 0) {
            tooSmall();
        } else if (*dev > 100) {
            res.messages.push_back(refusal(kDeviationTooLarge));
        } else {
            const std::int16_t code = kx::CInt(kx::Divide(*dev * 1000.0, step));
            const float actual = single(code * static_cast<double>(step) / 1000);
            // The divide-by-2 halves the deviation along with the carrier, so the field gets twice
            // the code while the actual deviation stays that of the single code.
            const std::int32_t fieldCode = fields.value(F::R1RfDivideBy2) != 0 ? 2 * code : code;
            if (code == 0) {
                // Below half a step: a code of 0 would leave no deviation to
                // work with, for this entry and every later rate.
                tooSmall();
            } else if (fields.set(F::R2Deviation, fieldCode)) {
                values.actualDeviationKHz = actual;
                res.lblFskDev = fmtSingle(actual, "#0.0000");
            } else {
                // A code that does not fit the deviation field is a deviation too large for this PFD.
                res.messages.push_back(refusal(kDeviationTooLarge));
            }
        }
    } catch (const kx::VbError&) {
        res.messages.push_back(refusal(kDeviationTooLarge));
    }
    // Must follow the deviation update, since it reads actualDeviationKHz.
    res.dataRate = dataRateChange(entries, fields, values);
    // The rate's messages are copied behind the deviation's own and also remain in res.dataRate,
    // so a caller showing both lists would repeat them.
    res.messages.insert(res.messages.end(), res.dataRate.messages.begin(), res.dataRate.messages.end());
    return res;
}

}  // namespace kxr8857
