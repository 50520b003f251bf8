/*
 * Turns the data rate, deviation, demodulator and modulation choices into register fields and
 * display texts. dataRateChange and deviationChange collect their field writes in a list, store it
 * whole, and update the model's values and labels after the store succeeds. They depend on each
 * other through those values: the discriminator needs the demodulator clock from the one and the
 * actual deviation from the other. chooseModulation sets the modulation and demodulator fields
 * first and then runs these calculations, because they read both fields.
 */
#include "kxr8853/modulation.h"

#include <cmath>
#include <vector>

#include "kx/conv.h"
#include "kxeval/numbers.h"
#include "kxeval/rate_messages.h"

namespace kxr8853 {

using kxeval::FieldWrite;
using kxeval::fmtSingle;
using kxeval::readBox;
using kxeval::refusal;
using kxeval::write;

namespace {

const char* const kCannotCalculate = "The data rate cannot be calculated for these settings. Nothing was changed.";
const char* const kTooLarge = kxeval::kDeviationTooLarge;

constexpr float kTwoPi = 6.2832f;

// The K parity bits of the correlator.
void kBits(std::int32_t k, std::vector<FieldWrite>& w) {
    // The second bit tells whether half of K, or of K + 1 when K is odd, is odd. K 4 gives 0 and
    // 0, K 6 gives 0 and 1, K 5 gives 1 and 1, and K 3 gives 1 and 0.
    if (k % 2 == 0) {
        w.push_back(write(F::R6KParity, 0));
        w.push_back(write(F::R6KHalfParity, (k / 2) % 2 != 0 ? 1 : 0));
    } else {
        w.push_back(write(F::R6KParity, 1));
        w.push_back(write(F::R6KHalfParity, ((k + 1) / 2) % 2 != 0 ? 1 : 0));
    }
}

void appendDiscriminator(const Model& m, float actualDeviation, float demodClock, std::vector<FieldWrite>& w) {
    const auto more = discriminatorWrites(m, actualDeviation, demodClock);
    w.insert(w.end(), more.begin(), more.end());
}

// Stores every write or none; a refusal names the first that does not fit.
bool store(Model& m, const std::vector<FieldWrite>& w, Messages& out) {
    if (const auto bad = m.fields.setAll(w)) {
        out.push_back(kxeval::entryRefusal(kxeval::fieldRefusalText(m.fields.layout().fields[bad->field], bad->value) +
                                  " Nothing was changed.",
                              MessageIcon::Exclamation));
        return false;
    }
    return true;
}

}  // namespace

// K is 200 kHz over the deviation, rounded to a whole number, and the discriminator is the clock
// in Hz times K over 800000. A deviation of 2.7 kHz gives K 74, and with an 11.0592 MHz clock
// 1022.98, stored as 1023.
std::optional<Discriminator> discriminatorFor(float actualDeviationKHz, float demodClockMHz) {
    // Written as a negated comparison so that a NaN is turned away together with zero and negative
    // deviations, before the division.
    if (!(actualDeviationKHz > 0)) return std::nullopt;
    try {
        Discriminator d;
        d.k = kx::CInt(200.0f / actualDeviationKHz);
        d.value = kx::CLng(demodClockMHz * 1e6f * static_cast<float>(d.k) / 800000.0f);
        return d;
    } catch (const kx::VbError&) {
        // A deviation so small that K is no 16-bit number: the discriminator it
        // asks for (capped for the message) is far beyond its field, so the store refuses it.
        const double k = 200.0 / static_cast<double>(actualDeviationKHz);
        Discriminator d;
        d.k = 0;
        d.value = static_cast<std::int32_t>(std::fmin(static_cast<double>(demodClockMHz) * 1e6 * k / 800000, 1e9));
        return d;
    }
}

// Returns an empty list without a positive deviation, so the discriminator and K fields keep what
// they hold. The K bits are added only while the demodulator field is 1, so that field must be set
// before this is called.
std::vector<FieldWrite> discriminatorWrites(const Model& m, float actualDeviationKHz, float demodClockMHz) {
    std::vector<FieldWrite> w;
    const auto d = discriminatorFor(actualDeviationKHz, demodClockMHz);
    if (!d) return w;
    w.push_back(write(F::R6Discriminator, d->value));
    if (m.fields.value(F::R4Demodulator) == 1) kBits(d->k, w);
    return w;
}

// Text that is empty, too long, not a number or out of range returns without a message and leaves
// the model alone. Otherwise all numbers are worked out first, and the registers are assembled
// only when they were stored.
DataRateResult dataRateChange(Model& m) {
    DataRateResult res;
    const std::string& text = m.panel.dataRate;
    if (text.empty() || text.size() > 5) return res;
    const auto typed = readBox(text);
    if (!typed) return res;
    // The range is tested on the rounded number while the calculation uses the typed one: 0.68
    // passes as 1, 0.5 rounds to 0 and is dropped, and 201.5 rounds to 202 and is dropped.
    const double whole = std::nearbyint(*typed);  // ties to even, as the rounding mode is
    if (whole < 1 || whole > 201) return res;

    try {
        const float rate = kx::ToSingle(*typed);
        const float x = m.values.crystalMHz;
        std::vector<FieldWrite> w;
        w.push_back(write(F::R6IfFilterDivider, kx::CInt(x * 1000.0f / 50.0f)));
        w.push_back(write(F::R3BbosDivide, x > 16.0f ? 2 : (x > 8.0f ? 1 : 0)));

        // Field values 1 to 3 are the divisor itself, but 0 stands for 4. The limits sit just
        // under whole megahertz, so that a nominal 12 MHz crystal is already halved. With list
        // index 2 the clock stays at about 6 MHz or less for crystals up to 24 MHz, otherwise at
        // about 12 MHz or less for crystals up to 36 MHz.
        int demodField = 1;
        float demodClock = x;
        if (m.panel.demodIndex == 2) {
            if (x > 17.9999f) {
                demodField = 0;  // divide by 4
                demodClock = x / 4;
            } else if (x > 11.9999f) {
                demodField = 3;
                demodClock = x / 3;
            } else if (x > 5.999f) {
                demodField = 2;
                demodClock = x / 2;
            }
        } else {
            if (x > 23.9999f) {
                demodField = 3;
                demodClock = x / 3;
            } else if (x > 11.9999f) {
                demodField = 2;
                demodClock = x / 2;
            }
        }
        w.push_back(write(F::R3DemodDivide, demodField));

        // The recovery clock should run at 32 times the data rate. A clock of 11.0592 MHz at a
        // rate of 10 gives 34.56, so the divide is 35; at a rate of 1 it would be 346, which is
        // refused below.
        const double cdrExact = static_cast<double>(demodClock * 1e6f / (rate * 32.0f * 1000.0f));
        const double cdr = std::nearbyint(cdrExact);
        if (cdr < 1) {
            res.messages.push_back(kxeval::entryRefusal("The data rate is too high for this crystal: the clock recovery "
                                           "divide would be 0. Nothing was changed.",
                                           MessageIcon::Exclamation));
            return res;
        }
        if (cdr > 255) {
            res.messages.push_back(kxeval::entryRefusal("The data rate is too low for this crystal: the clock recovery "
                                           "divide would be " +
                                               kx::NumText(cdr) +
                                               ", above the largest setting of 255. Nothing was changed.",
                                           MessageIcon::Exclamation));
            return res;
        }
        const auto cdrDivide = static_cast<std::int32_t>(cdr);
        w.push_back(write(F::R3CdrDivide, cdrDivide));

        // This reads the demodulator field, not the list index, so callers set the field first.
        // With 11.0592 MHz the larger divisor gives 111, while the smaller gives 276, which is
        // held at 255.
        const double seqDivisor = m.fields.value(F::R4Demodulator) == 2 ? 40000.0 : 100000.0;
        w.push_back(write(F::R3SeqDivide, std::min<std::int32_t>(kx::CInt(x * 1e6 / seqDivisor), 255)));

        // Asks for a bandwidth of 0.75 times the data rate and goes to the next whole step above
        // it. A rate of 10 with an 11.0592 MHz clock gives 4.36, so 5 is stored and the label
        // shows the 8.5943 kHz that 5 really yields.
        const std::int32_t post =
            kx::CLng(kx::Int(1024.0f * 0.75f * kTwoPi * rate / (demodClock * 1000.0f))) + 1;
        w.push_back(write(F::R4PostDemod, post));
        const std::string demodBw =
            fmtSingle(static_cast<float>(post) * demodClock * 1000.0f / (1024.0f * kTwoPi), "#0.0000");

        // The discriminator scales with the demodulator clock, so it is renewed here with the
        // deviation already in force.
        appendDiscriminator(m, m.values.actualDeviationKHz, demodClock, w);

        const float divider = static_cast<float>(cdrDivide * (demodField == 0 ? 4 : demodField));
        const float cdrClock = x * 1000.0f / divider;
        const std::string rxClk = fmtSingle(demodClock * 1000.0f / (32.0f * static_cast<float>(cdrDivide)), "#0.00");

        // The values and labels below change only after the store, so a refused field leaves them
        // in step with the registers.
        if (!store(m, w, res.messages)) return res;
        m.values.demodClockMHz = demodClock;
        m.values.cdrClockKHz = cdrClock;
        m.panel.lblDemodBw = demodBw;
        // The old label has to be compared before it is overwritten. The jitter warning is given
        // only when the calculation leaves the label as it was and the clock is over 3 percent
        // off: 11.0592 MHz at a rate of 100 divides by 3 and gives 3686.4 kHz against 3200.
        const bool sameCaption = rxClk == m.panel.lblRxClk;
        m.panel.lblRxClk = rxClk;
        const float target = 32.0f * rate;
        if (*typed != 0 && sameCaption && std::fabs(cdrClock - target) / target > 0.03f)
            res.messages.push_back(kxeval::jitterWarning());
        res.calculated = true;
    } catch (const kx::VbError&) {
        res.messages.push_back(kxeval::entryRefusal(kCannotCalculate, MessageIcon::Exclamation));
        return res;
    }
    assembleRegisters(m);
    return res;
}

// Ignored and refused entries still end in assembleRegisters, unlike in dataRateChange. An entry
// above 500, or one whose code overflows 16 bits, gets the same refusal.
DeviationResult deviationChange(Model& m) {
    DeviationResult res;
    const std::string& text = m.panel.deviation;
    const auto typed = text.size() >= 1 && text.size() <= 6 ? readBox(text) : std::nullopt;
    // A negative deviation is no deviation: it counts as not a number.
    if (typed && *typed >= 0) {
        if (*typed > 500) {
            res.messages.push_back(refusal(kTooLarge));
        } else {
            try {
                const float dev = kx::ToSingle(*typed);
                // The deviation moves in steps of the PFD over 2^14. With a PFD of 11.0592 MHz a
                // step is 675 Hz, so 20 kHz becomes code 30 and an actual deviation of 20.25 kHz.
                const float fstep = 1e6f * m.values.pfdMHz / 16384.0f;
                const std::int16_t code = kx::CInt(dev * 1000.0f / fstep);
                const float actual = static_cast<float>(code) * fstep / 1000.0f;
                std::vector<FieldWrite> w;
                // Other modulations keep something else in this field, so only FSK writes it. With
                // the output divided by two the code is doubled, which keeps the deviation at the
                // output the same.
                if (m.fields.value(F::R2Modulation) == kFsk)
                    w.push_back(write(F::R2Deviation, m.fields.value(F::R1RfDivideBy2) == 1 ? 2 * code : code));
                // The rounded deviation is used here, not the typed one, so the discriminator fits
                // what the code produces.
                appendDiscriminator(m, actual, m.values.demodClockMHz, w);
                if (store(m, w, res.messages)) {
                    m.values.fstepHz = fstep;
                    m.values.actualDeviationKHz = actual;
                    m.panel.lblFskDev = fmtSingle(actual, "#0.000");
                    res.calculated = true;
                }
            } catch (const kx::VbError&) {
                res.messages.push_back(refusal(kTooLarge));
            }
        }
    }
    assembleRegisters(m);
    return res;
}

// The index is put in the panel and the field is set before dataRateChange runs, because it reads
// both. Choices 0 and 2 clear the half parity bit, as discriminatorWrites no longer writes it for
// them.
Messages chooseDemodulator(Model& m, int index) {
    Messages out;
    if (index < 0 || index > 2) return out;
    m.panel.demodIndex = index;
    if (index == 0) {
        m.fields.set(F::R4Demodulator, 0);
        m.fields.set(F::R6KHalfParity, 0);
    } else if (index == 1) {
        m.fields.set(F::R4Demodulator, 1);
        out = dataRateChange(m).messages;
    } else {
        m.fields.set(F::R4Demodulator, 2);
        m.fields.set(F::R6KHalfParity, 0);
    }
    assembleRegisters(m);
    return out;
}

namespace {

void append(Messages& to, const Messages& from) { to.insert(to.end(), from.begin(), from.end()); }

// The demodulator list index set from code: its handler runs when the index changes.
void setDemodIndex(Model& m, int index, Messages& out) {
    // Nothing runs when the index already matches, so chooseModulation sets the demodulator field
    // and calls dataRateChange itself.
    if (m.panel.demodIndex != index) append(out, chooseDemodulator(m, index));
}

}  // namespace

// An index outside 0 to 4 returns with acted still false and the model untouched. The gaussian
// callback may be empty; it runs for choices 1 and 4 only.
ModulationResult chooseModulation(Model& m, int index, const std::function<Messages()>& gaussian) {
    ModulationResult res;
    if (index < 0 || index > 4) return res;
    res.acted = true;
    m.panel.modulationIndex = index;
    ModulationView& v = res.view;
    switch (index) {
    case 0:
        m.fields.set(F::R2Modulation, kFsk);
        v.frameCaption = "PA Output Power FSK Mode";
        v.fskPowerVisible = true;
        v.deviationVisible = v.deviationEnabled = true;
        v.actualVisible = true;
        v.dataRateEnabled = true;
        v.rxClkVisible = true;
        m.fields.set(F::R4Demodulator, 1);
        setDemodIndex(m, 1, res.messages);
        append(res.messages, dataRateChange(m).messages);
        // The deviation field may hold an ASK level or a Gaussian divider:
        // FSK needs its deviation code back.
        append(res.messages, deviationChange(m).messages);
        break;
    case 1:
        m.fields.set(F::R2Modulation, kGfsk);
        v.frameCaption = "GFSK";
        v.fskPowerVisible = true;
        v.actualVisible = true;
        // The callback comes before dataRateChange, so a data rate it puts in the panel is the one
        // the dividers are worked out for.
        if (gaussian) append(res.messages, gaussian());
        m.fields.set(F::R4Demodulator, 1);
        setDemodIndex(m, 1, res.messages);
        append(res.messages, dataRateChange(m).messages);
        break;
    case 2:
    case 3:
        m.fields.set(F::R2Modulation, index == 2 ? kAsk : kOok);
        v.frameCaption = index == 2 ? "ASK" : "OOK";
        v.askVisible = true;
        if (index == 2) v.askCaption = "PA Output Power ASK Mode";
        v.deviationVisible = true;
        v.dataRateEnabled = true;
        v.rxClkVisible = true;
        v.lowLevelVisible = index == 2;
        m.fields.set(F::R4Demodulator, 2);
        m.fields.set(F::R6KHalfParity, 0);
        setDemodIndex(m, 2, res.messages);
        append(res.messages, dataRateChange(m).messages);
        break;
    default:
        m.fields.set(F::R2Modulation, kGook);
        v.frameCaption = "GOOK";
        v.rxClkVisible = true;
        if (gaussian) append(res.messages, gaussian());
        m.fields.set(F::R4Demodulator, 2);
        m.fields.set(F::R6KHalfParity, 0);
        setDemodIndex(m, 2, res.messages);
        append(res.messages, dataRateChange(m).messages);
        break;
    }
    if (index == 2) {
        // The low level is the deviation field's low six bits.
        const int low = static_cast<int>(m.fields.value(F::R2Deviation) & 63u);
        // The masked value is written back, so a field left at 74 by FSK becomes 10 and agrees
        // with the slider.
        m.fields.set(F::R2Deviation, low);
        v.lowLevel = low;
        v.lblPower0 = "Setting" + kx::Str(low);
    }
    if (index >= 2) {
        // Here the mask serves the display only; the power field itself is not rewritten.
        const int high = static_cast<int>(m.fields.value(F::R2PaLevel) & 63u);
        v.highLevel = high;
        v.lblPower1 = "Setting" + kx::Str(high);
    }
    assembleRegisters(m);
    return res;
}

SliderResult paSliderChange(Model& m, PaSlider slider, int value) {
    SliderResult res;
    const F field = slider == PaSlider::AskLow ? F::R2Deviation : F::R2PaLevel;
    // The deviation field can hold more than six bits, so the range is checked here for both
    // sliders instead of being left to the field.
    if (value < 0 || value > 63) {
        res.messages.push_back(refusal(kxeval::fieldRefusalText(m.fields.spec(F::R2PaLevel), value),
                                       MessageIcon::Exclamation));
        return res;
    }
    m.fields.set(field, value);
    res.caption = "Setting " + kx::Str(value);
    assembleRegisters(m);
    return res;
}

}  // namespace kxr8853
