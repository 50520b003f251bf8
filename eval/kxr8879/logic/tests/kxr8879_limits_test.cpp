// Every limit the KXR8879 program checks, at each end and one step past it:
// one row per value as the user types it, the control gives it or the
// settings file holds it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kx/conv.h"
#include "kxeval/synth_entries.h"
#include "kxeval/testing/message_texts.h"
#include "kxtest/limits_table.h"
#include "kxtx/kxr8879.h"
#include "kxtx/kxr8879_settings.h"

namespace {

using namespace kxtx;
using kxeval::testing::texts;

using Outcome = kxtest::LimitOutcome;
using Probe = kxtest::LimitCheck;

// The space at the end belongs to the text: the rows below expect the whole message, not a part of
// it.
constexpr char kMultiple[] = "Crystal frequency should be an integer multiple of PFD ";

// Narrows to single after reading as double, because kxr8879Synth takes its frequencies as float.
// The limit is then met by the same rounded number a caller would hand over: 3.625 is exact in
// single, while 7.3411 becomes its nearest neighbour.
float typed(const std::string& v) { return kx::ToSingle(kx::ToDouble(v)); }

// The calculations keep nothing: what a value does shows in what they give
// back.
using kxtest::mappedTo;

// A synthesizer limit that warns and goes on: the calculation is taken.
Probe synthWarning(std::function<Kxr8879Divides(float)> run)
{
    // The calculation is captured by value, since the probe lives on in the static table long
    // after this call has returned.
    return [run](const std::string& v) {
        const Kxr8879Divides d = run(typed(v));
        // Whether the value counts as taken comes from the stored flag alone, and the warning
        // travels beside it. A PFD of 3.624 with the 4/5 prescaler is therefore expected as taken,
        // with the lock text as its message.
        return Outcome{d.stored, texts(d.messages)};
    };
}

// A crystal the calculation refuses gives way to the PFD: the crystal it goes
// on with, in kHz.
Probe crystalUsed(float pfd)
{
    // RF, doubler and prescaler stay fixed, so only the crystal can bring out a message. The PFD
    // passed in is also the answer after a refusal: 40.001 MHz against a PFD of 20 gives back
    // 20000 kHz.
    return [pfd](const std::string& v) {
        const Kxr8879Divides d = kxr8879Synth(434.0f, pfd, typed(v), 1, false);
        // Refusing the crystal is not refusing the calculation, so a result is expected on both
        // sides of the limit.
        EXPECT_TRUE(d.stored) << v;
        // An empty message list means the typed crystal was used as it is. Rounding to whole kHz
        // removes the tail that single precision leaves on values such as 40.001.
        return mappedTo(d.messages.empty(), texts(d.messages), std::llround(d.crystalMHz * 1000.0));
    };
}

// N and F as one count of F steps, so that a carry into N shows.
std::int64_t fSteps(int rawN, int rawF) { return std::int64_t{rawN} * 4096 + rawF; }

// A calculation whose divide must fit its field: a refusal hands the window
// nothing to store.
Probe synthRefusal(std::function<Kxr8879Divides(float)> run)
{
    return [run](const std::string& v) {
        const Kxr8879Divides d = run(typed(v));
        // The verdict is read from the messages and the empty hand from the stored flag. The two
        // come from different members, so a refusal that still handed over divides would not match
        // the row.
        return Outcome{!kxeval::anyRefusal(d.messages), texts(d.messages), !d.stored};
    };
}

// The check before R, N and F are stored: nothing but its verdict.
Probe divide(int which)
{
    // The index picks what is replaced: 0 for R, 1 for N, 2 for F. The other two keep values that
    // fit (3, 235 and 2218 are the divides for 868.3 MHz at a 3.6864 MHz PFD), so a refusal can
    // only come from the value under test.
    return [which](const std::string& v) {
        int rnf[3] = {3, 235, 2218};
        rnf[which] = std::stoi(v);
        // An empty result means all three fit; otherwise it holds the one message that says which
        // value does not.
        const auto m = kxr8879DividesRefusal(rnf[0], rnf[1], rnf[2]);
        Outcome o{!m, m ? std::vector<std::string>{m->text} : std::vector<std::string>{}};
        // Set for taken and refused values alike, because the function returns a message or
        // nothing and has no divides to hand on.
        o.keepsNoState = true;
        return o;
    };
}

// ---------------------------------------------------------------- settings file

// A key of the settings file in the smallest file that reaches it ("%" stands
// for the value), and what the load keeps of it for its control: nothing
// until the reader takes the key.
using Kept = std::optional<std::int64_t>;
struct KeyInFile {
    // Needs a "%" in it: only the first one is replaced, and without one the replacement throws.
    // Keys that count only under a scheme or a switch need that line ahead of them, such as
    // Modulation=GFSK or OTHER_ENABLED=1.
    std::string body;
    // Must tell "not read" from "read as 0 or false": the first is an empty result, the second a
    // number.
    std::function<Kept(const Kxr8879SettingsImport&)> kept;
};

// One name serves all the settings probes. Each probe writes the file anew, reads it and removes
// it before it returns, so nothing of one value reaches the next.
std::string settingsPath()
{
    return testing::TempDir() + "kxr8879_limits.txt";
}

// Turns a key into a probe: fill in the value, write a file, load it, then report what the load
// kept and said.
Probe settingsKey(KeyInFile key)
{
    return [key](const std::string& v) {
        // Works on a copy, so that the template keeps its "%" for the next value the same probe is
        // given.
        std::string body = key.body;
        body.replace(body.find('%'), 1, v);
        const std::string path = settingsPath();
        {
            // Binary mode keeps the \r\n line ends as written on every platform. The braces around
            // the stream matter as well: its destructor flushes and closes the file before the
            // reader opens it.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            // The version line comes first because the reader refuses a file whose version is not
            // 1, and then no key of it would be reached.
            out << "[File]\r\nVersion=1\r\n" << body;
        }
        const Kxr8879SettingsImport in = readKxr8879Settings(path);
        std::remove(path.c_str());
        // Accepted speaks for the file, not for the value: a load that stops at a bad key still
        // counts as accepted and reports the stop separately.
        EXPECT_TRUE(in.accepted) << v;
        const Kept kept = key.kept(in);
        // A key the reader stops at leaves its control nothing to take.
        Outcome o{!in.stopped && kept.has_value(), texts(in.messages), !kept.has_value()};
        // The settings rows give this number as their last value. PLL/RefDoubler with 2 is taken
        // but kept as 0, which the verdict alone would not show.
        o.stored = kept;
        return o;
    };
}

// Makes the key for the usual case, where the load keeps the value in one optional member. A
// template because those members hold different types, such as int and bool; all are brought to
// one 64-bit number, so true becomes 1.
template <typename Member>
KeyInFile member(std::string body, Member m)
{
    return {std::move(body), [m](const Kxr8879SettingsImport& in) -> Kept {
                // The condition asks whether the optional holds something, not what it holds. A
                // check box read as false is therefore kept as 0 and not taken for a key that was
                // never read.
                if (const auto& v = in.*m)
                    return static_cast<std::int64_t>(*v);
                return std::nullopt;
            }};
}

// Probes by name. A row picks its probe by this text, so a name changed here has to change in the
// rows, and in the stops further down, to the letter.
const std::map<std::string, Probe>& probes()
{
    // Built once, at the first call. The probes only do their work when called with a value, so
    // building the table writes no file and runs no calculation.
    static const std::map<std::string, Probe> table = {
        {"PFD MHz, prescaler 4/5",
         synthWarning([](float pfd) { return kxr8879Synth(434.0f, pfd, pfd, 1, false); })},
        {"PFD MHz, prescaler 8/9",
         synthWarning([](float pfd) { return kxr8879Synth(434.0f, pfd, pfd, 1, true); })},
        {"crystal MHz, at most 40", crystalUsed(20.0f)},
        {"crystal MHz, at least the PFD", crystalUsed(4.0f)},
        // (2 x crystal / R - PFD)^2 at most 0.001: doubled 11.0592 MHz, R 3.
        // The notice announces the PFD it then uses (Hz).
        {"PFD MHz, off a multiple of the doubled crystal",
         [](const std::string& v) {
             // The doubled crystal over 3 is 22.1184 / 3 = 7.3728 MHz. At 7.3412 the distance is
             // 0.0316 and its square 0.00099856, still within 0.001; at 7.3411 it is 0.0317 and
             // 0.00100489, which is past it. The upper side mirrors this at 7.4044 and 7.4045.
             const Kxr8879Divides d = kxr8879Synth(868.3f, typed(v), 11.0592f, 2, false);
             // The figures hold only while R rounds to 3; another R would move the multiple the
             // PFD is measured against.
             EXPECT_EQ(d.rawR, 3) << v;
             // Whole Hz shows which PFD was used: 7341200 is the typed one, 7372800 the one put in
             // its place.
             return mappedTo(d.messages.empty(), texts(d.messages), std::llround(d.pfdMHz * 1e6));
         }},
        // A rest of a whole PFD step is the next N, so F stays within 0-4095.
        {"calculated F, RF MHz at PFD 4",
         [](const std::string& v) {
             // At 403.9995 MHz the quotient is 100.999875, and 0.999875 x 4096 is about 4095.49,
             // which rounds to 4095. At 403.9999 it is about 4095.90, which rounds to a whole step
             // and has to become N 101 with F 0.
             const Kxr8879Divides d = kxr8879Synth(typed(v), 4.0f, 4.0f, 1, false);
             EXPECT_TRUE(d.stored) << v;
             EXPECT_LE(d.rawF, 4095) << v;
             // N still at 100 stands for "no carry". The carry itself is no error, so the row past
             // the limit expects no message.
             return mappedTo(d.rawN == 100, texts(d.messages), fSteps(d.rawN, d.rawF));
         }},
        {"calculated R, crystal MHz at PFD 2.5",
         synthRefusal([](float crystal) { return kxr8879Synth(434.0f, 2.5f, crystal, 1, true); })},
        {"calculated N, RF MHz at PFD 4",
         synthRefusal([](float rf) { return kxr8879Synth(rf, 4.0f, 4.0f, 1, false); })},
        {"raw R", divide(0)},
        {"raw N", divide(1)},
        {"raw F", divide(2)},
        // A PFD of 16.777216 MHz makes the deviation step exactly 1024 Hz; the
        // code, kHz x 1000 / 1024 rounded, must stay 0-511. The rows sit one
        // box step (1 Hz) either side of the half-way points of -1/0 and 511/512.
        {"FSK deviation kHz at a 1024 Hz step",
         [](const std::string& v) {
             // The text goes in as typed, without the single-precision step the synthesizer probes
             // use. -0.511 kHz gives -0.499 and rounds to 0, -0.513 gives -0.501 and rounds to -1;
             // 523.775 gives 511.499 and 523.777 gives 511.501.
             const Kxr8879Deviation d = kxr8879FskDeviation(v, 16.777216f);
             if (d.stored) {
                 // Works the code out a second time from the typed text. No row falls on an exact
                 // half, so the way ties are rounded plays no part here.
                 EXPECT_EQ(d.code, kx::CInt(kx::ToDouble(v) * 1000.0 / 1024.0)) << v;
             }
             // A refusal hands the window no code and no text to show.
             return Outcome{!kxeval::anyRefusal(d.messages), texts(d.messages), !d.stored && d.shown.empty()};
         }},
        // 1-127: the box is corrected to the nearer end, which the divider takes.
        {"Gaussian divider",
         [](const std::string& v) {
             // The divider is under test, so mod control and counter stay at their first choice
             // and the last argument keeps the GOOK rule out.
             const Kxr8879Gaussian g = kxr8879Gaussian(0, 0, v, 3.6864f, false);
             const int n = std::stoi(v);
             if (n < 1 || n > 127) {
                 // The box text is given only when it has to change, and it must agree with the
                 // divider used: 0 comes back as "1", 128 as "127".
                 EXPECT_EQ(g.dividerBox, n < 1 ? "1" : "127") << v;
             }
             // Taken as typed means two things at once: no correction for the box, and a divider
             // equal to the number in it.
             return mappedTo(!g.dividerBox && g.divider == n, {}, g.divider);
         }},
        // No counter chosen: the fields are handed nothing to take.
        {"index counter list index",
         [](const std::string& v) {
             // With a counter chosen, the code is the list index itself. For -1 and 4 nothing is
             // stored, and the third value records that.
             const Kxr8879Gaussian g = kxr8879Gaussian(0, std::stoi(v), "64", 3.6864f, false);
             return Outcome{g.stored && g.indexCounterCode == std::stoi(v), {}, !g.stored};
         }},
        // Outside 0-7 (no selection) the mod control counts as 0.
        {"mod control list index",
         [](const std::string& v) {
             // GOOK is off here, since it would hold mod control at 0 whatever was chosen. Both -1
             // and 0 end as 0; comparing with the typed index is what tells a replaced value from
             // a real one.
             const Kxr8879Gaussian g = kxr8879Gaussian(std::stoi(v), 0, "64", 3.6864f, false);
             return mappedTo(g.modControl == std::stoi(v), {}, g.modControl);
         }},
        // The divide the knob gives, 0 with the clock out off.
        {"clock-out knob position",
         [](const std::string& v) {
             const Kxr8879ClockOut c = kxr8879ClockOut(std::stoi(v), 11.0592f);
             // Caption and enable flag must agree, or the window would say "Off" beside a running
             // clock, or the other way round.
             EXPECT_EQ(c.shown == "Off", !c.enabled) << v;
             // The divide cannot show "off" by itself: with the knob at 0 it is still 1. The probe
             // therefore reports 0 whenever the output is disabled.
             return mappedTo(c.enabled && c.divide == std::stoi(v), {}, c.enabled ? c.divide : 0);
         }},
        {"clock-out divide field",
         [](const std::string& v) {
             // The opposite direction, from the divide in the register to the place of the knob. A
             // divide past the knob's 15 steps lands on 0, the Off position.
             const int position = kxr8879ClockOutPosition(static_cast<std::uint32_t>(std::stoi(v)), true);
             return mappedTo(position == std::stoi(v), {}, position);
         }},
        // Up to 32 bits after the two-character prefix: the word, or -1 for none.
        {"direct register box",
         [](const std::string& v) {
             const std::optional<std::uint32_t> word = kxr8879DirectWord(v);
             // -1 can stand for "no word" because the result is 64 bits wide: 0xFFFFFFFF stays
             // 4294967295 and does not meet it. Zero would not do, as "0x" is a real word of 0.
             return mappedTo(word.has_value(), {}, word ? std::int64_t{*word} : -1);
         }},

        // The divider the PFD box gives against the 11.0592 MHz crystal.
        {"settings PLL/RefDivider",
         settingsKey({"[PLL]\r\nCrystalFreq=11.0592\r\nRefDivider=%\r\n",
                      [](const Kxr8879SettingsImport& in) -> Kept {
                          // An empty PFD box means the reader never got as far as working out a
                          // PFD, so there is no divider to report.
                          if (!in.pfdBox)
                              return std::nullopt;
                          // The load turns the divider into a PFD, so the divider is recovered by
                          // dividing back: 3 gives 3.6864 MHz, and 11.0592 / 3.6864 is 3 again.
                          // Rounding takes up the digits lost in the box text.
                          return std::llround(11.0592 / kx::ToDouble(*in.pfdBox));
                      }})},
        {"settings PLL/RefDoubler", settingsKey(member("[PLL]\r\nRefDoubler=%\r\n", &Kxr8879SettingsImport::doubler))},
        {"settings PLL/IcpIndex", settingsKey(member("[PLL]\r\nIcpIndex=%\r\n", &Kxr8879SettingsImport::icpIndex))},
        {"settings Phy/INDEX_COUNTER (GFSK)",
         settingsKey(member("[Phy]\r\nModulation=GFSK\r\nINDEX_COUNTER=%\r\n",
                            &Kxr8879SettingsImport::indexCountIndex))},
        {"settings Phy/GFSK_MOD_CONTROL",
         settingsKey(member("[Phy]\r\nModulation=GFSK\r\nGFSK_MOD_CONTROL=%\r\n",
                            &Kxr8879SettingsImport::modControlIndex))},
        {"settings Tx/PALevelLow",
         settingsKey(member("[Phy]\r\nModulation=ASK\r\n[Tx]\r\nPALevelLow=%\r\n", &Kxr8879SettingsImport::askLevel))},
        {"settings Tx/PALevel",
         settingsKey(member("[Phy]\r\nModulation=OOK\r\n[Tx]\r\nPALevel=%\r\n", &Kxr8879SettingsImport::paLevel))},
        {"settings Other/OTHER_ENABLED",
         settingsKey({"[Other]\r\nOTHER_ENABLED=%\r\n",
                      [](const Kxr8879SettingsImport& in) -> Kept { return in.other; }})},
        {"settings Other/VCO_ADJUST",
         settingsKey(member("[Other]\r\nOTHER_ENABLED=1\r\nVCO_ADJUST=%\r\n", &Kxr8879SettingsImport::vcoAdjust))},
        {"settings Other/VCO_BIAS",
         settingsKey(member("[Other]\r\nOTHER_ENABLED=1\r\nVCO_BIAS=%\r\n", &Kxr8879SettingsImport::vcoBias))},
        {"settings Other/PA_BIAS",
         settingsKey(member("[Other]\r\nOTHER_ENABLED=1\r\nPA_BIAS=%\r\n", &Kxr8879SettingsImport::paBias))},
        {"settings Other/CLK_OUT",
         settingsKey(member("[Other]\r\nOTHER_ENABLED=1\r\nCLK_OUT=%\r\n", &Kxr8879SettingsImport::clockOutPosition))},
        {"settings Other/MUX_OUT",
         settingsKey(member("[Other]\r\nOTHER_ENABLED=1\r\nMUX_OUT=%\r\n", &Kxr8879SettingsImport::muxout))},
        // Compared, not given to a control: any whole number reads.
        {"settings Other/DATA_INVERT",
         settingsKey(member("[Other]\r\nOTHER_ENABLED=1\r\nDATA_INVERT=%\r\n", &Kxr8879SettingsImport::dataInvert))},
    };
    return table;
}

// Builds the whole sentence expected for a value that does not fit: 16 for R reads "The value 16
// does not fit the R-counter field (0 to 15); the field keeps its value."
std::string fieldRefusal(int value, const char* field, int max)
{
    return "The value " + std::to_string(value) + " does not fit the " + field + " (0 to " + std::to_string(max) +
           "); the field keeps its value.";
}

// The reason is put in the middle of the sentence, so it has to start with a verb, as in "holds 4,
// outside its list (-1 to 3)".
std::string stoppedAt(const char* key, const char* why)
{
    return std::string("The settings file was loaded only up to ") + key + ": it " + why +
           ". The keys before it were applied; the rest were not read.";
}

TEST(Kxr8879Limits, EachLimitAtItsEndsAndOneStepPast)
{
    const char* low = kxeval::kPfdTooLowText;
    const char* crystal = kxeval::kInvalidCrystalText;
    // The rows reach this text by two ways: raw R 16, and a 40 MHz crystal over a 2.5 MHz PFD. 40
    // MHz is still an allowed crystal and 2.5 MHz is high enough for the 8/9 prescaler, so no
    // other message mixes in.
    const std::string r16 = fieldRefusal(16, "R-counter field", 15);
    const std::string rMinus = fieldRefusal(-1, "R-counter field", 15);
    const std::string n256 = fieldRefusal(256, "N field", 255);
    const std::string nMinus = fieldRefusal(-1, "N field", 255);
    const std::string f4096 = fieldRefusal(4096, "F field", 4095);
    const std::string fMinus = fieldRefusal(-1, "F field", 4095);
    const std::string dev512 = fieldRefusal(512, "deviation field", 511);
    const std::string devMinus = fieldRefusal(-1, "deviation field", 511);
    struct Stop {
        // The probe's name in the table. It is kept apart from the key because the two can differ:
        // "settings Phy/INDEX_COUNTER (GFSK)" tests the key Phy/INDEX_COUNTER.
        const char* what;
        const char* key;
        const char* value;
        // Repeats the value and gives the range the message must name. Lists start at -1, no
        // selection, while bars and the knob start at 0, so -1 is a good value for the one and a
        // stop for the other.
        const char* why;
    };
    // Values a control refuses stop the load at their key.
    const Stop stops[] = {
        {"settings PLL/RefDivider", "PLL/RefDivider", "32768", "holds 32768, beyond 16 bits"},
        {"settings PLL/RefDivider", "PLL/RefDivider", "-32769", "holds -32769, beyond 16 bits"},
        {"settings PLL/RefDoubler", "PLL/RefDoubler", "-1", "holds -1, outside its check box (0 to 2)"},
        {"settings PLL/RefDoubler", "PLL/RefDoubler", "3", "holds 3, outside its check box (0 to 2)"},
        {"settings PLL/IcpIndex", "PLL/IcpIndex", "-2", "holds -2, outside its list (-1 to 3)"},
        {"settings PLL/IcpIndex", "PLL/IcpIndex", "4", "holds 4, outside its list (-1 to 3)"},
        {"settings Phy/INDEX_COUNTER (GFSK)", "Phy/INDEX_COUNTER", "-2", "holds -2, outside its list (-1 to 3)"},
        {"settings Phy/INDEX_COUNTER (GFSK)", "Phy/INDEX_COUNTER", "4", "holds 4, outside its list (-1 to 3)"},
        {"settings Phy/GFSK_MOD_CONTROL", "Phy/GFSK_MOD_CONTROL", "-2", "holds -2, outside its list (-1 to 7)"},
        {"settings Phy/GFSK_MOD_CONTROL", "Phy/GFSK_MOD_CONTROL", "8", "holds 8, outside its list (-1 to 7)"},
        {"settings Tx/PALevelLow", "Tx/PALevelLow", "-1", "holds -1, outside its bar (0 to 63)"},
        {"settings Tx/PALevelLow", "Tx/PALevelLow", "64", "holds 64, outside its bar (0 to 63)"},
        {"settings Tx/PALevel", "Tx/PALevel", "-1", "holds -1, outside its bar (0 to 63)"},
        {"settings Tx/PALevel", "Tx/PALevel", "64", "holds 64, outside its bar (0 to 63)"},
        {"settings Other/VCO_ADJUST", "Other/VCO_ADJUST", "-1", "holds -1, outside its bar (0 to 3)"},
        {"settings Other/VCO_ADJUST", "Other/VCO_ADJUST", "4", "holds 4, outside its bar (0 to 3)"},
        {"settings Other/VCO_BIAS", "Other/VCO_BIAS", "-1", "holds -1, outside its bar (0 to 15)"},
        {"settings Other/VCO_BIAS", "Other/VCO_BIAS", "16", "holds 16, outside its bar (0 to 15)"},
        {"settings Other/PA_BIAS", "Other/PA_BIAS", "-1", "holds -1, outside its bar (0 to 7)"},
        {"settings Other/PA_BIAS", "Other/PA_BIAS", "8", "holds 8, outside its bar (0 to 7)"},
        {"settings Other/CLK_OUT", "Other/CLK_OUT", "-1", "holds -1, outside its knob (0 to 15)"},
        {"settings Other/CLK_OUT", "Other/CLK_OUT", "16", "holds 16, outside its knob (0 to 15)"},
        {"settings Other/MUX_OUT", "Other/MUX_OUT", "-1", "holds -1, outside its MUXOUT options (0 to 15)"},
        {"settings Other/MUX_OUT", "Other/MUX_OUT", "16", "holds 16, outside its MUXOUT options (0 to 15)"},
    };
    // A row reads: probe, value, whether it is taken as it is, the messages, and where it matters
    // the number that comes of it. "crystal MHz, at most 40" with 40.001 is not taken, brings the
    // crystal text and goes on with 20000 kHz.
    std::vector<kxtest::LimitRow> rows = {
        // Below the lock limit the calculation warns and goes on.
        {"PFD MHz, prescaler 4/5", "3.624", true, {low}},
        {"PFD MHz, prescaler 4/5", "3.625", true, {}},
        {"PFD MHz, prescaler 8/9", "1.811", true, {low}},
        {"PFD MHz, prescaler 8/9", "1.812", true, {}},
        {"crystal MHz, at most 40", "40", true, {}, 40000},
        {"crystal MHz, at most 40", "40.001", false, {crystal}, 20000},
        {"crystal MHz, at least the PFD", "4", true, {}, 4000},
        {"crystal MHz, at least the PFD", "3.999", false, {crystal}, 4000},
        {"PFD MHz, off a multiple of the doubled crystal", "7.3411", false, {kMultiple}, 7372800},
        {"PFD MHz, off a multiple of the doubled crystal", "7.3412", true, {}, 7341200},
        {"PFD MHz, off a multiple of the doubled crystal", "7.4044", true, {}, 7404400},
        {"PFD MHz, off a multiple of the doubled crystal", "7.4045", false, {kMultiple}, 7372800},
        {"calculated F, RF MHz at PFD 4", "403.9995", true, {}, 100 * 4096 + 4095},
        {"calculated F, RF MHz at PFD 4", "403.9999", false, {}, 101 * 4096},
        {"calculated R, crystal MHz at PFD 2.5", "37.5", true, {}},
        {"calculated R, crystal MHz at PFD 2.5", "40", false, {r16}},
        {"calculated N, RF MHz at PFD 4", "1023.999", true, {}},
        {"calculated N, RF MHz at PFD 4", "1024", false, {n256}},
        {"raw R", "0", true, {}},
        {"raw R", "-1", false, {rMinus}},
        {"raw R", "15", true, {}},
        {"raw R", "16", false, {r16}},
        {"raw N", "0", true, {}},
        {"raw N", "-1", false, {nMinus}},
        {"raw N", "255", true, {}},
        {"raw N", "256", false, {n256}},
        {"raw F", "0", true, {}},
        {"raw F", "-1", false, {fMinus}},
        {"raw F", "4095", true, {}},
        {"raw F", "4096", false, {f4096}},
        {"FSK deviation kHz at a 1024 Hz step", "-0.513", false, {devMinus}},
        {"FSK deviation kHz at a 1024 Hz step", "-0.511", true, {}},
        {"FSK deviation kHz at a 1024 Hz step", "523.775", true, {}},
        {"FSK deviation kHz at a 1024 Hz step", "523.777", false, {dev512}},
        {"Gaussian divider", "0", false, {}, 1},
        {"Gaussian divider", "1", true, {}, 1},
        {"Gaussian divider", "127", true, {}, 127},
        {"Gaussian divider", "128", false, {}, 127},
        {"index counter list index", "-1", false, {}},
        {"index counter list index", "0", true, {}},
        {"index counter list index", "3", true, {}},
        {"index counter list index", "4", false, {}},
        {"mod control list index", "-1", false, {}, 0},
        {"mod control list index", "0", true, {}, 0},
        {"mod control list index", "7", true, {}, 7},
        {"mod control list index", "8", false, {}, 0},
        {"clock-out knob position", "0", false, {}, 0},
        {"clock-out knob position", "1", true, {}, 1},
        {"clock-out knob position", "15", true, {}, 15},
        {"clock-out knob position", "16", false, {}, 0},
        {"clock-out divide field", "0", true, {}, 0},  // Off
        {"clock-out divide field", "1", true, {}, 1},
        {"clock-out divide field", "15", true, {}, 15},
        {"clock-out divide field", "16", false, {}, 0},
        {"direct register box", "0", false, {}, -1},
        {"direct register box", "0x", true, {}, 0},
        {"direct register box", "0xFFFFFFFF", true, {}, 0xFFFFFFFF},
        {"direct register box", "0x100000000", false, {}, -1},
        {"settings PLL/RefDivider", "-32768", true, {}, -32768},
        {"settings PLL/RefDivider", "32767", true, {}, 32767},
        {"settings PLL/RefDoubler", "0", true, {}, 0},
        {"settings PLL/RefDoubler", "2", true, {}, 0},  // only 1 ticks it
        {"settings PLL/IcpIndex", "-1", true, {}, -1},
        {"settings PLL/IcpIndex", "3", true, {}, 3},
        {"settings Phy/INDEX_COUNTER (GFSK)", "-1", true, {}, -1},
        {"settings Phy/INDEX_COUNTER (GFSK)", "3", true, {}, 3},
        {"settings Phy/GFSK_MOD_CONTROL", "-1", true, {}, -1},
        {"settings Phy/GFSK_MOD_CONTROL", "7", true, {}, 7},
        {"settings Tx/PALevelLow", "0", true, {}, 0},
        {"settings Tx/PALevelLow", "63", true, {}, 63},
        {"settings Tx/PALevel", "0", true, {}, 0},
        {"settings Tx/PALevel", "63", true, {}, 63},
        {"settings Other/VCO_ADJUST", "0", true, {}, 0},
        {"settings Other/VCO_ADJUST", "3", true, {}, 3},
        {"settings Other/VCO_BIAS", "0", true, {}, 0},
        {"settings Other/VCO_BIAS", "15", true, {}, 15},
        {"settings Other/PA_BIAS", "0", true, {}, 0},
        {"settings Other/PA_BIAS", "7", true, {}, 7},
        {"settings Other/CLK_OUT", "0", true, {}, 0},
        {"settings Other/CLK_OUT", "15", true, {}, 15},
        {"settings Other/MUX_OUT", "0", true, {}, 0},
        {"settings Other/MUX_OUT", "15", true, {}, 15},
        // Only the low 16 bits of OTHER_ENABLED count: read back as on (1) or off.
        {"settings Other/OTHER_ENABLED", "0", true, {}, 0},
        {"settings Other/OTHER_ENABLED", "1", true, {}, 1},
        {"settings Other/OTHER_ENABLED", "65535", true, {}, 1},
        {"settings Other/OTHER_ENABLED", "65536", true, {}, 0},
        {"settings Other/OTHER_ENABLED", "65537", true, {}, 1},
        // Compared with 1, whatever whole number it is.
        {"settings Other/DATA_INVERT", "1", true, {}, 1},
        {"settings Other/DATA_INVERT", "65537", true, {}, 0},
    };
    // Every stop has the same form: not taken, one message, and no number, because the control is
    // given nothing.
    for (const Stop& s : stops)
        rows.push_back({s.what, s.value, false, {stoppedAt(s.key, s.why)}});

    // Rows and probes meet only here. A new limit needs a probe in the table and rows on both
    // sides of its edge.
    kxtest::expectLimits(rows, probes());
}

}  // namespace
