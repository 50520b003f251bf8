#include "kxeval/synth_entries.h"

#include "kx/conv.h"
#include "kxeval/numbers.h"

namespace kxeval {

SynthCheck checkSynthEntries(const SynthEntries& e) {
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
    const auto crystal = read(e.crystal, 1000);
    if (!crystal) return fail("Invalid entry in Crystal Frequency.", SynthBox::Crystal);
    c.numbers = SynthNumbers{*rf, *pfd, *crystal};
    return c;
}

}  // namespace kxeval
