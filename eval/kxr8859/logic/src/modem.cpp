/*
 * Turns the modem settings on the front panel and in the demodulator and SWD dialogs into register
 * fields. The data-rate and deviation procedures work out their writes first, check that each fits
 * its field, and only then store them together and assemble the registers. The two depend on each
 * other: the discriminator setting needs the demod clock from the one and the actual deviation
 * from the other, so both write it. The dialogs share the threshold lock, whose two parts are
 * added to form one field of register 4.
 */
#include "kxr8859/modem.h"

#include <cmath>
#include <vector>

#include "kx/conv.h"
#include "kxeval/numbers.h"
#include "kxeval/rate_messages.h"

namespace kxr8859 {

using kxeval::FieldWrite;
using kxeval::fmtSingle;
using kxeval::readBox;
using kxeval::refusal;
using kxeval::warning;
using kxeval::write;

namespace {

constexpr float kTwoPi = 6.2832f;
// Compared with the rate rounded to a whole number: 385.4 passes as 385, while 0.5 rounds to 0 and
// is ignored. The calculation itself uses the rate as typed.
constexpr double kMaxRate = 385;
const char* const kCannotCalculate = "The data rate cannot be calculated for these settings. Nothing was changed.";

void append(Messages& to, const Messages& from) { to.insert(to.end(), from.begin(), from.end()); }

Message fieldRefusal(const kxr8853::Model& m, std::size_t field, std::int64_t v) {
    return kxeval::entryRefusal(kxeval::fieldRefusalText(m.fields.layout().fields[field], v) + " Nothing was changed.",
                   MessageIcon::Exclamation);
}

// The first write that does not fit its field, as the refusal to show.
std::optional<Message> misfit(const kxr8853::Model& m, const std::vector<FieldWrite>& w) {
    // The caller has stored nothing yet, so one value that does not fit stops the whole set.
    for (const FieldWrite& x : w)
        if (!m.fields.fits(x.field, x.value)) return fieldRefusal(m, x.field, x.value);
    return std::nullopt;
}

// The discriminator setting for an actual deviation: the demod clock over
// four deviations; nothing without a deviation.
std::optional<FieldWrite> discriminatorWrite(float actualDeviationKHz, float demodClockMHz) {
    if (!(actualDeviationKHz > 0)) return std::nullopt;
    // A demod clock of 11.0592 MHz and a deviation of 200 kHz give 11059.2 / 800 = 13.8, so 14.
    // The cap keeps the cast to an integer defined when a tiny deviation makes the quotient huge.
    const double v = std::nearbyint(static_cast<double>(demodClockMHz * 1000.0f / (4.0f * actualDeviationKHz)));
    return write(F::R6Discriminator, static_cast<std::int64_t>(std::fmin(v, 1e9)));
}

// What the data-rate procedure works out from its box, before it stores anything.
struct RatePlan {
    std::vector<FieldWrite> writes;
    float demodClock = 0;
    float cdrClock = 0;
    float rate = 0;
    std::string lblDemodBw, lblRxClk;
};

// With both members empty the text in the box is ignored without a message; the two are not set
// together.
struct RateOutcome {
    std::optional<RatePlan> plan;     // a rate to store
    std::optional<Message> refusal;   // a rate refused
};

RateOutcome planDataRate(const kxr8853::Model& m) {
    RateOutcome out;
    const std::string& text = m.panel.dataRate;
    if (text.empty() || text.size() > 5) return out;
    const auto typed = readBox(text);
    // Not a number, negative, or 0 or above 385 once read as a whole number.
    if (!typed || *typed < 0) return out;
    const double whole = std::nearbyint(*typed);
    if (whole < 1 || whole > kMaxRate) return out;

    try {
        RatePlan p;
        const float x = m.values.crystalMHz;
        const float rate = kx::ToSingle(*typed);
        p.rate = rate;
        // For an 11.0592 MHz crystal this is 11059.2 / 50 = 221.2, so 221. CInt throws when its
        // result does not fit 16 bits, and the handler at the end turns that into a refusal.
        p.writes.push_back(write(F::R6IfFilterDivider, kx::CInt(x * 1000.0f / 50.0f)));
        p.writes.push_back(write(F::R3BbosDivide, x > 16.0f ? 2 : (x > 8.0f ? 1 : 0)));
        // The limits lie just below 12 and 24 MHz so that these crystals themselves take the
        // larger divider: 12 MHz is divided by 2 and 24 MHz by 3, giving 6 and 8 MHz.
        int divide = 1;
        if (x > 23.9999f)
            divide = 3;
        else if (x > 11.9999f)
            divide = 2;
        p.writes.push_back(write(F::R3DemodDivide, divide));
        p.demodClock = x / static_cast<float>(divide);

        // At 11.0592 MHz and a rate of 172.8 this is 11059200 / 5529600 = 2. Other rates are
        // rounded, and dataRateChange judges the error that this leaves.
        const std::int16_t cdr = kx::CInt(p.demodClock * 1e6f / (rate * 32.0f * 1000.0f));
        if (cdr < 1) {
            // The clock recovery divide of 0 would divide the clocks by zero.
            out.refusal = kxeval::entryRefusal("The data rate is too high for this crystal: the clock recovery divide would "
                                  "be 0. Nothing was changed.",
                                  MessageIcon::Exclamation);
            return out;
        }
        p.writes.push_back(write(F::R3CdrDivide, cdr));
        p.writes.push_back(write(F::R3SeqDivide, std::min<std::int32_t>(kx::CInt(x * 1e6f / 100000.0f), 255)));

        // Int rounds down and the 1 is added after it, so the bandwidth ends up just above three
        // quarters of the rate. In the same example 75.4 becomes 76, and the label shows about
        // 130.6 against 129.6.
        const std::int32_t post =
            kx::CLng(kx::Int(static_cast<double>(1024.0f * 0.75f * kTwoPi * rate / (p.demodClock * 1000.0f)))) + 1;
        p.writes.push_back(write(F::R4PostDemod, post));
        p.lblDemodBw =
            fmtSingle(static_cast<float>(post) * p.demodClock * 1000.0f / (1024.0f * kTwoPi), "#0.0000");
        // Without an actual deviation the field keeps its value until deviationChange writes it.
        if (const auto disc = discriminatorWrite(m.values.actualDeviationKHz, p.demodClock))
            p.writes.push_back(*disc);
        p.writes.push_back(write(F::R6KHalfParity, 0));

        p.cdrClock = x * 1000.0f / static_cast<float>(cdr * divide);
        p.lblRxClk = fmtSingle(p.demodClock * 1000.0f / (static_cast<float>(cdr) * 32.0f), "#0.00");
        if (auto bad = misfit(m, p.writes)) {
            out.refusal = std::move(bad);
            return out;
        }
        out.plan = std::move(p);
    } catch (const kx::VbError&) {
        out.refusal = kxeval::entryRefusal(kCannotCalculate, MessageIcon::Exclamation);
    }
    return out;
}

}  // namespace

std::optional<Message> dataRateRefusal(const kxr8853::Model& m) { return planDataRate(m).refusal; }

DataRateResult dataRateChange(kxr8853::Model& m) {
    DataRateResult res;
    // The plan reads the model without changing it, so dataRateRefusal can ask the same question
    // at any time.
    RateOutcome o = planDataRate(m);
    if (o.refusal) res.messages.push_back(*o.refusal);
    // An ignored or refused rate leaves here with fields, clocks and labels untouched, and without
    // assembling the registers.
    if (!o.plan) return res;
    const RatePlan& p = *o.plan;
    m.fields.setAll(p.writes);
    m.values.demodClockMHz = p.demodClock;
    m.values.cdrClockKHz = p.cdrClock;
    m.panel.lblDemodBw = p.lblDemodBw;
    m.panel.lblRxClk = p.lblRxClk;
    // A clock more than 3 % off gives a warning, but the rate is still stored. At 11.0592 MHz a
    // rate of 100 needs 3200 kHz; the divide of 3.456 rounds to 3 and gives 3686.4 kHz, 15 % too
    // high.
    const float target = 32.0f * p.rate;
    if (std::fabs(p.cdrClock - target) / target > 0.03f) res.messages.push_back(kxeval::jitterWarning());
    res.calculated = true;
    kxr8853::assembleRegisters(m);
    return res;
}

DeviationResult deviationChange(kxr8853::Model& m) {
    DeviationResult res;
    const std::string& text = m.panel.deviation;
    const auto typed = !text.empty() && text.size() <= 6 ? readBox(text) : std::nullopt;
    // A text that is no deviation (also a negative one) changes nothing.
    if (!typed || *typed < 0) {
        kxr8853::assembleRegisters(m);
        return res;
    }
    if (*typed > 700) {
        res.messages.push_back(refusal(kxeval::kDeviationTooLarge));
        kxr8853::assembleRegisters(m);
        return res;
    }
    // The deviation moves in steps of the PFD frequency over 2^14: 11.0592 MHz gives 675 Hz. A
    // typed 200 kHz becomes code 296, so the actual deviation is 199.8 kHz.
    const float step = m.values.pfdMHz * 1e6f / 16384.0f;
    std::int64_t code = 0;
    try {
        code = kx::CInt(kx::ToSingle(*typed) * 1000.0f / step);
    } catch (const kx::VbError&) {
        code = 512;  // beyond the field either way
    }
    // With the divide-by-2 on, the field takes twice the code, which halves the largest deviation.
    // Code 296 would need 592 and is refused, while 100 kHz needs 2 x 148 = 296 and fits.
    const std::int64_t value = m.fields.value(F::R1RfDivideBy2) != 0 ? 2 * code : code;
    if (value > 511) {
        res.messages.push_back(refusal("Deviation frequency is too large. Increase the PFD frequency to allow a a "
                                       "larger FSK deviation."));
        return res;
    }
    // Computed from the undoubled code, since this is the deviation after the divider.
    const float actual = static_cast<float>(code) * step / 1000.0f;
    std::vector<FieldWrite> w{write(F::R2Deviation, value)};
    if (const auto disc = discriminatorWrite(actual, m.values.demodClockMHz)) w.push_back(*disc);
    w.push_back(write(F::R6KHalfParity, 0));
    if (auto bad = misfit(m, w)) {
        res.messages.push_back(*bad);
    } else {
        m.fields.setAll(w);
        m.values.fstepHz = step;
        m.values.actualDeviationKHz = actual;
        m.panel.lblFskDev = fmtSingle(actual, "#0.000");
        res.calculated = true;
    }
    kxr8853::assembleRegisters(m);
    return res;
}

ModulationResult chooseModulation(kxr8853::Model& m, int index) {
    ModulationResult res;
    // Any other index only assembles the registers and returns the default view with acted unset.
    if (index == 0) {
        res.acted = true;
        m.panel.modulationIndex = 0;
        m.fields.set(F::R2Modulation, 0);
        ModulationView& v = res.view;
        v.frameCaption = "FSK";
        v.fskPowerVisible = true;
        v.deviationVisible = v.deviationEnabled = true;
        v.actualVisible = true;
        v.dataRateEnabled = true;
        v.demodBwVisible = false;
        v.rxClkVisible = true;
        m.fields.set(F::R4Demodulator, 1);
        // chooseDemodulator runs the data-rate procedure as well, so when it is called here the
        // rate is calculated twice and a jitter warning can appear twice in the messages.
        if (m.panel.demodIndex != 1) append(res.messages, kxr8859::chooseDemodulator(m, 1));
        append(res.messages, kxr8859::dataRateChange(m).messages);
    }
    kxr8853::assembleRegisters(m);
    return res;
}

Messages chooseDemodulator(kxr8853::Model& m, int index) {
    Messages out;
    if (index == 0) {
        m.panel.demodIndex = 0;
        m.fields.set(F::R4Demodulator, 0);
        m.fields.set(F::R6KHalfParity, 0);
    } else if (index == 1) {
        m.panel.demodIndex = 1;
        m.fields.set(F::R4Demodulator, 1);
        // The data-rate procedure also clears R6KHalfParity, which the other branch does itself.
        out = kxr8859::dataRateChange(m).messages;
    }
    kxr8853::assembleRegisters(m);
    return out;
}

// ---------------------------------------------------------------- frmDemod


int lockModeIndexFor(const ThresholdLock& lock) {
    // The reverse of lockModeChange, judged by the sum alone. A sum of 2^25, from whole at 2^23
    // and part at 3 x 2^23, matches no list entry and gives -1, no selection.
    switch (lock.sum()) {
    case 0: return 0;
    case 1u << 23: return 1;
    case 1u << 24: return 2;
    case (1u << 23) + (1u << 24): return 3;
    default: return -1;
    }
}

DemodLoad demodOnLoad(kxr8853::Model& m, const ThresholdLock& lock) {
    DemodLoad l = kxr8853::demodDividers(m);
    const float x = m.values.crystalMHz;
    // Without an actual deviation the dialog shows 0, whatever the field holds.
    const std::uint32_t setting =
        m.values.actualDeviationKHz > 0 ? m.fields.value(F::R6Discriminator) : 0;
    m.fields.set(F::R6KHalfParity, 0);
    // The box's handler runs when its text changes from the design text "64".
    const std::string text = std::to_string(setting);
    if (text != "64") append(l.messages, kxr8853::discriminatorChange(m, text).messages);
    l.txtT4Delay = text;
    // A setting of 0 has no bandwidth to show.
    if (setting != 0) l.lblT4Frequency = fmtSingle(x * 1000.0f / static_cast<float>(setting), "#0.000") + " kHz";
    l.lblDemodBwDisp = "R4_DB(6:15) = " + std::to_string(m.fields.value(F::R4PostDemod));
    l.lockModeIndex = kxr8859::lockModeIndexFor(lock);
    return l;
}

kxr8853::DemodBandwidth demodBandwidthChange(kxr8853::Model& m, const std::string& text) {
    kxr8853::DemodBandwidth res = kxr8853::demodBandwidthChange(m, text);
    // Registers are assembled only when the shared procedure returned a bandwidth text.
    if (res.lblDemodBw) kxr8853::assembleRegisters(m);
    return res;
}

bool lockModeChange(kxr8853::Model& m, ThresholdLock& lock, int index) {
    if (index < 0 || index > 3) return false;
    ThresholdLock next;
    // Bit 0 of the index selects whole and bit 1 selects part, so index 3 sets both and the field
    // becomes 3. Both parts are replaced, including a choice made in the SWD dialog.
    next.whole = (index & 1) != 0 ? 1u << 23 : 0;
    next.part = (index & 2) != 0 ? 1u << 24 : 0;
    kxr8859::setThresholdLock(m, lock, next);
    return true;
}

// ---------------------------------------------------------------- frmSWD

namespace {

// Indexed by the SWD list's entry; the values add 0, 2 or 3 to the lock field.
constexpr std::uint32_t kSwdParts[3] = {0, 1u << 24, 3u << 23};

int swdIndexFor(std::uint32_t part) {
    for (int i = 0; i < 3; ++i)
        if (kSwdParts[i] == part) return i;
    return -1;
}

}  // namespace

kxr8853::SwdLoad swdOnLoad(kxr8853::Model& m, const ThresholdLock& lock) {
    kxr8853::SwdLoad l = kxr8853::swdOnLoad(m);
    // The index comes from the part, not from the register field: a field of 3 can be whole plus
    // 2^24 or a part of 3 x 2^23 alone, and only the separate parts tell them apart.
    l.modeIndex = swdIndexFor(lock.part);
    return l;
}

bool swdModeClick(kxr8853::Model& m, ThresholdLock& lock, int index) {
    if (index < 0 || index > 2) return false;
    // Starting from the current lock keeps whole as the demodulator dialog set it. The registers
    // are not assembled until swdReturn.
    ThresholdLock next = lock;
    next.part = kSwdParts[index];
    kxr8859::setThresholdLock(m, lock, next);
    return true;
}

std::optional<std::string> swdReturn(kxr8853::Model& m, const ThresholdLock& lock) {
    static const char* const kCaptions[3] = {"Off", "SWD On - Free", "SWD On - Lock"};
    std::optional<std::string> caption;
    // A part that matches no entry leaves the caption empty, but the registers are still
    // assembled.
    if (const int i = swdIndexFor(lock.part); i >= 0) caption = kCaptions[i];
    kxr8853::assembleRegisters(m);
    return caption;
}

}  // namespace kxr8859
