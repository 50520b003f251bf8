/*
 * Turns receiver entries into register fields and writes the labels that go with them. The
 * correlator part works from one number, K: with the demod clock it gives the discriminator, its
 * parity gives two more fields of register 4, and it is kept in SharedValues once those are
 * accepted. The box handlers give an empty result for text they cannot use, so half-typed entries
 * pass quietly, and report values beyond a limit, except that the DPL box clamps. Labels are
 * computed from the stored fields, so they have to be made after the store.
 */
#include "kxr8857/receiver.h"

#include <cmath>
#include <limits>

#include "kx/conv.h"
#include "kxr8857/captions.h"
#include "kxr8857/kxr8857_layout.h"
#include "kxeval/numbers.h"

namespace kxr8857 {

using kxeval::fmt;
using kxeval::fmtSingle;
using kxeval::readBox;
using kxeval::singleAsDecimal;

namespace {

// A plain OK box with the program's title.
kxeval::Message box(kxeval::MessageKind kind, std::string text)
{
    return kxeval::Message{kind, std::move(text), kxeval::MessageIcon::None, std::nullopt, false};
}

kxeval::Message refusal(std::string text) { return box(kxeval::MessageKind::Refusal, std::move(text)); }

std::int32_t fieldValue(const Kxr8857Fields& fields, F f) { return static_cast<std::int32_t>(fields.value(f)); }

// The discriminator value for K: CInt(K x demod clock (MHz) x 10^6 / 400000);
// nothing when it is beyond a 16-bit number.
std::optional<std::int32_t> discriminatorFor(std::int32_t k, float demodClockMHz)
{
    try {
        // The product is narrowed to single precision before it is scaled, so its rounding is part
        // of the result. K = 42 at 5 MHz gives 210, then 210e6 / 400000 = 525.
        const float product = kx::ToSingle(static_cast<double>(k) * static_cast<double>(demodClockMHz));
        return kx::CInt(static_cast<double>(product) * 1e6 / 400000);
    } catch (const kx::VbError&) {
        return std::nullopt;
    }
}

std::string discriminatorRefusal(std::int32_t k)
{
    return "The discriminator setting for K = " + std::to_string(k) + " is above " +
           std::to_string(kLargestDiscriminator) +
           ", the largest that register 4 holds. Nothing was changed.";
}

// K and the discriminator with its labels, or nothing stored when refused.
DemodStep applyK(std::int32_t k, Kxr8857Fields& fields, SharedValues& values, std::string_view tooWide)
{
    DemodStep step;
    step.messages = storeDiscriminator(k, fields, values, tooWide);
    // K is kept only once the fields have been accepted, so a refused step leaves the old K in
    // place. A warning does not stop here. The labels come last because they read the
    // discriminator just stored.
    if (kxeval::anyRefusal(step.messages))
        return step;
    values.correlatorK = static_cast<std::int16_t>(k);
    step.labels = correlatorLabels(k, fields, values);
    return step;
}

// The leading characters the box handlers act on: 1 to `most` characters that
// read as a number that is not negative. Anything else is ignored.
std::optional<double> shortEntry(std::string_view text, std::size_t most)
{
    if (text.empty() || text.size() > most)
        return std::nullopt;
    const auto v = readBox(text);
    if (!v || *v < 0)
        return std::nullopt;
    return v;
}

std::optional<std::int32_t> cint(double x)
{
    try {
        return kx::CInt(x);
    } catch (const kx::VbError&) {
        return std::nullopt;
    }
}

BoxResult storeOrRefuse(Kxr8857Fields& fields, F f, std::int64_t v, std::int64_t most, const char* text)
{
    BoxResult r;
    // The limit is checked apart from the field's width, because it can be tighter: the AGC
    // threshold fields are seven bits wide and could hold 127, while their refusal texts name 63
    // and 80. Both failures show the same text.
    if (v > most || !fields.set(f, v)) {
        r.messages.push_back(refusal(text));
        return r;
    }
    r.stored = true;
    return r;
}

}  // namespace

void kParityWrites(std::int32_t k, std::vector<FieldWrite>& w)
{
    // The parity field tells odd K from even; the second field tells whether half of K, rounded
    // up, is odd. K = 42 gives 0 and 2 (21 is odd), K = 33 gives 1 and 2 (17 is odd), and K = 35
    // gives 1 and 0 (18 is even). The second field is two bits wide and takes 0 or 2 here, so its
    // lower bit stays clear.
    if (k % 2 != 0) {
        w.push_back(write(F::R4KParity, 1));
        w.push_back(write(F::R4KHalfParity, ((k + 1) / 2) % 2 != 0 ? 2 : 0));
    } else {
        w.push_back(write(F::R4KParity, 0));
        w.push_back(write(F::R4KHalfParity, (k / 2) % 2 != 0 ? 2 : 0));
    }
}

// ---------------------------------------------------------------- demodulator

CorrelatorLabels correlatorLabels(std::int32_t k, const Kxr8857Fields& fields, const SharedValues& values)
{
    CorrelatorLabels l;
    l.k = kx::NumText(k);
    // K divides the bandwidth below, so zero returns with the K text alone.
    if (k == 0)
        return l;
    l.bandwidth = fmt(100.0 / k, "0.000#") + " kHz";
    const std::int32_t divide = fieldValue(fields, F::R3DemodDivide);
    const std::int32_t d = fieldValue(fields, F::R4Discriminator);
    if (divide != 0 && d != 0) {
        const double f = singleAsDecimal(values.crystalMHz) / divide;
        // This runs the discriminator formula backwards with the rounded value from the register,
        // so the label shows the centre really obtained. A 10 MHz crystal divided by 2, K = 42 and
        // discriminator 525 give 5000 * 42 / 2100 = 100 kHz.
        const std::string centre = fmt(f * 1000 * k / (4.0 * d), "#000.000");
        if (!centre.empty())
            l.centre = centre + " kHz";
    }
    return l;
}

kxeval::Messages storeDiscriminator(std::int32_t k, Kxr8857Fields& fields, const SharedValues& values, std::string_view tooWide)
{
    kxeval::Messages out;
    const auto d = discriminatorFor(k, values.demodClockMHz);
    if (!d || *d < 0 || *d > kLargestDiscriminator) {
        out.push_back(refusal(discriminatorRefusal(k)));
        return out;
    }
    // The discriminator and both parity fields come from the same K and go into one setAll call;
    // writing one without the others would leave register 4 describing two different K values.
    std::vector<FieldWrite> w{write(F::R4Discriminator, *d)};
    kParityWrites(k, w);
    if (const auto bad = fields.setAll(w)) {
        out.push_back(refusal(fieldRefusalText(fields.layout().fields[bad->field], bad->value)));
        return out;
    }
    // Checked after the store: the caller's text is shown as a warning, and the new value stays.
    if (*d > kDiscriminatorWarning)
        out.push_back(box(kxeval::MessageKind::Warning, std::string(tooWide)));
    return out;
}

DemodStep discriminatorChosen(int index, Kxr8857Fields& fields, SharedValues& values, std::string_view tooWide)
{
    // The multiplier is kept even when no K is worked out below, ready for the next calculation.
    // An index outside 0 to 3 leaves the previous one.
    if (index >= 0 && index <= 3)
        values.discriminatorMultiplier = static_cast<std::int16_t>(index + 1);
    // The negated test also stops a NaN deviation, and it keeps zero out of the division below.
    if (fields.value(F::R4Demodulator) != 1 || !(values.actualDeviationKHz > 0))
        return {};
    // A deviation of 2.4 kHz with multiplier 1 gives 41.67, so K = 42; with multiplier 2 it gives
    // 20.83, so K = 21.
    const auto k = cint(100.0 / (static_cast<double>(values.actualDeviationKHz) * values.discriminatorMultiplier));
    // K itself did not fit 16 bits, so there is no number to quote and the text names the largest
    // 16-bit value instead.
    if (!k)
        return DemodStep{{refusal(discriminatorRefusal(std::numeric_limits<std::int16_t>::max()))}, std::nullopt};
    return applyK(*k, fields, values, tooWide);
}

DemodStep kUp(Kxr8857Fields& fields, SharedValues& values, std::string_view tooWide)
{
    // The sum is made in 32 bits so the limit can be tested before K is narrowed to 16.
    const std::int32_t k = values.correlatorK + 1;
    if (k > std::numeric_limits<std::int16_t>::max())
        return DemodStep{{refusal(discriminatorRefusal(k))}, std::nullopt};
    // With no deviation known, only the counter moves; fields and labels are left alone.
    if (!(values.actualDeviationKHz > 0)) {
        values.correlatorK = static_cast<std::int16_t>(k);
        return {};
    }
    return applyK(k, fields, values, tooWide);
}

DemodStep kDown(Kxr8857Fields& fields, SharedValues& values, std::string_view tooWide)
{
    // K stops at 1, which keeps this button from reaching the zero that correlatorLabels cannot
    // divide by.
    if (values.correlatorK <= 1)
        return {};
    const std::int32_t k = values.correlatorK - 1;
    if (!(values.actualDeviationKHz > 0)) {
        values.correlatorK = static_cast<std::int16_t>(k);
        return {};
    }
    return applyK(k, fields, values, tooWide);
}

std::string postDemodFieldLabel(const Kxr8857Fields& fields)
{
    return "R4_DB(20:29) = " + kx::NumText(fields.value(F::R4PostDemod));
}

PostDemodResult postDemodChange(std::string_view text, Kxr8857Fields& fields, const SharedValues& values)
{
    PostDemodResult r;
    // Text that is empty, longer than three characters or not numeric gives an empty result
    // without a message; only a readable number can be refused.
    if (text.empty() || text.size() > 3 || !kx::IsNumeric(text))
        return r;
    const auto entry = readBox(text);
    if (!entry)
        return r;
    const float f = kxeval::toSingleOr(*entry, 0.0f);
    if (f < 0) {
        r.messages.push_back(kxeval::entryRefusal("The post demod bandwidth cannot be negative. Nothing was changed."));
        return r;
    }
    const double demodClock = static_cast<double>(values.demodClockMHz);
    // A bandwidth of 10 kHz at a 5 MHz demod clock gives 1024 * 6.2832 * 10 / 5000 = 12.87, stored
    // as 13. A clock that is not positive yields no setting, which avoids the division.
    const std::optional<std::int32_t> p =
        demodClock > 0 ? cint(1024 * 6.2832 * static_cast<double>(f) / (demodClock * 1000)) : std::nullopt;
    if (!p || *p > kLargestPostDemod) {
        r.messages.push_back(kxeval::entryRefusal("The post demod bandwidth setting for " + std::string(text) +
                                     " kHz is above " + std::to_string(kLargestPostDemod) +
                                     ", the largest that register 4 holds. Nothing was changed."));
        return r;
    }
    if (!fields.set(F::R4PostDemod, *p)) {
        r.messages.push_back(kxeval::entryRefusal(fieldRefusalText(fields.spec(F::R4PostDemod), *p)));
        return r;
    }
    // The labels show what the rounded setting achieves, not what was typed: 13 at 5 MHz gives
    // 10.1026 kHz for an entry of 10.
    const float achieved = kxeval::toSingleOr(*p * demodClock * 1000 / (1024 * 6.2832), 0.0f);
    r.stored = true;
    r.mainLabel = fmtSingle(achieved, "#0.0000");
    r.dialogLabel = r.mainLabel + "kHz";
    r.fieldLabel = postDemodFieldLabel(fields);
    return r;
}

DemodDividers demodDividers(const Kxr8857Fields& fields, const SharedValues& values, std::string_view mainDemodBw)
{
    DemodDividers d;
    const double crystal = singleAsDecimal(values.crystalMHz);
    const std::int32_t ifDivide = fieldValue(fields, F::R5IfFilterDivider);
    const std::int32_t bbos = fieldValue(fields, F::R3BbosDivide);
    // The two-bit code stands for a divider of 4, 8, 16 or 24, so this value is never zero and the
    // offset clock below needs no guard.
    const std::int32_t bbDivide = bbos == 0 ? 4 : 8 * bbos;
    const std::int32_t demod = fieldValue(fields, F::R3DemodDivide);
    const std::int32_t cdr = fieldValue(fields, F::R3CdrDivide);
    const std::int32_t seq = fieldValue(fields, F::R3SeqDivide);
    d.ifFilter = kx::NumText(ifDivide);
    d.bbOffset = kx::NumText(bbDivide);
    d.demod = kx::NumText(demod);
    d.cdr = kx::NumText(cdr);
    d.seq = kx::NumText(seq);
    // A zero divider gives a blank label instead of a division by zero.
    auto clockLabel = [](double numerator, std::int32_t divide, const char* unit) -> std::string {
        if (divide == 0)
            return {};
        const std::string text = fmt(numerator / divide, ".0000");
        return text.empty() ? text : text + unit;
    };
    d.ifFilterClock = clockLabel(crystal * 1000, ifDivide, " kHz");
    d.bbOffsetClock = fmtSingle(kxeval::toSingleOr(crystal / bbDivide, 0.0f), ".0000") + " MHz";
    d.demodClock = clockLabel(crystal, demod, " MHz");
    // This clock is divided down from the demod clock, so both dividers count: 10 MHz with demod 2
    // and CDR 32 gives 10000 / 64 = 156.25 kHz.
    d.cdrClock = clockLabel(crystal * 1000, cdr * demod, " kHz");
    d.seqClock = clockLabel(crystal * 1000, seq, " kHz");
    // Main's caption was written by Format, with '.' whatever the user's separator.
    if (!mainDemodBw.empty())
        d.demodBandwidth = fmt(kxeval::readFormatted(std::string(mainDemodBw)), ".0000") + "kHz";
    return d;
}

// ---------------------------------------------------------------- AFC

BoxResult afcRangeChange(std::string_view text, Kxr8857Fields& fields)
{
    const auto v = shortEntry(text, 3);
    if (!v)
        return {};
    double count = 0;
    try {
        // The field counts steps of 0.5: an entry of 2.5 stores 5, 127 stores 254, and 128 would
        // need 256 and is refused. The label shows the count, not the entry.
        count = kx::Round(static_cast<double>(kx::ToSingle(*v)) / 0.5);
    } catch (const kx::VbError&) {
        return {};
    }
    BoxResult r = storeOrRefuse(fields, F::R10AfcRange, static_cast<std::int64_t>(count), 255,
                                "Max AFC Range setting is 255");
    if (r.stored)
        r.label = "= " + kx::NumText(count);
    return r;
}

BoxResult afcScalingChange(std::string_view text, Kxr8857Fields& fields)
{
    // Four characters are just enough for the limit of 4095; a longer entry is ignored, not
    // refused.
    const auto v = shortEntry(text, 4);
    const auto n = v ? cint(*v) : std::nullopt;
    if (!n)
        return {};
    return storeOrRefuse(fields, F::R10AfcScaling, *n, 4095, "Max AFC Scaling factor setting is 4095");
}

std::string afcCaption(bool enabled) { return enabled ? "On" : "OFF"; }

// ---------------------------------------------------------------- AGC

namespace {

// A threshold box: 1 or 2 characters, at most `most`.
BoxResult thresholdChange(std::string_view text, Kxr8857Fields& fields, F f, int most, const char* tooHigh)
{
    const auto v = shortEntry(text, 2);
    const auto n = v ? cint(*v) : std::nullopt;
    if (!n)
        return {};
    return storeOrRefuse(fields, f, *n, most, tooHigh);
}

}  // namespace

BoxResult agcLowChange(std::string_view text, Kxr8857Fields& fields)
{
    return thresholdChange(text, fields, F::R9AgcLow, kAgcLowMax, "Max AGC Low Threshold setting is 63");
}

BoxResult agcHighChange(std::string_view text, Kxr8857Fields& fields)
{
    return thresholdChange(text, fields, F::R9AgcHigh, kAgcHighMax, "Max AGC High Threshold setting is 80");
}

kxeval::Messages agcReturnWarnings(std::string_view lowText, std::string_view highText)
{
    kxeval::Messages out;
    auto outside = [](std::string_view text, int most) {
        const auto v = readBox(text);
        // Unreadable text counts as outside, unlike in the change handlers, which ignore it.
        // Nothing is stored or altered here, and both warnings can appear together, the high one
        // first.
        return !v || *v > most || *v < 0;
    };
    if (outside(highText, kAgcHighMax))
        out.push_back(box(kxeval::MessageKind::Warning, "AGC High Threshold outside of limits"));
    if (outside(lowText, kAgcLowMax))
        out.push_back(box(kxeval::MessageKind::Warning, "AGC Low Threshold outside of limits"));
    return out;
}

std::optional<std::string> agcCaption(std::uint32_t mode)
{
    switch (mode) {
    case 0: return "Auto";
    case 1: return "Manual";
    case 2: return "Frozen";
    // The AGC mode field is two bits wide, so a mode of 3 can turn up; it has no caption.
    default: return std::nullopt;
    }
}

// ---------------------------------------------------------------- sync word

BoxResult dplChange(std::string_view text, Kxr8857Fields& fields)
{
    const auto v = shortEntry(text, 4);
    const auto n = v ? cint(*v) : std::nullopt;
    if (!n)
        return {};
    BoxResult r;
    // Large entries are clamped, not refused: 300 stores 255.
    r.stored = fields.set(F::R12Dpl, *n >= 256 ? 255 : *n);
    return r;
}

BoxResult matchingErrorsChange(std::string_view text, Kxr8857Fields& fields)
{
    std::int32_t n = 0;
    // An empty box means zero errors here, whereas the other number boxes ignore empty text.
    if (!text.empty()) {
        const auto v = readBox(text);
        const auto c = v && *v >= 0 ? cint(*v) : std::nullopt;
        if (!c)
            return {};
        n = *c;
    }
    BoxResult r = storeOrRefuse(fields, F::R11MatchingErrors, n, 3, "Matching errors permitted must be 0 to 3.");
    // The program's own guard: it waits until the box is left.
    for (kxeval::Message& m : r.messages)
        m.untilLeft = true;
    return r;
}

BoxResult syncPatternChange(std::string_view text, Kxr8857Fields& fields)
{
    const char* const tooLong = "The sync word pattern holds at most 6 hex digits (24 bits).";
    const double v = hexTextToValue(text);
    // The limit is tested while the value is still a double, because converting a double too large
    // for a 64-bit integer is undefined.
    if (v > 0xFFFFFF)
        return BoxResult{{refusal(tooLong)}, false, std::nullopt};
    return storeOrRefuse(fields, F::R11SyncWord, static_cast<std::int64_t>(v), 0xFFFFFF, tooLong);
}

std::optional<std::string> swdCaption(std::uint32_t mode)
{
    switch (mode) {
    case 0: return "Low";
    case 1: return "High on SWD";
    case 2: return "High on SWD for DPL";
    case 3: return "High";
    default: return std::nullopt;
    }
}

}  // namespace kxr8857
