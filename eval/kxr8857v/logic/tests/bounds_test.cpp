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

using Synth = SynthBounds<kxr8857v::synthRule>;

// Above 39.909 MHz the 18.5 kHz row's lower divide (crystal / 156.2 kHz) no
// longer fits 8 bits, and Calculate is refused whole.
const BoundCheck kCrystal{
    "crystal (MHz), lower tone divide", Synth::external,
    [](const char* v, Fields& f, Values& s) {
        const std::string pfd = kx::NumText(std::strtod(v, nullptr) / 4);
        return Synth::synth({"300", pfd, v}, f, s);
    },
    [](const Fields& f, const Values&) { return fieldOf(f, F::R6LowerTone); }};
// An F step works the channel out again only for an RF box strictly between
// 80 and 960 MHz; outside it the RF box is kept as typed.
const BoundCheck kStepRange{
    "F step, RF box (MHz), channel worked out", Synth::external,
    [](const char* v, Fields& f, Values& s) {
        return stepFrac(true, FracStepEntries{{v, "19.68", "19.68"}, "30", "100"}, f, s, kxr8857v::synthRule())
            .messages;
    },
    [](const Fields&, const Values& s) { return static_cast<std::int64_t>(s.rfMHz * 1e6 + 0.5); }};

using Kxr8857vBounds = BoundsFixture;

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
        {&Synth::dividedRf, "70", false, cannotAchieve},
        {&Synth::dividedRf, "70.000001", true, nullptr, 28},
        {&Synth::dividedRf, "480", false, cannotAchieve},
        {&Synth::dividedRf, "479.999999", true, nullptr, 195},
        {&Synth::undividedRf, "150", false, cannotAchieve},
        {&Synth::undividedRf, "150.000001", true, nullptr, 30},
        {&Synth::undividedRf, "960", false, cannotAchieve},
        {&Synth::undividedRf, "959.999999", true, nullptr, 195},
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
