// Every limit the transmitter programs check, at each end and one step past
// it: one row per value as the user types it (or as the control gives it).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kx/conv.h"
#include "kxeval/synth_entries.h"
#include "kxeval/testing/limit_table.h"
#include "kxeval/testing/message_texts.h"
#include "kxtx/tx_calc.h"
#include "kxtx/tx_model.h"

namespace {

using namespace kxtx;
using kxeval::testing::texts;

using Outcome = kxeval::testing::LimitOutcome;
using Probe = kxeval::testing::LimitProbe;

constexpr char kOutsideVco[] = "Frequency outside of VCO Range !";
constexpr char kMultiple[] = "Crystal frequency should be an integer multiple of PFD ";

// The synthesizer run on three typed boxes.
SynthDivides synthesize(const std::string& rf, const std::string& pfd, const std::string& crystal)
{
    const SynthEntries e = checkSynthEntries(rf, pfd, crystal);
    EXPECT_EQ(e.failed, SynthBox::None) << rf << " " << pfd << " " << crystal;
    return synthCalculate(e.vcoMHz, e.pfdMHz, e.crystalMHz);
}

// A synthesizer limit that warns: inside it the calculation shows nothing.
Probe synthWarning(std::function<SynthDivides(const std::string&)> run)
{
    return [run](const std::string& v) {
        const SynthDivides d = run(v);
        return Outcome{d.messages.empty(), texts(d.messages)};
    };
}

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
        } else {
            EXPECT_EQ(after, before) << v;
        }
        return Outcome{m.empty(), texts(m)};
    };
}

const std::map<std::string, Probe>& probes()
{
    static const std::map<std::string, Probe> table = {
        // 800 < VCO < 1000 MHz: the upper band, band bit clear.
        {"VCO MHz, upper band",
         [](const std::string& v) {
             const SynthDivides d = synthesize(v, "19.6608", "19.6608");
             return Outcome{d.messages.empty() && !d.vcoBand, texts(d.messages)};
         }},
        // 400 < VCO < 500 MHz: the lower band, band bit set.
        {"VCO MHz, lower band",
         [](const std::string& v) {
             const SynthDivides d = synthesize(v, "19.6608", "19.6608");
             return Outcome{d.messages.empty() && d.vcoBand, texts(d.messages)};
         }},
        {"PFD MHz, upper band", synthWarning([](const std::string& v) { return synthesize("900", v, v); })},
        {"PFD MHz, lower band", synthWarning([](const std::string& v) { return synthesize("450", v, v); })},
        {"crystal MHz, at most 40", synthWarning([](const std::string& v) { return synthesize("900", "20", v); })},
        {"crystal MHz, at least the PFD", synthWarning([](const std::string& v) { return synthesize("900", "4", v); })},
        // (crystal / R - PFD)^2 at most 0.001: crystal 11.0592 MHz, R 3.
        {"PFD MHz, off a multiple of the crystal",
         [](const std::string& v) {
             const SynthDivides d = synthesize("900", v, "11.0592");
             const float typed = checkSynthEntries("900", v, "11.0592").pfdMHz;
             EXPECT_EQ(d.rawR, 3) << v;
             // The notice announces the PFD it then uses.
             EXPECT_FLOAT_EQ(d.pfdMHz, d.messages.empty() ? typed : 11.0592f / 3.0f) << v;
             return Outcome{d.messages.empty(), texts(d.messages)};
         }},
        // A calculated F stays within 0-4095: a rest of a whole PFD step is the next N.
        {"calculated F, VCO MHz at PFD 4",
         [](const std::string& v) {
             const SynthDivides d = synthesize(v, "4", "4");
             EXPECT_TRUE(d.messages.empty()) << v;
             EXPECT_GE(d.rawF, 0) << v;
             EXPECT_LE(d.rawF, 4095) << v;
             return Outcome{d.rawN == 100, texts(d.messages)};
         }},
        {"raw R", storedDivide(TxField::RCounter)},
        {"raw N", storedDivide(TxField::N)},
        {"raw F", storedDivide(TxField::F)},
        // F steps within 0-4095 and carries into N past either end.
        {"F stepped up from",
         [](const std::string& v) {
             const Divide d = stepF(46, std::stoi(v), 1);
             return Outcome{d.rawN == 46 && d.rawF == std::stoi(v) + 1, {}};
         }},
        {"F stepped down from",
         [](const std::string& v) {
             const Divide d = stepF(46, std::stoi(v), -1);
             return Outcome{d.rawN == 46 && d.rawF == std::stoi(v) - 1, {}};
         }},
        // A PFD of 4.194304 MHz makes the deviation step exactly 1024 Hz; the
        // code, kHz x 1000 / 1024 rounded, must stay 0-127. The rows sit one
        // box step (1 Hz) either side of the half-way points of -1/0 and 127/128.
        {"deviation kHz at a 1024 Hz step",
         [](const std::string& v) {
             const DeviationResult r = deviationFor(v, 4.194304f);
             if (r.stored) {
                 EXPECT_EQ(r.code, kx::CInt(kx::ToDouble(v) * 1000.0 / 1024.0)) << v;
             }
             return Outcome{r.stored, texts(r.messages)};
         }},
        {"R Set ohms",
         [](const std::string& v) {
             const RSetResult r = readRSet(v);
             return Outcome{r.ohms.has_value(), texts(r.messages)};
         }},
        // The knob has positions 0-15; a wider divide puts it at 0.
        {"clock-out divide index",
         [](const std::string& v) {
             const int index = std::stoi(v);
             return Outcome{clockOutPosition(static_cast<std::uint32_t>(index)) == index, {}};
         }},
        // Coarse 1-3 have a power; 0 (PA off) and anything else show none.
        {"PA coarse level",
         [](const std::string& v) { return Outcome{!paPowerText(std::stoi(v), 31).empty(), {}}; }},
    };
    return table;
}

TEST(TxLimits, EachLimitAtItsEndsAndOneStepPast)
{
    const char* low = kxeval::kPfdTooLowText;
    const char* crystal = kxeval::kInvalidCrystalText;
    const std::vector<kxeval::testing::LimitRow> rows = {
        {"VCO MHz, upper band", "800", false, kOutsideVco},
        {"VCO MHz, upper band", "800.001", true, nullptr},
        {"VCO MHz, upper band", "999.999", true, nullptr},
        {"VCO MHz, upper band", "1000", false, kOutsideVco},
        {"VCO MHz, lower band", "400", false, kOutsideVco},
        {"VCO MHz, lower band", "400.001", true, nullptr},
        {"VCO MHz, lower band", "499.999", true, nullptr},
        {"VCO MHz, lower band", "500", false, kOutsideVco},
        {"PFD MHz, upper band", "3.624", false, low},
        {"PFD MHz, upper band", "3.625", true, nullptr},
        {"PFD MHz, lower band", "1.811", false, low},
        {"PFD MHz, lower band", "1.812", true, nullptr},
        {"crystal MHz, at most 40", "40", true, nullptr},
        {"crystal MHz, at most 40", "40.001", false, crystal},
        {"crystal MHz, at least the PFD", "4", true, nullptr},
        {"crystal MHz, at least the PFD", "3.999", false, crystal},
        {"PFD MHz, off a multiple of the crystal", "3.6547", false, kMultiple},
        {"PFD MHz, off a multiple of the crystal", "3.6548", true, nullptr},
        {"PFD MHz, off a multiple of the crystal", "3.718", true, nullptr},
        {"PFD MHz, off a multiple of the crystal", "3.7181", false, kMultiple},
        {"calculated F, VCO MHz at PFD 4", "403.9995", true, nullptr},
        {"calculated F, VCO MHz at PFD 4", "403.9999", false, nullptr},
        {"raw R", "0", true, nullptr},
        {"raw R", "-1", false, "The value -1 does not fit the R-counter field (0 to 15); the field keeps its value."},
        {"raw R", "15", true, nullptr},
        {"raw R", "16", false, "The value 16 does not fit the R-counter field (0 to 15); the field keeps its value."},
        {"raw N", "0", true, nullptr},
        {"raw N", "-1", false, "The value -1 does not fit the N field (0 to 255); the field keeps its value."},
        {"raw N", "255", true, nullptr},
        {"raw N", "256", false, "The value 256 does not fit the N field (0 to 255); the field keeps its value."},
        {"raw F", "0", true, nullptr},
        {"raw F", "-1", false, "The value -1 does not fit the F field (0 to 4095); the field keeps its value."},
        {"raw F", "4095", true, nullptr},
        {"raw F", "4096", false, "The value 4096 does not fit the F field (0 to 4095); the field keeps its value."},
        {"F stepped up from", "4094", true, nullptr},
        {"F stepped up from", "4095", false, nullptr},
        {"F stepped down from", "1", true, nullptr},
        {"F stepped down from", "0", false, nullptr},
        {"deviation kHz at a 1024 Hz step", "-0.513", false,
         "The value -1 does not fit the deviation field (0 to 127); the field keeps its value."},
        {"deviation kHz at a 1024 Hz step", "-0.511", true, nullptr},
        {"deviation kHz at a 1024 Hz step", "130.559", true, nullptr},
        {"deviation kHz at a 1024 Hz step", "130.561", false,
         "The value 128 does not fit the deviation field (0 to 127); the field keeps its value."},
        {"R Set ohms", "0", false, "R Set must be a positive number of ohms; the setting keeps its value."},
        {"R Set ohms", "0.001", true, nullptr},
        {"clock-out divide index", "0", true, nullptr},
        {"clock-out divide index", "15", true, nullptr},
        {"clock-out divide index", "16", false, nullptr},
        {"PA coarse level", "0", false, nullptr},
        {"PA coarse level", "1", true, nullptr},
        {"PA coarse level", "3", true, nullptr},
        {"PA coarse level", "4", false, nullptr},
    };
    kxeval::testing::expectLimits(rows, probes());
}

}  // namespace
