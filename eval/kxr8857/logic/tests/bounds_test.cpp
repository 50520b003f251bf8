// Every limit the KXR8857 program checks, at the limit and one step past it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>

#include "bounds_table.h"
#include "kxr8857/datarate.h"
#include "kxr8857/ifcal.h"
#include "kxr8857/kxr8857_layout.h"
#include "kxr8857/link_file.h"
#include "kxr8857/receiver.h"
#include "kxr8857/synth.h"

namespace kxr8857::test {
namespace {

using Fields = Kxr8857Fields;
using Values = SharedValues;

float single(const char* v) { return static_cast<float>(std::strtod(v, nullptr)); }

// ---------------------------------------------------------------- modulation

// The deviation alone: an empty rate box keeps the data rate out of it.
kxeval::Messages deviation(const char* v, Fields& f, Values& s)
{
    return deviationChange(ModulationEntries{v, "", true, -1}, f, s).messages;
}
kxeval::Messages rate(const char* v, Fields& f, Values& s)
{
    return dataRateChange(ModulationEntries{"2", v, true, -1}, f, s).messages;
}
// The data rate at 4 kbps from the crystal given.
kxeval::Messages rateAtCrystal(const char* v, Fields& f, Values& s)
{
    s.crystalMHz = single(v);
    return dataRateChange(ModulationEntries{"2", "4", true, -1}, f, s).messages;
}

const BoundCheck kDeviation{"deviation (kHz)", nullptr, deviation,
                            [](const Fields& f, const Values&) { return fieldOf(f, F::R2Deviation); }};
const BoundCheck kDeviationDivided{
    "deviation with divide-by-2 (kHz)", [](const char*, Fields& f, Values&) { f.set(F::R1RfDivideBy2, 1); },
    deviation, [](const Fields& f, const Values&) { return fieldOf(f, F::R2Deviation); }};
// The deviation box at 2 kHz, as start-up leaves it.
void deviationOf2(const char*, Fields& f, Values& s) { deviationChange(ModulationEntries{"2", "", true, -1}, f, s); }

const BoundCheck kRate{"data rate (kbps), demod divide", deviationOf2, rate,
                       [](const Fields& f, const Values&) { return fieldOf(f, F::R3DemodDivide); }};
const BoundCheck kIfFilterDivider{"crystal (MHz), IF filter divider", nullptr, rateAtCrystal,
                                  [](const Fields& f, const Values&) { return fieldOf(f, F::R5IfFilterDivider); }};
const BoundCheck kSeqDivide{"crystal (MHz), SEQ divide", nullptr, rateAtCrystal,
                            [](const Fields& f, const Values&) { return fieldOf(f, F::R3SeqDivide); }};
const BoundCheck kBbosDivide{"crystal (MHz), BBOS divide", nullptr, rateAtCrystal,
                             [](const Fields& f, const Values&) { return fieldOf(f, F::R3BbosDivide); }};

// ---------------------------------------------------------------- synthesizer

using Synth = SynthBounds<kxr8857SynthRule>;

const BoundCheck kInternalRf{"internal inductor RF (MHz), divide-by-2", Synth::internal,
                             [](const char* v, Fields& f, Values& s) { return Synth::synth({v, "19.68", "19.68"}, f, s); },
                             [](const Fields& f, const Values&) { return fieldOf(f, F::R1RfDivideBy2); }};
const BoundCheck kPfdAboveCrystal{
    "PFD against a 19.68 MHz crystal (MHz)", Synth::internal,
    [](const char* v, Fields& f, Values& s) { return Synth::synth({"869.5", v, "19.68"}, f, s); }, Synth::r};
const BoundCheck kIntegerMultiple{
    "PFD off a multiple of a 16 MHz crystal (MHz)", Synth::internal,
    [](const char* v, Fields& f, Values& s) { return Synth::synth({"869.5", v, "16"}, f, s); },
    [](const Fields&, const Values& s) { return static_cast<std::int64_t>(s.pfdMHz * 1e6 + 0.5); }};
const BoundCheck kRDivide{"PFD against a 19.68 MHz crystal, R divide", Synth::external,
                          [](const char* v, Fields& f, Values& s) { return Synth::synth({"300", v, "19.68"}, f, s); },
                          Synth::r};
const BoundCheck kNDivide{"RF at a 2.5 MHz PFD (MHz), N divide", Synth::external,
                          [](const char* v, Fields& f, Values& s) { return Synth::synth({v, "2.5", "2.5"}, f, s); },
                          Synth::n};
const BoundCheck kNWarning{"RF at a 19.68 MHz PFD (MHz), N divide", Synth::external,
                           [](const char* v, Fields& f, Values& s) { return Synth::synth({v, "19.68", "19.68"}, f, s); },
                           Synth::n};
const BoundCheck kLowerTone{
    "crystal (MHz), lower tone divide", Synth::internal,
    [](const char* v, Fields& f, Values& s) { return Synth::synth({"869.5", v, v}, f, s); },
    [](const Fields& f, const Values&) { return fieldOf(f, F::R6LowerTone); }};
const BoundCheck kAfcScaling{
    "crystal (MHz), AFC scaling", Synth::externalDivided,
    [](const char* v, Fields& f, Values& s) { return Synth::synth({"100", v, v}, f, s); },
    [](const Fields& f, const Values&) { return fieldOf(f, F::R10AfcScaling); }};

// F steps: from the N and F labels, the RF box 869.5 with the internal inductor.
SynthResult step(bool up, const char* n, const char* frac, Fields& f, Values& s, const char* rf = "869.5")
{
    return stepFrac(up, FracStepEntries{{rf, "19.68", "19.68"}, n, frac}, f, s);
}
std::int64_t fracField(const Fields& f, const Values&) { return fieldOf(f, F::R0Frac); }
const BoundCheck kFracUp{"F up from FRAC", nullptr,
                         [](const char* v, Fields& f, Values& s) { return step(true, "44", v, f, s).messages; },
                         fracField};
const BoundCheck kFracDown{"F down from FRAC", nullptr,
                           [](const char* v, Fields& f, Values& s) { return step(false, "44", v, f, s).messages; },
                           fracField};
const BoundCheck kNUp{"F up at FRAC 32767 from N", nullptr,
                      [](const char* v, Fields& f, Values& s) { return step(true, v, "32767", f, s).messages; },
                      Synth::n};
const BoundCheck kNDown{"F down at FRAC 0 from N", nullptr,
                        [](const char* v, Fields& f, Values& s) { return step(false, v, "0", f, s).messages; },
                        Synth::n};
const BoundCheck kStepVcoRange{
    "F step, external inductor RF box (MHz)", Synth::external,
    [](const char* v, Fields& f, Values& s) { return step(true, "30", "100", f, s, v).messages; }, fracField};

// ---------------------------------------------------------------- IF filter calibration

template <IfCalBox box>
kxeval::Messages ifCalBox(const char* v, Fields& f, Values&)
{
    return ifCalBoxChanged(box, v, f).messages;
}
const BoundCheck kDwellBox{"IF cal dwell box", nullptr, ifCalBox<IfCalBox::Dwell>,
                           [](const Fields& f, const Values&) { return fieldOf(f, F::R6DwellTime); }};
const BoundCheck kUpperBox{"IF cal upper tone box", nullptr, ifCalBox<IfCalBox::Upper>,
                           [](const Fields& f, const Values&) { return fieldOf(f, F::R6UpperTone); }};
const BoundCheck kLowerBox{"IF cal lower tone box", nullptr, ifCalBox<IfCalBox::Lower>,
                           [](const Fields& f, const Values&) { return fieldOf(f, F::R6LowerTone); }};
const BoundCheck kFineCalGuard{
    "Do Fine Cal, lower tone divide field",
    [](const char* v, Fields& f, Values&) { f.set(F::R6LowerTone, std::atoi(v)); },
    [](const char* v, Fields& f, Values&) { return fineCalibration({"40", "75", v}, f, quietPorts()).messages; },
    [](const Fields& f, const Values&) { return fieldOf(f, F::R6FineCalEnable); }};
const BoundCheck kIfAdjust{"IF adjust slider", nullptr,
                           [](const char* v, Fields& f, Values&) {
                               f.set(F::R5IfFilterAdjust, ifAdjustSlider(std::atoi(v)).adjustField);
                               return kxeval::Messages{};
                           },
                           [](const Fields& f, const Values&) { return fieldOf(f, F::R5IfFilterAdjust); }};

// ---------------------------------------------------------------- advanced demodulator

// K up to 40 from 39, at the demod clock given (MHz).
const BoundCheck kDiscriminator{
    "demod clock at K 40 (MHz), discriminator",
    [](const char* v, Fields&, Values& s) {
        s.demodClockMHz = single(v);
        s.correlatorK = 39;
    },
    [](const char*, Fields& f, Values& s) { return kUp(f, s).messages; },
    [](const Fields& f, const Values&) { return fieldOf(f, F::R4Discriminator); }};
const BoundCheck kKDown{"K down from", [](const char* v, Fields&, Values& s) { s.correlatorK = static_cast<std::int16_t>(std::atoi(v)); },
                        [](const char*, Fields& f, Values& s) { return kDown(f, s).messages; },
                        [](const Fields&, const Values& s) { return static_cast<std::int64_t>(s.correlatorK); }};
const BoundCheck kKUp{"K up without a deviation from",
                      [](const char* v, Fields&, Values& s) {
                          s.correlatorK = static_cast<std::int16_t>(std::atoi(v));
                          s.actualDeviationKHz = 0;
                      },
                      [](const char*, Fields& f, Values& s) { return kUp(f, s).messages; },
                      [](const Fields&, const Values& s) { return static_cast<std::int64_t>(s.correlatorK); }};
// 100 kHz is post-demod code 1023 at this demod clock.
const BoundCheck kPostDemod{"post demod bandwidth (kHz)",
                            [](const char*, Fields&, Values& s) { s.demodClockMHz = 1024 * 6.2832f * 100 / 1023 / 1000; },
                            [](const char* v, Fields& f, Values& s) { return postDemodChange(v, f, s).messages; },
                            [](const Fields& f, const Values&) { return fieldOf(f, F::R4PostDemod); }};

// ---------------------------------------------------------------- AFC, AGC, sync word

template <BoxResult (*change)(std::string_view, Kxr8857Fields&)>
kxeval::Messages box(const char* v, Fields& f, Values&)
{
    return change(v, f).messages;
}
template <F field>
std::int64_t valueOf(const Fields& f, const Values&)
{
    return fieldOf(f, field);
}
const BoundCheck kAfcRange{"AFC range box (kHz)", nullptr, box<afcRangeChange>, valueOf<F::R10AfcRange>};
const BoundCheck kAfcScalingBox{"AFC scaling box", nullptr, box<afcScalingChange>, valueOf<F::R10AfcScaling>};
const BoundCheck kAgcLow{"AGC low threshold box", nullptr, box<agcLowChange>, valueOf<F::R9AgcLow>};
const BoundCheck kAgcHigh{"AGC high threshold box", nullptr, box<agcHighChange>, valueOf<F::R9AgcHigh>};
const BoundCheck kAgcLowReturn{"AGC return, low threshold box", nullptr,
                               [](const char* v, Fields&, Values&) { return agcReturnWarnings(v, "70"); }, nullptr};
const BoundCheck kAgcHighReturn{"AGC return, high threshold box", nullptr,
                                [](const char* v, Fields&, Values&) { return agcReturnWarnings("30", v); }, nullptr};
const BoundCheck kDpl{"DPL box", nullptr, box<dplChange>, valueOf<F::R12Dpl>};
const BoundCheck kMatchingErrors{"matching errors box", nullptr, box<matchingErrorsChange>,
                                 valueOf<F::R11MatchingErrors>};
const BoundCheck kSyncPattern{"sync word pattern box", nullptr, box<syncPatternChange>, valueOf<F::R11SyncWord>};

// ---------------------------------------------------------------- link configuration file

const BoundCheck kLinkBaudRate{"link file, data rate box (kbps)", nullptr,
                               [](const char* v, Fields&, Values&) {
                                   return linkFileNumbers("19.680000", v, "869.500000", true).messages;
                               },
                               nullptr};

// ---------------------------------------------------------------- settings file

const BoundCheck kSettings{"settings file", nullptr,
                           [](const char* v, Fields&, Values&) { return importWith(v, {}, "bounds_kxr8857.txt"); },
                           nullptr};

const char* const kTooLarge = "Deviation frequency too large";
const char* const kTooLow =
    "Desired datrate is too low for the given xtal. Minimum datarate is XTAL/12,240. Please re-adjust.";
const char* const kInternalVco =
    "Frequency outside of VCO Range for Internal VCO inductor! Please consult the KXR8857 datasheet for achievable "
    "frequency ranges";
const char* const kInvalidCrystal = "Invalid Crystal Frequency";
const char* const kNotMultiple = "Crystal frequency should be an integer multiple of PFD ";
const char* const kMinimumN =
    "Minimum N divide is 23. Please lower the PFD frequency by increasing the R-divide or changing the XTAL "
    "frequency ";
const char* const kExternalVco = "Frequency outside of VCO Range for External VCO Inductor!";

using Kxr8857Bounds = BoundsFixture;

TEST_F(Kxr8857Bounds, EveryLimitHoldsAtItsEdgeAndRefusesOneStepPast)
{
    const Fields model(kxr8857Layout());
    const auto fieldText = [&](F f, std::int64_t v) { return fieldRefusalText(model.spec(f), v); };
    const std::string rTooWide = fieldText(F::R1R, 8);
    const std::string nTooWide = fieldText(F::R0N, 256);
    const std::string nNegative = fieldText(F::R0N, -1);
    const std::string lowerTooWide = fieldText(F::R6LowerTone, 256) + " The synthesizer settings were not changed.";
    const std::string afcTooWide = fieldText(F::R10AfcScaling, 4096) + " The synthesizer settings were not changed.";
    const std::string discriminatorTooLarge =
        "The discriminator setting for K = 40 is above 1023, the largest that register 4 holds. Nothing was changed.";
    const std::string postDemodTooLarge =
        "The post demod bandwidth setting for 101 kHz is above 1023, the largest that register 4 holds. Nothing was "
        "changed.";

    // The reader's refusals name the key, what it holds and the range.
    std::deque<std::string> held;
    const auto notLoaded = [&](const char* key, const char* value, const std::string& why) {
        return held.emplace_back(std::string("The settings file was not loaded: ") + key + " holds " + value + ", " +
                                 why + ". Nothing was changed.")
            .c_str();
    };
    const auto list = [&](const char* key, const char* value, int last) {
        return notLoaded(key, value, "outside its list (-1 to " + std::to_string(last) + ")");
    };
    const auto slider = [&](const char* key, const char* value, int last) {
        return notLoaded(key, value, "outside its slider (0 to " + std::to_string(last) + ")");
    };

    std::vector<BoundProbe> probes = {
        // Deviation: above 100 kHz is refused; a code of 0 (below half a step
        // of 0.300293 kHz) is too small; with divide-by-2 the doubled code
        // must fit the 9-bit field.
        {&kDeviation, "100", true, nullptr, 333},
        {&kDeviation, "100.1", false, kTooLarge},
        {&kDeviation, "0.151", true, nullptr, 1},
        {&kDeviation, "0.15", false,
         "Deviation frequency too small. The smallest deviation at this PFD frequency is 0.3003 kHz."},
        {&kDeviationDivided, "76.7", true, nullptr, 510},
        {&kDeviationDivided, "76.8", false, kTooLarge},
        // The data-rate box: above 75 kbps is ignored; below XTAL / 122400
        // the demodulator divide would pass 15.
        {&kRate, "75", true, nullptr, 4},
        {&kRate, "75.001", false, nullptr},
        {&kRate, "0.161", true, nullptr, 15},
        {&kRate, "0.16", false, kTooLow},
        // The 3 % clock-recovery error band: inside it the first divides
        // stand (4, CDR 13 or 14); past it the jitter search takes divide 5.
        {&kRate, "12.192", true, nullptr, 4},
        {&kRate, "12.193", true, nullptr, 5},
        {&kRate, "11.483", true, nullptr, 4},
        {&kRate, "11.482", true, nullptr, 5},
        // Crystal-driven dividers: the IF filter divider stops at 511, the SEQ
        // divide at 255; BBOS steps above 8 and above 16 MHz.
        {&kIfFilterDivider, "25.54", true, nullptr, 511},
        {&kIfFilterDivider, "25.6", true, nullptr, 511},
        {&kIfFilterDivider, "25.52", true, nullptr, 510},
        {&kSeqDivide, "25.5", true, nullptr, 255},
        {&kSeqDivide, "25.6", true, nullptr, 255},
        {&kSeqDivide, "25.4", true, nullptr, 254},
        {&kBbosDivide, "8", true, nullptr, 0},
        {&kBbosDivide, "8.00001", true, nullptr, 1},
        {&kBbosDivide, "16", true, nullptr, 1},
        {&kBbosDivide, "16.00001", true, nullptr, 2},

        // Internal inductor bands, both ends exclusive: 840-960 MHz direct,
        // 420-480 MHz through the divide-by-2.
        {&kInternalRf, "840", false, kInternalVco},
        {&kInternalRf, "840.000001", true, nullptr, 0},
        {&kInternalRf, "960", false, kInternalVco},
        {&kInternalRf, "959.999999", true, nullptr, 0},
        {&kInternalRf, "420", false, kInternalVco},
        {&kInternalRf, "420.000001", true, nullptr, 1},
        {&kInternalRf, "480", false, kInternalVco},
        {&kInternalRf, "479.999999", true, nullptr, 1},
        // A PFD above the crystal takes the PFD as the crystal (R 1).
        {&kPfdAboveCrystal, "19.68", true, nullptr, 1},
        {&kPfdAboveCrystal, "19.68001", true, kInvalidCrystal, 1},
        // Crystal / R more than 0.001 MHz off the PFD: the PFD follows the crystal.
        {&kIntegerMultiple, "15.999001", true, nullptr, 15999000},
        {&kIntegerMultiple, "15.998999", true, kNotMultiple, 16000000},
        // R fits 3 bits: crystal / PFD 7.5 rounds (to even) to 8.
        {&kRDivide, "2.62401", true, kNotMultiple, 7},
        {&kRDivide, "2.624", false, rTooWide.c_str()},
        // N fits 8 bits; below 23 it is warned of (452.739999 MHz would round
        // FRAC up to a whole PFD, which is N 23 again).
        {&kNDivide, "640.09", true, nullptr, 255},
        {&kNDivide, "640.1", false, nTooWide.c_str()},
        {&kNWarning, "452.740001", true, nullptr, 23},
        {&kNWarning, "452.739", true, kMinimumN, 22},
        // What Calculate sets from the crystal must fit: the lower tone divide
        // 8 bits (crystal / 131.6 kHz), the AFC scaling 12 bits. The crystal is
        // single precision: 33.6238 and 2.04826 lie just inside the halves
        // that round past the field.
        {&kLowerTone, "33.6238", true, nullptr, 255},
        {&kLowerTone, "33.62381", false, lowerTooWide.c_str()},
        {&kAfcScaling, "2.04826", true, nullptr, 4095},
        {&kAfcScaling, "2.04825", false, afcTooWide.c_str()},
        // F steps wrap FRAC 0-32767 into N, and N stays within its 8 bits.
        {&kFracUp, "32766", true, nullptr, 32767},
        {&kFracUp, "32767", true, nullptr, 0},
        {&kFracDown, "1", true, nullptr, 0},
        {&kFracDown, "0", true, nullptr, 32767},
        {&kNUp, "254", true, nullptr, 255},
        {&kNUp, "255", false, nTooWide.c_str()},
        {&kNDown, "1", true, kMinimumN, 0},
        {&kNDown, "0", false, nNegative.c_str()},
        // An F step with the external inductor keeps to the VCO range 70-660 MHz.
        {&kStepVcoRange, "660", false, kExternalVco},
        {&kStepVcoRange, "659.999999", true, nullptr, 101},
        {&kStepVcoRange, "70", false, kExternalVco},
        {&kStepVcoRange, "70.000001", true, nullptr, 101},

        // IF filter calibration boxes: dwell 0-127, tone divides 0-255.
        {&kDwellBox, "127", true, nullptr, 127},
        {&kDwellBox, "128", false, kDwellOutOfLimits},
        {&kDwellBox, "0", true, nullptr, 0},
        {&kDwellBox, "-1", false, kDwellOutOfLimits},
        {&kUpperBox, "255", true, nullptr, 255},
        {&kUpperBox, "256", false, kUpperOutOfLimits},
        {&kUpperBox, "0", true, nullptr, 0},
        {&kUpperBox, "-1", false, kUpperOutOfLimits},
        {&kLowerBox, "255", true, nullptr, 255},
        {&kLowerBox, "256", false, kLowerOutOfLimits},
        {&kLowerBox, "0", true, nullptr, 0},
        {&kLowerBox, "-1", false, kLowerOutOfLimits},
        // Do Fine Cal runs with a lower tone divide up to 127.
        {&kFineCalGuard, "127", true, nullptr, 1},
        {&kFineCalGuard, "128", false, kFineCalAnomaly},
        // The adjust slider: 0-31 count down to no adjustment, 32-63 up.
        {&kIfAdjust, "0", true, nullptr, 31},
        {&kIfAdjust, "31", true, nullptr, 0},
        {&kIfAdjust, "32", true, nullptr, 32},
        {&kIfAdjust, "63", true, nullptr, 63},

        // The discriminator: above 660 it warns, above 1023 (10 bits) it is refused.
        {&kDiscriminator, "6.6", true, nullptr, 660},
        {&kDiscriminator, "6.61", true, kDiscriminatorTooWide, 661},
        {&kDiscriminator, "10.23", true, kDiscriminatorTooWide, 1023},
        {&kDiscriminator, "10.24", false, discriminatorTooLarge.c_str()},
        // K stays at 1 or more, and within 16 bits.
        {&kKDown, "2", true, nullptr, 1},
        {&kKDown, "1", false, nullptr},
        {&kKUp, "32766", true, nullptr, 32767},
        {&kKUp, "32767", false, "The discriminator setting for K = 32768 is above 1023, the largest that register 4 "
                                "holds. Nothing was changed."},
        // The post-demod code fits 10 bits; a bandwidth is not negative.
        {&kPostDemod, "100", true, nullptr, 1023},
        {&kPostDemod, "101", false, postDemodTooLarge.c_str()},
        {&kPostDemod, "0", true, nullptr, 0},
        {&kPostDemod, "-1", false, "The post demod bandwidth cannot be negative. Nothing was changed."},

        // AFC range in half kHz steps up to count 255: 127 kHz is the most a
        // three-character box can hold.
        {&kAfcRange, "127", true, nullptr, 254},
        {&kAfcRange, "128", false, "Max AFC Range setting is 255"},
        {&kAfcRange, "0", true, nullptr, 0},
        {&kAfcRange, "-1", false, nullptr},
        {&kAfcScalingBox, "4095", true, nullptr, 4095},
        {&kAfcScalingBox, "4096", false, "Max AFC Scaling factor setting is 4095"},
        {&kAfcScalingBox, "0", true, nullptr, 0},
        {&kAfcScalingBox, "-1", false, nullptr},
        // AGC thresholds: low 0-63, high 0-80, as typed and again on Return.
        {&kAgcLow, "63", true, nullptr, 63},
        {&kAgcLow, "64", false, "Max AGC Low Threshold setting is 63"},
        {&kAgcLow, "0", true, nullptr, 0},
        {&kAgcLow, "-1", false, nullptr},
        {&kAgcHigh, "80", true, nullptr, 80},
        {&kAgcHigh, "81", false, "Max AGC High Threshold setting is 80"},
        {&kAgcHigh, "0", true, nullptr, 0},
        {&kAgcHigh, "-1", false, nullptr},
        {&kAgcLowReturn, "63", true, nullptr},
        {&kAgcLowReturn, "64", true, "AGC Low Threshold outside of limits"},
        {&kAgcLowReturn, "0", true, nullptr},
        {&kAgcLowReturn, "-1", true, "AGC Low Threshold outside of limits"},
        {&kAgcHighReturn, "80", true, nullptr},
        {&kAgcHighReturn, "81", true, "AGC High Threshold outside of limits"},
        {&kAgcHighReturn, "0", true, nullptr},
        {&kAgcHighReturn, "-1", true, "AGC High Threshold outside of limits"},
        // DPL: 256 and more store 255.
        {&kDpl, "255", true, nullptr, 255},
        {&kDpl, "256", true, nullptr, 255},
        {&kDpl, "0", true, nullptr, 0},
        {&kDpl, "-1", false, nullptr},
        // Matching errors 0-3; the sync word 24 bits.
        {&kMatchingErrors, "3", true, nullptr, 3},
        {&kMatchingErrors, "4", false, "Matching errors permitted must be 0 to 3."},
        {&kMatchingErrors, "0", true, nullptr, 0},
        {&kMatchingErrors, "-1", false, nullptr},
        {&kSyncPattern, "FFFFFF", true, nullptr, 0xFFFFFF},
        {&kSyncPattern, "1000000", false, "The sync word pattern holds at most 6 hex digits (24 bits)."},

        // The host keeps the link's baud rate in 16 bits and divides by it.
        {&kLinkBaudRate, "65.535", true, nullptr},
        {&kLinkBaudRate, "65.536", false,
         "The link configuration file was not written: Phy/baud_rate must be 1 to 65535 bit/s; the data rate box "
         "gives 65536."},
        {&kLinkBaudRate, "0.001", true, nullptr},
        {&kLinkBaudRate, "0.0009", false,
         "The link configuration file was not written: Phy/baud_rate must be 1 to 65535 bit/s; the data rate box "
         "gives 0.9."},

        // A settings file's list indexes (-1 is no selection) and slider
        // positions must lie within their controls; an integer within 16 bits.
        {&kSettings, "VCO/Lext=-1", true, nullptr},
        {&kSettings, "VCO/Lext=-2", false, list("VCO/Lext", "-2", 1)},
        {&kSettings, "VCO/Lext=1", true, nullptr},
        {&kSettings, "VCO/Lext=2", false, list("VCO/Lext", "2", 1)},
        {&kSettings, "PLL/IcpIndex=-1", true, nullptr},
        {&kSettings, "PLL/IcpIndex=-2", false, list("PLL/IcpIndex", "-2", 3)},
        {&kSettings, "PLL/IcpIndex=3", true, nullptr},
        {&kSettings, "PLL/IcpIndex=4", false, list("PLL/IcpIndex", "4", 3)},
        {&kSettings, "VCO/VCOBand=0", true, nullptr},
        {&kSettings, "VCO/VCOBand=-1", false, slider("VCO/VCOBand", "-1", 3)},
        {&kSettings, "VCO/VCOBand=3", true, nullptr},
        {&kSettings, "VCO/VCOBand=4", false, slider("VCO/VCOBand", "4", 3)},
        // VCOBias 0 is not read at all.
        {&kSettings, "VCO/VCOBias=1", true, nullptr},
        {&kSettings, "VCO/VCOBias=-1", false, slider("VCO/VCOBias", "-1", 15)},
        {&kSettings, "VCO/VCOBias=15", true, nullptr},
        {&kSettings, "VCO/VCOBias=16", false, slider("VCO/VCOBias", "16", 15)},
        {&kSettings, "Tx/PALevel=0", true, nullptr},
        {&kSettings, "Tx/PALevel=-1", false, slider("Tx/PALevel", "-1", 63)},
        {&kSettings, "Tx/PALevel=63", true, nullptr},
        {&kSettings, "Tx/PALevel=64", false, slider("Tx/PALevel", "64", 63)},
        {&kSettings, "Phy/PABias=0", true, nullptr},
        {&kSettings, "Phy/PABias=-1", false, slider("Phy/PABias", "-1", 3)},
        {&kSettings, "Phy/PABias=3", true, nullptr},
        {&kSettings, "Phy/PABias=4", false, slider("Phy/PABias", "4", 3)},
        {&kSettings, "Rx/IF_BW=-1", true, nullptr},
        {&kSettings, "Rx/IF_BW=-2", false, list("Rx/IF_BW", "-2", 2)},
        {&kSettings, "Rx/IF_BW=2", true, nullptr},
        {&kSettings, "Rx/IF_BW=3", false, list("Rx/IF_BW", "3", 2)},
        {&kSettings, "Rx/MIXER_LINEARITY=0", true, nullptr},
        {&kSettings, "Rx/MIXER_LINEARITY=-1", false, notLoaded("Rx/MIXER_LINEARITY", "-1", "neither 0 nor 1")},
        {&kSettings, "Rx/MIXER_LINEARITY=1", true, nullptr},
        {&kSettings, "Rx/MIXER_LINEARITY=2", false, notLoaded("Rx/MIXER_LINEARITY", "2", "neither 0 nor 1")},
        {&kSettings, "Rx/DEMOD=-1", true, nullptr},
        {&kSettings, "Rx/DEMOD=-2", false, list("Rx/DEMOD", "-2", 3)},
        {&kSettings, "Rx/DEMOD=3", true, nullptr},
        {&kSettings, "Rx/DEMOD=4", false, list("Rx/DEMOD", "4", 3)},
        // SyncDetect 0 leaves the Sync keys unread.
        {&kSettings, "Sync/SyncDetect=-1", true, nullptr},
        {&kSettings, "Sync/SyncDetect=-2", false, list("Sync/SyncDetect", "-2", 3)},
        {&kSettings, "Sync/SyncDetect=3", true, nullptr},
        {&kSettings, "Sync/SyncDetect=4", false, list("Sync/SyncDetect", "4", 3)},
        {&kSettings, "Sync/Wordlength=-1", true, nullptr},
        {&kSettings, "Sync/Wordlength=-2", false, list("Sync/Wordlength", "-2", 3)},
        {&kSettings, "Sync/Wordlength=3", true, nullptr},
        {&kSettings, "Sync/Wordlength=4", false, list("Sync/Wordlength", "4", 3)},
        {&kSettings, "AFC/KI=-1", true, nullptr},
        {&kSettings, "AFC/KI=-2", false, list("AFC/KI", "-2", 15)},
        {&kSettings, "AFC/KI=15", true, nullptr},
        {&kSettings, "AFC/KI=16", false, list("AFC/KI", "16", 15)},
        {&kSettings, "AFC/KP=-1", true, nullptr},
        {&kSettings, "AFC/KP=-2", false, list("AFC/KP", "-2", 7)},
        {&kSettings, "AFC/KP=7", true, nullptr},
        {&kSettings, "AFC/KP=8", false, list("AFC/KP", "8", 7)},
        {&kSettings, "AFC/Range=0", true, nullptr},
        {&kSettings, "AFC/Range=-0.5", false,
         "The settings file was not loaded: AFC/Range is negative (\"-0.5\"). Nothing was changed."},
        {&kSettings, "AGC/Mode=-1", true, nullptr},
        {&kSettings, "AGC/Mode=-2", false, list("AGC/Mode", "-2", 2)},
        {&kSettings, "AGC/Mode=2", true, nullptr},
        {&kSettings, "AGC/Mode=3", false, list("AGC/Mode", "3", 2)},
        {&kSettings, "AGC/LNAGain=-1", true, nullptr},
        {&kSettings, "AGC/LNAGain=-2", false, list("AGC/LNAGain", "-2", 2)},
        {&kSettings, "AGC/LNAGain=2", true, nullptr},
        {&kSettings, "AGC/LNAGain=3", false, list("AGC/LNAGain", "3", 2)},
        {&kSettings, "AGC/FilterGain=-1", true, nullptr},
        {&kSettings, "AGC/FilterGain=-2", false, list("AGC/FilterGain", "-2", 2)},
        {&kSettings, "AGC/FilterGain=2", true, nullptr},
        {&kSettings, "AGC/FilterGain=3", false, list("AGC/FilterGain", "3", 2)},
        {&kSettings, "IF_Filter/Dwell=32767", true, nullptr},
        {&kSettings, "IF_Filter/Dwell=32768", false, notLoaded("IF_Filter/Dwell", "32768", "beyond 16 bits")},
        {&kSettings, "IF_Filter/Dwell=-32768", true, nullptr},
        {&kSettings, "IF_Filter/Dwell=-32769", false, notLoaded("IF_Filter/Dwell", "-32769", "beyond 16 bits")},
    };
    for (const BoundProbe& p : Synth::kxr8857Rows())
        probes.push_back(p);
    for (const BoundProbe& p : probes)
        expectBound(p, kxr8857Layout());
}

}  // namespace
}  // namespace kxr8857::test
