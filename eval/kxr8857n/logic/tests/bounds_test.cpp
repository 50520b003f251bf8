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

std::int64_t fieldOf(const Fields& f, F field) { return static_cast<std::int64_t>(f.value(field)); }

kxeval::Messages synth(const SynthEntries& e, Fields& f, Values& s)
{
    return calculateSynth(e, f, s, kxr8857n::synthRule()).messages;
}
void externalDivided(const char*, Fields& f, Values&)
{
    f.set(F::R1ExternalInductor, 1);
    f.set(F::R1RfDivideBy2, 1);
}
void externalUndivided(const char*, Fields& f, Values&) { f.set(F::R1ExternalInductor, 1); }
std::int64_t nField(const Fields& f, const Values&) { return fieldOf(f, F::R0N); }
std::int64_t rField(const Fields& f, const Values&) { return fieldOf(f, F::R1R); }

const BoundCheck kExternalDividedRf{
    "external inductor RF with divide-by-2 (MHz)", externalDivided,
    [](const char* v, Fields& f, Values& s) { return synth({v, "4.92", "19.68"}, f, s); }, nField};
const BoundCheck kExternalUndividedRf{
    "external inductor RF without divide-by-2 (MHz)", externalUndivided,
    [](const char* v, Fields& f, Values& s) { return synth({v, "4.92", "19.68"}, f, s); }, nField};
const BoundCheck kPfdUndivided{
    "PFD without divide-by-2 (MHz)", externalUndivided,
    [](const char* v, Fields& f, Values& s) { return synth({"300", v, "9.4"}, f, s); }, rField};
const BoundCheck kPfdDivided{"PFD with divide-by-2 (MHz)", externalDivided,
                             [](const char* v, Fields& f, Values& s) { return synth({"100", v, "4.8"}, f, s); },
                             rField};
// Calculate sets no tones here, so every crystal up to 40 MHz is taken.
const BoundCheck kCrystal{"crystal at a 10 MHz PFD (MHz)", nullptr,
                          [](const char* v, Fields& f, Values& s) { return synth({"869.5", "10", v}, f, s); },
                          rField};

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

class Kxr8857nBounds : public ::testing::Test {
protected:
    void SetUp() override { kx::SetDecimalSeparator('.'); }
    void TearDown() override { kx::SetDecimalSeparator(0); }
};

TEST_F(Kxr8857nBounds, EveryLimitHoldsAtItsEdgeAndRefusesOneStepPast)
{
    const char* const cannotAchieve =
        "Cannot acheive specified RF Channel Frequency. Refer to KXR8857 datasheet for RF Frequency limits";
    const char* const pfdTooLow = "PFD frequency too low to acheive lock (Nmax = 256) !";
    const Fields model(kxr8857n::layout());
    const std::string lowerTooWide = fieldRefusalText(model.spec(F::R6LowerTone), 256);

    const BoundProbe probes[] = {
        // External inductor channel ranges, exclusive: 70-330 MHz with the
        // divide-by-2, 150-660 MHz without.
        {&kExternalDividedRf, "70", false, cannotAchieve},
        {&kExternalDividedRf, "70.000001", true, nullptr, 28},
        {&kExternalDividedRf, "330", false, cannotAchieve},
        {&kExternalDividedRf, "329.999999", true, nullptr, 134},
        {&kExternalUndividedRf, "150", false, cannotAchieve},
        {&kExternalUndividedRf, "150.000001", true, nullptr, 30},
        {&kExternalUndividedRf, "660", false, cannotAchieve},
        {&kExternalUndividedRf, "659.999999", true, nullptr, 134},
        // The lock warning: PFD below 2.35 MHz direct, below 1.2 MHz divided.
        {&kPfdUndivided, "2.35", true, nullptr, 4},
        {&kPfdUndivided, "2.34999", true, pfdTooLow, 4},
        {&kPfdDivided, "1.2", true, nullptr, 4},
        {&kPfdDivided, "1.19999", true, pfdTooLow, 4},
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
    for (const BoundProbe& p : probes)
        expectBound(p, kxr8857n::layout());
}

}  // namespace
}  // namespace kxr8857::test
