/*
 * Supports image-rejection calibration in two parts. The first places a test tone on an odd
 * multiple of the demod clock. The second searches for the gain and phase with the lowest RSSI:
 * runIrSearch calls probeIrPoint on each pass, which writes R5 and reads the RSSI at the current
 * point and one step along each axis, and the differences steer the next point. Both parts work
 * through the shared register fields, so temporary changes there must be put back.
 */
#include "kxr8857/ircal.h"

#include <algorithm>
#include <cmath>

#include "kx/conv.h"
#include "kxr8857/kxr8857_layout.h"
#include "kxr8857/readback.h"
#include "kxeval/numbers.h"

namespace kxr8857 {

namespace {

kxeval::Message refusal(std::string text) {
    return kxeval::Message{kxeval::MessageKind::Refusal, std::move(text), kxeval::MessageIcon::Exclamation, std::nullopt, false};
}

// A box holding a whole number within [lo, hi].
std::optional<int> wholeIn(std::string_view text, int lo, int hi) {
    const std::optional<double> v = kxeval::readBox(text);
    if (!v || *v != std::floor(*v) || *v < lo || *v > hi) return std::nullopt;
    return static_cast<int>(*v);
}

}  // namespace

std::int32_t nearestOddMultiple(double rfMHz, double clockMHz) {
    const double ratio = rfMHz / clockMHz;
    auto n = static_cast<std::int32_t>(kx::Round(ratio));
    if (n % 2 == 0) n += ratio >= n ? 1 : -1;
    return n;
}

IrRfPlan planImageTone(const IrRfEntries& entries, float crystalMHz, float demodClockMHz, double rfMHz) {
    IrRfPlan p;
    // Singles as the decimals they show: 19.68 / 3 places the tone at 6.56 MHz steps.
    double c = kxeval::singleAsDecimal(demodClockMHz);
    if (entries.overrideDivide) {
        if (entries.dividerIndex < 0 || entries.dividerIndex > 14) {
            p.messages.push_back(refusal("Choose a Demod Divider (1 to 15) to override the calculated demod divide."));
            return p;
        }
        // The list index starts at 0 and the divider at 1, so index 2 divides by 3.
        c = kxeval::singleAsDecimal(crystalMHz) / (entries.dividerIndex + 1);
        p.clockText = kxeval::fmt(c, "0.0000") + " MHz";
    }
    // The first test also catches NaN and must come before the divisions. The 2e9 limit keeps the
    // multiple within 32 bits.
    if (!(c > 0) || !std::isfinite(rfMHz / c) || rfMHz / c > 2e9) {
        p.messages.push_back(refusal("The demod clock does not allow the image tone to be placed."));
        return p;
    }
    p.clockMHz = c;
    p.rfBox = kxeval::fmt(c * nearestOddMultiple(rfMHz, c), ".000000");
    return p;
}

void selectInternalIrSource(Kxr8857Fields& fields) {
    fields.setAll({write(F::R6IrCalSource, 3), write(F::R6FineCalEnable, 0)});
}

std::string irChannelText(double rfMHz) { return kxeval::fmt(rfMHz, "0.000000") + " MHz"; }
std::string irImageText(double rfMHz) { return kxeval::fmt(rfMHz - 0.2, "0.000000") + " MHz"; }

// Gain and phase are stored as sign and magnitude: a gain of -5 sets the sign bit to 1 and the
// magnitude to 5.
void setIrPoint(Kxr8857Fields& fields, int gain, int phase, int mode) {
    fields.setAll({write(F::R5IrGainSign, gain < 0 ? 1 : 0), write(F::R5IrGainMagnitude, std::abs(gain)),
                   write(F::R5IrPhaseSign, phase < 0 ? 1 : 0), write(F::R5IrPhaseMagnitude, std::abs(phase)),
                   write(F::R5IrMode, mode)});
}

std::optional<double> readIrRssi(RegisterModel& model, const CalibrationPorts& ports) {
    Kxr8857Fields& f = model.fields;
    // The user's readback choice is saved here and restored before the result is checked, so a
    // failed read does not leave the RSSI settings behind.
    const std::uint32_t mode = f.value(F::R7ReadbackMode), select = f.value(F::R7AdcSelect),
                        enable = f.value(F::R7ReadbackEnable);
    f.setAll({write(F::R7ReadbackMode, 1), write(F::R7AdcSelect, 0), write(F::R7ReadbackEnable, 1)});
    const bool reached = ports.write(kSelectReadback) && model.readbackReached;
    f.setAll({write(F::R7ReadbackMode, mode), write(F::R7AdcSelect, select), write(F::R7ReadbackEnable, enable)});
    if (!reached) return std::nullopt;
    const RssiReading r = decodeRssi(model.readbackWord);
    // The raw readback word is replaced by the decoded ADC value.
    model.readbackWord = r.adc;
    return shownRssi(r);
}

// Measures the point, then gain + 1, then phase + 1. The first failed write or read ends it with
// no result. The fields stay at the last point tried, so the caller has to set them afterwards.
std::optional<IrProbe> probeIrPoint(int gain, int phase, int mode, RegisterModel& model,
                                    const CalibrationPorts& ports) {
    // One point: into R5, R5 to the board (else the chip never sees it), then its RSSI.
    auto one = [&](int g, int p) -> std::optional<float> {
        setIrPoint(model.fields, g, p, mode);
        ports.assemble();
        if (!ports.write(5)) return std::nullopt;
        const std::optional<double> rssi = readIrRssi(model, ports);
        if (!rssi) return std::nullopt;
        return static_cast<float>(*rssi);
    };
    const std::optional<float> c = one(gain, phase);
    if (!c) return std::nullopt;
    const std::optional<float> g = one(gain + 1, phase);
    if (!g) return std::nullopt;
    const std::optional<float> p = one(gain, phase + 1);
    if (!p) return std::nullopt;
    return IrProbe{*c, *g, *p};
}

IrSearchResult runIrSearch(const IrSearchEntries& e, RegisterModel& model, const CalibrationPorts& ports) {
    IrSearchResult res;
    // The upper start limits, 30 for gain and 14 for phase, leave room for the extra step that
    // each probe adds.
    const std::optional<int> g0 = wholeIn(e.gainInit, kIrGainMin, kIrGainMax);
    const std::optional<int> p0 = wholeIn(e.phaseInit, kIrPhaseMin, kIrPhaseMax);
    const std::optional<int> iterations = wholeIn(e.iterations, 1, 32767);
    const std::optional<int> suboptimal = wholeIn(e.suboptimal, 1, 32767);
    if (!g0) res.messages.push_back(refusal("The initial gain must be a whole number from -31 to 30."));
    if (!p0) res.messages.push_back(refusal("The initial phase must be a whole number from -15 to 14."));
    if (!iterations || !suboptimal)
        res.messages.push_back(refusal("The iteration and suboptimal limits must be whole numbers from 1 to 32767."));
    if (!res.messages.empty()) return res;
    res.ran = true;

    Kxr8857Fields& f = model.fields;
    const F irFields[] = {F::R5IrPhaseMagnitude, F::R5IrPhaseSign, F::R5IrGainMagnitude, F::R5IrGainSign,
                          F::R5IrMode};
    // Copy of the five R5 search fields, put back when a probe fails.
    std::uint32_t before[5];
    for (int i = 0; i < 5; ++i) before[i] = f.value(irFields[i]);
    const int mode = e.modeIndex == 1 ? 1 : 0;

    int g = *g0, p = *p0;
    // Starting at 0 means that only a negative RSSI can count as a best point. If none is found,
    // res.best stays empty and the last g and p are used.
    float best = 0;
    int k = 0, s = 0;
    bool done = false;
    while (!done) {
        ++res.passes;
        const std::optional<IrProbe> probe = probeIrPoint(g, p, mode, model, ports);
        if (!probe) {
            for (int i = 0; i < 5; ++i) f.set(irFields[i], before[i]);
            ports.assemble();
            res.messages.push_back(refusal(
                "The image-rejection search stopped: a readback did not reach the board. Register 5 is as it was "
                "before the search."));
            res.gain = g;
            res.phase = p;
            res.iterations = k;
            return res;
        }
        const float c = probe->centre;
        const float dG = c - probe->gainStep;
        const float dP = c - probe->phaseStep;
        // g and p move before the comparison below, so the measured point is kept for res.best.
        const int cg = g, cp = p;
        // A positive difference means the step lowered the RSSI, so the search moves that way;
        // zero or less moves back. An axis moves unless the other's difference is more than 2
        // larger. With dG = 3 and dP = 0.5 only the gain moves, since 2.5 is less than 3.
        if (dG + 2.0f >= dP) g = std::clamp(g + (dG > 0 ? 1 : -1), kIrGainMin, kIrGainMax);
        if (dP + 2.0f >= dG) p = std::clamp(p + (dP > 0 ? 1 : -1), kIrPhaseMin, kIrPhaseMax);
        if (c < best) {
            best = c;
            res.best = IrPoint{cg, cp, static_cast<double>(c)};
            ++k;
            s = 0;
            if (k >= *iterations) done = true;
        } else {
            // s counts passes in a row without a new best and is reset by each improvement. The
            // pass that reaches the suboptimal limit ends the search without raising k, so passes
            // can be one more than iterations.
            ++s;
            if (s < *suboptimal) {
                ++k;
                if (k >= *iterations) done = true;
            } else {
                done = true;
            }
        }
    }
    res.completed = true;
    res.gain = g;
    res.phase = p;
    res.iterations = k;
    // Both stop rules leave the point where the lowest RSSI was measured.
    if (res.best)
        setIrPoint(f, res.best->gain, res.best->phase, mode);
    else
        setIrPoint(f, g, p, mode);
    ports.assemble();
    return res;
}

}  // namespace kxr8857
