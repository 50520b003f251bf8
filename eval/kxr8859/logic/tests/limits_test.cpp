// Every range the KXR8859 program checks, at both limits and one step past each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "kxeval/rate_messages.h"
#include "kxeval/synth_entries.h"
#include "kxr8859/modem.h"
#include "kxr8859/synth.h"
#include "support.h"
#include "kxtest/limits_table.h"

namespace kxr8859 {
namespace {

using test::snapshot;
using test::started;
using test::texts;

using Outcome = kxtest::LimitOutcome;
using Check = kxtest::LimitCheck;
using Row = kxtest::LimitRow;

template <class Act>
Outcome run(const Model& m, Act act) {
    return kxtest::untouchedBy([&] { return snapshot(m); }, act);
}

// Calculate on an RF box with the PFD and crystal boxes of the row's range.
Check synth(const std::string& pfd, const std::string& crystal) {
    return [=](const std::string& rf) {
        Model m;
        initialiseBoard(m);
        return run(m, [&] {
            const SynthResult r = calculateSynth(m, SynthEntries{rf, pfd, crystal});
            return Outcome{!r.refused, texts(r.messages)};
        });
    };
}

// The VCO bias the band table gives an RF, read back from a start of 5 that
// no band gives (an RF of no band keeps it).
Outcome vcoBias(const std::string& rf) {
    Model m;
    initialiseBoard(m);
    m.fields.set(F::R1VcoBias, 5);
    const SynthResult r = calculateSynth(m, SynthEntries{rf, "11.0592", "11.0592"});
    Outcome o{!r.refused, texts(r.messages)};
    o.stored = m.fields.value(F::R1VcoBias);
    return o;
}

// A crystal that is refused gives way to the PFD. The model starts as the
// same Calculate with the crystal at the PFD left it, so such a crystal has
// to leave every field, caption and value as it was.
Outcome crystal(const std::string& text) {
    Model m;
    initialiseBoard(m);
    EXPECT_FALSE(calculateSynth(m, SynthEntries{"900", "10", "10"}).refused);
    return run(m, [&] {
        const SynthResult r = calculateSynth(m, SynthEntries{"900", "10", text});
        // A new crystal reruns the data rate, whose jitter warning is not this row's.
        std::vector<std::string> shown;
        for (const std::string& t : texts(r.messages))
            if (t != kxeval::jitterWarning().text) shown.push_back(t);
        return Outcome{std::find(shown.begin(), shown.end(), kxeval::kInvalidCrystalText) == shown.end(), shown};
    });
}

// The data-rate box; crystalMHz 0 keeps the start-up crystal.
Check dataRate(float crystalMHz) {
    return [=](const std::string& text) {
        Model m;
        initialiseBoard(m);
        if (crystalMHz > 0) m.values.crystalMHz = crystalMHz;
        m.panel.dataRate = text;
        return run(m, [&] {
            const auto r = kxr8859::dataRateChange(m);
            return Outcome{r.calculated, texts(r.messages)};
        });
    };
}

// The deviation box at a PFD, with or without the VCO divide-by-2.
Check deviation(float pfdMHz, bool divideBy2) {
    return [=](const std::string& text) {
        Model m;
        initialiseBoard(m);
        m.values.pfdMHz = pfdMHz;
        m.fields.set(F::R1RfDivideBy2, divideBy2 ? 1 : 0);
        m.panel.deviation = text;
        const auto before = snapshot(m);
        const auto r = kxr8859::deviationChange(m);
        const bool changed = !(snapshot(m).fields == before.fields);
        return Outcome{r.calculated, texts(r.messages), !changed};
    };
}

const char* const kIfFilter800 =
    "The value 800 does not fit the R6 IF filter divider field (0 to 511); the field keeps its value. Nothing was "
    "changed.";
const char* const kIfFilter560 =
    "The value 560 does not fit the R6 IF filter divider field (0 to 511); the field keeps its value. Nothing was "
    "changed.";
const char* const kBand = "Frequency outside of VCO Range for KXR8859";
const char* const kCodeTooLarge =
    "Deviation frequency is too large. Increase the PFD frequency to allow a a larger FSK deviation.";

TEST(Kxr8859Limits, EveryRangeAtBothLimitsAndOneStepPast) {
    const Check band = synth("11.0592", "11.0592");
    const Check n28 = synth("28", "28");
    const Check lowRate = dataRate(4.0f);
    const Check highRate = dataRate(0);
    const Check wideDeviation = deviation(30.0f, false);
    const Check code = deviation(11.0592f, false);
    const Check codeHalved = deviation(11.0592f, true);
    // The lists set the threshold lock kept beside the fields.
    const auto lockList = [](bool (*click)(kxr8853::Model&, ThresholdLock&, int)) -> Check {
        return [click](const std::string& v) {
            Model m;
            initialiseBoard(m);
            const auto state = [&m] { return std::make_tuple(snapshot(m), m.lock.whole, m.lock.part); };
            return kxtest::untouchedBy(state, [&] { return Outcome{click(m, m.lock, std::stoi(v)), {}}; });
        };
    };
    const Check lockMode = lockList(lockModeChange);
    const Check swdMode = lockList(swdModeClick);
    const std::vector<Row> rows = {
        {"upper band (exclusive)", band, "861", false, {kBand}},
        {"upper band (exclusive)", band, "861.001", true, {}},
        {"upper band (exclusive)", band, "959.999", true, {}},
        {"upper band (exclusive)", band, "960", false, {kBand}},
        {"lower band (exclusive)", band, "430", false, {kBand}},
        {"lower band (exclusive)", band, "430.001", true, {}},
        {"lower band (exclusive)", band, "464.999", true, {}},
        {"lower band (exclusive)", band, "465", false, {kBand}},
        {"VCO bias 12 above 901", vcoBias, "901", true, {}, 10},
        {"VCO bias 12 above 901", vcoBias, "901.001", true, {}, 12},
        {"VCO bias 12 above 450 in the lower band", vcoBias, "450", true, {}, 10},
        {"VCO bias 12 above 450 in the lower band", vcoBias, "450.001", true, {}, 12},
        {"VCO bias 10 above 862", vcoBias, "862", true, {}, 5},
        {"VCO bias 10 above 862", vcoBias, "862.001", true, {}, 10},
        {"VCO bias 10 above 430 in the lower band", vcoBias, "430.001", true, {}, 10},
        // The crystal check passes 40 MHz, but its IF filter divide of 800 does not fit the field.
        {"crystal at most 40", crystal, "40", true, {kIfFilter800}},
        {"crystal at most 40", crystal, "40.001", false, {"Invalid Crystal Frequency"}},
        {"crystal not below the PFD", crystal, "10", true, {}},
        {"crystal not below the PFD", crystal, "9.999", false, {"Invalid Crystal Frequency"}},
        // An N of 31 in the upper band needs a crystal whose IF filter divide
        // does not fit the field: the data rate that follows refuses it.
        {"minimum N of 31 (warns)", n28, "868", true, {kIfFilter560}},
        {"minimum N of 31 (warns)", n28, "867.999", true, {kxeval::kMinimumNText, kIfFilter560}},
        {"data rate 1-385 after rounding", lowRate, "0.5", false, {}},
        {"data rate 1-385 after rounding", lowRate, "0.6", true, {}},
        {"data rate 1-385 after rounding", highRate, "385.4", true, {kxeval::jitterWarning().text}},
        {"data rate 1-385 after rounding", highRate, "385.5", false, {}},
        {"data rate box 1-5 characters", lowRate, "1.000", true, {}},
        {"data rate box 1-5 characters", lowRate, "1.0000", false, {}},
        {"deviation 0-700 kHz", wideDeviation, "0", true, {}},
        {"deviation 0-700 kHz", wideDeviation, "-0.01", false, {}},
        {"deviation 0-700 kHz", wideDeviation, "700", true, {}},
        {"deviation 0-700 kHz", wideDeviation, "700.01", false, {kxeval::kDeviationTooLarge}},
        {"deviation box 1-6 characters", wideDeviation, "20.000", true, {}},
        {"deviation box 1-6 characters", wideDeviation, "20.0000", false, {}},
        {"deviation code at most 511", code, "345", true, {}},
        {"deviation code at most 511", code, "345.3", false, {kCodeTooLarge}},
        {"deviation code at most 255 with divide-by-2", codeHalved, "172.1", true, {}},
        {"deviation code at most 255 with divide-by-2", codeHalved, "172.5", false, {kCodeTooLarge}},
        {"lock mode 0-3", lockMode, "-1", false, {}},
        {"lock mode 0-3", lockMode, "0", true, {}},
        {"lock mode 0-3", lockMode, "3", true, {}},
        {"lock mode 0-3", lockMode, "4", false, {}},
        {"SWD mode 0-2", swdMode, "-1", false, {}},
        {"SWD mode 0-2", swdMode, "0", true, {}},
        {"SWD mode 0-2", swdMode, "2", true, {}},
        {"SWD mode 0-2", swdMode, "3", false, {}},
    };
    kxtest::expectLimits(rows);
}

}  // namespace
}  // namespace kxr8859
