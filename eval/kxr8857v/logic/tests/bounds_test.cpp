// Every limit the KXR8857-V program checks, at the limit and one step past it.
#include <gtest/gtest.h>

#include <string>

#include "bounds_table.h"
#include "kx/conv.h"
#include "kxr8857v/rules.h"

namespace kxr8857::test {
namespace {

using Fields = Kxr8857Fields;
using Values = SharedValues;

std::int64_t fieldOf(const Fields& f, F field) { return static_cast<std::int64_t>(f.value(field)); }

kxeval::Messages synth(const SynthEntries& e, Fields& f, Values& s)
{
    return calculateSynth(e, f, s, kxr8857v::synthRule()).messages;
}
// The only VCO is the external one; a refused calculation works the tones
// out again, so they start where the crystal puts them.
void external(const char*, Fields& f, Values& s)
{
    f.set(F::R1ExternalInductor, 1);
    settleTones(kxr8857v::synthRule(), f, s);
}
void externalDivided(const char* v, Fields& f, Values& s)
{
    external(v, f, s);
    f.set(F::R1RfDivideBy2, 1);
}
std::int64_t nField(const Fields& f, const Values&) { return fieldOf(f, F::R0N); }

const BoundCheck kDividedRf{"RF with divide-by-2 (MHz)", externalDivided,
                            [](const char* v, Fields& f, Values& s) { return synth({v, "4.92", "19.68"}, f, s); },
                            nField};
const BoundCheck kUndividedRf{"RF without divide-by-2 (MHz)", external,
                              [](const char* v, Fields& f, Values& s) { return synth({v, "4.92", "19.68"}, f, s); },
                              nField};
// Above 39.909 MHz the 18.5 kHz row's lower divide (crystal / 156.2 kHz) no
// longer fits 8 bits, and Calculate is refused whole.
const BoundCheck kCrystal{
    "crystal (MHz), lower tone divide", external,
    [](const char* v, Fields& f, Values& s) {
        const std::string pfd = kx::NumText(std::strtod(v, nullptr) / 4);
        return synth({"300", pfd, v}, f, s);
    },
    [](const Fields& f, const Values&) { return fieldOf(f, F::R6LowerTone); }};
// An F step works the channel out again only for an RF box strictly between
// 80 and 960 MHz; outside it the RF box is kept as typed.
const BoundCheck kStepRange{
    "F step, RF box (MHz), channel worked out", external,
    [](const char* v, Fields& f, Values& s) {
        return stepFrac(true, FracStepEntries{{v, "19.68", "19.68"}, "30", "100"}, f, s, kxr8857v::synthRule())
            .messages;
    },
    [](const Fields&, const Values& s) { return static_cast<std::int64_t>(s.rfMHz * 1e6 + 0.5); }};

class Kxr8857vBounds : public ::testing::Test {
protected:
    void SetUp() override { kx::SetDecimalSeparator('.'); }
    void TearDown() override { kx::SetDecimalSeparator(0); }
};

TEST_F(Kxr8857vBounds, EveryLimitHoldsAtItsEdgeAndRefusesOneStepPast)
{
    const char* const cannotAchieve =
        "Cannot acheive specified RF Channel Frequency. Refer to KXR8857-V datasheet for RF Frequency limits";
    const Fields model(kxr8857v::layout());
    const std::string lowerTooWide = fieldRefusalText(model.spec(F::R6LowerTone), 256) +
                                     " The synthesizer settings were not changed.";

    const BoundProbe probes[] = {
        // Channel ranges, exclusive: 70-480 MHz with the divide-by-2, 150-960
        // MHz without.
        {&kDividedRf, "70", false, cannotAchieve},
        {&kDividedRf, "70.000001", true, nullptr, 28},
        {&kDividedRf, "480", false, cannotAchieve},
        {&kDividedRf, "479.999999", true, nullptr, 195},
        {&kUndividedRf, "150", false, cannotAchieve},
        {&kUndividedRf, "150.000001", true, nullptr, 30},
        {&kUndividedRf, "960", false, cannotAchieve},
        {&kUndividedRf, "959.999999", true, nullptr, 195},
        {&kCrystal, "39.909", true, nullptr, 255},
        {&kCrystal, "39.9092", false, lowerTooWide.c_str()},
        {&kStepRange, "80", true, nullptr, 80000000},
        {&kStepRange, "80.000001", true, nullptr, 590560659},
        {&kStepRange, "960", true, nullptr, 960000000},
        {&kStepRange, "959.999999", true, nullptr, 590560659},
    };
    for (const BoundProbe& p : probes)
        expectBound(p, kxr8857v::layout());
}

}  // namespace
}  // namespace kxr8857::test
