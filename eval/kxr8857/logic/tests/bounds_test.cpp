// Every limit the KXR8857 program checks, at the limit and one step past it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kxr8857/datarate.h"
#include "kxr8857/ifcal.h"
#include "kxr8857/kxr8857_layout.h"
#include "kxr8857/link_file.h"
#include "kxr8857/receiver.h"
#include "kxr8857/synth.h"
#include "kxr8857/testing/bounds.h"

namespace kxr8857::test {
namespace {

using Fields = Kxr8857Fields;
using Values = SharedValues;

// The text is parsed as a double and then narrowed to float, the precision the shared crystal and
// demod clock are kept in. The rows placed just beside a rounding step depend on that narrowing.
float single(const char* v) { return static_cast<float>(std::strtod(v, nullptr)); }

// ---------------------------------------------------------------- modulation

// The deviation alone: an empty rate box keeps the data rate out of it.
kxeval::Messages deviation(const char* v, Fields& f, Values& s)
{
    // Only the messages are returned; what the change stored stays in f and s for the check's
    // result function to read. The divide-by-2 bit already in f decides which code is stored, so
    // it has to be set before this runs.
    return deviationChange(ModulationEntries{v, "", true, -1}, f, s).messages;
}
// The deviation box is held at 2 kHz, well inside its limits, so a message or refusal here comes
// from the rate.
kxeval::Messages rate(const char* v, Fields& f, Values& s)
{
    // The 2 kHz typed here is the same text deviationOf2 enters beforehand, so for the kRate rows
    // the deviation is already settled when the rate is tried.
    return dataRateChange(ModulationEntries{"2", v, true, -1}, f, s).messages;
}
// The data rate at 4 kbps from the crystal given.
kxeval::Messages rateAtCrystal(const char* v, Fields& f, Values& s)
{
    // The crystal has to be in the shared values before the rate is entered, because the dividers
    // are worked out from it. This write happens inside the run itself, which suits accepted rows
    // only: a refused one would have to leave the crystal untouched.
    s.crystalMHz = single(v);
    // 4 kbps is a rate that each crystal in these rows can serve without a message, so the
    // dividers are the only thing that moves.
    return dataRateChange(ModulationEntries{"2", "4", true, -1}, f, s).messages;
}

// The stored code is the deviation over the step, rounded: 100 / 0.300293 is 333.008, stored as
// 333. At the small end 0.151 gives 0.503, which rounds to 1, while 0.15 gives 0.4995, which
// rounds to 0 and is refused.
const BoundCheck kDeviation{"deviation (kHz)", nullptr, deviation,
                            [](const Fields& f, const Values&) { return fieldOf(f, F::R2Deviation); }};
// The code is rounded first and doubled after: 76.7 / 0.300293 is 255.4, so 255 and then 510.
// Doubling first would give 511. At 76.8 the quotient 255.75 rounds to 256, and 512 no longer fits
// 9 bits, although 76.8 kHz is far below the 100 kHz ceiling.
const BoundCheck kDeviationDivided{
    "deviation with divide-by-2 (kHz)", [](const char*, Fields& f, Values&) { f.set(F::R1RfDivideBy2, 1); },
    deviation, [](const Fields& f, const Values&) { return fieldOf(f, F::R2Deviation); }};
// The deviation box at 2 kHz, as start-up leaves it.
void deviationOf2(const char*, Fields& f, Values& s) { deviationChange(ModulationEntries{"2", "", true, -1}, f, s); }

const BoundCheck kRate{"data rate (kbps), demod divide", deviationOf2, rate,
                       [](const Fields& f, const Values&) { return fieldOf(f, F::R3DemodDivide); }};
// The divider is the crystal over 50 kHz, rounded and then held at 511: 25.52 MHz gives 510.4 and
// stores 510, 25.54 gives 510.8 and stores 511, and 25.6 gives 512 but still stores 511, with no
// message.
const BoundCheck kIfFilterDivider{"crystal (MHz), IF filter divider", nullptr, rateAtCrystal,
                                  [](const Fields& f, const Values&) { return fieldOf(f, F::R5IfFilterDivider); }};
// The divide is the crystal over 100 kHz: 25.4 MHz gives 254 and 25.5 gives 255. At 25.6 the
// quotient 256 is held at 255 instead of being refused.
const BoundCheck kSeqDivide{"crystal (MHz), SEQ divide", nullptr, rateAtCrystal,
                            [](const Fields& f, const Values&) { return fieldOf(f, F::R3SeqDivide); }};
// The code changes strictly above each limit, so 8 MHz still gives 0 and 16 MHz still gives 1.
// Single precision can tell 8.00001 from 8 and 16.00001 from 16, which is what makes such small
// steps usable as probes.
const BoundCheck kBbosDivide{"crystal (MHz), BBOS divide", nullptr, rateAtCrystal,
                             [](const Fields& f, const Values&) { return fieldOf(f, F::R3BbosDivide); }};

// ---------------------------------------------------------------- synthesizer

using Synth = SynthBounds<kxr8857SynthRule>;

// The entries are RF, PFD and crystal, in that order. Reading back the divide-by-2 bit shows that
// Calculate picks it from the band: it is 0 for RF between 840 and 960 MHz and 1 between 420 and
// 480 MHz.
const BoundCheck kInternalRf{"internal inductor RF (MHz), divide-by-2", Synth::internal,
                             [](const char* v, Fields& f, Values& s) { return Synth::synth({v, "19.68", "19.68"}, f, s); },
                             [](const Fields& f, const Values&) { return fieldOf(f, F::R1RfDivideBy2); }};
// A PFD 10 Hz above the crystal is a warning and not a refusal: the message is given and R is
// still stored as 1.
const BoundCheck kPfdAboveCrystal{
    "PFD against a 19.68 MHz crystal (MHz)", Synth::internal,
    [](const char* v, Fields& f, Values& s) { return Synth::synth({"869.5", v, "19.68"}, f, s); }, Synth::r};
const BoundCheck kIntegerMultiple{
    "PFD off a multiple of a 16 MHz crystal (MHz)", Synth::internal,
    [](const char* v, Fields& f, Values& s) { return Synth::synth({"869.5", v, "16"}, f, s); },
    [](const Fields&, const Values& s) { return static_cast<std::int64_t>(s.pfdMHz * 1e6 + 0.5); }};
// 300 MHz with the external inductor is inside the RF range and needs an N of about 114, so R is
// the only divide near its limit. With the internal inductor the RF itself would be refused. At
// 2.62401 MHz the ratio is 7.49998, which gives R 7.
const BoundCheck kRDivide{"PFD against a 19.68 MHz crystal, R divide", Synth::external,
                          [](const char* v, Fields& f, Values& s) { return Synth::synth({"300", v, "19.68"}, f, s); },
                          Synth::r};
// The step comes at 640.1 MHz and not at 640 because N times the PFD lies 0.1 MHz below the RF
// typed: (640.1 - 0.1) / 2.5 is 256, one more than 8 bits hold, while 640.09 gives 255.996 and N
// 255. PFD and crystal are equal, so R stays 1.
const BoundCheck kNDivide{"RF at a 2.5 MHz PFD (MHz), N divide", Synth::external,
                          [](const char* v, Fields& f, Values& s) { return Synth::synth({v, "2.5", "2.5"}, f, s); },
                          Synth::n};
// The same 0.1 MHz offset sets this limit: 23 x 19.68 is 452.64, so 452.74 MHz is where N reaches
// 23. Below it the entry is still accepted and N 22 is stored along with the warning.
const BoundCheck kNWarning{"RF at a 19.68 MHz PFD (MHz), N divide", Synth::external,
                           [](const char* v, Fields& f, Values& s) { return Synth::synth({v, "19.68", "19.68"}, f, s); },
                           Synth::n};
// The crystal text is used for the PFD as well, which keeps R at 1 and avoids the multiple-of-PFD
// warning. The limit is 255.5 x 131.6 kHz = 33.6238 MHz; a crystal past it rounds to 256. N is
// about 25 there, clear of the warning below 23.
const BoundCheck kLowerTone{
    "crystal (MHz), lower tone divide", Synth::internal,
    [](const char* v, Fields& f, Values& s) { return Synth::synth({"869.5", v, v}, f, s); },
    [](const Fields& f, const Values&) { return fieldOf(f, F::R6LowerTone); }};
// The scaling grows as the crystal falls, so the refusal is on the low side. A PFD near 2.05 MHz
// needs a low RF: 869.5 MHz would take an N above 400. The divide-by-2 is set because without it a
// PFD below 2.35 MHz brings the lock warning.
const BoundCheck kAfcScaling{
    "crystal (MHz), AFC scaling", Synth::externalDivided,
    [](const char* v, Fields& f, Values& s) { return Synth::synth({"100", v, v}, f, s); },
    [](const Fields& f, const Values&) { return fieldOf(f, F::R10AfcScaling); }};

// F steps: from the N and F labels, the RF box 869.5 with the internal inductor.
SynthResult step(bool up, const char* n, const char* frac, Fields& f, Values& s, const char* rf = "869.5")
{
    // Crystal and PFD stay at 19.68 MHz, where 869.5 MHz corresponds to N 44, the label the FRAC
    // checks use. The step starts from the label texts, not from what register 0 holds, so no
    // preparation is needed to set the starting point.
    return stepFrac(up, FracStepEntries{{rf, "19.68", "19.68"}, n, frac}, f, s);
}
// FRAC is read from the register field, so the rows check what was written and not what a label
// would show.
std::int64_t fracField(const Fields& f, const Values&) { return fieldOf(f, F::R0Frac); }
// From 32767 the step wraps FRAC to 0 and carries into N. These rows look at FRAC alone; the carry
// is covered by kNUp.
const BoundCheck kFracUp{"F up from FRAC", nullptr,
                         [](const char* v, Fields& f, Values& s) { return step(true, "44", v, f, s).messages; },
                         fracField};
// From 0 the step borrows from N and leaves FRAC at 32767. The borrow itself is covered by kNDown.
const BoundCheck kFracDown{"F down from FRAC", nullptr,
                           [](const char* v, Fields& f, Values& s) { return step(false, "44", v, f, s).messages; },
                           fracField};
// With FRAC at its top value, one step up always carries, so the N label alone decides the
// outcome: 254 becomes 255, and 255 would become 256, which is refused.
const BoundCheck kNUp{"F up at FRAC 32767 from N", nullptr,
                      [](const char* v, Fields& f, Values& s) { return step(true, v, "32767", f, s).messages; },
                      Synth::n};
// With FRAC at 0, one step down always borrows. N 1 becomes 0, which is stored with the warning
// for N below 23; N 0 would become -1, which is refused because the field cannot hold it.
const BoundCheck kNDown{"F down at FRAC 0 from N", nullptr,
                        [](const char* v, Fields& f, Values& s) { return step(false, v, "0", f, s).messages; },
                        Synth::n};
// The RF box is only tested against the range here. The new value comes from the labels, so both
// accepted rows store 101 from FRAC 100. The divide-by-2 is off, yet 70.000001 MHz passes: a step
// uses one range for both cases, unlike Calculate, which stops at 150 MHz without the divide.
const BoundCheck kStepVcoRange{
    "F step, external inductor RF box (MHz)", Synth::external,
    [](const char* v, Fields& f, Values& s) { return step(true, "30", "100", f, s, v).messages; }, fracField};

// ---------------------------------------------------------------- IF filter calibration

template <IfCalBox box>
kxeval::Messages ifCalBox(const char* v, Fields& f, Values&)
{
    // The box is a template argument because a check holds plain function pointers, which cannot
    // carry a captured value. The text goes in unconverted, so parsing it is part of what is
    // tested.
    return ifCalBoxChanged(box, v, f).messages;
}
// Dwell and the two tone divides share register 6, each in its own field. Each check reads only
// the field of its own box.
const BoundCheck kDwellBox{"IF cal dwell box", nullptr, ifCalBox<IfCalBox::Dwell>,
                           [](const Fields& f, const Values&) { return fieldOf(f, F::R6DwellTime); }};
const BoundCheck kUpperBox{"IF cal upper tone box", nullptr, ifCalBox<IfCalBox::Upper>,
                           [](const Fields& f, const Values&) { return fieldOf(f, F::R6UpperTone); }};
const BoundCheck kLowerBox{"IF cal lower tone box", nullptr, ifCalBox<IfCalBox::Lower>,
                           [](const Fields& f, const Values&) { return fieldOf(f, F::R6LowerTone); }};
// The divide is put in the field before the run, since a refusal must leave register 6 as it found
// it. The same text is the third entry, so entry and field agree. The quiet ports accept every
// write, so a failed write cannot be what stops the calibration; the enable bit at 1 shows that it
// ran.
const BoundCheck kFineCalGuard{
    "Do Fine Cal, lower tone divide field",
    [](const char* v, Fields& f, Values&) { f.set(F::R6LowerTone, std::atoi(v)); },
    [](const char* v, Fields& f, Values&) { return fineCalibration({"40", "75", v}, f, quietPorts()).messages; },
    [](const Fields& f, const Values&) { return fieldOf(f, F::R6FineCalEnable); }};
// The slider has no refused position, so the run returns no messages and the rows check the
// mapping alone.
const BoundCheck kIfAdjust{"IF adjust slider", nullptr,
                           [](const char* v, Fields& f, Values&) {
                               // Below the middle the field is 31 minus the position, so 0 gives
                               // 31 and 31 gives 0. From 32 on it is the position itself: the bit
                               // worth 32 marks the upward direction and the lower five bits hold
                               // the amount.
                               f.set(F::R5IfFilterAdjust, ifAdjustSlider(std::atoi(v)).adjustField);
                               return kxeval::Messages{};
                           },
                           [](const Fields& f, const Values&) { return fieldOf(f, F::R5IfFilterAdjust); }};

// ---------------------------------------------------------------- advanced demodulator

// K up to 40 from 39, at the demod clock given (MHz).
const BoundCheck kDiscriminator{
    "demod clock at K 40 (MHz), discriminator",
    [](const char* v, Fields&, Values& s) {
        // At K 40 the discriminator comes out as the clock in MHz times 100: 6.6 gives 660, 6.61
        // gives 661 and the warning, 10.23 gives 1023, and 10.24 gives 1024, which does not fit.
        s.demodClockMHz = single(v);
        // Starting one below lets a single K up reach 40. A refused step must leave K at 39.
        s.correlatorK = 39;
    },
    [](const char*, Fields& f, Values& s) { return kUp(f, s).messages; },
    [](const Fields& f, const Values&) { return fieldOf(f, F::R4Discriminator); }};
// K 1 is the floor: a step down from it is refused without any message, so the row expects an
// empty list and unchanged state.
const BoundCheck kKDown{"K down from", [](const char* v, Fields&, Values& s) { s.correlatorK = static_cast<std::int16_t>(std::atoi(v)); },
                        [](const char*, Fields& f, Values& s) { return kDown(f, s).messages; },
                        [](const Fields&, const Values& s) { return static_cast<std::int64_t>(s.correlatorK); }};
// This check finds the end of K's own 16-bit range, where kDiscriminator finds the end of the
// register field that depends on K.
const BoundCheck kKUp{"K up without a deviation from",
                      [](const char* v, Fields&, Values& s) {
                          // The starting values, 32766 and 32767, both fit 16 bits, so the cast
                          // keeps them as typed. It is the step up from 32767 that would go past
                          // the range.
                          s.correlatorK = static_cast<std::int16_t>(std::atoi(v));
                          // With no deviation K can climb to 32767 without a discriminator
                          // message. That is what lets the row reach the 16-bit end at all; at K
                          // 40 the discriminator can already be the limit.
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
    // The handler is a template argument, so one wrapper serves every box that needs only the text
    // and the fields. The text becomes a string_view, so it must not be null.
    return change(v, f).messages;
}
template <F field>
std::int64_t valueOf(const Fields& f, const Values&)
{
    // Passing the field as a template argument gives each field its own plain function, which a
    // check can store as its result pointer.
    return fieldOf(f, field);
}
// The box takes kHz and the field counts half kHz: 127 stores 254, while 128 would be 256, one
// past the largest count of 255. A negative entry is refused silently.
const BoundCheck kAfcRange{"AFC range box (kHz)", nullptr, box<afcRangeChange>, valueOf<F::R10AfcRange>};
// This is the typed route into the same field that Calculate fills from the crystal. Both stop at
// 4095, the top of 12 bits, but each gives its own message.
const BoundCheck kAfcScalingBox{"AFC scaling box", nullptr, box<afcScalingChange>, valueOf<F::R10AfcScaling>};
const BoundCheck kAgcLow{"AGC low threshold box", nullptr, box<agcLowChange>, valueOf<F::R9AgcLow>};
const BoundCheck kAgcHigh{"AGC high threshold box", nullptr, box<agcHighChange>, valueOf<F::R9AgcHigh>};
// The high threshold is held at 70, inside 0 to 80, so a message can only be about the low one.
// The result is null because Return only gives warnings and stores nothing; that is also why the
// out-of-range rows count as accepted.
const BoundCheck kAgcLowReturn{"AGC return, low threshold box", nullptr,
                               [](const char* v, Fields&, Values&) { return agcReturnWarnings(v, "70"); }, nullptr};
// Here the low threshold is held at 30, inside 0 to 63, so only the high one can be warned of.
const BoundCheck kAgcHighReturn{"AGC return, high threshold box", nullptr,
                                [](const char* v, Fields&, Values&) { return agcReturnWarnings("30", v); }, nullptr};
// Unlike the neighbouring boxes, too large a value is neither refused nor warned of: 256 is stored
// as 255. Only a negative one is refused.
const BoundCheck kDpl{"DPL box", nullptr, box<dplChange>, valueOf<F::R12Dpl>};
const BoundCheck kMatchingErrors{"matching errors box", nullptr, box<matchingErrorsChange>,
                                 valueOf<F::R11MatchingErrors>};
// The text is hexadecimal without a prefix. FFFFFF fills all 24 bits; 1000000 is the next value
// and the first with seven digits.
const BoundCheck kSyncPattern{"sync word pattern box", nullptr, box<syncPatternChange>, valueOf<F::R11SyncWord>};

// ---------------------------------------------------------------- link configuration file

const BoundCheck kLinkBaudRate{"link file, data rate box (kbps)", nullptr,
                               [](const char* v, Fields&, Values&) {
                                   // Crystal and RF are fixed, valid texts, so only the rate can
                                   // stop the file. The box is in kbps and the file in bit/s:
                                   // 65.535 becomes 65535, and 0.0009 becomes 0.9, below the
                                   // minimum of 1. No field or shared value is touched, so there
                                   // is no result to read.
                                   return linkFileNumbers("19.680000", v, "869.500000", true).messages;
                               },
                               nullptr};

// ---------------------------------------------------------------- settings file

// Each key the rows set, with what the import keeps of it for its control.
using Kept = std::optional<std::int64_t>;
// The member pointer is a template argument, so each key gets a plain function with no captured
// state. An empty result means the import kept nothing for that control, which is different from a
// kept -1 for no selection.
template <auto member>
Kept kept(const SettingsImport& in)
{
    return in.*member;
}
// A key of a section the import keeps only when it reads the section.
template <auto section, auto member>
Kept keptIn(const SettingsImport& in)
{
    // The section is itself optional and is bound by reference, so it is tested and read without
    // being copied.
    const auto& read = in.*section;
    // A section that was not read must not be dereferenced, so it gives an empty result. Naming
    // Kept on one side gives both branches a common type.
    return read ? Kept((*read).*member) : std::nullopt;
}
using In = SettingsImport;
const ImportedKey kLextKey{"VCO/Lext", kept<&In::vcoIndex>};
const ImportedKey kIcpIndexKey{"PLL/IcpIndex", kept<&In::icpIndex>};
const ImportedKey kVcoBandKey{"VCO/VCOBand", kept<&In::vcoBand>};
const ImportedKey kVcoBiasKey{"VCO/VCOBias", kept<&In::vcoBias>};
// The key stands under Tx in the file, but the import keeps the level with the modulation
// settings, so it is present only when those were read.
const ImportedKey kPaLevelKey{"Tx/PALevel", keptIn<&In::modulation, &ImportedModulation::paLevel>};
// Although it sits in the Phy section, this value is kept directly in the import and does not
// depend on the modulation settings being present.
const ImportedKey kPaBiasKey{"Phy/PABias", kept<&In::paBias>};
const ImportedKey kIfBandwidthKey{"Rx/IF_BW", kept<&In::ifbwIndex>};
const ImportedKey kMixerLinearityKey{"Rx/MIXER_LINEARITY", kept<&In::mixerLinearity>};
const ImportedKey kDemodKey{"Rx/DEMOD", kept<&In::demodIndex>};
const ImportedKey kSyncDetectKey{"Sync/SyncDetect", keptIn<&In::sync, &SyncSettings::detect>};
const ImportedKey kWordLengthKey{"Sync/Wordlength", keptIn<&In::sync, &SyncSettings::length>};
const ImportedKey kKiKey{"AFC/KI", keptIn<&In::afc, &AfcSettings::ki>};
const ImportedKey kKpKey{"AFC/KP", keptIn<&In::afc, &AfcSettings::kp>};
// The range in half kHz steps, as the R10 range field takes it.
const ImportedKey kAfcRangeKey{"AFC/Range", keptIn<&In::afc, &AfcSettings::rangeCount>};
const ImportedKey kAgcModeKey{"AGC/Mode", keptIn<&In::agc, &AgcSettings::mode>};
const ImportedKey kLnaGainKey{"AGC/LNAGain", keptIn<&In::agc, &AgcSettings::lnaGain>};
const ImportedKey kFilterGainKey{"AGC/FilterGain", keptIn<&In::agc, &AgcSettings::filterGain>};
// The dwell box's text, as a number.
const ImportedKey kDwellKey{"IF_Filter/Dwell", [](const In& in) {
                                // The dwell is kept as text, and std::stoll throws if that text
                                // does not begin with a number. The rows therefore use whole
                                // numbers only, and an absent section is turned into an empty
                                // result before any conversion.
                                return in.ifFilter ? Kept(std::stoll(in.ifFilter->dwell)) : std::nullopt;
                            }};

// Two limits share this text: the 100 kHz ceiling, and a doubled code that no longer fits the
// deviation field.
const char* const kTooLarge = "Deviation frequency too large";
const char* const kTooLow =
    "Desired datrate is too low for the given xtal. Minimum datarate is XTAL/12,240. Please re-adjust.";
// The same text covers both internal bands, so it is expected at all four band ends.
const char* const kInternalVco =
    "Frequency outside of VCO Range for Internal VCO inductor! Please consult the KXR8857 datasheet for achievable "
    "frequency ranges";
// This accompanies an accepted entry: the PFD is taken as the crystal and the calculation goes on.
const char* const kInvalidCrystal = "Invalid Crystal Frequency";
// Also a warning on an accepted entry. The space at the end belongs to the text and must be kept,
// as must the one that ends kMinimumN.
const char* const kNotMultiple = "Crystal frequency should be an integer multiple of PFD ";
// Calculate and the F step both give this, in each case with the small N already stored.
const char* const kMinimumN =
    "Minimum N divide is 23. Please lower the PFD frequency by increasing the R-divide or changing the XTAL "
    "frequency ";
// Only the F step uses this text. Calculate words its refusal of an external inductor RF
// differently, as the shared synthesizer rows show.
const char* const kExternalVco = "Frequency outside of VCO Range for External VCO Inductor!";

using Kxr8857Bounds = BoundsFixture;

// The longer refusal texts are built first, then the rows are listed by the part of the program
// they belong to, the shared synthesizer rows are added, and the whole list is checked in one
// call.
TEST_F(Kxr8857Bounds, EveryLimitHoldsAtItsEdgeAndRefusesOneStepPast)
{
    // This set of fields is never written to. It is here to supply the field specifications the
    // expected refusal texts are built from.
    const Fields model(kxr8857Layout());
    // Building the text from the field's own specification keeps the expected range in step with
    // the layout, so a changed field width does not leave an outdated number in this test.
    const auto fieldText = [&](F f, std::int64_t v) { return fieldRefusalText(model.spec(f), v); };
    // 8 is the first value past three bits, and it is what 19.68 / 2.624 = 7.5 rounds to.
    const std::string rTooWide = fieldText(F::R1R, 8);
    const std::string nTooWide = fieldText(F::R0N, 256);
    // The value is signed so that the N below zero, reached by borrowing from N 0, can be named in
    // the message.
    const std::string nNegative = fieldText(F::R0N, -1);
    // Refusals of the values Calculate derives from the crystal end with an extra sentence, which
    // those of R and N do not have. 256 is the lower tone divide just past 33.6238 MHz.
    const std::string lowerTooWide = fieldText(F::R6LowerTone, 256) + " The synthesizer settings were not changed.";
    const std::string afcTooWide = fieldText(F::R10AfcScaling, 4096) + " The synthesizer settings were not changed.";
    // The message names K after the step, 40, and not the 39 it started from.
    const std::string discriminatorTooLarge =
        "The discriminator setting for K = 40 is above 1023, the largest that register 4 holds. Nothing was changed.";
    // The code is proportional to the bandwidth: 100 kHz gives 1023 at the prepared clock, so 101
    // kHz gives about 1033.
    const std::string postDemodTooLarge =
        "The post demod bandwidth setting for 101 kHz is above 1023, the largest that register 4 holds. Nothing was "
        "changed.";

    // The reader's refusals name the key, what it holds and the range.
    const auto notLoaded = [](const char* key, const char* value, const std::string& why) {
        // The value is passed as text because the message repeats it as the file holds it.
        return std::string("The settings file was not loaded: ") + key + " holds " + value + ", " + why +
               ". Nothing was changed.";
    };
    // A list's range starts at -1, the position for no selection. The last argument is the highest
    // index and not the number of entries, so 3 stands for four choices.
    const auto list = [&](const char* key, const char* value, int last) {
        return notLoaded(key, value, "outside its list (-1 to " + std::to_string(last) + ")");
    };
    // A slider has no unselected state, so its range starts at 0 and -1 is already refused.
    const auto slider = [&](const char* key, const char* value, int last) {
        return notLoaded(key, value, "outside its slider (0 to " + std::to_string(last) + ")");
    };

    // A row gives the check, the text typed, whether it is accepted, the messages expected and the
    // value stored. Acceptance and messages are independent: a warning comes with an accepted row,
    // and some refusals are silent. Checks whose result is null leave the stored value out.
    const BoundRows at(kxr8857Layout());
    const SettingsRows setting({}, "bounds_kxr8857.txt");
    std::vector<kxtest::LimitRow> rows = {
        // Deviation: above 100 kHz is refused; a code of 0 (below half a step
        // of 0.300293 kHz) is too small; with divide-by-2 the doubled code
        // must fit the 9-bit field.
        at(kDeviation, "100", true, {}, 333),
        at(kDeviation, "100.1", false, {kTooLarge}),
        at(kDeviation, "0.151", true, {}, 1),
        at(kDeviation, "0.15", false,
         {"Deviation frequency too small. The smallest deviation at this PFD frequency is 0.3003 kHz."}),
        at(kDeviationDivided, "76.7", true, {}, 510),
        at(kDeviationDivided, "76.8", false, {kTooLarge}),
        // The data-rate box: above 75 kbps is ignored; below XTAL / 122400
        // the demodulator divide would pass 15.
        at(kRate, "75", true, {}, 4),
        at(kRate, "75.001", false, {}),
        at(kRate, "0.161", true, {}, 15),
        at(kRate, "0.16", false, {kTooLow}),
        // The 3 % clock-recovery error band: inside it the first divides
        // stand (4, CDR 13 or 14); past it the jitter search takes divide 5.
        at(kRate, "12.192", true, {}, 4),
        at(kRate, "12.193", true, {}, 5),
        at(kRate, "11.483", true, {}, 4),
        at(kRate, "11.482", true, {}, 5),
        // Crystal-driven dividers: the IF filter divider stops at 511, the SEQ
        // divide at 255; BBOS steps above 8 and above 16 MHz.
        at(kIfFilterDivider, "25.54", true, {}, 511),
        at(kIfFilterDivider, "25.6", true, {}, 511),
        at(kIfFilterDivider, "25.52", true, {}, 510),
        at(kSeqDivide, "25.5", true, {}, 255),
        at(kSeqDivide, "25.6", true, {}, 255),
        at(kSeqDivide, "25.4", true, {}, 254),
        at(kBbosDivide, "8", true, {}, 0),
        at(kBbosDivide, "8.00001", true, {}, 1),
        at(kBbosDivide, "16", true, {}, 1),
        at(kBbosDivide, "16.00001", true, {}, 2),

        // Internal inductor bands, both ends exclusive: 840-960 MHz direct,
        // 420-480 MHz through the divide-by-2.
        at(kInternalRf, "840", false, {kInternalVco}),
        at(kInternalRf, "840.000001", true, {}, 0),
        at(kInternalRf, "960", false, {kInternalVco}),
        at(kInternalRf, "959.999999", true, {}, 0),
        at(kInternalRf, "420", false, {kInternalVco}),
        at(kInternalRf, "420.000001", true, {}, 1),
        at(kInternalRf, "480", false, {kInternalVco}),
        at(kInternalRf, "479.999999", true, {}, 1),
        // A PFD above the crystal takes the PFD as the crystal (R 1).
        at(kPfdAboveCrystal, "19.68", true, {}, 1),
        at(kPfdAboveCrystal, "19.68001", true, {kInvalidCrystal}, 1),
        // Crystal / R more than 0.001 MHz off the PFD: the PFD follows the crystal.
        at(kIntegerMultiple, "15.999001", true, {}, 15999000),
        at(kIntegerMultiple, "15.998999", true, {kNotMultiple}, 16000000),
        // R fits 3 bits: crystal / PFD 7.5 rounds (to even) to 8.
        at(kRDivide, "2.62401", true, {kNotMultiple}, 7),
        at(kRDivide, "2.624", false, {rTooWide}),
        // N fits 8 bits; below 23 it is warned of (452.739999 MHz would round
        // FRAC up to a whole PFD, which is N 23 again).
        at(kNDivide, "640.09", true, {}, 255),
        at(kNDivide, "640.1", false, {nTooWide}),
        at(kNWarning, "452.740001", true, {}, 23),
        at(kNWarning, "452.739", true, {kMinimumN}, 22),
        // What Calculate sets from the crystal must fit: the lower tone divide
        // 8 bits (crystal / 131.6 kHz), the AFC scaling 12 bits. The crystal is
        // single precision: 33.6238 and 2.04826 lie just inside the halves
        // that round past the field.
        at(kLowerTone, "33.6238", true, {}, 255),
        at(kLowerTone, "33.62381", false, {lowerTooWide}),
        at(kAfcScaling, "2.04826", true, {}, 4095),
        at(kAfcScaling, "2.04825", false, {afcTooWide}),
        // F steps wrap FRAC 0-32767 into N, and N stays within its 8 bits.
        at(kFracUp, "32766", true, {}, 32767),
        at(kFracUp, "32767", true, {}, 0),
        at(kFracDown, "1", true, {}, 0),
        at(kFracDown, "0", true, {}, 32767),
        at(kNUp, "254", true, {}, 255),
        at(kNUp, "255", false, {nTooWide}),
        at(kNDown, "1", true, {kMinimumN}, 0),
        at(kNDown, "0", false, {nNegative}),
        // An F step with the external inductor keeps to the VCO range 70-660 MHz.
        at(kStepVcoRange, "660", false, {kExternalVco}),
        at(kStepVcoRange, "659.999999", true, {}, 101),
        at(kStepVcoRange, "70", false, {kExternalVco}),
        at(kStepVcoRange, "70.000001", true, {}, 101),

        // IF filter calibration boxes: dwell 0-127, tone divides 0-255.
        at(kDwellBox, "127", true, {}, 127),
        at(kDwellBox, "128", false, {kDwellOutOfLimits}),
        at(kDwellBox, "0", true, {}, 0),
        at(kDwellBox, "-1", false, {kDwellOutOfLimits}),
        at(kUpperBox, "255", true, {}, 255),
        at(kUpperBox, "256", false, {kUpperOutOfLimits}),
        at(kUpperBox, "0", true, {}, 0),
        at(kUpperBox, "-1", false, {kUpperOutOfLimits}),
        at(kLowerBox, "255", true, {}, 255),
        at(kLowerBox, "256", false, {kLowerOutOfLimits}),
        at(kLowerBox, "0", true, {}, 0),
        at(kLowerBox, "-1", false, {kLowerOutOfLimits}),
        // Do Fine Cal runs with a lower tone divide up to 127.
        at(kFineCalGuard, "127", true, {}, 1),
        at(kFineCalGuard, "128", false, {kFineCalAnomaly}),
        // The adjust slider: 0-31 count down to no adjustment, 32-63 up.
        at(kIfAdjust, "0", true, {}, 31),
        at(kIfAdjust, "31", true, {}, 0),
        at(kIfAdjust, "32", true, {}, 32),
        at(kIfAdjust, "63", true, {}, 63),

        // The discriminator: above 660 it warns, above 1023 (10 bits) it is refused.
        at(kDiscriminator, "6.6", true, {}, 660),
        at(kDiscriminator, "6.61", true, {kDiscriminatorTooWide}, 661),
        at(kDiscriminator, "10.23", true, {kDiscriminatorTooWide}, 1023),
        at(kDiscriminator, "10.24", false, {discriminatorTooLarge}),
        // K stays at 1 or more, and within 16 bits.
        at(kKDown, "2", true, {}, 1),
        at(kKDown, "1", false, {}),
        at(kKUp, "32766", true, {}, 32767),
        at(kKUp, "32767", false, {"The discriminator setting for K = 32768 is above 1023, the largest that register 4 "
                                "holds. Nothing was changed."}),
        // The post-demod code fits 10 bits; a bandwidth is not negative.
        at(kPostDemod, "100", true, {}, 1023),
        at(kPostDemod, "101", false, {postDemodTooLarge}),
        at(kPostDemod, "0", true, {}, 0),
        at(kPostDemod, "-1", false, {"The post demod bandwidth cannot be negative. Nothing was changed."}),

        // AFC range in half kHz steps up to count 255: 127 kHz is the most a
        // three-character box can hold.
        at(kAfcRange, "127", true, {}, 254),
        at(kAfcRange, "128", false, {"Max AFC Range setting is 255"}),
        at(kAfcRange, "0", true, {}, 0),
        at(kAfcRange, "-1", false, {}),
        at(kAfcScalingBox, "4095", true, {}, 4095),
        at(kAfcScalingBox, "4096", false, {"Max AFC Scaling factor setting is 4095"}),
        at(kAfcScalingBox, "0", true, {}, 0),
        at(kAfcScalingBox, "-1", false, {}),
        // AGC thresholds: low 0-63, high 0-80, as typed and again on Return.
        at(kAgcLow, "63", true, {}, 63),
        at(kAgcLow, "64", false, {"Max AGC Low Threshold setting is 63"}),
        at(kAgcLow, "0", true, {}, 0),
        at(kAgcLow, "-1", false, {}),
        at(kAgcHigh, "80", true, {}, 80),
        at(kAgcHigh, "81", false, {"Max AGC High Threshold setting is 80"}),
        at(kAgcHigh, "0", true, {}, 0),
        at(kAgcHigh, "-1", false, {}),
        at(kAgcLowReturn, "63", true, {}),
        at(kAgcLowReturn, "64", true, {"AGC Low Threshold outside of limits"}),
        at(kAgcLowReturn, "0", true, {}),
        at(kAgcLowReturn, "-1", true, {"AGC Low Threshold outside of limits"}),
        at(kAgcHighReturn, "80", true, {}),
        at(kAgcHighReturn, "81", true, {"AGC High Threshold outside of limits"}),
        at(kAgcHighReturn, "0", true, {}),
        at(kAgcHighReturn, "-1", true, {"AGC High Threshold outside of limits"}),
        // DPL: 256 and more store 255.
        at(kDpl, "255", true, {}, 255),
        at(kDpl, "256", true, {}, 255),
        at(kDpl, "0", true, {}, 0),
        at(kDpl, "-1", false, {}),
        // Matching errors 0-3; the sync word 24 bits.
        at(kMatchingErrors, "3", true, {}, 3),
        at(kMatchingErrors, "4", false, {"Matching errors permitted must be 0 to 3."}),
        at(kMatchingErrors, "0", true, {}, 0),
        at(kMatchingErrors, "-1", false, {}),
        at(kSyncPattern, "FFFFFF", true, {}, 0xFFFFFF),
        at(kSyncPattern, "1000000", false, {"The sync word pattern holds at most 6 hex digits (24 bits)."}),

        // The host keeps the link's baud rate in 16 bits and divides by it.
        at(kLinkBaudRate, "65.535", true, {}),
        at(kLinkBaudRate, "65.536", false,
         {"The link configuration file was not written: Phy/baud_rate must be 1 to 65535 bit/s; the data rate box "
         "gives 65536."}),
        at(kLinkBaudRate, "0.001", true, {}),
        at(kLinkBaudRate, "0.0009", false,
         {"The link configuration file was not written: Phy/baud_rate must be 1 to 65535 bit/s; the data rate box "
         "gives 0.9."}),

        // A settings file's list indexes (-1 is no selection) and slider
        // positions must lie within their controls; an integer within 16 bits.
        setting(kLextKey, "-1", true, {}, -1),
        setting(kLextKey, "-2", false, {list("VCO/Lext", "-2", 1)}),
        setting(kLextKey, "1", true, {}, 1),
        setting(kLextKey, "2", false, {list("VCO/Lext", "2", 1)}),
        setting(kIcpIndexKey, "-1", true, {}, -1),
        setting(kIcpIndexKey, "-2", false, {list("PLL/IcpIndex", "-2", 3)}),
        setting(kIcpIndexKey, "3", true, {}, 3),
        setting(kIcpIndexKey, "4", false, {list("PLL/IcpIndex", "4", 3)}),
        setting(kVcoBandKey, "0", true, {}, 0),
        setting(kVcoBandKey, "-1", false, {slider("VCO/VCOBand", "-1", 3)}),
        setting(kVcoBandKey, "3", true, {}, 3),
        setting(kVcoBandKey, "4", false, {slider("VCO/VCOBand", "4", 3)}),
        // VCOBias 0 is not read at all.
        setting(kVcoBiasKey, "1", true, {}, 1),
        setting(kVcoBiasKey, "-1", false, {slider("VCO/VCOBias", "-1", 15)}),
        setting(kVcoBiasKey, "15", true, {}, 15),
        setting(kVcoBiasKey, "16", false, {slider("VCO/VCOBias", "16", 15)}),
        setting(kPaLevelKey, "0", true, {}, 0),
        setting(kPaLevelKey, "-1", false, {slider("Tx/PALevel", "-1", 63)}),
        setting(kPaLevelKey, "63", true, {}, 63),
        setting(kPaLevelKey, "64", false, {slider("Tx/PALevel", "64", 63)}),
        setting(kPaBiasKey, "0", true, {}, 0),
        setting(kPaBiasKey, "-1", false, {slider("Phy/PABias", "-1", 3)}),
        setting(kPaBiasKey, "3", true, {}, 3),
        setting(kPaBiasKey, "4", false, {slider("Phy/PABias", "4", 3)}),
        setting(kIfBandwidthKey, "-1", true, {}, -1),
        setting(kIfBandwidthKey, "-2", false, {list("Rx/IF_BW", "-2", 2)}),
        setting(kIfBandwidthKey, "2", true, {}, 2),
        setting(kIfBandwidthKey, "3", false, {list("Rx/IF_BW", "3", 2)}),
        setting(kMixerLinearityKey, "0", true, {}, 0),
        setting(kMixerLinearityKey, "-1", false, {notLoaded("Rx/MIXER_LINEARITY", "-1", "neither 0 nor 1")}),
        setting(kMixerLinearityKey, "1", true, {}, 1),
        setting(kMixerLinearityKey, "2", false, {notLoaded("Rx/MIXER_LINEARITY", "2", "neither 0 nor 1")}),
        setting(kDemodKey, "-1", true, {}, -1),
        setting(kDemodKey, "-2", false, {list("Rx/DEMOD", "-2", 3)}),
        setting(kDemodKey, "3", true, {}, 3),
        setting(kDemodKey, "4", false, {list("Rx/DEMOD", "4", 3)}),
        // SyncDetect 0 leaves the Sync keys unread.
        setting(kSyncDetectKey, "-1", true, {}, -1),
        setting(kSyncDetectKey, "-2", false, {list("Sync/SyncDetect", "-2", 3)}),
        setting(kSyncDetectKey, "3", true, {}, 3),
        setting(kSyncDetectKey, "4", false, {list("Sync/SyncDetect", "4", 3)}),
        setting(kWordLengthKey, "-1", true, {}, -1),
        setting(kWordLengthKey, "-2", false, {list("Sync/Wordlength", "-2", 3)}),
        setting(kWordLengthKey, "3", true, {}, 3),
        setting(kWordLengthKey, "4", false, {list("Sync/Wordlength", "4", 3)}),
        setting(kKiKey, "-1", true, {}, -1),
        setting(kKiKey, "-2", false, {list("AFC/KI", "-2", 15)}),
        setting(kKiKey, "15", true, {}, 15),
        setting(kKiKey, "16", false, {list("AFC/KI", "16", 15)}),
        setting(kKpKey, "-1", true, {}, -1),
        setting(kKpKey, "-2", false, {list("AFC/KP", "-2", 7)}),
        setting(kKpKey, "7", true, {}, 7),
        setting(kKpKey, "8", false, {list("AFC/KP", "8", 7)}),
        setting(kAfcRangeKey, "0", true, {}, 0),
        setting(kAfcRangeKey, "2.5", true, {}, 5),
        setting(kAfcRangeKey, "127", true, {}, 254),
        setting(kAfcRangeKey, "127.5", true, {}, 255),
        setting(kAfcRangeKey, "-0.5", false,
         {"The settings file was not loaded: AFC/Range is negative (\"-0.5\"). Nothing was changed."}),
        setting(kAgcModeKey, "-1", true, {}, -1),
        setting(kAgcModeKey, "-2", false, {list("AGC/Mode", "-2", 2)}),
        setting(kAgcModeKey, "2", true, {}, 2),
        setting(kAgcModeKey, "3", false, {list("AGC/Mode", "3", 2)}),
        setting(kLnaGainKey, "-1", true, {}, -1),
        setting(kLnaGainKey, "-2", false, {list("AGC/LNAGain", "-2", 2)}),
        setting(kLnaGainKey, "2", true, {}, 2),
        setting(kLnaGainKey, "3", false, {list("AGC/LNAGain", "3", 2)}),
        setting(kFilterGainKey, "-1", true, {}, -1),
        setting(kFilterGainKey, "-2", false, {list("AGC/FilterGain", "-2", 2)}),
        setting(kFilterGainKey, "2", true, {}, 2),
        setting(kFilterGainKey, "3", false, {list("AGC/FilterGain", "3", 2)}),
        setting(kDwellKey, "32767", true, {}, 32767),
        setting(kDwellKey, "32768", false, {notLoaded("IF_Filter/Dwell", "32768", "beyond 16 bits")}),
        setting(kDwellKey, "-32768", true, {}, -32768),
        setting(kDwellKey, "-32769", false, {notLoaded("IF_Filter/Dwell", "-32769", "beyond 16 bits")}),
    };
    // These rows come from the shared template, filled in here with the KXR8857's rule, and cover
    // the external inductor ranges and the lock warning. The list is a temporary that lives as
    // long as the loop, so its rows can be moved out.
    for (kxtest::LimitRow& row : Synth::kxr8857Rows(at))
        rows.push_back(std::move(row));
    // Nothing has been checked before this call; the lines above only build the rows.
    kxtest::expectLimits(rows);
}

}  // namespace
}  // namespace kxr8857::test
