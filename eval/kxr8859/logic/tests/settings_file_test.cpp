// The KXR8859 settings file: what a save writes, and what a load hands to the
// controls, in which order, and where it stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <unistd.h>

#include "kx/conv.h"
#include "kx/profile.h"
#include "kxeval/testing/settings_round_trip.h"
#include "kxr8859/settings_file.h"

namespace {

namespace fs = std::filesystem;
using kxr8859::SettingsControl;

// Records every control an import sets, as "Control=value", in order.
class RecordingTarget : public kxr8859::SettingsTarget {
public:
    bool setText(SettingsControl c, const std::string& t) override
    {
        calls.push_back(name(c) + "=" + t);
        return !refuse.contains(c);
    }
    bool setNumber(SettingsControl c, int v) override
    {
        calls.push_back(name(c) + "=" + std::to_string(v));
        return !refuse.contains(c);
    }
    void calculate() override { calls.push_back("calculate"); }
    void assembleRegisters() override { calls.push_back("assemble"); }

    std::vector<std::string> calls;
    std::set<SettingsControl> refuse;

private:
    static std::string name(SettingsControl c)
    {
        static const char* const names[] = {"Frequency", "Crystal", "Pfd", "ChargePump", "VcoDivider", "VcoAdjust",
                                            "VcoBias", "Deviation", "PaLevel", "Modulation", "DataRate", "IfBw",
                                            "MixerLinearity", "LnaMode", "SyncDetect", "SyncWord", "WordLength",
                                            "NumErrors"};
        return names[static_cast<int>(c)];
    }
};

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::SetDecimalSeparator('.');
        dir_ = fs::temp_directory_path() / ("kxr8859_settings_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        path_ = (dir_ / "settings.txt").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    void put(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }
    std::string get(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string get() const { return get(path_); }

    // The controls as the program shows them after start-up.
    static kxr8859::SettingsExport startUp(const std::string& path)
    {
        kxr8859::SettingsExport v;
        v.path = path;
        v.modulationText = "FSK";
        v.modulationIndex = 0;
        v.dataRateBox = "172.8";
        v.frequencyBox = "915.000000";
        v.rawN = 82;
        v.rawFrac = 24135;
        v.paLevel = 48;
        v.deviationBox = "200";
        v.ifbwIndex = 1;
        v.mixerLinearityIndex = 0;
        v.lnaMode = 0;
        v.crystalBox = "11.059200";
        v.icpIndex = 3;
        v.rawR = 1;
        v.vcoAdjust = 2;
        v.vcoDivider = false;
        v.vcoBias = 9;
        v.syncDetect = 2;
        v.syncWordBox = "0x12345";
        v.wordLength = 3;
        v.numErrorsBox = "0";
        return v;
    }

    // A file saved at start-up, then some of its keys changed or removed.
    void write(const std::vector<std::array<const char*, 3>>& overrides) const
    {
        fs::remove(path_);
        std::vector<kx::ProfileEntry> writes = kxr8859::settingsWrites(startUp(path_)).writes;
        for (const auto& [section, key, value] : overrides) {
            const auto same = [&](const kx::ProfileEntry& e) { return e.section == section && e.key == key; };
            if (value)
                std::find_if(writes.begin(), writes.end(), same)->value = value;
            else
                std::erase_if(writes, same);
        }
        ASSERT_TRUE(kx::WriteProfileStrings(path_, writes).ok);
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(SettingsFile, SaveWritesTheKeysInOrderAsOneRewriteKeepingOtherKeys)
{
    kxr8859::SettingsExport v = startUp(path_);
    v.vcoDivider = true;
    v.lnaMode = 1;
    v.mixerLinearityIndex = 1;
    ASSERT_TRUE(kxr8859::exportSettings(path_, v).empty());
    EXPECT_EQ(get(),
              "[File]\r\nVersion=1\r\npath=" + path_ +
                  "\r\n[Phy]\r\nModulation=FSK\r\nBaudRate=172800\r\nDeviation_kHz=200\r\n"
                  "[Tx]\r\nFrequency=915.000000\r\nINT=82\r\nFRAC=24135\r\nPALevel=48\r\n"
                  "[Rx]\r\nIF_BW=1\r\nMIXER_LINEARITY=1\r\nLNA_MODE=1\r\nDEMOD=0\r\n"
                  "[PLL]\r\nCrystalFreq=11.059200\r\nIcpIndex=3\r\nRefDivider=1\r\n"
                  "[VCO]\r\nVCOBand=2\r\nVCODivider=True\r\nVCOBias=9\r\n"
                  "[Sync]\r\nSyncDetect=2\r\nSyncWord=0x12345\r\nWordlength=3\r\nNumErrors=0\r\n");

    // Over a file with keys of its own: the same bytes as one write per key,
    // and what the save does not write stays.
    const std::string old = "[Phy]\r\nChip=KXR8857\r\nBaudRate=1\r\n[AGC]\r\nMode=2\r\n";
    put(old);
    const std::string single = (dir_ / "single.txt").string();
    std::ofstream(single, std::ios::binary) << old;
    v.path = single;
    for (const kx::ProfileEntry& e : kxr8859::settingsWrites(v).writes)
        ASSERT_TRUE(kx::WriteProfileString(single, e.section, e.key, e.value));
    ASSERT_TRUE(kxr8859::exportSettings(path_, v).empty());
    EXPECT_EQ(get(), get(single));
    EXPECT_EQ(kx::GetProfileString(path_, "AGC", "Mode", ""), "2");
    EXPECT_EQ(kx::GetProfileString(path_, "Phy", "Chip", ""), "KXR8857");
}

TEST_F(SettingsFile, SaveRefusedOrFailedLeavesTheFileAndNamesTheKey)
{
    put("[File]\r\nVersion=1\r\n");
    kxr8859::SettingsExport v = startUp(path_);
    v.dataRateBox = "fast";
    kxr8859::Messages m = kxr8859::exportSettings(path_, v);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NE(m[0].text.find("Phy/BaudRate"), std::string::npos) << m[0].text;

    // A rate the data-rate calculation refuses: its message, then the save's.
    v = startUp(path_);
    v.dataRateBox = "1.2";
    v.dataRateRefusal = {kxeval::refusal("rate refused")};
    m = kxr8859::exportSettings(path_, v);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, "rate refused");
    EXPECT_NE(m[1].text.find("Phy/BaudRate"), std::string::npos);
    EXPECT_EQ(get(), "[File]\r\nVersion=1\r\n");

    // A folder that does not exist: the message names the file and the key.
    const std::string nowhere = (dir_ / "missing" / "s.txt").string();
    m = kxr8859::exportSettings(nowhere, startUp(nowhere));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, kxeval::MessageKind::Refusal);
    EXPECT_NE(m[0].text.find(nowhere), std::string::npos) << m[0].text;
    EXPECT_NE(m[0].text.find("File/Version"), std::string::npos) << m[0].text;
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST_F(SettingsFile, LoadOfASavedFileSetsEveryControlInTheStepsOrder)
{
    ASSERT_TRUE(kxr8859::exportSettings(path_, startUp(path_)).empty());
    RecordingTarget t;
    EXPECT_TRUE(kxr8859::importSettings(path_, t).empty());
    const std::vector<std::string> expected = {
        "Frequency=915.000000", "Crystal=11.059200", "Pfd=11.0592", "ChargePump=3", "VcoDivider=0",
        "VcoAdjust=2", "VcoBias=9", "calculate", "Deviation=200", "PaLevel=48", "Modulation=0",
        "DataRate=172.8", "IfBw=1", "MixerLinearity=0", "LnaMode=0", "Modulation=0", "SyncDetect=2",
        "SyncWord=0x12345", "WordLength=3", "NumErrors=0", "assemble"};
    EXPECT_EQ(t.calls, expected);
}

// Every key saved away from start-up and from what a load takes for a missing
// key comes back to its control; a file without any one of them loads to
// something else.
TEST_F(SettingsFile, EveryKeyComesBack)
{
    kxr8859::SettingsExport v = startUp(path_);
    v.dataRateBox = "9.6";
    v.frequencyBox = "440.000000";
    v.rawN = 79;
    v.rawFrac = 18736;
    v.paLevel = 33;
    v.deviationBox = "25.5";
    v.ifbwIndex = 2;
    v.mixerLinearityIndex = 1;
    v.lnaMode = 1;
    v.crystalBox = "19.68";
    v.rawR = 2;
    v.vcoDivider = true;
    v.numErrorsBox = "1";
    ASSERT_TRUE(kxr8859::exportSettings(path_, v).empty());
    const auto load = [](const std::string& path) {
        RecordingTarget t;
        const kxr8859::Messages m = kxr8859::importSettings(path, t);
        kxeval::testing::SettingsShown shown{{"messages", std::to_string(m.size())}};
        for (std::size_t i = 0; i < t.calls.size(); ++i)
            shown["call " + std::to_string(i)] = t.calls[i];
        return shown;
    };
    const std::vector<std::string> calls = {
        "Frequency=440.000000", "Crystal=19.68", "Pfd=9.84", "ChargePump=3", "VcoDivider=1", "VcoAdjust=2",
        "VcoBias=9", "calculate", "Deviation=25.5", "PaLevel=33", "Modulation=0", "DataRate=9.6", "IfBw=2",
        "MixerLinearity=1", "LnaMode=1", "Modulation=0", "SyncDetect=2", "SyncWord=0x12345", "WordLength=3",
        "NumErrors=1", "assemble"};
    kxeval::testing::SettingsShown want{{"messages", "0"}};
    for (std::size_t i = 0; i < calls.size(); ++i)
        want["call " + std::to_string(i)] = calls[i];
    kxeval::testing::expectSameSettings(load(path_), want);
    EXPECT_EQ(load(path_).size(), want.size());
    // N and FRAC come from the frequency; the modulation list has one entry,
    // which a file without DEMOD picks as well.
    kxeval::testing::expectEveryKeyIsRead(path_, load, {"File/path", "Tx/INT", "Tx/FRAC", "Rx/DEMOD"});
}

using Override = std::array<const char*, 3>;  // section, key, value (nullptr: the key removed)

struct LoadCase {
    std::vector<Override> overrides;  // over a file saved at start-up
    std::vector<std::string> wanted;  // calls that must be among the import's
    std::vector<std::string> unwanted;
};

TEST_F(SettingsFile, LoadConvertsTheFilesValues)
{
    const LoadCase cases[] = {
        // The data-rate box gets the rate in kbit/s as the number's own text.
        {{{"Phy", "BaudRate", "9600"}}, {"DataRate=9.6"}, {}},
        {{{"Phy", "BaudRate", "12345"}}, {"DataRate=12.345"}, {}},
        {{{"Phy", "Deviation_kHz", "199.8004"}}, {"Deviation=199.8"}, {}},
        {{{"Phy", "Deviation_kHz", "0.0125"}}, {"Deviation=0.012"}, {}},
        // Another program's modulation names skip the deviation and PA level.
        {{{"Phy", "Modulation", "2FSK"}, {"Phy", "Deviation_kHz", "x"}, {"Tx", "PALevel", "99"}},
         {"DataRate=172.8"}, {"Deviation=", "PaLevel=", "Modulation=0\n"}},
        {{{"Phy", "Modulation", "fsk"}}, {}, {"Deviation="}},
        // The PFD from the crystal and the divider, or the crystal text itself.
        {{{"PLL", "CrystalFreq", "11.0592"}, {"PLL", "RefDivider", "2"}}, {"Pfd=5.5296"}, {}},
        {{{"PLL", "CrystalFreq", "abc"}, {"PLL", "RefDivider", "0"}}, {"Pfd=abc"}, {}},
        // The toggle takes the Boolean text the save writes, in any case, or
        // a number (nonzero on); a VCO bias of 0 is not set.
        {{{"VCO", "VCODivider", "1"}, {"VCO", "VCOBias", "0"}}, {"VcoDivider=1"}, {"VcoBias="}},
        {{{"VCO", "VCODivider", "True"}}, {"VcoDivider=1"}, {}},
        {{{"VCO", "VCODivider", "fALSE"}}, {"VcoDivider=0"}, {}},
        {{{"VCO", "VCODivider", "yes"}}, {"VcoDivider=0"}, {}},
        // The sync word as text; NumErrors as the integer's text.
        {{{"Sync", "SyncWord", "0xABCDEF"}, {"Sync", "NumErrors", "2x"}}, {"SyncWord=0xABCDEF", "NumErrors=2"}, {}},
        // A list index of -1 is no selection, a real state of a list.
        {{{"Rx", "IF_BW", "-1"}}, {"IfBw=-1"}, {}},
        // A missing key reads as 0 or empty text.
        {{{"Tx", "Frequency", nullptr}, {"Rx", "IF_BW", nullptr}}, {"Frequency=", "IfBw=0"}, {}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(std::string(c.overrides[0][1]) + "=" + (c.overrides[0][2] ? c.overrides[0][2] : "(none)"));
        write(c.overrides);
        RecordingTarget t;
        const kxr8859::Messages m = kxr8859::importSettings(path_, t);
        EXPECT_TRUE(m.empty()) << (m.empty() ? "" : m[0].text);
        std::string all;
        for (const std::string& s : t.calls)
            all += s + "\n";
        for (const std::string& w : c.wanted)
            EXPECT_NE(all.find(w + "\n"), std::string::npos) << w << " in\n" << all;
        for (const std::string& u : c.unwanted) {
            // The DEMOD step sets the modulation list too: the FSK step's is the other one.
            if (u == "Modulation=0\n")
                EXPECT_EQ(std::count(t.calls.begin(), t.calls.end(), "Modulation=0"), 1) << all;
            else
                EXPECT_EQ(all.find(u), std::string::npos) << u << " in\n" << all;
        }
        EXPECT_EQ(t.calls.back(), "assemble");
    }
}

TEST_F(SettingsFile, LoadOfAnotherVersionOrNoFileChangesNothing)
{
    const std::string version =
        "Error: Import file incompatible with this version of software. You should check the "
        "www.kxradio.example website for updates";
    const std::initializer_list<const char*> files = {"[File]\r\nVersion=2\r\n[Phy]\r\nBaudRate=9600\r\n",
                                                      "[Phy]\r\nBaudRate=9600\r\n", "[File]\r\nVersion=65537\r\n",
                                                      nullptr};
    for (const char* file : files) {
        SCOPED_TRACE(file ? file : "no file");
        fs::remove(path_);
        if (file)
            put(file);
        RecordingTarget t;
        const kxr8859::Messages m = kxr8859::importSettings(path_, t);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text, version);
        EXPECT_EQ(m[0].icon, kxeval::MessageIcon::None);
        EXPECT_FALSE(m[0].caption.has_value());
        EXPECT_TRUE(t.calls.empty());
    }
}

struct StopCase {
    std::vector<Override> overrides;  // over a file saved at start-up
    const char* key;                  // named in the message
    const char* lastCall;             // the last control set before the stop
    std::optional<SettingsControl> refused = std::nullopt;  // a control whose handler refuses
};

TEST_F(SettingsFile, LoadStopsAtAValueThatCannotBeAppliedNamingItsKey)
{
    const StopCase cases[] = {
        {{{"PLL", "IcpIndex", "4"}}, "PLL/IcpIndex", "Pfd="},
        {{{"PLL", "IcpIndex", "-2"}}, "PLL/IcpIndex", "Pfd="},
        {{{"PLL", "CrystalFreq", "eleven"}, {"PLL", "RefDivider", "2"}}, "PLL/CrystalFreq", "Crystal=eleven"},
        {{{"VCO", "VCOBand", "4"}}, "VCO/VCOBand", "VcoDivider=0"},
        {{{"VCO", "VCOBias", "16"}}, "VCO/VCOBias", "VcoAdjust=2"},
        {{{"Phy", "Deviation_kHz", "wide"}}, "Phy/Deviation_kHz", "calculate"},
        {{{"Phy", "Deviation_kHz", ""}}, "Phy/Deviation_kHz", "calculate"},
        {{{"Phy", "Deviation_kHz", "1e999"}}, "Phy/Deviation_kHz", "calculate"},
        {{{"Tx", "PALevel", "64"}}, "Tx/PALevel", "Deviation=200"},
        {{{"Phy", "BaudRate", "9k6"}}, "Phy/BaudRate", "Modulation=0"},
        {{{"Phy", "BaudRate", nullptr}}, "Phy/BaudRate", "Modulation=0"},
        {{{"Rx", "MIXER_LINEARITY", "2"}}, "Rx/MIXER_LINEARITY", "IfBw=1"},
        {{{"Rx", "LNA_MODE", "-1"}}, "Rx/LNA_MODE", "MixerLinearity=0"},
        {{{"Rx", "DEMOD", "1"}}, "Rx/DEMOD", "LnaMode=0"},
        {{{"Sync", "SyncDetect", "3"}}, "Sync/SyncDetect", "Modulation=0"},
        {{{"Sync", "Wordlength", "4"}}, "Sync/Wordlength", "SyncWord="},
        // A control whose own handler refuses the value (a field it does not fit).
        {{{"Sync", "SyncWord", "0xFFFFFFFFFF"}}, "Sync/SyncWord", "SyncWord=0xFFFFFFFFFF", SettingsControl::SyncWord},
        {{{"Sync", "NumErrors", "9"}}, "Sync/NumErrors", "NumErrors=9", SettingsControl::NumErrors},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.key);
        write(c.overrides);
        RecordingTarget t;
        if (c.refused)
            t.refuse.insert(*c.refused);
        const kxr8859::Messages m = kxr8859::importSettings(path_, t);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].kind, kxeval::MessageKind::Refusal);
        EXPECT_NE(m[0].text.find(c.key), std::string::npos) << m[0].text;
        // What came before stays applied; the captions are assembled once.
        ASSERT_GE(t.calls.size(), 2u);
        EXPECT_EQ(t.calls.back(), "assemble");
        EXPECT_EQ(t.calls[t.calls.size() - 2].rfind(c.lastCall, 0), 0u) << t.calls[t.calls.size() - 2];
        EXPECT_EQ(std::count(t.calls.begin(), t.calls.end(), "assemble"), 1);
    }
}

}  // namespace
