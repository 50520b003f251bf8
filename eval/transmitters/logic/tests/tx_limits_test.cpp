// Every limit the transmitter programs check, at each end and one step past
// it: one row per value as the user types it (or as the control gives it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kx/conv.h"
#include "kxeval/synth_entries.h"
#include "kxeval/testing/message_texts.h"
#include "kxtest/limits_table.h"
#include "kxtx/tx_calc.h"
#include "kxtx/tx_model.h"

namespace {

using namespace kxtx;
using kxeval::testing::texts;

using Outcome = kxtest::LimitOutcome;
using Probe = kxtest::LimitCheck;

constexpr char kOutsideVco[] = "Frequency outside of VCO Range !";
constexpr char kMultiple[] = "Crystal frequency should be an integer multiple of PFD ";

// The synthesizer run on three typed boxes.
SynthDivides synthesize(const std::string& rf, const std::string& pfd, const std::string& crystal)
{
    const SynthEntries e = checkSynthEntries(rf, pfd, crystal);
    EXPECT_EQ(e.failed, SynthBox::None) << rf << " " << pfd << " " << crystal;
    return synthCalculate(e.vcoMHz, e.pfdMHz, e.crystalMHz);
}

// The calculations keep nothing: what a value does shows in what they give
// back.
using kxtest::mappedTo;

// A synthesizer limit that warns and goes on: the calculation is taken.
Probe synthWarning(std::function<SynthDivides(const std::string&)> run)
{
    return [run](const std::string& v) {
        const SynthDivides d = run(v);
        return Outcome{!kxeval::anyRefusal(d.messages), texts(d.messages)};
    };
}

// A crystal the calculation refuses gives way to the PFD: the crystal it
// goes on with, in kHz.
Probe crystalUsed(const char* rf, const char* pfd)
{
    return [=](const std::string& v) {
        const SynthDivides d = synthesize(rf, pfd, v);
        return mappedTo(d.messages.empty(), texts(d.messages), std::llround(d.crystalMHz * 1000.0));
    };
}

// N and F as one count of F steps, so that a carry into N shows.
std::int64_t fSteps(int rawN, int rawF) { return std::int64_t{rawN} * 4096 + rawF; }

// A divide stored in its field: a refusal leaves every word as it was.
Probe storedDivide(TxField field)
{
    return [field](const std::string& v) {
        TxFields fields(txLayout());
        initialiseFields(fields, kKxr8873);
        const auto before = powerOnWords(kKxr8873);
        int r = 1, n = 46, f = 2271;
        const int value = std::stoi(v);
        (field == TxField::RCounter ? r : field == TxField::N ? n : f) = value;
        const kxeval::Messages m = storeSynth(fields, r, n, f, false);
        const std::array<std::uint32_t, 4> after = {fields.word(kRegR), fields.word(kRegN),
                                                    fields.word(kRegModulation), fields.word(kRegFunction)};
        if (m.empty()) {
            EXPECT_EQ(fields.value(field), static_cast<std::uint32_t>(value)) << v;
        }
        return Outcome{m.empty(), texts(m), after == before};
    };
}

const std::map<std::string, Probe>& probes()
{
    static const std::map<std::string, Probe> table = {
        // 800 < VCO < 1000 MHz: the upper band, band bit clear; outside both
        // bands the calculation warns and goes on with the bit clear.
        {"VCO MHz, upper band",
         [](const std::string& v) {
             const SynthDivides d = synthesize(v, "19.6608", "19.6608");
             return mappedTo(d.messages.empty() && !d.vcoBand, texts(d.messages), d.vcoBand);
         }},
        // 400 < VCO < 500 MHz: the lower band, band bit set.
        {"VCO MHz, lower band",
         [](const std::string& v) {
             const SynthDivides d = synthesize(v, "19.6608", "19.6608");
             return mappedTo(d.messages.empty() && d.vcoBand, texts(d.messages), d.vcoBand);
         }},
        {"PFD MHz, upper band", synthWarning([](const std::string& v) { return synthesize("900", v, v); })},
        {"PFD MHz, lower band", synthWarning([](const std::string& v) { return synthesize("450", v, v); })},
        {"crystal MHz, at most 40", crystalUsed("900", "20")},
        {"crystal MHz, at least the PFD", crystalUsed("900", "4")},
        // (crystal / R - PFD)^2 at most 0.001: crystal 11.0592 MHz, R 3. The
        // notice announces the PFD it then uses (Hz).
        {"PFD MHz, off a multiple of the crystal",
         [](const std::string& v) {
             const SynthDivides d = synthesize("900", v, "11.0592");
             EXPECT_EQ(d.rawR, 3) << v;
             return mappedTo(d.messages.empty(), texts(d.messages), std::llround(d.pfdMHz * 1e6));
         }},
        // A calculated F stays within 0-4095: a rest of a whole PFD step is the next N.
        {"calculated F, VCO MHz at PFD 4",
         [](const std::string& v) {
             const SynthDivides d = synthesize(v, "4", "4");
             EXPECT_TRUE(d.messages.empty()) << v;
             EXPECT_GE(d.rawF, 0) << v;
             EXPECT_LE(d.rawF, 4095) << v;
             return mappedTo(d.rawN == 100, texts(d.messages), fSteps(d.rawN, d.rawF));
         }},
        {"raw R", storedDivide(TxField::RCounter)},
        {"raw N", storedDivide(TxField::N)},
        {"raw F", storedDivide(TxField::F)},
        // F steps within 0-4095 and carries into N past either end.
        {"F stepped up from",
         [](const std::string& v) {
             const Divide d = stepF(46, std::stoi(v), 1);
             return mappedTo(d.rawN == 46 && d.rawF == std::stoi(v) + 1, {}, fSteps(d.rawN, d.rawF));
         }},
        {"F stepped down from",
         [](const std::string& v) {
             const Divide d = stepF(46, std::stoi(v), -1);
             return mappedTo(d.rawN == 46 && d.rawF == std::stoi(v) - 1, {}, fSteps(d.rawN, d.rawF));
         }},
        // A PFD of 4.194304 MHz makes the deviation step exactly 1024 Hz; the
        // code, kHz x 1000 / 1024 rounded, must stay 0-127. The rows sit one
        // box step (1 Hz) either side of the half-way points of -1/0 and 127/128.
        // A refusal gives the window no code and no text to show.
        {"deviation kHz at a 1024 Hz step",
         [](const std::string& v) {
             const DeviationResult r = deviationFor(v, 4.194304f);
             if (r.stored) {
                 EXPECT_EQ(r.code, kx::CInt(kx::ToDouble(v) * 1000.0 / 1024.0)) << v;
             }
             return Outcome{!kxeval::anyRefusal(r.messages), texts(r.messages), !r.stored && r.shown.empty()};
         }},
        // A refusal gives the captions no R Set to work from.
        {"R Set ohms",
         [](const std::string& v) {
             const RSetResult r = readRSet(v);
             return Outcome{!kxeval::anyRefusal(r.messages), texts(r.messages), !r.ohms.has_value()};
         }},
        // The knob has positions 0-15; a wider divide puts it at 0.
        {"clock-out divide index",
         [](const std::string& v) {
             const int index = std::stoi(v);
             const int position = clockOutPosition(static_cast<std::uint32_t>(index));
             return mappedTo(position == index, {}, position);
         }},
        // Coarse 1-3 have a power; 0 (PA off) and anything else show none and
        // read as PA off (read back as the level 0-3 whose name shows).
        {"PA coarse level",
         [](const std::string& v) {
             const int coarse = std::stoi(v);
             int shown = 0;
             while (shown < 3 && paCoarseText(shown).name != paCoarseText(coarse).name)
                 ++shown;
             return mappedTo(!paPowerText(coarse, 31).empty(), {}, shown);
         }},
    };
    return table;
}

TEST(TxLimits, EachLimitAtItsEndsAndOneStepPast)
{
    const char* low = kxeval::kPfdTooLowText;
    const char* crystal = kxeval::kInvalidCrystalText;
    const std::vector<kxtest::LimitRow> rows = {
        {"VCO MHz, upper band", "800", false, {kOutsideVco}, 0},
        {"VCO MHz, upper band", "800.001", true, {}, 0},
        {"VCO MHz, upper band", "999.999", true, {}, 0},
        {"VCO MHz, upper band", "1000", false, {kOutsideVco}, 0},
        {"VCO MHz, lower band", "400", false, {kOutsideVco}, 0},
        {"VCO MHz, lower band", "400.001", true, {}, 1},
        {"VCO MHz, lower band", "499.999", true, {}, 1},
        {"VCO MHz, lower band", "500", false, {kOutsideVco}, 0},
        // Below the lock limit the calculation warns and goes on.
        {"PFD MHz, upper band", "3.624", true, {low}},
        {"PFD MHz, upper band", "3.625", true, {}},
        {"PFD MHz, lower band", "1.811", true, {low}},
        {"PFD MHz, lower band", "1.812", true, {}},
        {"crystal MHz, at most 40", "40", true, {}, 40000},
        {"crystal MHz, at most 40", "40.001", false, {crystal}, 20000},
        {"crystal MHz, at least the PFD", "4", true, {}, 4000},
        {"crystal MHz, at least the PFD", "3.999", false, {crystal}, 4000},
        {"PFD MHz, off a multiple of the crystal", "3.6547", false, {kMultiple}, 3686400},
        {"PFD MHz, off a multiple of the crystal", "3.6548", true, {}, 3654800},
        {"PFD MHz, off a multiple of the crystal", "3.718", true, {}, 3718000},
        {"PFD MHz, off a multiple of the crystal", "3.7181", false, {kMultiple}, 3686400},
        {"calculated F, VCO MHz at PFD 4", "403.9995", true, {}, 100 * 4096 + 4095},
        {"calculated F, VCO MHz at PFD 4", "403.9999", false, {}, 101 * 4096},
        {"raw R", "0", true, {}},
        {"raw R", "-1", false, {"The value -1 does not fit the R-counter field (0 to 15); the field keeps its value."}},
        {"raw R", "15", true, {}},
        {"raw R", "16", false, {"The value 16 does not fit the R-counter field (0 to 15); the field keeps its value."}},
        {"raw N", "0", true, {}},
        {"raw N", "-1", false, {"The value -1 does not fit the N field (0 to 255); the field keeps its value."}},
        {"raw N", "255", true, {}},
        {"raw N", "256", false, {"The value 256 does not fit the N field (0 to 255); the field keeps its value."}},
        {"raw F", "0", true, {}},
        {"raw F", "-1", false, {"The value -1 does not fit the F field (0 to 4095); the field keeps its value."}},
        {"raw F", "4095", true, {}},
        {"raw F", "4096", false, {"The value 4096 does not fit the F field (0 to 4095); the field keeps its value."}},
        {"F stepped up from", "4094", true, {}, 46 * 4096 + 4095},
        {"F stepped up from", "4095", false, {}, 47 * 4096},
        {"F stepped down from", "1", true, {}, 46 * 4096},
        {"F stepped down from", "0", false, {}, 45 * 4096 + 4095},
        {"deviation kHz at a 1024 Hz step", "-0.513", false,
         {"The value -1 does not fit the deviation field (0 to 127); the field keeps its value."}},
        {"deviation kHz at a 1024 Hz step", "-0.511", true, {}},
        {"deviation kHz at a 1024 Hz step", "130.559", true, {}},
        {"deviation kHz at a 1024 Hz step", "130.561", false,
         {"The value 128 does not fit the deviation field (0 to 127); the field keeps its value."}},
        {"R Set ohms", "0", false, {"R Set must be a positive number of ohms; the setting keeps its value."}},
        {"R Set ohms", "0.001", true, {}},
        {"clock-out divide index", "0", true, {}, 0},
        {"clock-out divide index", "15", true, {}, 15},
        {"clock-out divide index", "16", false, {}, 0},
        {"PA coarse level", "0", false, {}, 0},
        {"PA coarse level", "1", true, {}, 1},
        {"PA coarse level", "3", true, {}, 3},
        {"PA coarse level", "4", false, {}, 0},
    };
    kxtest::expectLimits(rows, probes());
}

}  // namespace
