// Every limit the KXR8857-N program checks, at the limit and one step past it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bounds_table.h"
#include "kx/conv.h"
#include "kxr8857n/rules.h"

namespace kxr8857::test {
namespace {

using Fields = Kxr8857Fields;
using Values = SharedValues;

using Synth = SynthBounds<kxr8857n::synthRule>;

// Calculate sets no tones here, so every crystal up to 40 MHz is taken.
const BoundCheck kCrystal{"crystal at a 10 MHz PFD (MHz)", nullptr,
                          [](const char* v, Fields& f, Values& s) { return Synth::synth({"869.5", "10", v}, f, s); },
                          Synth::r};

// The IF bandwidth tone rule, by list index and by crystal.
std::int64_t lowerTone(const Fields& f, const Values&) { return fieldOf(f, F::R6LowerTone); }
const BoundCheck kToneIndex{"IF bandwidth index, upper tone divide at 19.68 MHz", nullptr,
                            [](const char* v, Fields& f, Values&) {
                                return applyIfbwToneRule(kxr8857n::toneTable(), std::atoi(v), 19.68f, f).messages;
                            },
                            [](const Fields& f, const Values&) { return fieldOf(f, F::R6UpperTone); }};
const BoundCheck kToneCrystal{"crystal at 9 kHz (MHz), lower tone divide", nullptr,
                              [](const char* v, Fields& f, Values&) {
                                  return applyIfbwToneRule(kxr8857n::toneTable(), 0,
                                                           static_cast<float>(std::strtod(v, nullptr)), f)
                                      .messages;
                              },
                              lowerTone};

// Do Fine Cal with one box at the value given and the others in range.
kxeval::Messages fineCal(const IfCalBoxes& boxes, Fields& f)
{
    return kxr8857n::fineCalibration(boxes, f, quietPorts()).messages;
}
const BoundCheck kDwell{"Do Fine Cal, dwell box", nullptr,
                        [](const char* v, Fields& f, Values&) { return fineCal({v, "85", "126"}, f); },
                        [](const Fields& f, const Values&) { return fieldOf(f, F::R6DwellTime); }};
const BoundCheck kUpper{"Do Fine Cal, upper tone box", nullptr,
                        [](const char* v, Fields& f, Values&) { return fineCal({"80", v, "126"}, f); },
                        [](const Fields& f, const Values&) { return fieldOf(f, F::R6UpperTone); }};
const BoundCheck kLower{"Do Fine Cal, lower tone box", nullptr,
                        [](const char* v, Fields& f, Values&) { return fineCal({"80", "85", v}, f); }, lowerTone};

using Kxr8857nBounds = BoundsFixture;

TEST_F(Kxr8857nBounds, EveryLimitHoldsAtItsEdgeAndRefusesOneStepPast)
{
    const Fields model(kxr8857n::layout());
    const std::string lowerTooWide = fieldRefusalText(model.spec(F::R6LowerTone), 256);

    // The channel ranges and the lock warning are the KXR8857's.
    std::vector<BoundProbe> probes = Synth::kxr8857Rows();
    const BoundProbe own[] = {
        // A crystal above 40 MHz is replaced by the PFD (R 1).
        {&kCrystal, "40", true, nullptr, 4},
        {&kCrystal, "40.00001", true, "Invalid Crystal Frequency", 1},
        // The tone rule has rows for indexes 0-2 only; above 39.909 MHz the
        // 9 kHz row's lower divide (crystal / 156.2 kHz) no longer fits 8 bits.
        {&kToneIndex, "0", true, nullptr, 85},
        {&kToneIndex, "-1", false, nullptr},
        {&kToneIndex, "2", true, nullptr, 83},
        {&kToneIndex, "3", false, nullptr},
        {&kToneCrystal, "39.909", true, nullptr, 255},
        {&kToneCrystal, "39.9092", false, lowerTooWide.c_str()},
        // Do Fine Cal: dwell 0-127, tone divides 0-255, and no lower-tone guard.
        {&kDwell, "127", true, nullptr, 127},
        {&kDwell, "128", false, kDwellOutOfLimits},
        {&kDwell, "0", true, nullptr, 0},
        {&kDwell, "-1", false, kDwellOutOfLimits},
        {&kUpper, "255", true, nullptr, 255},
        {&kUpper, "256", false, kUpperOutOfLimits},
        {&kUpper, "0", true, nullptr, 0},
        {&kUpper, "-1", false, kUpperOutOfLimits},
        {&kLower, "255", true, nullptr, 255},
        {&kLower, "256", false, kLowerOutOfLimits},
        {&kLower, "0", true, nullptr, 0},
        {&kLower, "-1", false, kLowerOutOfLimits},
        {&kLower, "128", true, nullptr, 128},
    };
    probes.insert(probes.end(), std::begin(own), std::end(own));
    for (const BoundProbe& p : probes)
        expectBound(p, kxr8857n::layout());
}

}  // namespace
}  // namespace kxr8857::test
