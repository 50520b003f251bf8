/*
 * Turns the demodulator and clock-out register fields into the texts their dialogs show, and
 * stores what the user enters there. The model is the shared state: dividers are read from its
 * fields, clocks come from its crystal and demod clock values, and two label texts are kept in its
 * panel. Loading the demodulator dialog first fills the display, then works out the discriminator
 * and passes it through the same handler a typed entry uses. Entries are checked before they are
 * stored, so a refused one leaves its field alone. No procedure here calls assembleRegisters
 * itself.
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
using kxeval::warning;

namespace {

// The four-decimal value affects results: code 5 at an 11.0592 MHz clock shows as 8.5943 kHz, but
// would show as 8.5944 with a more exact two pi.
constexpr float kTwoPi = 6.2832f;

// A clock label: "" where the divider is 0 (no clock to show).
std::string clockText(float numerator, int divider, const char* unit) {
    if (divider == 0) return {};
    return fmtSingle(numerator / static_cast<float>(divider), ".0000") + unit;
}

// Crystal in MHz, result in kHz: 11.0592 with a setting of 64 gives 172.800 kHz. A setting of 0
// gives an empty text instead of a division by zero.
std::string t4Frequency(float crystal, std::int64_t v) {
    if (v == 0) return {};
    return fmtSingle(crystal * 1000.0f / static_cast<float>(v), "#0.000") + " kHz";
}

std::string postDemodDisplay(std::uint32_t v) { return "R4_DB(6:15) = " + std::to_string(v); }

Message fieldRefusal(const Model& m, F f, std::int64_t v) {
    return kxeval::entryRefusal(kxeval::fieldRefusalText(m.fields.spec(f), v), MessageIcon::Exclamation);
}

}  // namespace

// The steps fall through, each running only while the CDR divide is still above 255. When even
// demod 4 is not enough the product is lost: 1/2000 goes to 2/1000, 3/667 and 4/500, and is shown
// as 4/255.
DividerPair shownDividers(int demod, int cdr) {
    if (cdr <= 255) return {demod, cdr};
    if (demod == 1) {
        demod = 2;
        cdr = kx::CInt(cdr / 2.0);
        if (cdr <= 255) return {demod, cdr};
    }
    if (demod == 2) {
        demod = 3;
        cdr = kx::CInt(2.0 * cdr / 3.0);
        if (cdr <= 255) return {demod, cdr};
    }
    if (demod == 3) {
        demod = 4;
        cdr = kx::CInt(3.0 * cdr / 4.0);
        return {demod, cdr > 255 ? 255 : cdr};
    }
    return {demod, 255};
}

DemodLoad demodDividers(const Model& m) {
    DemodLoad l;
    const float x = m.values.crystalMHz;
    l.txtDemodBw = m.panel.lblDemodBw;
    const auto bw = readBox(l.txtDemodBw);
    l.lblDemodBw = (bw ? kxeval::fmt(*bw, ".0000") : l.txtDemodBw) + "kHz";

    l.ifFilter = static_cast<int>(m.fields.value(F::R6IfFilterDivider));
    const auto bbos = static_cast<int>(m.fields.value(F::R3BbosDivide));
    l.bbOffset = bbos == 0 ? 4 : 8 * bbos;
    const auto demodField = static_cast<int>(m.fields.value(F::R3DemodDivide));
    // A stored demod divide of 0 is read as 4 before folding, so the demod clock label is never
    // left empty by it.
    const DividerPair shown = shownDividers(demodField == 0 ? 4 : demodField,
                                            static_cast<int>(m.fields.value(F::R3CdrDivide)));
    l.demod = shown.demod;
    l.cdr = shown.cdr;
    l.seq = static_cast<int>(m.fields.value(F::R3SeqDivide));

    l.lblIfFilterClk = clockText(x * 1000.0f, l.ifFilter, " kHz");
    l.lblBbOffsetClk = clockText(x, l.bbOffset, " MHz");
    l.lblDemodClk = clockText(x, l.demod, " MHz");
    l.lblCdrClk = clockText(x * 1000.0f, l.demod * l.cdr, " kHz");
    if (l.seq > 0) l.lblSeqClk = clockText(x * 1000.0f, l.seq, " kHz");

    return l;
}

DemodLoad demodOnLoad(Model& m) {
    DemodLoad l = demodDividers(m);
    const float x = m.values.crystalMHz;
    std::int64_t disc = 0;
    const auto w = discriminatorWrites(m, m.values.actualDeviationKHz, m.values.demodClockMHz);
    // With no writes, as for a deviation not above 0, disc stays 0 and the handler below stores
    // that 0 in the field.
    if (!w.empty()) {
        if (const auto bad = m.fields.setAll(w)) {
            l.messages.push_back(fieldRefusal(m, static_cast<F>(bad->field), bad->value));
            disc = m.fields.value(F::R6Discriminator);
        } else {
            // Relies on discriminatorWrites putting the discriminator first, ahead of the K bits.
            // A deviation of 20.25 at an 11.0592 MHz demod clock gives K = 10 and a discriminator
            // of 138.
            disc = w.front().value;
        }
    }
    // The box's design text is "64": its handler runs when the text differs.
    const std::string discText = std::to_string(disc);
    // Skipping the handler at 64 loses nothing, since the field already holds that value.
    if (discText != "64") {
        DiscriminatorEntry e = discriminatorChange(m, discText);
        l.messages.insert(l.messages.end(), e.messages.begin(), e.messages.end());
    }
    l.txtT4Delay = std::to_string(m.fields.value(F::R6Discriminator));
    l.lblT4Frequency = t4Frequency(x, m.fields.value(F::R6Discriminator));
    l.lblDemodBwDisp = postDemodDisplay(m.fields.value(F::R4PostDemod));
    l.lockModeIndex = static_cast<int>(m.fields.value(F::R4LockMode));
    return l;
}

// Rounds the wanted bandwidth to a whole R4 code, then converts the code back so that the label
// shows what is really set. At an 11.0592 MHz clock, 8 kHz gives 4.65, stored as 5 and shown as
// 8.5943kHz.
DemodBandwidth demodBandwidthChange(Model& m, const std::string& text) {
    DemodBandwidth res;
    const auto typed = readBox(text);
    if (!typed) return res;
    try {
        const float bw = kx::ToSingle(*typed);
        const float clock = m.values.demodClockMHz;
        // Both conversions come before the first store, so a VbError from either leaves the field
        // and the panel text unchanged.
        const std::int64_t r = kx::CLng(1024.0f * kTwoPi * bw / (clock * 1000.0f));
        if (!m.fields.fits(F::R4PostDemod, r)) {
            res.messages.push_back(fieldRefusal(m, F::R4PostDemod, r));
            return res;
        }
        const float actual = static_cast<float>(r) * clock * 1000.0f / (1024.0f * kTwoPi);
        m.fields.set(F::R4PostDemod, r);
        m.panel.lblDemodBw = fmtSingle(actual, "#0.0000");
        res.lblDemodBw = m.panel.lblDemodBw + "kHz";
        res.lblDemodBwDisp = postDemodDisplay(static_cast<std::uint32_t>(r));
    } catch (const kx::VbError&) {
        res.messages.push_back(kxeval::entryRefusal("The bandwidth cannot be set for this demodulator clock. Nothing was changed.",
                                       MessageIcon::Exclamation));
    }
    return res;
}

// An index of -1, a list with nothing selected, is turned away here and keeps the stored mode.
bool lockModeChange(Model& m, int index) {
    if (index < 0 || index > 3) return false;
    m.fields.set(F::R4LockMode, index);
    return true;
}

// Empty or non-numeric text returns without a message, so a half-typed entry raises no complaint.
DiscriminatorEntry discriminatorChange(Model& m, const std::string& text) {
    DiscriminatorEntry res;
    if (text.empty()) return res;
    const auto typed = readBox(text);
    if (!typed) return res;
    // Halves round to the even number in the default rounding mode: 64.5 becomes 64 and 65.5
    // becomes 66.
    const double v = std::nearbyint(*typed);
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
    if (!(v >= 0 && v <= 1023)) {
        res.messages.push_back(kxeval::entryRefusal("The discriminator setting must be a whole number from 0 to 1023. "
                                       "Nothing was changed.",
                                       MessageIcon::Exclamation));
        return res;
    }
    const auto value = static_cast<std::int64_t>(v);
    m.fields.set(F::R6Discriminator, value);
    res.box = std::to_string(value);
    res.lblT4Frequency = t4Frequency(m.values.crystalMHz, value);
    // Only a warning: 700 is already stored by now and stays.
    if (value > 600)
        res.messages.push_back(warning(
            "Largest Discrim B/W setting is 600. You will need to manually increase the demod clock to increase "
            "the disrcim b/w. See notes on register 6 in KX8853 Datasheet"));
    return res;
}

kxeval::ClockOutLoad clockOutOnLoad(const Model& m) {
    return kxeval::clockOutOnLoad(m.values.crystalMHz, m.fields.value(F::R1ClkoutDivide), "#0.00");
}

std::optional<std::string> updateClockOut(Model& m, int position) {
    // Returns before the field or panel text is touched, so the two change together or not at all.
    if (position < 0 || position >= kxeval::kClockOutPositions) return std::nullopt;
    m.fields.set(F::R1ClkoutDivide, position);
    m.panel.lblClockOut = kxeval::clockOutFrequency(m.values.crystalMHz, static_cast<std::uint32_t>(position));
    return m.panel.lblClockOut;
}

}  // namespace kxr8853
