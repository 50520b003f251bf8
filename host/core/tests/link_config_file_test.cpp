#include "host/eeprom.h"
#include "host/link_config.h"
#include "host/memory_eeprom.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

#include "sample_config.h"

namespace host {
namespace {

namespace fs = std::filesystem;

struct Entry {
    std::string section, key, value;
};

// The file the KXR8857 program writes in create mode, in its key order.
std::vector<Entry> CreateModeFile() {
    return {
        {"Config", "ConfigName", "Generated from NVR Config software"},
        {"Config", "ConfigVersion", "2"},
        {"Config", "DemoSelect", "0x001FFFFF"},
        {"Config", "PerTestLength", "100"},
        {"RxRegs", "r00", "0x9616A20"},
        {"RxRegs", "r01", "0x002B1"},
        {"RxRegs", "r02", "0x7E6011"},
        {"RxRegs", "r03", "0x2B1BC8C3"},
        {"RxRegs", "r04", "0x8054"},
        {"RxRegs", "r05", "0x1235"},
        {"RxRegs", "r06", "0x5B80000"},
        {"RxRegs", "r07", "0x0007"},
        {"RxRegs", "r08", "0x0008"},
        {"RxRegs", "r09", "0x231E9"},
        {"RxRegs", "r10", "0x3296355A"},
        {"RxRegs", "r12", "0x008C"},
        {"RxRegs", "r13", "0x000D"},
        {"RxRegs", "r14", "0x000E"},
        {"RxRegs", "r15", "0x000F"},
        {"RxRegs", "r11", "0x891A2B3B"},
        {"TxRegs", "r00", "0x1617480"},
        {"Phy", "chip_type", "3"},
        {"Phy", "pa_level", "63"},
        {"Phy", "xtal", "196800"},
        {"Phy", "rdiv", "1"},
        {"Phy", "baud_rate", "9600"},
        {"Phy", "use_pa_ramp", "0"},
        {"Phy", "use_hw_tx_clk", "1"},
        {"Phy", "preamble_byte", "0x55"},
        {"Phy", "preamble_length", "8"},
        {"Phy", "sync_word", "0x123456"},
        {"Phy", "sync_word_length", "3"},
        {"Phy", "trx_turnaround", "122"},
        {"Phy", "cca_num_meas", "16"},
        {"Phy", "cca_meas_spacing", "12"},
        {"Phy", "rssi_threshold", "-70"},
        {"Phy", "max_cpu_sleep", "128"},
        {"Mac", "unit_short_address", "6"},
        {"Mac", "associated_bs_short_address", "1"},
        {"Mac", "is_basestation", "0"},
        {"Mac", "max_address_value", "64"},
        {"Mac", "max_payload", "64"},
        {"Mac", "num_bs_tx_buffers", "4"},
        {"Mac", "max_retries", "4"},
        {"Mac", "use_cca", "1"},
        {"Mac", "max_cca_attempts", "10"},
        {"Mac", "backoff_period_min", "50"},
        {"Mac", "backoff_period_range", "1"},
        {"Mac", "rfcn0_freq", "8695000"},
        {"Mac", "rfcn_spacing", "2031"},
        {"Mac", "hopping_code", "0x55"},
        {"Mac", "hopping_mode", "0"},
        {"Mac", "beacon_spacing", "5"},
        {"Mac", "ep_resync_period", "3"},
        {"Mac", "beacon_length_correction", "3"},
    };
}

std::string Render(const std::vector<Entry>& entries) {
    std::string text, section;
    for (const Entry& e : entries) {
        if (e.section != section) {
            text += "[" + e.section + "]\r\n";
            section = e.section;
        }
        text += e.key + "=" + e.value + "\r\n";
    }
    return text;
}

class LinkConfigFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("host_core_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        path_ = (dir_ / "link.ini").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Put(const std::string& text) {
        std::ofstream(path_, std::ios::binary) << text;
    }
    std::string Get() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(LinkConfigFile, CreateModeFileLoads) {
    Put(Render(CreateModeFile()));
    const LinkConfigReadResult r = ReadLinkConfigFile(path_);
    ASSERT_TRUE(r.accepted()) << ::testing::PrintToString(r.failed_keys);
    EXPECT_EQ(r.record, testing::CreateModeRecord());
    EXPECT_EQ(r.name, "Generated from NVR Config software");
}

// One key changed (or removed, value nullptr) in the create-mode file.
struct KeyCase {
    const char* section;
    const char* key;
    const char* value;
    bool accepted;
    std::function<bool(const LinkConfig&)> check;
};

TEST_F(LinkConfigFile, ReaderAcceptsAKeyOnlyWhenItsValueConverts) {
    const KeyCase cases[] = {
        {"RxRegs", "r03", "0x7", true, [](auto& r) { return r.rx_regs[3] == 7; }},
        {"RxRegs", "r03", "0x00000007 trailing", true, [](auto& r) { return r.rx_regs[3] == 7; }},
        {"RxRegs", "r03", "0X1234", false, nullptr},
        {"RxRegs", "r03", "0x", false, nullptr},
        {"RxRegs", "r03", "1234", false, nullptr},
        {"RxRegs", "r15", nullptr, false, nullptr},
        {"TxRegs", "r00", nullptr, false, nullptr},
        {"Phy", "preamble_byte", "0x155", true, [](auto& r) { return r.preamble_byte == 0x15; }},
        {"Phy", "sync_word", "0x1234567", true, [](auto& r) { return r.sync_word == 0x123456u; }},
        {"Phy", "baud_rate", "100000", true, [](auto& r) { return r.baud_rate == 34464; }},
        {"Phy", "rssi_threshold", "-70", true, [](auto& r) { return r.rssi_threshold == -70; }},
        {"Phy", "rssi_threshold", "186", true, [](auto& r) { return r.rssi_threshold == -70; }},
        {"Phy", "max_cpu_sleep", "40000", true, [](auto& r) { return r.max_cpu_sleep == -25536; }},
        {"Phy", "xtal", "196800.5", true, [](auto& r) { return r.xtal == 196800u; }},
        {"Phy", "xtal", "abc", false, nullptr},
        {"Phy", "pa_level", "\"40\"", true,
         [](auto& r) { return r.pa_level == 40 && r.pa_ramp == ComputePaRamp(40); }},
        {"Phy", "pa_level", "356", true,
         [](auto& r) { return r.pa_level == 100 && r.pa_ramp[0] == 35; }},
        {"Phy", "chip_type", nullptr, false, nullptr},
        {"Mac", "hopping_code", "0x1FF", true, [](auto& r) { return r.hopping_code == 0x1F; }},
        {"Mac", "beacon_length_correction", nullptr, false, nullptr},
        {"Config", "DemoSelect", nullptr, true, [](auto& r) { return r.DemoSelect == 0; }},
        {"Config", "PerTestLength", nullptr, true, [](auto& r) { return r.PerTestLength == 0; }},
        {"Config", "PerTestLength", "70000", true, [](auto& r) { return r.PerTestLength == 4464; }},
        {"Config", "DemoSelect", "0x123456789", true,
         [](auto& r) { return r.DemoSelect == 0x12345678u; }},
    };
    for (const KeyCase& c : cases) {
        std::vector<Entry> file = CreateModeFile();
        for (auto it = file.begin(); it != file.end(); ++it) {
            if (it->section == c.section && it->key == c.key) {
                if (c.value) it->value = c.value;
                else file.erase(it);
                break;
            }
        }
        Put(Render(file));
        const LinkConfigReadResult r = ReadLinkConfigFile(path_);
        const std::string where = std::string(c.section) + "/" + c.key + "=" + (c.value ? c.value : "(none)");
        EXPECT_EQ(r.accepted(), c.accepted) << where;
        if (c.accepted && c.check) {
            EXPECT_TRUE(c.check(r.record)) << where;
        }
        if (!c.accepted) {
            EXPECT_EQ(r.failed_keys, std::vector<std::string>{std::string(c.section) + "/" + c.key}) << where;
            EXPECT_EQ(r.record, LinkConfig{}) << where;  // the caller's record stays as it was
        }
    }
}

TEST_F(LinkConfigFile, EveryRequiredKeyMissingFailsAfterAllKeysWereRead) {
    const std::vector<Entry> full = CreateModeFile();
    for (std::size_t i = 0; i < full.size(); ++i) {
        const Entry& gone = full[i];
        if (gone.section == "Config") continue;  // the version and the optional keys: elsewhere
        std::vector<Entry> file = full;
        file.erase(file.begin() + static_cast<std::ptrdiff_t>(i));
        // A second key spoilt as well: both are named, so reading went on.
        const bool spoil_other = gone.key != "beacon_length_correction";
        if (spoil_other) {
            for (Entry& e : file) {
                if (e.key == "beacon_length_correction") e.value = "none";
            }
        }
        Put(Render(file));
        const LinkConfigReadResult r = ReadLinkConfigFile(path_);
        EXPECT_FALSE(r.accepted()) << gone.key;
        std::vector<std::string> expected{gone.section + "/" + gone.key};
        if (spoil_other) expected.push_back("Mac/beacon_length_correction");
        EXPECT_EQ(r.failed_keys, expected);
    }
}

TEST_F(LinkConfigFile, VersionIsCheckedFirstAndNamesMayBeMissing) {
    for (const char* version : {"1", "3", "", "two"}) {
        std::vector<Entry> file = CreateModeFile();
        file[1].value = version;
        Put(Render(file));
        const LinkConfigReadResult r = ReadLinkConfigFile(path_);
        EXPECT_FALSE(r.accepted()) << version;
        EXPECT_EQ(r.failed_keys, std::vector<std::string>{"Config/ConfigVersion"});
    }
    std::vector<Entry> unnamed = CreateModeFile();
    unnamed.erase(unnamed.begin());
    Put(Render(unnamed));
    EXPECT_EQ(ReadLinkConfigFile(path_).name, "No Config Loaded");

    Put("");
    EXPECT_FALSE(ReadLinkConfigFile(path_).accepted());
    fs::remove(path_);
    EXPECT_FALSE(ReadLinkConfigFile(path_).accepted());
}

TEST_F(LinkConfigFile, SectionAndKeyNamesMatchInAnyCaseAndLfLinesRead) {
    std::string text = Render(CreateModeFile());
    for (auto [from, to] : {std::pair{"[Phy]", "[PHY]"}, {"[Mac]", "[mac]"}, {"chip_type", "CHIP_TYPE"}}) {
        text.replace(text.find(from), std::string(from).size(), to);
    }
    std::string lf;
    for (char ch : text) {
        if (ch != '\r') lf += ch;
    }
    Put(lf);
    const LinkConfigReadResult r = ReadLinkConfigFile(path_);
    ASSERT_TRUE(r.accepted()) << ::testing::PrintToString(r.failed_keys);
    EXPECT_EQ(r.record, testing::CreateModeRecord());
}

TEST_F(LinkConfigFile, WriterWritesEveryKeyInItsFormAndOrder) {
    LinkConfig r = testing::DistinctRecord();
    ASSERT_TRUE(WriteLinkConfigFile(path_, r, "Bench set-up").ok);
    std::string expected =
        "[Config]\r\nConfigName=Bench set-up\r\nConfigVersion=2\r\nDemoSelect=0x001F0505\r\n"
        "PerTestLength=48879\r\n[RxRegs]\r\n";
    char line[32];
    for (int n = 0; n < 16; ++n) {
        std::snprintf(line, sizeof line, "r%02d=0x%08X\r\n", n, 0xA0B0C000u + static_cast<unsigned>(n) * 0x11u);
        expected += line;
    }
    expected +=
        "[TxRegs]\r\nr00=0x1234567F\r\n"
        "[Phy]\r\nchip_type=3\r\npa_level=63\r\nxtal=196800\r\nrdiv=2\r\nbaud_rate=9600\r\n"
        "use_pa_ramp=1\r\nuse_hw_tx_clk=1\r\npreamble_byte=0x55\r\npreamble_length=8\r\n"
        "sync_word=0x123456\r\nsync_word_length=3\r\ntrx_turnaround=122\r\ncca_num_meas=16\r\n"
        "cca_meas_spacing=12\r\nrssi_threshold=-70\r\nmax_cpu_sleep=-2\r\n"
        "[Mac]\r\nunit_short_address=6\r\nassociated_bs_short_address=7\r\nis_basestation=1\r\n"
        "max_address_value=64\r\nmax_payload=65\r\nnum_bs_tx_buffers=4\r\nmax_retries=5\r\n"
        "use_cca=1\r\nmax_cca_attempts=10\r\nbackoff_period_min=-300\r\nbackoff_period_range=9\r\n"
        "rfcn0_freq=8695000\r\nrfcn_spacing=2031\r\nhopping_code=0x5A\r\nhopping_mode=4\r\n"
        "beacon_spacing=11\r\nep_resync_period=4660\r\nbeacon_length_correction=-3\r\n";
    EXPECT_EQ(Get(), expected);

    const LinkConfigReadResult back = ReadLinkConfigFile(path_);
    ASSERT_TRUE(back.accepted());
    EXPECT_EQ(back.record, r);
    EXPECT_EQ(back.name, "Bench set-up");
}

TEST_F(LinkConfigFile, SavingOverAFileKeepsWhatTheFormatDoesNotName) {
    Put("; notes\r\n[Comment]\r\nwho=bench 3\r\n[Phy]\r\nxtal=1\r\nextra=keep me\r\n");
    ASSERT_TRUE(WriteLinkConfigFile(path_, testing::CreateModeRecord(), "n").ok);
    const std::string text = Get();
    EXPECT_EQ(text.rfind("; notes\r\n[Comment]\r\nwho=bench 3\r\n[Phy]\r\nxtal=196800\r\nextra=keep me\r\n", 0), 0u)
        << text;
    EXPECT_TRUE(ReadLinkConfigFile(path_).accepted());
}

TEST_F(LinkConfigFile, LoadAndSaveReportTheirOutcome) {
    Put(Render(CreateModeFile()));
    const ConfigFileResult loaded = LoadConfigFile(path_);
    EXPECT_TRUE(loaded.done);
    EXPECT_EQ(loaded.status, "Config loaded from " + path_);
    EXPECT_TRUE(loaded.messages.empty());
    EXPECT_EQ(loaded.record, testing::CreateModeRecord());

    Put("[Config]\r\nConfigName=modify mode only\r\n[Phy]\r\nchip_type=3\r\n");
    const ConfigFileResult failed = LoadConfigFile(path_);
    EXPECT_FALSE(failed.done);
    EXPECT_EQ(failed.status, "Load config file failed");
    ASSERT_EQ(failed.messages.size(), 1u);
    EXPECT_EQ(failed.messages[0],
              (Message{"Load config failed.\n(Ensure the config file is the correct version (ConfigVersion=2) "
                       "and that it contains ALL the required fields.)",
                       "Error", MessageIcon::Stop, MessageButtons::Ok}));

    const std::string saved_path = (dir_ / "saved.ini").string();
    const ConfigFileResult saved = SaveConfigFile(saved_path, testing::CreateModeRecord(), "mine");
    EXPECT_TRUE(saved.done);
    EXPECT_EQ(saved.status, "Config saved to " + saved_path);

    // A file that cannot be written is reported as not saved.
    const std::string nowhere = (dir_ / "missing" / "x.ini").string();
    const ConfigFileResult refused = SaveConfigFile(nowhere, testing::CreateModeRecord(), "mine");
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.status, "Save config file failed");
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(refused.messages[0].text, "Save config failed.\n(Could not write Config/ConfigName to " + nowhere + ".)");
    EXPECT_FALSE(fs::exists(nowhere));

    // A name that would break the file's lines is refused, not written.
    const ConfigFileResult broken = SaveConfigFile(saved_path, testing::CreateModeRecord(), "a\r\n[Phy]\r\nchip_type=9");
    EXPECT_FALSE(broken.done);
    const LinkConfigReadResult still = ReadLinkConfigFile(saved_path);
    EXPECT_EQ(still.record.chip_type, 3u);
    EXPECT_EQ(still.name, "mine");
}

// The map written out by hand: address, then the bytes from there on.
std::array<std::uint8_t, kEeSize> CreateModeImage() {
    std::array<std::uint8_t, kEeSize> image;
    image.fill(0xFF);
    const std::vector<std::pair<unsigned, std::vector<std::uint8_t>>> at = {
        {0x00, {0x00, 0x1F, 0xFF, 0xFF, 0x06, 0x01, 0x00, 0x03, 0x01, 0x61, 0x74, 0x80}},
        {0x10, {0x09, 0x61, 0x6A, 0x20, 0x00, 0x00, 0x02, 0xB1, 0x00, 0x7E, 0x60, 0x11,
                0x2B, 0x1B, 0xC8, 0xC3, 0x00, 0x00, 0x80, 0x54, 0x00, 0x00, 0x12, 0x35,
                0x05, 0xB8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x08,
                0x00, 0x02, 0x31, 0xE9, 0x32, 0x96, 0x35, 0x5A, 0x89, 0x1A, 0x2B, 0x3B,
                0x00, 0x00, 0x00, 0x8C, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x0E,
                0x00, 0x00, 0x00, 0x0F}},
        {0x60, {0x3F, 0x3E, 0x3C, 0x39, 0x35, 0x2E, 0x23, 0x01, 0x00, 0x03, 0x00, 0xC0,
                0x00, 0x00, 0x25, 0x80, 0x01, 0x01, 0x55, 0x08, 0x00, 0x12, 0x34, 0x56,
                0x03, 0x7A, 0xBA, 0x00, 0x01}},
        {0x7E, {0x0A, 0x04, 0x10, 0x0C, 0x01}},
        {0x84, {0x00, 0x32}},
        {0x88, {0x40, 0x40, 0x04}},
        {0x8C, {0x00, 0x84, 0xAC, 0xD8, 0x07, 0xEF, 0x00, 0x03, 0x00, 0x55, 0x05}},
        {0x98, {0x00, 0x03, 0x00, 0x80, 0x00, 0x64}},
    };
    for (const auto& [address, bytes] : at) {
        for (std::size_t i = 0; i < bytes.size(); ++i) image[address + i] = bytes[i];
    }
    return image;
}

TEST_F(LinkConfigFile, CreateModeFileDownloadsToTheMapsImageAndReadsBack) {
    Put(Render(CreateModeFile()));
    const LinkConfigReadResult file = ReadLinkConfigFile(path_);
    ASSERT_TRUE(file.accepted());
    MemoryEeprom ee;
    DownloadLinkConfig(ee, file.record);
    const auto image = CreateModeImage();
    for (unsigned a = 0; a < kEeSize; ++a) {
        EXPECT_EQ(int(ee.bytes[a]), int(image[a])) << "address 0x" << std::hex << a;
    }
    EXPECT_EQ(ReadBackLinkConfig(ee), file.record);
}

}  // namespace
}  // namespace host
