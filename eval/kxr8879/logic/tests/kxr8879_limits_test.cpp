// Every limit the KXR8879 program checks, at each end and one step past it:
// one row per value as the user types it, the control gives it or the
// settings file holds it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kx/conv.h"
#include "kxeval/synth_entries.h"
#include "kxeval/testing/limit_table.h"
#include "kxeval/testing/message_texts.h"
#include "kxtx/kxr8879.h"
#include "kxtx/kxr8879_settings.h"

namespace {

using namespace kxtx;
using kxeval::testing::texts;

using Outcome = kxeval::testing::LimitOutcome;
using Probe = kxeval::testing::LimitProbe;

constexpr char kMultiple[] = "Crystal frequency should be an integer multiple of PFD ";

float typed(const std::string& v) { return kx::ToSingle(kx::ToDouble(v)); }

// A synthesizer limit that warns and goes on: inside it nothing is shown.
Probe synthWarning(std::function<Kxr8879Divides(float)> run)
{
    return [run](const std::string& v) {
        const Kxr8879Divides d = run(typed(v));
        EXPECT_TRUE(d.stored) << v;
        return Outcome{d.messages.empty(), texts(d.messages)};
    };
}

// A calculation whose divide must fit its field: a refusal stores nothing.
Probe synthRefusal(std::function<Kxr8879Divides(float)> run)
{
    return [run](const std::string& v) {
        const Kxr8879Divides d = run(typed(v));
        EXPECT_EQ(d.stored, d.messages.empty()) << v;
        return Outcome{d.stored, texts(d.messages)};
    };
}

Probe divide(int which)
{
    return [which](const std::string& v) {
        int rnf[3] = {3, 235, 2218};
        rnf[which] = std::stoi(v);
        const auto m = kxr8879DividesRefusal(rnf[0], rnf[1], rnf[2]);
        return Outcome{!m, m ? std::vector<std::string>{m->text} : std::vector<std::string>{}};
    };
}

// ---------------------------------------------------------------- settings file

// A key of the settings file in the smallest file that reaches it ("%" stands
// for the value), and whether the load took the value.
struct KeyInFile {
    std::string body;
    std::function<bool(const Kxr8879SettingsImport&, int)> took;
};

std::string settingsPath()
{
    return testing::TempDir() + "kxr8879_limits.txt";
}

Probe settingsKey(KeyInFile key)
{
    return [key](const std::string& v) {
        std::string body = key.body;
        body.replace(body.find('%'), 1, v);
        const std::string path = settingsPath();
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << "[File]\r\nVersion=1\r\n" << body;
        }
        const Kxr8879SettingsImport in = readKxr8879Settings(path);
        std::remove(path.c_str());
        EXPECT_TRUE(in.accepted) << v;
        const bool took = !in.stopped && key.took(in, static_cast<int>(kx::ToDouble(v)));
        return Outcome{took, texts(in.messages)};
    };
}

template <typename Member>
KeyInFile member(std::string body, Member m)
{
    return {std::move(body), [m](const Kxr8879SettingsImport& in, int v) { return in.*m == v; }};
}

const std::map<std::string, Probe>& probes()
{
    static const std::map<std::string, Probe> table = {
        {"PFD MHz, prescaler 4/5",
         synthWarning([](float pfd) { return kxr8879Synth(434.0f, pfd, pfd, 1, false); })},
        {"PFD MHz, prescaler 8/9",
         synthWarning([](float pfd) { return kxr8879Synth(434.0f, pfd, pfd, 1, true); })},
        {"crystal MHz, at most 40",
         synthWarning([](float crystal) { return kxr8879Synth(434.0f, 20.0f, crystal, 1, false); })},
        {"crystal MHz, at least the PFD",
         synthWarning([](float crystal) { return kxr8879Synth(434.0f, 4.0f, crystal, 1, false); })},
        // (2 x crystal / R - PFD)^2 at most 0.001: doubled 11.0592 MHz, R 3.
        {"PFD MHz, off a multiple of the doubled crystal",
         [](const std::string& v) {
             const Kxr8879Divides d = kxr8879Synth(868.3f, typed(v), 11.0592f, 2, false);
             EXPECT_EQ(d.rawR, 3) << v;
             EXPECT_FLOAT_EQ(d.pfdMHz, d.messages.empty() ? typed(v) : 22.1184f / 3.0f) << v;
             return Outcome{d.messages.empty(), texts(d.messages)};
         }},
        // A rest of a whole PFD step is the next N, so F stays within 0-4095.
        {"calculated F, RF MHz at PFD 4",
         [](const std::string& v) {
             const Kxr8879Divides d = kxr8879Synth(typed(v), 4.0f, 4.0f, 1, false);
             EXPECT_TRUE(d.stored) << v;
             EXPECT_LE(d.rawF, 4095) << v;
             return Outcome{d.rawN == 100, texts(d.messages)};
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
             const Kxr8879Deviation d = kxr8879FskDeviation(v, 16.777216f);
             if (d.stored) {
                 EXPECT_EQ(d.code, kx::CInt(kx::ToDouble(v) * 1000.0 / 1024.0)) << v;
             }
             return Outcome{d.stored, texts(d.messages)};
         }},
        // 1-127: the box is corrected to the nearer end.
        {"Gaussian divider",
         [](const std::string& v) {
             const Kxr8879Gaussian g = kxr8879Gaussian(0, 0, v, 3.6864f, false);
             const int n = std::stoi(v);
             if (n < 1 || n > 127) {
                 EXPECT_EQ(g.dividerBox, n < 1 ? "1" : "127") << v;
                 EXPECT_EQ(g.divider, n < 1 ? 1 : 127) << v;
             }
             return Outcome{!g.dividerBox && g.divider == n, {}};
         }},
        {"index counter list index",
         [](const std::string& v) {
             const Kxr8879Gaussian g = kxr8879Gaussian(0, std::stoi(v), "64", 3.6864f, false);
             return Outcome{g.stored && g.indexCounterCode == std::stoi(v), {}};
         }},
        // Outside 0-7 (no selection) the mod control counts as 0.
        {"mod control list index",
         [](const std::string& v) {
             const Kxr8879Gaussian g = kxr8879Gaussian(std::stoi(v), 0, "64", 3.6864f, false);
             return Outcome{g.modControl == std::stoi(v), {}};
         }},
        {"clock-out knob position",
         [](const std::string& v) {
             const Kxr8879ClockOut c = kxr8879ClockOut(std::stoi(v), 11.0592f);
             EXPECT_EQ(c.shown == "Off", !c.enabled) << v;
             return Outcome{c.enabled && c.divide == std::stoi(v), {}};
         }},
        {"clock-out divide field",
         [](const std::string& v) {
             return Outcome{kxr8879ClockOutPosition(static_cast<std::uint32_t>(std::stoi(v)), true) == std::stoi(v),
                            {}};
         }},
        // Up to 32 bits after the two-character prefix.
        {"direct register box",
         [](const std::string& v) { return Outcome{kxr8879DirectWord(v).has_value(), {}}; }},

        {"settings PLL/RefDivider",
         settingsKey({"[PLL]\r\nCrystalFreq=11.0592\r\nRefDivider=%\r\n",
                      [](const Kxr8879SettingsImport& in, int) { return in.pfdBox.has_value(); }})},
        {"settings PLL/RefDoubler",
         settingsKey({"[PLL]\r\nRefDoubler=%\r\n",
                      [](const Kxr8879SettingsImport& in, int v) { return in.doubler == (v == 1); }})},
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
                      [](const Kxr8879SettingsImport& in, int) { return in.other; }})},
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
         settingsKey({"[Other]\r\nOTHER_ENABLED=1\r\nDATA_INVERT=%\r\n",
                      [](const Kxr8879SettingsImport& in, int) { return in.dataInvert == true; }})},
    };
    return table;
}

std::string fieldRefusal(int value, const char* field, int max)
{
    return "The value " + std::to_string(value) + " does not fit the " + field + " (0 to " + std::to_string(max) +
           "); the field keeps its value.";
}

std::string stoppedAt(const char* key, const char* why)
{
    return std::string("The settings file was loaded only up to ") + key + ": it " + why +
           ". The keys before it were applied; the rest were not read.";
}

TEST(Kxr8879Limits, EachLimitAtItsEndsAndOneStepPast)
{
    const char* low = kxeval::kPfdTooLowText;
    const char* crystal = kxeval::kInvalidCrystalText;
    const std::string r16 = fieldRefusal(16, "R-counter field", 15);
    const std::string rMinus = fieldRefusal(-1, "R-counter field", 15);
    const std::string n256 = fieldRefusal(256, "N field", 255);
    const std::string nMinus = fieldRefusal(-1, "N field", 255);
    const std::string f4096 = fieldRefusal(4096, "F field", 4095);
    const std::string fMinus = fieldRefusal(-1, "F field", 4095);
    const std::string dev512 = fieldRefusal(512, "deviation field", 511);
    const std::string devMinus = fieldRefusal(-1, "deviation field", 511);
    struct Stop {
        const char* what;
        const char* key;
        const char* value;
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
    std::vector<std::string> stopTexts;
    for (const Stop& s : stops)
        stopTexts.push_back(stoppedAt(s.key, s.why));

    std::vector<kxeval::testing::LimitRow> rows = {
        {"PFD MHz, prescaler 4/5", "3.624", false, low},
        {"PFD MHz, prescaler 4/5", "3.625", true, nullptr},
        {"PFD MHz, prescaler 8/9", "1.811", false, low},
        {"PFD MHz, prescaler 8/9", "1.812", true, nullptr},
        {"crystal MHz, at most 40", "40", true, nullptr},
        {"crystal MHz, at most 40", "40.001", false, crystal},
        {"crystal MHz, at least the PFD", "4", true, nullptr},
        {"crystal MHz, at least the PFD", "3.999", false, crystal},
        {"PFD MHz, off a multiple of the doubled crystal", "7.3411", false, kMultiple},
        {"PFD MHz, off a multiple of the doubled crystal", "7.3412", true, nullptr},
        {"PFD MHz, off a multiple of the doubled crystal", "7.4044", true, nullptr},
        {"PFD MHz, off a multiple of the doubled crystal", "7.4045", false, kMultiple},
        {"calculated F, RF MHz at PFD 4", "403.9995", true, nullptr},
        {"calculated F, RF MHz at PFD 4", "403.9999", false, nullptr},
        {"calculated R, crystal MHz at PFD 2.5", "37.5", true, nullptr},
        {"calculated R, crystal MHz at PFD 2.5", "40", false, r16.c_str()},
        {"calculated N, RF MHz at PFD 4", "1023.999", true, nullptr},
        {"calculated N, RF MHz at PFD 4", "1024", false, n256.c_str()},
        {"raw R", "0", true, nullptr},
        {"raw R", "-1", false, rMinus.c_str()},
        {"raw R", "15", true, nullptr},
        {"raw R", "16", false, r16.c_str()},
        {"raw N", "0", true, nullptr},
        {"raw N", "-1", false, nMinus.c_str()},
        {"raw N", "255", true, nullptr},
        {"raw N", "256", false, n256.c_str()},
        {"raw F", "0", true, nullptr},
        {"raw F", "-1", false, fMinus.c_str()},
        {"raw F", "4095", true, nullptr},
        {"raw F", "4096", false, f4096.c_str()},
        {"FSK deviation kHz at a 1024 Hz step", "-0.513", false, devMinus.c_str()},
        {"FSK deviation kHz at a 1024 Hz step", "-0.511", true, nullptr},
        {"FSK deviation kHz at a 1024 Hz step", "523.775", true, nullptr},
        {"FSK deviation kHz at a 1024 Hz step", "523.777", false, dev512.c_str()},
        {"Gaussian divider", "0", false, nullptr},
        {"Gaussian divider", "1", true, nullptr},
        {"Gaussian divider", "127", true, nullptr},
        {"Gaussian divider", "128", false, nullptr},
        {"index counter list index", "-1", false, nullptr},
        {"index counter list index", "0", true, nullptr},
        {"index counter list index", "3", true, nullptr},
        {"index counter list index", "4", false, nullptr},
        {"mod control list index", "-1", false, nullptr},
        {"mod control list index", "0", true, nullptr},
        {"mod control list index", "7", true, nullptr},
        {"mod control list index", "8", false, nullptr},
        {"clock-out knob position", "0", false, nullptr},
        {"clock-out knob position", "1", true, nullptr},
        {"clock-out knob position", "15", true, nullptr},
        {"clock-out knob position", "16", false, nullptr},
        {"clock-out divide field", "0", true, nullptr},  // Off
        {"clock-out divide field", "1", true, nullptr},
        {"clock-out divide field", "15", true, nullptr},
        {"clock-out divide field", "16", false, nullptr},
        {"direct register box", "0", false, nullptr},
        {"direct register box", "0x", true, nullptr},
        {"direct register box", "0xFFFFFFFF", true, nullptr},
        {"direct register box", "0x100000000", false, nullptr},
        {"settings PLL/RefDivider", "-32768", true, nullptr},
        {"settings PLL/RefDivider", "32767", true, nullptr},
        {"settings PLL/RefDoubler", "0", true, nullptr},
        {"settings PLL/RefDoubler", "2", true, nullptr},
        {"settings PLL/IcpIndex", "-1", true, nullptr},
        {"settings PLL/IcpIndex", "3", true, nullptr},
        {"settings Phy/INDEX_COUNTER (GFSK)", "-1", true, nullptr},
        {"settings Phy/INDEX_COUNTER (GFSK)", "3", true, nullptr},
        {"settings Phy/GFSK_MOD_CONTROL", "-1", true, nullptr},
        {"settings Phy/GFSK_MOD_CONTROL", "7", true, nullptr},
        {"settings Tx/PALevelLow", "0", true, nullptr},
        {"settings Tx/PALevelLow", "63", true, nullptr},
        {"settings Tx/PALevel", "0", true, nullptr},
        {"settings Tx/PALevel", "63", true, nullptr},
        {"settings Other/VCO_ADJUST", "0", true, nullptr},
        {"settings Other/VCO_ADJUST", "3", true, nullptr},
        {"settings Other/VCO_BIAS", "0", true, nullptr},
        {"settings Other/VCO_BIAS", "15", true, nullptr},
        {"settings Other/PA_BIAS", "0", true, nullptr},
        {"settings Other/PA_BIAS", "7", true, nullptr},
        {"settings Other/CLK_OUT", "0", true, nullptr},
        {"settings Other/CLK_OUT", "15", true, nullptr},
        {"settings Other/MUX_OUT", "0", true, nullptr},
        {"settings Other/MUX_OUT", "15", true, nullptr},
        // Only the low 16 bits of OTHER_ENABLED count.
        {"settings Other/OTHER_ENABLED", "0", false, nullptr},
        {"settings Other/OTHER_ENABLED", "1", true, nullptr},
        {"settings Other/OTHER_ENABLED", "65535", true, nullptr},
        {"settings Other/OTHER_ENABLED", "65536", false, nullptr},
        {"settings Other/OTHER_ENABLED", "65537", true, nullptr},
        {"settings Other/DATA_INVERT", "1", true, nullptr},
        {"settings Other/DATA_INVERT", "65537", false, nullptr},
    };
    for (std::size_t i = 0; i < std::size(stops); ++i)
        rows.push_back({stops[i].what, stops[i].value, false, stopTexts[i].c_str()});

    kxeval::testing::expectLimits(rows, probes());
}

}  // namespace
