/*
 * Checks the three typed synthesizer frequencies, derives the reference divider from two of them
 * and fills the display texts. Checking stops at the first bad box and names it, so the caller can
 * point the user there. The divider step may replace the crystal or the PFD, so later calculations
 * must use the values it returns and not those typed.
 */
#include "kxeval/synth_entries.h"

#include <cmath>

#include "kx/conv.h"
#include "kxeval/numbers.h"

namespace kxeval {

SynthCheck checkSynthEntries(const SynthEntries& e) { return checkSynthEntries(e, SynthCheckRules{}); }

SynthCheck checkSynthEntries(const SynthEntries& e, SynthCheckRules rules) {
    // The number must be positive as a single both as typed and after scaling, but the unscaled
    // value is returned.
    auto read = [](const std::string& text, double scale) -> std::optional<double> {
        const auto v = readBox(text);
        if (!v || *v <= 0) return std::nullopt;
        try {
            // A value so small that a single holds it as 0 is no frequency either.
            if (!(kx::ToSingle(*v * scale) > 0) || !(kx::ToSingle(*v) > 0)) return std::nullopt;
        } catch (const kx::VbError&) {
            return std::nullopt;
        }
        return v;
    };
    SynthCheck c;
    auto fail = [&](const char* text, SynthBox box) {
        c.messages.push_back(refusal(text, MessageIcon::Exclamation, std::nullopt, true));
        c.badBox = box;
        return c;
    };
    const auto rf = read(e.rf, 1e6);
    if (!rf) return fail("Invalid entry in RF Frequency.", SynthBox::Rf);
    const auto pfd = read(e.pfd, 1000);
    if (!pfd) return fail("Invalid entry in PFD Comparison Frequency. (Fmax = 40MHz)", SynthBox::Pfd);
    // Lets zero and negative numbers through, needing only that the scaled value fits a single.
    // referenceDivide later swaps a crystal below the PFD for the PFD itself.
    auto anyNumber = [](const std::string& text) -> std::optional<double> {
        const auto v = readBox(text);
        if (!v) return std::nullopt;
        try {
            kx::ToSingle(*v * 1000);
        } catch (const kx::VbError&) {
            return std::nullopt;
        }
        return v;
    };
    const auto crystal = rules.crystalAnyNumber ? anyNumber(e.crystal) : read(e.crystal, 1000);
    if (!crystal) return fail("Invalid entry in Crystal Frequency.", SynthBox::Crystal);
    c.numbers = SynthNumbers{*rf, *pfd, *crystal};
    return c;
}

// Expects a PFD above zero. Warnings do not stop the calculation; only a ratio too large for the
// field does, and warnings already added then stay in the list.
std::optional<ReferenceDivide> referenceDivide(float pfd, float crystal, bool divideBy2, const FieldSpec& rField,
                                               Messages& messages) {
    const char* const kWarning = "Warning";
    if ((!divideBy2 && pfd < 2.35f) || (divideBy2 && pfd < 1.2f))
        messages.push_back(warning(kPfdTooLowText, MessageIcon::Stop, kWarning));
    if (crystal > 40.0f || crystal < pfd) {
        messages.push_back(warning(kInvalidCrystalText, MessageIcon::Stop, kWarning));
        crystal = pfd;
    }
    // crystal >= PFD > 0 here, so R is at least 1; a ratio beyond the field is refused.
    const float ratio = crystal / pfd;
    // The half allows for rounding: if the field holds up to 31, a ratio of 31.4 still becomes 31,
    // while 31.5 is refused.
    if (!(static_cast<double>(ratio) < rField.maxValue() + 0.5)) {
        // Capped so that even an infinite ratio can be converted to an integer for the message.
        const double shown = std::fmin(std::nearbyint(static_cast<double>(ratio)), 1e9);
        messages.push_back(refusal(fieldRefusalText(rField, static_cast<std::int64_t>(shown)) + " Nothing was changed.",
                                   MessageIcon::Exclamation));
        return std::nullopt;
    }
    ReferenceDivide d;
    d.r = kx::CInt(ratio);
    d.crystal = crystal;
    d.pfd = pfd;
    // A crystal of 19.2 and a PFD of 5 give 3.84, so R is 4 and the PFD becomes 4.8, with a
    // warning. The small tolerance keeps single rounding from setting this off.
    if (std::fabs(crystal / static_cast<float>(d.r) - pfd) > 0.001f) {
        messages.push_back(
            warning("Crystal frequency should be an integer multiple of PFD ", MessageIcon::Exclamation));
        d.pfd = crystal / static_cast<float>(d.r);
    }
    return d;
}

void showSynthFrequencies(SynthDisplay& d, std::string rf, std::string pfd, std::string crystal) {
    // The labels are built first because the moves below empty the arguments.
    d.mainRf = rf + "MHz";
    d.mainPfd = pfd + "MHz";
    d.mainCrystal = crystal + "MHz";
    d.rfBox = std::move(rf);
    d.pfdBox = std::move(pfd);
    d.crystalBox = std::move(crystal);
}

}  // namespace kxeval
