// The link configuration file as the KXR8857 program writes it, read back by
// the reader the host uses.
#include <gtest/gtest.h>

#include <filesystem>

#include "kx/conv.h"
#include "kx/linkconfig/file_fixture.h"
#include "kx/linkconfig/link_config.h"
#include "kx/profile.h"
#include "kxeval/profile_file.h"
#include "kxr8857/link_file.h"

namespace {

using kx::linkconfig::samples::LinkConfigFile;

// A row with an xtal text expects four converted numbers; a nullptr there expects a refusal that
// names namedKey.
struct NumbersCase {
    const char* crystal;
    const char* rate;
    const char* rf;
    bool create;
    const char* xtal;      // nullptr: refused
    const char* baud;
    const char* rfcn0;
    const char* beacon;
    const char* namedKey;  // in the refusal
};

// Crystal and RF go from MHz to units of 100 Hz, so 19.68 becomes 196800 and 19.68125 keeps its
// half as 196812.5. The rate goes from kbps to bits per second and must end up between 1 and
// 65535: 65.535 passes, 65.536 does not, and 0.0005 is half a bit per second. The beacon values
// fit 20 / rate rounded up: 20 / 9.6 = 2.08 gives 3.
TEST(LinkFileNumbers, ConvertsTheBoxesOrNamesTheKeyThatCannotBeWritten)
{
    kx::SetDecimalSeparator('.');
    const NumbersCase cases[] = {
        {"19.680000", "4", "869.500000", true, "196800", "4000", "8695000", "5", nullptr},
        {"19.68", "9.6", "433.92", true, "196800", "9600", "4339200", "3", nullptr},
        {"19.68125", "1", "869.5", true, "196812.5", "1000", "8695000", "20", nullptr},
        {"26", "65.535", "869.5", true, "260000", "65535", "8695000", "1", nullptr},
        // Modify mode reads no RF box.
        {"19.68", "4", "not a number", false, "196800", "4000", "", "", nullptr},
        {"abc", "4", "869.5", true, nullptr, nullptr, nullptr, nullptr, "Phy/xtal"},
        {"", "4", "869.5", false, nullptr, nullptr, nullptr, nullptr, "Phy/xtal"},
        {"19.68", "abc", "869.5", true, nullptr, nullptr, nullptr, nullptr, "Phy/baud_rate"},
        // The host keeps the rate in 16 bits and divides by it.
        {"19.68", "0", "869.5", false, nullptr, nullptr, nullptr, nullptr, "Phy/baud_rate"},
        {"19.68", "65.536", "869.5", false, nullptr, nullptr, nullptr, nullptr, "Phy/baud_rate"},
        {"19.68", "0.0005", "869.5", true, nullptr, nullptr, nullptr, nullptr, "Phy/baud_rate"},
        {"19.68", "-4", "869.5", true, nullptr, nullptr, nullptr, nullptr, "Phy/baud_rate"},
        {"19.68", "4", "", true, nullptr, nullptr, nullptr, nullptr, "Mac/rfcn0_freq"},
    };
    for (const NumbersCase& c : cases) {
        SCOPED_TRACE(std::string(c.crystal) + " | " + c.rate + " | " + c.rf);
        const kxr8857::LinkFileNumbersResult r = kxr8857::linkFileNumbers(c.crystal, c.rate, c.rf, c.create);
        if (c.xtal) {
            ASSERT_TRUE(r.numbers.has_value());
            EXPECT_TRUE(r.messages.empty());
            EXPECT_EQ(r.numbers->xtal, c.xtal);
            EXPECT_EQ(r.numbers->baudRate, c.baud);
            EXPECT_EQ(r.numbers->rfcn0, c.rfcn0);
            EXPECT_EQ(r.numbers->beaconLengthCorrection, c.beacon);
        } else {
            EXPECT_FALSE(r.numbers.has_value());
            ASSERT_EQ(r.messages.size(), 1u);
            EXPECT_EQ(r.messages[0].kind, kxeval::MessageKind::Refusal);
            // The message has to name the section and key, so that the user can tell which box to
            // correct.
            EXPECT_NE(r.messages[0].text.find(c.namedKey), std::string::npos) << r.messages[0].text;
        }
    }
}

TEST(LinkFileNumbers, BoxesFollowTheUsersDecimalSeparator)
{
    // The separator outlives this test. It is set back before the first ASSERT, because a failing
    // ASSERT leaves the function and later tests would then read their numbers with a comma.
    kx::SetDecimalSeparator(',');
    const auto r = kxr8857::linkFileNumbers("19,68", "9,6", "869,5", true);
    kx::SetDecimalSeparator('.');
    ASSERT_TRUE(r.numbers.has_value());
    EXPECT_EQ(r.numbers->xtal, "196800");
    EXPECT_EQ(r.numbers->baudRate, "9600");
    EXPECT_EQ(r.numbers->rfcn0, "8695000");
}

// A filled-in panel for the file tests. Receive and transmit R0 have their own texts, so caption 0
// stays empty, as do 7, 8, 14 and 15. The numbers are dereferenced without a check, so the boxes
// given here must be ones that linkFileNumbers accepts.
kxr8857::LinkFileInputs samplePanel()
{
    kxr8857::LinkFileInputs in;
    in.rxR0 = "0x9616A20";
    in.txR0 = "0x1617490";
    const char* captions[16] = {"", "0x2B1", "0x1008C2", "0x28291003", "0x80504", "0x5A205",
                                "0x50A6", "", "", "0x1C0A9", "0x4F3AA", "0x0000B", "0x4C", "0xD", "", ""};
    for (std::size_t i = 0; i < 16; ++i)
        in.captions[i] = captions[i];
    in.paLevel = 48;
    in.rawR = 1;
    in.numbers = *kxr8857::linkFileNumbers("19.680000", "4", "869.500000", true).numbers;
    return in;
}

// A round trip: the writes go to a real file and the host's reader must accept it, so a key the
// host needs but the program leaves out shows up here.
TEST_F(LinkConfigFile, CreateModeGivesAFileTheHostLoads)
{
    ASSERT_TRUE(kxeval::writeProfileFile(path_, kxr8857::linkFileWrites(samplePanel(), true)).empty());
    const kx::linkconfig::LinkConfigReadResult r = kx::linkconfig::ReadLinkConfigFile(path_);
    ASSERT_TRUE(r.accepted()) << ::testing::PrintToString(r.failed_keys);
    EXPECT_EQ(r.name, "Generated from NVR Config software");
    EXPECT_EQ(r.record.rx_regs[0], 0x9616A20u);
    EXPECT_EQ(r.record.tx_r0, 0x1617490u);
    // Captions 7 and 14 are empty on the panel, yet the file carries words for them. R11 also
    // differs from its caption 0x0000B: the file gets a fixed word instead.
    EXPECT_EQ(r.record.rx_regs[7], 7u);
    EXPECT_EQ(r.record.rx_regs[11], 0x891A2B3Bu);
    EXPECT_EQ(r.record.rx_regs[12], 0x4Cu);
    EXPECT_EQ(r.record.rx_regs[14], 14u);
    EXPECT_EQ(r.record.chip_type, kx::linkconfig::kChipKxr8857);
    EXPECT_EQ(r.record.xtal, 196800u);
    EXPECT_EQ(r.record.baud_rate, 4000u);
    EXPECT_EQ(r.record.rfcn0_freq, 8695000u);
    EXPECT_EQ(r.record.beacon_length_correction, 5);
    EXPECT_EQ(r.record.pa_level, 48u);
    EXPECT_EQ(r.record.DemoSelect, 0x1FFFFFu);
    EXPECT_EQ(r.record.rssi_threshold, -70);

    // Sections in the order of their first write; r11 ends RxRegs.
    const std::string text = Get();
    const std::vector<std::string> order = {"[Config]\r\nConfigName=", "ConfigVersion=2\r\n", "PerTestLength=100\r\n[RxRegs]\r\nr00=0x9616A20\r\n",
                                            "r15=0x000F\r\nr11=0x891A2B3B\r\n[TxRegs]\r\nr00=0x1617490\r\n[Phy]\r\nchip_type=3\r\n",
                                            "max_cpu_sleep=128\r\n[Mac]\r\nunit_short_address=6\r\n",
                                            "beacon_length_correction=5\r\n"};
    std::size_t at = 0;
    // Each search starts where the previous piece ended, so the pieces must appear in this order.
    // The final check that the last one ends at the end of the text rules out anything written
    // after it.
    for (const std::string& piece : order) {
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << text;
        at = found + piece.size();
    }
    EXPECT_EQ(at, text.size());
}

// Starts from a created file with one MAC value edited afterwards, as a user might do, and then
// writes the radio keys over it. The edited 32 must survive.
TEST_F(LinkConfigFile, ModifyModeReplacesTheRadioKeysAndKeepsTheRest)
{
    ASSERT_TRUE(kxeval::writeProfileFile(path_, kxr8857::linkFileWrites(samplePanel(), true)).empty());
    ASSERT_TRUE(kx::WriteProfileString(path_, "Mac", "max_payload", "32"));
    kxr8857::LinkFileInputs changed = samplePanel();
    changed.rxR0 = "0x9600010";
    changed.captions[12] = "0x8C";
    changed.paLevel = 20;
    // Without create mode the empty RF box is accepted, because neither the RF nor the beacon key
    // is written. The beacon correction therefore stays at 5, although 9.6 kbps would give 3 in a
    // new file.
    changed.numbers = *kxr8857::linkFileNumbers("26", "9.6", "", false).numbers;
    const std::size_t before = Get().size();
    ASSERT_TRUE(kxeval::writeProfileFile(path_, kxr8857::linkFileWrites(changed, false)).empty());
    const auto r = kx::linkconfig::ReadLinkConfigFile(path_);
    ASSERT_TRUE(r.accepted());
    EXPECT_EQ(r.record.rx_regs[0], 0x9600010u);
    EXPECT_EQ(r.record.rx_regs[12], 0x8Cu);
    EXPECT_EQ(r.record.pa_level, 20u);
    EXPECT_EQ(r.record.xtal, 260000u);
    EXPECT_EQ(r.record.baud_rate, 9600u);
    // Kept: version, r11, the MAC keys, beacon correction of the old rate.
    EXPECT_EQ(r.record.rx_regs[11], 0x891A2B3Bu);
    EXPECT_EQ(r.record.max_payload, 32u);
    EXPECT_EQ(r.record.beacon_length_correction, 5);
    EXPECT_EQ(r.record.rfcn0_freq, 8695000u);
    // Equal size works as a check because the new values here are as long as the old ones, such as
    // 196800 and 260000. Changing a sample to a value of another length would break it.
    EXPECT_EQ(Get().size(), before) << "values replaced in place, nothing added";
}

// Modify mode writes no version and no r11. The write itself succeeds even without an earlier
// file, and it is the host's reader that turns the result down.
TEST_F(LinkConfigFile, ModifyModeOnAFileWithoutALinkConfigurationIsRefusedByTheHost)
{
    ASSERT_TRUE(kxeval::writeProfileFile(path_, kxr8857::linkFileWrites(samplePanel(), false)).empty());
    const auto r = kx::linkconfig::ReadLinkConfigFile(path_);
    EXPECT_FALSE(r.accepted());
    EXPECT_EQ(Get().find("ConfigVersion"), std::string::npos);
    EXPECT_EQ(Get().find("r11"), std::string::npos);
}

// The folder does not exist, so no key can be written. The whole list of writes must give one
// message with the path, not one per key, and must not create the file.
TEST_F(LinkConfigFile, AFileThatCannotBeWrittenIsNamedAndLeftAlone)
{
    const std::string missing = (dir_ / "no such folder" / "link.ini").string();
    const kxeval::Messages m = kxeval::writeProfileFile(missing, kxr8857::linkFileWrites(samplePanel(), true));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NE(m[0].text.find(missing), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
