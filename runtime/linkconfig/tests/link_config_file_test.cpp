/*
 * Checks loading and saving of link configuration files against real files in a folder of the
 * test's own. The loading tests start from the create-mode entries, alter one or two, render them
 * to disk and compare the record, the name and the list of failed keys. The saving tests compare
 * the bytes written, or load them again and compare records. Expected values are mostly written
 * out as literals, so a changed number form, key order or field width makes a test fail.
 */
#include "kx/linkconfig/link_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kx/linkconfig/file_fixture.h"
#include "kx/linkconfig/sample_records.h"

namespace kx::linkconfig {
namespace {

using samples::CreateModeFile;
using samples::Entry;
using samples::LinkConfigFile;
using samples::Render;
namespace fs = std::filesystem;

TEST_F(LinkConfigFile, CreateModeFileLoads) {
    Put(Render(CreateModeFile()));
    const LinkConfigReadResult r = ReadLinkConfigFile(path_);
    ASSERT_TRUE(r.accepted()) << ::testing::PrintToString(r.failed_keys);
    // Compares the whole record, including the ramp, which is not in the file but derived from
    // pa_level.
    EXPECT_EQ(r.record, samples::CreateModeRecord());
    EXPECT_EQ(r.name, "Generated from NVR Config software");
}

// One key changed (or removed, value nullptr) in the create-mode file.
struct KeyCase {
    const char* section;
    const char* key;
    // Must be tested for null before it is made into a string.
    const char* value;
    bool accepted;
    // Looks at the loaded record of an accepted case; null for the refused ones, which have no
    // record to look at.
    std::function<bool(const LinkConfig&)> check;
};

TEST_F(LinkConfigFile, ReaderAcceptsAKeyOnlyWhenItsValueConverts) {
    // The accepted cases pin down how values are cut. Decimal numbers wrap to the field: 186 - 256
    // = -70, 40000 - 65536 = -25536, 70000 - 65536 = 4464. Hexadecimal ones stop at their width:
    // "0x1FF" gives 0x1F. Text after the digits is ignored, so "196800.5" gives 196800. For
    // pa_level "356" the stored level is 100, whose first ramp step is 99, cut to six bits: 35.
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
        // A fresh copy for each case, so that no change carries over to the next.
        std::vector<Entry> file = CreateModeFile();
        for (auto it = file.begin(); it != file.end(); ++it) {
            if (it->section == c.section && it->key == c.key) {
                if (c.value) it->value = c.value;
                else file.erase(it);
                // Needed after the erase, which leaves the iterator invalid; a section and key
                // pair occurs once in the list.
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
            // Exactly one name is expected, so a bad key must not make its neighbours fail as
            // well.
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
        // Erased by position from a new copy, so the full list stays intact for the next round.
        file.erase(file.begin() + static_cast<std::ptrdiff_t>(i));
        // A second key spoilt as well: both are named, so reading went on.
        const bool spoil_other = gone.key != "beacon_length_correction";
        // When beacon_length_correction is itself the missing key, there is nothing left to spoil
        // and one name is expected.
        if (spoil_other) {
            for (Entry& e : file) {
                if (e.key == "beacon_length_correction") e.value = "none";
            }
        }
        Put(Render(file));
        const LinkConfigReadResult r = ReadLinkConfigFile(path_);
        EXPECT_FALSE(r.accepted()) << gone.key;
        // The names come in the order the reader asks for the keys. It asks for
        // beacon_length_correction last, so that one is second whichever key was removed.
        std::vector<std::string> expected{gone.section + "/" + gone.key};
        if (spoil_other) expected.push_back("Mac/beacon_length_correction");
        EXPECT_EQ(r.failed_keys, expected);
    }
}

TEST_F(LinkConfigFile, VersionIsCheckedFirstAndNamesMayBeMissing) {
    // "3" is refused as well as "1": the version must be equal, not merely high enough.
    for (const char* version : {"1", "3", "", "two"}) {
        std::vector<Entry> file = CreateModeFile();
        file[1].value = version;
        Put(Render(file));
        const LinkConfigReadResult r = ReadLinkConfigFile(path_);
        EXPECT_FALSE(r.accepted()) << version;
        // The version alone is named, because reading stops there.
        EXPECT_EQ(r.failed_keys, std::vector<std::string>{"Config/ConfigVersion"});
    }
    std::vector<Entry> unnamed = CreateModeFile();
    // Removes ConfigName, the first entry; the file still loads, with a fixed text in place of the
    // name.
    unnamed.erase(unnamed.begin());
    Put(Render(unnamed));
    EXPECT_EQ(ReadLinkConfigFile(path_).name, "No Config Loaded");

    // An empty file and an absent one are both refused by the result, not by an exception.
    Put("");
    EXPECT_FALSE(ReadLinkConfigFile(path_).accepted());
    fs::remove(path_);
    EXPECT_FALSE(ReadLinkConfigFile(path_).accepted());
}

TEST_F(LinkConfigFile, SectionAndKeyNamesMatchInAnyCaseAndLfLinesRead) {
    std::string text = Render(CreateModeFile());
    for (auto [from, to] : {std::pair{"[Phy]", "[PHY]"}, {"[Mac]", "[mac]"}, {"chip_type", "CHIP_TYPE"}}) {
        // Changes the first occurrence only. Each name must be present in the text, as replace
        // throws when find has returned npos.
        text.replace(text.find(from), std::string(from).size(), to);
    }
    std::string lf;
    // Dropping each \r leaves plain \n line ends, the second thing this test covers.
    for (char ch : text) {
        if (ch != '\r') lf += ch;
    }
    Put(lf);
    const LinkConfigReadResult r = ReadLinkConfigFile(path_);
    ASSERT_TRUE(r.accepted()) << ::testing::PrintToString(r.failed_keys);
    EXPECT_EQ(r.record, samples::CreateModeRecord());
}

TEST_F(LinkConfigFile, WriterWritesEveryKeyInItsFormAndOrder) {
    LinkConfig r = samples::DistinctRecord();
    ASSERT_TRUE(WriteLinkConfigFile(path_, r, "Bench set-up").ok);
    std::string expected =
        "[Config]\r\nConfigName=Bench set-up\r\nConfigVersion=2\r\nDemoSelect=0x001F0505\r\n"
        "PerTestLength=48879\r\n[RxRegs]\r\n";
    // Each line takes 16 characters and the terminator, well within the buffer.
    char line[32];
    for (int n = 0; n < 16; ++n) {
        // Formatted here without HexText or RegisterKey, so a mistake in either cannot hide in the
        // expected text.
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
    // Compares every byte, so key order, digit padding and line ends are all fixed by this test.
    EXPECT_EQ(Get(), expected);

    const LinkConfigReadResult back = ReadLinkConfigFile(path_);
    ASSERT_TRUE(back.accepted());
    // Holds for the ramp too, although the file has no key for it: the reader computes it from
    // pa_level 63.
    EXPECT_EQ(back.record, r);
    EXPECT_EQ(back.name, "Bench set-up");
}

TEST_F(LinkConfigFile, SavingOverAFileKeepsWhatTheFormatDoesNotName) {
    // The file already has a [Phy] section with one known key, xtal, and one the format does not
    // have, extra.
    Put("; notes\r\n[Comment]\r\nwho=bench 3\r\n[Phy]\r\nxtal=1\r\nextra=keep me\r\n");
    ASSERT_TRUE(WriteLinkConfigFile(path_, samples::CreateModeRecord(), "n").ok);
    const std::string text = Get();
    // rfind with position 0 tests for a prefix. The old lines must keep their places, with only
    // the value of xtal changed; the added keys may come only after them.
    EXPECT_EQ(text.rfind("; notes\r\n[Comment]\r\nwho=bench 3\r\n[Phy]\r\nxtal=196800\r\nextra=keep me\r\n", 0), 0u)
        << text;
    EXPECT_TRUE(ReadLinkConfigFile(path_).accepted());
}

TEST_F(LinkConfigFile, AWriteThatFailsNamesTheKeyAndSaysWhy)
{
    // The parent folder does not exist, so the file cannot be created there.
    const std::string nowhere = (dir_ / "missing" / "x.ini").string();
    const LinkConfigWriteResult failed = WriteLinkConfigFile(nowhere, samples::CreateModeRecord(), "n");
    EXPECT_FALSE(failed.ok);
    // The first entry of the writer's list is the one named.
    EXPECT_EQ(failed.failed_key, "Config/ConfigName");
    EXPECT_NE(failed.error.find((dir_ / "missing").string()), std::string::npos) << failed.error;
    // A good write straight after a failed one must not bring back the earlier error text.
    const LinkConfigWriteResult written = WriteLinkConfigFile(path_, samples::CreateModeRecord(), "n");
    EXPECT_TRUE(written.ok);
    EXPECT_TRUE(written.error.empty());
}

}  // namespace
}  // namespace kx::linkconfig
