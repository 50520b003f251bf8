// Every range the KXR8853 program checks, at both limits and one step past each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "kxeval/fields.h"
#include "kxeval/rate_messages.h"
#include "kxeval/synth_entries.h"
#include "kxr8853/dialogs.h"
#include "kxr8853/modulation.h"
#include "kxr8853/synth.h"
#include "support.h"
#include "kxtest/limits_table.h"

namespace kxr8853 {
namespace {

using test::snapshot;
using test::started;
using test::texts;

using Outcome = kxtest::LimitOutcome;
using Check = kxtest::LimitCheck;
using Row = kxtest::LimitRow;

// Runs act on m; untouched compares every field before and after.
template <class Act>
Outcome run(const Model& m, Act act) {
    return kxtest::untouchedBy([&] { return snapshot(m); }, act);
}

// The synthesizer's Calculate on an RF box, with the PFD and crystal boxes
// and the inductor and divide-by-2 choices of the row's range.
Check synth(bool external, bool toggle, const std::string& pfd, const std::string& crystal) {
    return [=](const std::string& rf) {
        Model m = started();
        m.panel.inductor = external;
        m.panel.divideBy2Toggle = toggle;
        return run(m, [&] {
            const SynthResult r = calculateSynth(m, SynthEntries{rf, pfd, crystal});
            return Outcome{!r.refused, texts(r.messages)};
        });
    };
}
// The same with the RF fixed and the PFD box probed, the crystal a whole
// multiple of it.
Check synthPfd(bool external, bool toggle, const std::string& rf, double multiple) {
    return [=](const std::string& pfd) {
        Model m = started();
        m.panel.inductor = external;
        m.panel.divideBy2Toggle = toggle;
        return run(m, [&] {
            const SynthResult r =
                calculateSynth(m, SynthEntries{rf, pfd, std::to_string(std::stod(pfd) * multiple)});
            return Outcome{!r.refused, texts(r.messages)};
        });
    };
}
// A crystal that is refused gives way to the PFD. The model starts as the
// same Calculate with the crystal at the PFD left it, so such a crystal has
// to leave every field, the crystal and the PFD as they were.
Outcome crystal(const std::string& text) {
    Model m = started();
    m.panel.inductor = true;
    EXPECT_FALSE(calculateSynth(m, SynthEntries{"500", "10", "10"}).refused);
    const auto state = [&m] { return std::make_tuple(snapshot(m), m.values.crystalMHz, m.values.pfdMHz); };
    return kxtest::untouchedBy(state, [&] {
        const SynthResult r = calculateSynth(m, SynthEntries{"500", "10", text});
        const auto shown = texts(r.messages);
        return Outcome{std::find(shown.begin(), shown.end(), kxeval::kInvalidCrystalText) == shown.end(), shown};
    });
}

// The data-rate box against a 4 MHz crystal, where every rate of the box's
// range gives a clock recovery divide of 1 to 255.
Outcome dataRate(const std::string& text) {
    Model m = started();
    m.values.crystalMHz = 4.0f;
    m.panel.dataRate = text;
    return run(m, [&] {
        const DataRateResult r = dataRateChange(m);
        return Outcome{r.calculated, texts(r.messages)};
    });
}

// The data-rate box at the start-up crystal: the clock recovery divide must
// fit its 8 bits.
Outcome dataRateAtStart(const std::string& text) {
    Model m = started();
    m.panel.dataRate = text;
    return run(m, [&] {
        const DataRateResult r = dataRateChange(m);
        return Outcome{r.calculated, texts(r.messages)};
    });
}

// The deviation box with a 20 MHz PFD, where 500 kHz is a code of 410.
Outcome deviation(const std::string& text) {
    Model m = started();
    m.values.pfdMHz = 20.0f;
    m.panel.deviation = text;
    return run(m, [&] {
        const DeviationResult r = deviationChange(m);
        return Outcome{r.calculated, texts(r.messages)};
    });
}
// At the start-up PFD (a step of 675 Hz) the code must fit the 9-bit field.
Outcome deviationCode(const std::string& text) {
    Model m = started();
    m.panel.deviation = text;
    return run(m, [&] {
        const DeviationResult r = deviationChange(m);
        return Outcome{r.calculated, texts(r.messages)};
    });
}

Outcome discriminator(const std::string& text) {
    Model m = started();
    return run(m, [&] {
        const DiscriminatorEntry e = discriminatorChange(m, text);
        return Outcome{e.box.has_value(), texts(e.messages)};
    });
}

// A list index or slider position: accepted when the handler acted.
Check index(std::function<bool(Model&, int)> act) {
    return [act](const std::string& value) {
        Model m = started();
        return run(m, [&] { return Outcome{act(m, std::stoi(value)), {}}; });
    };
}
// A box whose handler answers with messages: accepted when a field changed.
Check box(std::function<Messages(Model&, const std::string&)> act) {
    return [act](const std::string& value) {
        Model m = started();
        const auto before = snapshot(m);
        const Messages messages = act(m, value);
        const bool changed = snapshot(m) != before;
        return Outcome{changed, texts(messages), !changed};
    };
}

// The AGC return's warnings for the high and the low box; the return goes on
// but keeps the thresholds the boxes' own handlers left in the fields.
Outcome agcReturnHigh(const std::string& text) {
    Model m = started();
    return run(m, [&] {
        const AgcReturn r = agcReturn(m, "30", text);
        return Outcome{r.messages.empty(), texts(r.messages)};
    });
}
Outcome agcReturnLow(const std::string& text) {
    Model m = started();
    return run(m, [&] {
        const AgcReturn r = agcReturn(m, text, "70");
        return Outcome{r.messages.empty(), texts(r.messages)};
    });
}

// The Gaussian divider: 1 to 127 is taken as typed, beyond it the box is put
// back to the nearer end. The model starts as that end left it, so a value
// beyond it has to change no field at all.
Outcome gaussianDivider(const std::string& text) {
    Model m = started();
    gaussianCalculate(m, 0, 0, std::stod(text) < 64 ? "1" : "127");
    return run(m, [&] {
        const GaussianResult r = gaussianCalculate(m, 0, 0, text);
        return Outcome{!r.dividerBox.has_value(), texts(r.messages)};
    });
}

// The demodulator dialog folds a CDR divide above 255 into a larger demod
// divide: the CDR divide it shows.
Outcome shownCdr(const std::string& cdr) {
    const DividerPair shown = shownDividers(1, std::stoi(cdr));
    return kxtest::mappedTo(shown == DividerPair{1, std::stoi(cdr)}, {}, shown.cdr);
}

// The sequencer divide is at most 255: with the ASK demodulator it is
// crystal / 40 kHz, so the probe is the crystal whose divide reaches it. The
// crystal is taken; the divide stops at the field's top.
Outcome seqDivide(const std::string& crystalMHz) {
    Model m = started();
    m.fields.set(F::R4Demodulator, 2);
    m.values.crystalMHz = std::stof(crystalMHz);
    m.panel.dataRate = "200";
    Outcome o{dataRateChange(m).calculated, {}};
    o.stored = m.fields.value(F::R3SeqDivide);
    return o;
}

std::string fieldRefusal(F f, std::int64_t v) { return kxeval::fieldRefusalText(Model().fields.spec(f), v); }

const char* const kInternal =
    "Frequency outside of VCO Range for Internal VCO inductor! If you are using the KXR8853-1 make sure this is "
    "checked on the front panel";
const char* const kExternal = "Frequency outside of VCO Range for KXR8853-1 External VCO Inductor!";
const char* const kPfdLow = "PFD frequency too low to acheive lock (Nmax = 256) !";
const char* const kInvalidCrystal = "Invalid Crystal Frequency";
const char* const kDiscrimWarning =
    "Largest Discrim B/W setting is 600. You will need to manually increase the demod clock to increase the "
    "disrcim b/w. See notes on register 6 in KX8853 Datasheet";

TEST(Kxr8853Limits, EveryRangeAtBothLimitsAndOneStepPast) {
    const Check internal = synth(false, false, "11.0592", "11.0592");
    // A 4 MHz PFD keeps N within 31-255 over the whole external range.
    const Check external = synth(true, false, "4", "4");
    const Check nOf10 = synth(true, false, "10", "10");
    const Check nOf2p5 = synth(true, false, "2.5", "2.5");
    const Check pfdOff = synthPfd(true, false, "140", 1);
    const Check pfdOn = synthPfd(true, true, "300", 4);
    const std::string nTooLarge = fieldRefusal(F::R0N, 256) + " Nothing was changed.";
    const Check afc = box(afcScalingChange);
    const Check agcLow = box(agcLowChange);
    const Check agcHigh = box(agcHighChange);
    const Check errors = box(matchingErrorsChange);
    const Check pattern = box(syncPatternChange);
    const Check clockOut = index([](Model& m, int v) { return updateClockOut(m, v).has_value(); });
    const Check lockMode = index(lockModeChange);
    const Check kp = index(kpClick);
    const Check ki = index(kiClick);
    const Check agcMode = index([](Model& m, int v) { return agcModeClick(m, v).has_value(); });
    const Check lna = index(lnaGainClick);
    const Check filter = index(filterGainClick);
    const Check swdMode = index(swdModeClick);
    const Check syncLength = index(syncLengthClick);
    const Check vcoAdjust = index([](Model& m, int v) { return vcoAdjustChange(m, v).has_value(); });
    const Check vcoBias = index([](Model& m, int v) { return vcoBiasChange(m, v).has_value(); });
    const Check paBias = index([](Model& m, int v) { return paBiasChange(m, v).has_value(); });
    const Check paLevel = [](const std::string& v) {
        Model m = started();
        return run(m, [&] {
            const SliderResult r = paSliderChange(m, PaSlider::FskPower, std::stoi(v));
            return Outcome{r.caption.has_value(), texts(r.messages)};
        });
    };
    const Check modulation = index([](Model& m, int v) { return chooseModulation(m, v, [] { return Messages{}; }).acted; });

    const Row rows[] = {
        {"internal VCO, upper band (exclusive)", internal, "840", false, {kInternal}},
        {"internal VCO, upper band (exclusive)", internal, "840.001", true, {}},
        {"internal VCO, upper band (exclusive)", internal, "959.999", true, {}},
        {"internal VCO, upper band (exclusive)", internal, "960", false, {kInternal}},
        {"internal VCO, lower band (exclusive)", internal, "420", false, {kInternal}},
        {"internal VCO, lower band (exclusive)", internal, "420.001", true, {}},
        {"internal VCO, lower band (exclusive)", internal, "479.999", true, {}},
        {"internal VCO, lower band (exclusive)", internal, "480", false, {kInternal}},
        {"external inductor (exclusive)", external, "134.9", false, {kExternal}},
        {"external inductor (exclusive)", external, "134.901", true, {}},
        {"external inductor (exclusive)", external, "650.099", true, {}},
        {"external inductor (exclusive)", external, "650.1", false, {kExternal}},
        {"PFD at least 2.35 with divide-by-2 off", pfdOff, "2.35", true, {}},
        {"PFD at least 2.35 with divide-by-2 off", pfdOff, "2.349", true, {kPfdLow}},
        {"PFD at least 1.2 with divide-by-2 on", pfdOn, "1.2", true, {}},
        {"PFD at least 1.2 with divide-by-2 on", pfdOn, "1.199", true, {kPfdLow}},
        // The crystal check passes 40 MHz, but its IF filter divide of 800 does not fit the field.
        {"crystal at most 40", crystal, "40", true, {fieldRefusal(F::R6IfFilterDivider, 800) + " Nothing was changed."}},
        {"crystal at most 40", crystal, "40.001", false, {kInvalidCrystal}},
        {"crystal not below the PFD", crystal, "10", true, {}},
        {"crystal not below the PFD", crystal, "9.999", false, {kInvalidCrystal}},
        {"minimum N of 31 (warns)", nOf10, "310", true, {}},
        {"minimum N of 31 (warns)", nOf10, "309.999", true, {kxeval::kMinimumNText}},
        {"N within its 8 bits", nOf2p5, "637.5", true, {}},
        {"N within its 8 bits", nOf2p5, "640", false, {nTooLarge}},
        {"data rate 1-201 after rounding", dataRate, "0.5", false, {}},
        {"data rate 1-201 after rounding", dataRate, "0.6", true, {}},
        {"data rate 1-201 after rounding", dataRate, "201.4", true, {}},
        {"data rate 1-201 after rounding", dataRate, "201.5", false, {}},
        {"data rate box 1-5 characters", dataRate, "1.000", true, {}},
        {"data rate box 1-5 characters", dataRate, "1.0000", false, {}},
        {"clock recovery divide within 8 bits", dataRateAtStart, "1.4", true, {}},
        {"clock recovery divide within 8 bits", dataRateAtStart, "1.3", false,
         {"The data rate is too low for this crystal: the clock recovery divide would be 266, above the largest "
         "setting of 255. Nothing was changed."}},
        {"sequencer divide at most 255", seqDivide, "10.16", true, {}, 254},
        {"sequencer divide at most 255", seqDivide, "10.2", true, {}, 255},
        {"sequencer divide at most 255", seqDivide, "10.24", true, {}, 255},
        {"deviation 0-500 kHz", deviation, "0", true, {}},
        {"deviation 0-500 kHz", deviation, "-0.01", false, {}},
        {"deviation 0-500 kHz", deviation, "500", true, {}},
        {"deviation 0-500 kHz", deviation, "500.01", false, {kxeval::kDeviationTooLarge}},
        {"deviation box 1-6 characters", deviation, "20.000", true, {}},
        {"deviation box 1-6 characters", deviation, "20.0000", false, {}},
        {"deviation code within 9 bits", deviationCode, "345", true, {}},
        {"deviation code within 9 bits", deviationCode, "345.3", false, {fieldRefusal(F::R2Deviation, 512) + " Nothing was changed."}},
        {"discriminator warns above 600", discriminator, "600", true, {}},
        {"discriminator warns above 600", discriminator, "601", true, {kDiscrimWarning}},
        {"discriminator within 10 bits", discriminator, "0", true, {}},
        {"discriminator within 10 bits", discriminator, "-1", false,
         {"The discriminator setting must be a whole number from 0 to 1023. Nothing was changed."}},
        {"discriminator within 10 bits", discriminator, "1023", true, {kDiscrimWarning}},
        {"discriminator within 10 bits", discriminator, "1024", false,
         {"The discriminator setting must be a whole number from 0 to 1023. Nothing was changed."}},
        {"shown CDR divide folds above 255", shownCdr, "255", true, {}, 255},
        {"shown CDR divide folds above 255", shownCdr, "256", false, {}, 128},
        {"AFC scaling 0-4095", afc, "0", true, {}},
        {"AFC scaling 0-4095", afc, "-1", false, {fieldRefusal(F::R11AfcScaling, -1)}},
        {"AFC scaling 0-4095", afc, "4095", true, {}},
        {"AFC scaling 0-4095", afc, "4096", false, {"Max AFC Scaling factor setting is 4095"}},
        {"AFC scaling box 1-4 characters", afc, "10000", false, {}},
        {"AGC low threshold 0-63", agcLow, "0", true, {}},
        {"AGC low threshold 0-63", agcLow, "-1", false, {fieldRefusal(F::R9AgcLow, -1)}},
        {"AGC low threshold 0-63", agcLow, "63", true, {}},
        {"AGC low threshold 0-63", agcLow, "64", false, {"Max AGC Low Threshold setting is 63"}},
        {"AGC high threshold 0-80", agcHigh, "0", true, {}},
        {"AGC high threshold 0-80", agcHigh, "-1", false, {fieldRefusal(F::R9AgcHigh, -1)}},
        {"AGC high threshold 0-80", agcHigh, "80", true, {}},
        {"AGC high threshold 0-80", agcHigh, "81", false, {"Max AGC High Threshold setting is 80"}},
        {"AGC return, high 0-80", agcReturnHigh, "0", true, {}},
        {"AGC return, high 0-80", agcReturnHigh, "-1", false, {"AGC High Threshold outside of limits"}},
        {"AGC return, high 0-80", agcReturnHigh, "80", true, {}},
        {"AGC return, high 0-80", agcReturnHigh, "81", false, {"AGC High Threshold outside of limits"}},
        {"AGC return, low 0-63", agcReturnLow, "0", true, {}},
        {"AGC return, low 0-63", agcReturnLow, "-1", false, {"AGC Low Threshold outside of limits"}},
        {"AGC return, low 0-63", agcReturnLow, "63", true, {}},
        {"AGC return, low 0-63", agcReturnLow, "64", false, {"AGC Low Threshold outside of limits"}},
        {"matching errors 0-3", errors, "3", true, {}},
        {"matching errors 0-3", errors, "4", false, {fieldRefusal(F::R5MatchingErrors, 4)}},
        {"sync word pattern 24 bits", pattern, "0xFFFFFF", true, {}},
        {"sync word pattern 24 bits", pattern, "0x1000000", false,
         {"The sync word pattern is longer than 24 bits (6 hex digits). Nothing was changed."}},
        {"Gaussian divider 1-127", gaussianDivider, "0", false, {}},
        {"Gaussian divider 1-127", gaussianDivider, "1", true, {}},
        {"Gaussian divider 1-127", gaussianDivider, "127", true, {}},
        {"Gaussian divider 1-127", gaussianDivider, "128", false, {}},
        {"Gaussian divider 1-127", gaussianDivider, "127.4", true, {}},
        {"Gaussian divider 1-127", gaussianDivider, "127.5", false, {}},  // rounds to 128
        {"PA level slider 0-63", paLevel, "-1", false, {fieldRefusal(F::R2PaLevel, -1)}},
        {"PA level slider 0-63", paLevel, "0", true, {}},
        {"PA level slider 0-63", paLevel, "63", true, {}},
        {"PA level slider 0-63", paLevel, "64", false, {fieldRefusal(F::R2PaLevel, 64)}},
    };
    struct IndexRange {
        const char* what;
        Check check;
        int min, max;
    };
    const IndexRange lists[] = {
        {"clock-out position 0-15", clockOut, 0, 15}, {"lock mode 0-3", lockMode, 0, 3},
        {"AFC Kp 0-7", kp, 0, 7},                     {"AFC Ki 0-15", ki, 0, 15},
        {"AGC mode 0-2", agcMode, 0, 2},              {"LNA gain list 0-2", lna, 0, 2},
        {"filter gain list 0-2", filter, 0, 2},       {"SWD mode list 0-2", swdMode, 0, 2},
        {"sync length list 0-3", syncLength, 0, 3},   {"VCO adjust slider 0-3", vcoAdjust, 0, 3},
        {"VCO bias slider 0-15", vcoBias, 0, 15},     {"PA bias slider 0-3", paBias, 0, 3},
        {"modulation list 0-4", modulation, 0, 4},
    };
    std::vector<Row> all(std::begin(rows), std::end(rows));
    for (const IndexRange& l : lists) {
        all.push_back({l.what, l.check, std::to_string(l.min - 1), false, {}});
        all.push_back({l.what, l.check, std::to_string(l.min), true, {}});
        all.push_back({l.what, l.check, std::to_string(l.max), true, {}});
        all.push_back({l.what, l.check, std::to_string(l.max + 1), false, {}});
    }
    kxtest::expectLimits(all);
}

}  // namespace
}  // namespace kxr8853
