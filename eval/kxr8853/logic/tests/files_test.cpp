// The link writer's numbers: what must convert, and the values the host
// could not take, are refused before anything is written, naming the key.
#include <gtest/gtest.h>

#include "kxr8853/files.h"

namespace {

using kxr8853::linkNumbers;

// Each refused row spoils one input and leaves the others usable, so the single message can be
// tied to one key. The two accepted rows show that refusal also depends on the mode: a rate of 0
// passes when create is false and is refused when it is true.
TEST(Kxr8853LinkNumbers, RefusalsNameTheirKey)
{
    struct Case {
        const char* crystal;
        const char* clock;
        const char* rate;
        const char* rf;
        // Decides whether the rate matters: the beacon correction divides by it, so 0 or text is
        // refused only where that correction is needed.
        bool create;
        const char* key;  // nullptr: accepted
    };
    const Case cases[] = {
        {"11.0592", "9.87", "10", "868.3", true, nullptr},
        {"11.0592", "9.87", "0", "868.3", false, nullptr},  // modify mode has no beacon correction
        {"x", "9.87", "10", "868.3", true, "Phy/xtal"},
        {"11.0592", "", "10", "868.3", true, "Phy/baud_rate"},
        {"11.0592", "0", "10", "868.3", true, "Phy/baud_rate"},
        {"11.0592", "70", "10", "868.3", true, "Phy/baud_rate"},  // 70000 bit/s: beyond 16 bits
        {"11.0592", "9.87", "10", "abc", true, "Mac/rfcn0_freq"},
        {"11.0592", "9.87", "0", "868.3", true, "Mac/beacon_length_correction"},
        {"11.0592", "9.87", "abc", "868.3", true, "Mac/beacon_length_correction"},
        {"11.0592", "9.87", "0.0001", "868.3", true, "Mac/beacon_length_correction"},
    };
    for (const Case& c : cases) {
        const kxr8853::LinkNumbersResult r = linkNumbers(c.crystal, c.clock, c.rate, c.rf, c.create);
        // The accepted rows must leave the loop here, because the search below would be given a
        // null key, which std::string::find does not allow.
        if (!c.key) {
            EXPECT_TRUE(r.numbers.has_value()) << c.crystal << " " << c.clock << " " << c.rate;
            EXPECT_TRUE(r.messages.empty());
            continue;
        }
        EXPECT_FALSE(r.numbers.has_value()) << c.key;
        // An assertion rather than an expectation, since front() on an empty vector is undefined.
        // It ends the whole test, so the rows after a failing one are not run.
        ASSERT_EQ(r.messages.size(), 1u) << c.key;
        EXPECT_NE(r.messages.front().text.find(c.key), std::string::npos) << r.messages.front().text;
    }
}

TEST(Kxr8853LinkNumbers, StartUpValues)
{
    // Trailing zeros must not reach the output. The crystal and the RF are scaled by 10000 and the
    // clock by 1000: 11.05920 becomes 110592, 868.30010 becomes 8683001 and 9.87 becomes 9870.
    const auto r = linkNumbers("11.05920", "9.87", "10", "868.30010", true);
    ASSERT_TRUE(r.numbers);
    EXPECT_EQ(r.numbers->xtal, "110592");
    EXPECT_EQ(r.numbers->baudRate, "9870");
    EXPECT_EQ(r.numbers->rfcn0, "8683001");
    // CLng((152 / 10000 + 0.00496) x 128) = CLng(2.58048) = 3.
    EXPECT_EQ(r.numbers->beaconLengthCorrection, "3");
}

// One export is changed step by step through three calls, so the order matters: the first result
// is the baseline whose size the second is measured against.
TEST(Kxr8853SettingsWrites, ModulationKeysAndTheirOrder)
{
    kxr8853::SettingsExport v;
    v.dataRateBox = "10";
    v.modulationText = "GOOK";
    v.askHigh = 40;
    v.indexCounter = 2;
    v.dividerFactor = 64;
    v.modControl = 3;
    const auto w = kxr8853::settingsWrites(v);
    ASSERT_TRUE(w.messages.empty());
    std::vector<std::string> keys;
    for (const auto& e : w.writes)
        keys.push_back(e.section + "/" + e.key + "=" + e.value);
    // Takes the writes at indexes 8 to 11, the end being exclusive. A write added or removed
    // earlier in the sequence shifts this window.
    const std::vector<std::string> step9(keys.begin() + 8, keys.begin() + 12);
    EXPECT_EQ(step9, (std::vector<std::string>{"Tx/PALevel=40", "Phy/INDEX_COUNTER=2", "Phy/DIVIDER_FACTOR=64",
                                               "Phy/GFSK_MOD_CONTROL=3"}));
    v.modulationText = "QPSK";  // another text writes nothing at step 9
    EXPECT_EQ(kxr8853::settingsWrites(v).writes.size(), keys.size() - 4);
    // One unusable rate must empty the whole list, not just drop its own entry. The key named here
    // is Phy/BaudRate, while the link file uses Phy/baud_rate.
    v.dataRateBox = "fast";
    const auto refused = kxr8853::settingsWrites(v);
    EXPECT_TRUE(refused.writes.empty());
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_NE(refused.messages.front().text.find("Phy/BaudRate"), std::string::npos);
}

// The rows every link file gets, in the order the host's file shows them:
// chip_type sits between the register words and the radio keys, and the
// inductor and the modulation choose its value and use_hw_tx_clk.
TEST(Kxr8853LinkFileWrites, RowsAndTheirOrder)
{
    kxr8853::LinkInputs in;
    in.rxR0 = "0x7A95E470";
    in.txR0 = "0x7295E470";
    // The index is the register number. The caption at index 5 is filled in, yet the expected rows
    // go from r04 straight to r06.
    const char* captions[16] = {"", "0x7C9011", "0x80946012", "0x6F0253", "0x1001314", "0x5", "0xDD800E6", "",
                                "", "0xB278F9", "0xAA2A", "0x2F7B", "0xC", "0x32D", "", ""};
    for (std::size_t i = 0; i < 16; ++i)
        in.captions[i] = captions[i];
    in.paLevel = 48;
    in.rawR = 3;
    // Dereferencing is valid only because these inputs convert; they are the first accepted row of
    // the refusal test.
    in.numbers = *linkNumbers("11.0592", "9.87", "10", "868.3", true).numbers;
    auto rows = [](const std::vector<kx::ProfileEntry>& w) {
        std::vector<std::string> out;
        for (const kx::ProfileEntry& e : w)
            out.push_back(e.section + "/" + e.key + "=" + e.value);
        return out;
    };
    struct Case {
        bool inductor;
        bool gfsk;
        const char* chipType;
        const char* hardwareTxClock;
    };
    // All four combinations are run to show that the choices are independent: the inductor alone
    // moves chip_type from 1 to 2, and gfsk alone moves use_hw_tx_clk from 0 to 1.
    for (const Case& c : {Case{false, false, "1", "0"}, Case{true, false, "2", "0"}, Case{false, true, "1", "1"},
                          Case{true, true, "2", "1"}}) {
        SCOPED_TRACE(std::string("inductor ") + (c.inductor ? "on" : "off") + ", gfsk " + (c.gfsk ? "on" : "off"));
        in.inductor = c.inductor;
        in.gfsk = c.gfsk;
        const std::vector<std::string> expected = {
            "Config/ConfigName=Generated from NVR Config software",
            "RxRegs/r00=0x7A95E470", "TxRegs/r00=0x7295E470", "RxRegs/r01=0x7C9011", "RxRegs/r02=0x80946012",
            "RxRegs/r03=0x6F0253", "RxRegs/r04=0x1001314", "RxRegs/r06=0xDD800E6", "RxRegs/r07=0x0007",
            "RxRegs/r08=0x0008", "RxRegs/r09=0xB278F9", "RxRegs/r10=0xAA2A", "RxRegs/r11=0x2F7B",
            "RxRegs/r12=0xC", "RxRegs/r13=0x32D", "RxRegs/r14=0x000E", "RxRegs/r15=0x000F",
            std::string("Phy/chip_type=") + c.chipType, "Phy/pa_level=48", "Phy/xtal=110592", "Phy/rdiv=3",
            "Phy/baud_rate=9870", "Phy/use_pa_ramp=0", std::string("Phy/use_hw_tx_clk=") + c.hardwareTxClock};
        // Comparing whole vectors means that an extra, missing or swapped row fails in modify
        // mode.
        EXPECT_EQ(rows(kxr8853::linkFileWrites(in, false)), expected);
        // Create mode goes on after the same rows with the version and MAC keys.
        const std::vector<std::string> created = rows(kxr8853::linkFileWrites(in, true));
        // Strictly greater, because the prefix copy needs at least the 24 expected rows and the
        // index after it needs one more.
        ASSERT_GT(created.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(created.begin(), created.begin() + expected.size()), expected);
        EXPECT_EQ(created[expected.size()], "Config/ConfigVersion=2");
        EXPECT_EQ(created.back(), "Mac/beacon_length_correction=3");
    }
}

}  // namespace
