// The KXR8879's register model and calculations, without windows.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kx/profile.h"
#include "kxeval/profile_file.h"
#include "kxeval/testing/settings_round_trip.h"
#include "kxtx/kxr8879.h"
#include "kxtx/kxr8879_settings.h"

namespace {

using kxtx::Kxr8879Field;
using F = Kxr8879Field;

// Pins the four register words a fresh field set starts with, before any control has touched it.
TEST(Kxr8879Model, PowerOnWordsAndLayout)
{
    // An empty answer means the check has nothing to report about the layout. It runs first
    // because every word below is put together from that layout.
    EXPECT_EQ(kxtx::kxr8879Layout().check(), std::nullopt);
    kxtx::Kxr8879Fields f(kxtx::kxr8879Layout());
    // The low two bits of each word equal the word's number: 0x3AE2A9 ends in binary 01 and
    // 0x55A08F in 11.
    EXPECT_EQ(f.word(0), 0x86000u);
    EXPECT_EQ(f.word(1), 0x3AE2A9u);
    EXPECT_EQ(f.word(2), 0x85F02u);
    EXPECT_EQ(f.word(3), 0x55A08Fu);
    // Captions are plain hexadecimal without leading zeros, so a small word gives a short text
    // such as "0x3".
    EXPECT_EQ(kxtx::kxr8879Caption(f.word(0)), "0x86000");
    EXPECT_EQ(kxtx::kxr8879Caption(3), "0x3");
    // Random data to MUXOUT sits in the top four bits of Function.
    ASSERT_TRUE(f.set(F::TestMode, 4));
    // 4 shifted into the top four bits is 0x40000000. The other 28 bits still read 0x055A08F, so
    // setting one field has left its neighbours alone.
    EXPECT_EQ(f.word(3), 0x4055A08Fu);
}

// A value one past its field must leave the whole word as it was; cutting it to size or letting it
// spill would change a neighbouring setting.
TEST(Kxr8879Model, ValuesWiderThanTheirFieldsAreRefusedNotCarried)
{
    kxtx::Kxr8879Fields f(kxtx::kxr8879Layout());
    // Remembered before the attempts, so that the words can be compared whole afterwards and not
    // just the field that was aimed at.
    const std::uint32_t r = f.word(0);
    const std::uint32_t n = f.word(1);
    EXPECT_FALSE(f.set(F::RCounter, 16));  // would carry into the doubler bit
    EXPECT_FALSE(f.set(F::N, 256));        // into the prescaler bit
    EXPECT_FALSE(f.set(F::F, 4096));
    EXPECT_FALSE(f.set(F::F, -1));
    EXPECT_EQ(f.word(0), r);
    EXPECT_EQ(f.word(1), n);
    // The largest value of each field at once, 15, 255 and 4095, still passes: the ends belong to
    // the range.
    EXPECT_TRUE(kxtx::kxr8879DividesRefusal(15, 255, 4095) == std::nullopt);
    // Each triple has one value out of range and two that fit: R 16, then N 256, then F -1. That
    // shows each of the three is checked by itself.
    for (auto [rr, nn, ff] : {std::tuple{16, 1, 0}, std::tuple{1, 256, 0}, std::tuple{1, 1, -1}}) {
        const auto m = kxtx::kxr8879DividesRefusal(rr, nn, ff);
        ASSERT_TRUE(m.has_value());
        // The kind matters as well as the text, since a warning would let the store go on.
        EXPECT_EQ(m->kind, kxeval::MessageKind::Refusal);
    }
}

// One calculation: the inputs up to the prescaler, then what must come back.
struct SynthCase {
    float rf, pfd, crystal;
    int doubler;
    bool prescaler89;
    int rawR;
    // In the order they are raised, compared as a whole list; an empty list asks for a calculation
    // without any message.
    std::vector<std::string> messages;
    // Equal to the PFD that went in, except where the calculation replaces it by crystal / R.
    float pfdAfter;
};

TEST(Kxr8879Synth, WorkedExamples)
{
    // Compared letter for letter, the space at the end of the second one included.
    const char* low = "PFD frequency too low to acheive lock (Nmax = 256) !";
    const char* multiple = "Crystal frequency should be an integer multiple of PFD ";
    // 3 MHz is too low for the 4/5 prescaler but not for 8/9, which in turn warns at 1.7. A PFD of
    // 4.0 gives 11.0592 / 4 = 2.76, so R is 3 and the PFD becomes 3.6864. 3.7 is only 0.0136 away
    // from that and is left as typed.
    const SynthCase cases[] = {
        {868.3f, 3.6864f, 11.0592f, 1, false, 3, {}, 3.6864f},
        {434.0f, 3.0f, 12.0f, 1, false, 4, {low}, 3.0f},
        {434.0f, 3.0f, 12.0f, 1, true, 4, {}, 3.0f},
        {434.0f, 1.7f, 11.9f, 1, true, 7, {low}, 1.7f},
        {868.3f, 4.0f, 11.0592f, 1, false, 3, {multiple}, 3.6864f},
        {868.3f, 3.7f, 11.0592f, 1, false, 3, {}, 3.7f},
        {868.3f, 7.3728f, 11.0592f, 2, false, 3, {}, 7.3728f},
    };
    for (const SynthCase& c : cases) {
        const kxtx::Kxr8879Divides d = kxtx::kxr8879Synth(c.rf, c.pfd, c.crystal, c.doubler, c.prescaler89);
        // Names the case in any failure below, since the loop runs the same checks for all of
        // them.
        SCOPED_TRACE(testing::Message() << c.crystal << "/" << c.pfd << " doubler " << c.doubler);
        // Holds for the cases with messages too: a low or uneven PFD is announced, and the divides
        // are still given.
        EXPECT_TRUE(d.stored);
        EXPECT_EQ(d.rawR, c.rawR);
        std::vector<std::string> texts;
        for (const auto& m : d.messages)
            texts.push_back(m.text);
        EXPECT_EQ(texts, c.messages);
        // Compared within float rounding, because a replaced PFD is the result of a division and
        // need not have the same last bit as the literal.
        EXPECT_FLOAT_EQ(d.pfdMHz, c.pfdAfter);
    }
    // 868.3 / 3.6864 is 235.54145. The whole part is N, and 0.54145 x 4096 = 2217.8 rounds to an F
    // of 2218.
    const kxtx::Kxr8879Divides p = kxtx::kxr8879Synth(868.3f, 3.6864f, 11.0592f, 1, false);
    EXPECT_EQ(p.rawN, 235);
    EXPECT_EQ(p.rawF, 2218);
}

TEST(Kxr8879Synth, DividesThatDoNotFitAreRefused)
{
    // 40 MHz crystal over a 2 MHz PFD needs R = 20; 915 MHz over 1 MHz needs N = 915.
    for (auto [rf, pfd, crystal] : {std::tuple{40.5f, 2.0f, 40.0f}, std::tuple{915.0f, 1.0f, 1.0f}}) {
        // One divide fails at a time: 40.5 / 2 keeps N at 20 while R is too large, and 1 / 1 keeps
        // R at 1 while N is too large.
        const kxtx::Kxr8879Divides d = kxtx::kxr8879Synth(rf, pfd, crystal, 1, true);
        EXPECT_FALSE(d.stored);
        ASSERT_FALSE(d.messages.empty());
        // The last message is the one to look at, because a 1 MHz PFD is also below the lock limit
        // and its warning may stand ahead of the refusal.
        EXPECT_EQ(d.messages.back().kind, kxeval::MessageKind::Refusal);
    }
}

TEST(Kxr8879Modulation, FskDeviation)
{
    // One step is 3.6864 MHz / 16384 = 225 Hz. 60 kHz is 266.67 steps, rounded to 267, and the
    // text shows what the code really gives: 267 x 225 = 60075 Hz.
    const kxtx::Kxr8879Deviation d = kxtx::kxr8879FskDeviation("60", 3.6864f);
    EXPECT_TRUE(d.stored);
    EXPECT_EQ(d.code, 267);
    EXPECT_EQ(d.shown, "60.075 kHz");
    // Typing in progress or a code beyond the 9-bit field.
    for (const char* text : {"", "-", "abc", "1e"})
        EXPECT_TRUE(kxtx::kxr8879FskDeviation(text, 3.6864f).messages.empty()) << text;
    // 120000 / 225 is 533.3, and the 9-bit field ends at 511.
    const kxtx::Kxr8879Deviation wide = kxtx::kxr8879FskDeviation("120", 3.6864f);  // code 533
    EXPECT_FALSE(wide.stored);
    ASSERT_EQ(wide.messages.size(), 1u);
    // The message names the code that did not fit, not the 120 that was typed.
    EXPECT_NE(wide.messages[0].text.find("533"), std::string::npos);
    // -1 kHz gives -4.4 steps, which rounds below 0. The line after it takes a number far beyond
    // any integer type, and that must not end in a stored code either.
    EXPECT_FALSE(kxtx::kxr8879FskDeviation("-1", 3.6864f).stored);
    EXPECT_FALSE(kxtx::kxr8879FskDeviation("1e300", 3.6864f).stored);
}

TEST(Kxr8879Modulation, Gaussian)
{
    // At a 3.6864 MHz PFD the deviation is 3686400 / 4096 = 900 Hz. The rate is 3686400 / (64 x
    // 16) = 3600 bit/s, where 16 is the first index counter.
    const kxtx::Kxr8879Gaussian g = kxtx::kxr8879Gaussian(0, 0, "64", 3.6864f, false);
    EXPECT_TRUE(g.stored);
    EXPECT_EQ(g.divider, 64);
    EXPECT_EQ(g.deviationKHz, "0.900");
    EXPECT_EQ(g.rateText, "3.600 kbps");
    EXPECT_EQ(g.indexCounterCode, 0);
    // GOOK keeps mod control at 0.
    EXPECT_EQ(kxtx::kxr8879Gaussian(5, 2, "64", 3.6864f, true).modControl, 0);
    // The same choice without GOOK passes through, so the 0 above comes from the scheme and not
    // from the value 5.
    EXPECT_EQ(kxtx::kxr8879Gaussian(5, 2, "64", 3.6864f, false).modControl, 5);
    struct Box {
        const char* text;
        // Empty when the box may stay as it is, so that the window does not rewrite a text that is
        // already good.
        std::optional<std::string> corrected;
        int divider;
    };
    // Both ends are covered, along with a number beyond 32 bits, which has to go to the upper end
    // like any other that is too large.
    for (const Box& b : {Box{"0", "1", 1}, Box{"-3", "1", 1}, Box{"200", "127", 127},
                         Box{"99999999999", "127", 127}, Box{"127", std::nullopt, 127}}) {
        const kxtx::Kxr8879Gaussian r = kxtx::kxr8879Gaussian(0, 0, b.text, 3.6864f, false);
        EXPECT_EQ(r.dividerBox, b.corrected) << b.text;
        EXPECT_EQ(r.divider, b.divider) << b.text;
    }
    // Text that is no number is set aside as unfinished typing; it is not pulled to an end of the
    // range as 0 or 200 are.
    EXPECT_TRUE(kxtx::kxr8879Gaussian(0, 0, "6x", 3.6864f, false).ignored);
    // An index of -1 means no counter is selected, and without a counter there is nothing to
    // store.
    EXPECT_FALSE(kxtx::kxr8879Gaussian(0, -1, "64", 3.6864f, false).stored);
}

TEST(Kxr8879Dialogs, CaptionsKnobAndDirectWords)
{
    // The padding is part of the caption: two spaces before the 56 here, and one before the digit
    // in the bias texts.
    EXPECT_EQ(kxtx::kxr8879PaLevelText(56), "Setting  56");
    EXPECT_EQ(kxtx::kxr8879PaBiasText(5), "Setting 5   10 uA");
    EXPECT_EQ(kxtx::kxr8879PaBiasText(7), "Setting 7   12 uA");
    // The pin runs at the crystal over twice the knob's position: 11.0592 / 4 = 2.7648, shown with
    // two decimals.
    const kxtx::Kxr8879ClockOut c = kxtx::kxr8879ClockOut(2, 11.0592f);
    EXPECT_EQ(c.divide, 2);
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(c.shown, "2.76 MHz");
    EXPECT_EQ(kxtx::kxr8879ClockOut(0, 11.0592f).shown, "Off");
    // Off still gives a divide of 1 and not 0; the enable flag is what switches the output.
    EXPECT_EQ(kxtx::kxr8879ClockOut(0, 11.0592f).divide, 1);
    EXPECT_EQ(kxtx::kxr8879KnobCaption(0), "Off");
    // Knob captions show the total division, twice the position, so position 15 reads "30".
    EXPECT_EQ(kxtx::kxr8879KnobCaption(15), "30");
    // A hidden option keeps its place in the list. Later entries therefore hold their index, as
    // number 9 does, and that index is what the settings file saves.
    EXPECT_TRUE(kxtx::kxr8879MuxOptions()[2].hidden);
    EXPECT_EQ(kxtx::kxr8879MuxOptions()[9].caption, "Data Rate");

    struct Direct {
        const char* box;
        // Empty when the box holds no word at all, which is different from a word of 0.
        std::optional<std::uint32_t> word;
    };
    // The first two characters are dropped whatever they are, so "123456" is read as 3456. Reading
    // stops at the first character that is no hexadecimal digit, as in 0x12G4. 0x8000 and
    // 0x80000003 have the top bit of a half and a full word set and must not turn negative. Fewer
    // than two characters give no word.
    for (const Direct& d : {Direct{"0x55A08F", 0x55A08Fu}, Direct{"123456", 0x3456u}, Direct{"0x", 0u},
                            Direct{"0x8000", 0x8000u}, Direct{"0xFFFFFFFF", 0xFFFFFFFFu},
                            Direct{"0x80000003", 0x80000003u}, Direct{"0", std::nullopt},
                            Direct{"", std::nullopt}, Direct{"0x12G4", 0x12u}})
        EXPECT_EQ(kxtx::kxr8879DirectWord(d.box), d.word) << d.box;
}

// ---------------------------------------------------------------- settings file

class Kxr8879SettingsFile : public testing::Test {
protected:
    void SetUp() override
    {
        // The running test's name goes into the file name, so tests of this group do not share a
        // file.
        path_ = testing::TempDir() + "kxr8879_" + testing::UnitTest::GetInstance()->current_test_info()->name() +
                ".txt";
        // Clears what a broken-off earlier run may have left. Saving keeps foreign keys, so an old
        // file would show through in the results.
        std::remove(path_.c_str());
    }
    void TearDown() override { std::remove(path_.c_str()); }
    // Replaces the whole file, unlike a save, which merges into it. Binary mode leaves the \r\n in
    // the text as it is.
    void write(const std::string& text)
    {
        std::ofstream out(path_, std::ios::binary);
        out << text;
    }
    // Gives the bytes untranslated, so that the tests can check line ends and compare a file
    // before and after.
    std::string read() const
    {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string path_;
};

// A state the tests can save as it is or change in one place. Members not set here keep the
// defaults of the struct.
kxtx::Kxr8879SettingsState powerOnState()
{
    kxtx::Kxr8879SettingsState s;
    s.modulation = "FSK";
    s.rfBox = "868.30000";
    s.crystalBox = "11.05920";
    s.rawN = 47;
    s.rawF = 2752;
    // The file holds R and the crystal, not the PFD. The load works the PFD out again, here
    // 11.0592 / 3 = 3.6864.
    s.rawR = 3;
    s.icpIndex = 2;
    s.vcoDivideIndex = 0;
    s.paLevel = 56;
    s.deviationBox = "60";
    s.indexCountIndex = 0;
    s.dividerBox = "64";
    s.modControlIndex = 0;
    s.askLevel = 40;
    s.vcoBias = 5;
    s.paBias = 5;
    s.muxout = 4;
    s.lockDetectPrecision = true;
    return s;
}

TEST_F(Kxr8879SettingsFile, PowerOnFileHasItsSectionsInOrderAndReadsBack)
{
    // An empty message list is how a write reports success.
    EXPECT_TRUE(kxeval::writeProfileFile(path_, kxtx::kxr8879SettingsWrites(path_, powerOnState())).empty());
    const std::string text = read();
    const std::vector<std::string> sections = {"[File]", "[Phy]", "[Tx]", "[PLL]", "[VCO]", "[Other]"};
    std::size_t at = 0;
    for (const std::string& s : sections) {
        const std::size_t next = text.find(s);
        ASSERT_NE(next, std::string::npos) << s;
        // Each section must start no earlier than the one before it, which checks the order
        // without fixing what stands in between.
        EXPECT_GE(next, at) << s;
        at = next;
    }
    // Matches whole lines with their ends, so a key out of order or a bare \n is noticed as well.
    EXPECT_NE(text.find("[Phy]\r\nChip=KXR8879\r\nModulation=FSK\r\nDeviation_kHz=60\r\n"), std::string::npos);
    EXPECT_NE(text.find("INT=47\r\nFRAC=2752\r\nPALevel=56\r\n"), std::string::npos);

    const kxtx::Kxr8879SettingsImport in = kxtx::readKxr8879Settings(path_);
    EXPECT_TRUE(in.accepted);
    EXPECT_FALSE(in.stopped);
    EXPECT_EQ(in.rfBox, "868.30000");
    // Nothing in the saved state holds this text; it comes from the crystal and R.
    EXPECT_EQ(in.pfdBox, "3.6864");
    EXPECT_EQ(in.doubler, false);
    EXPECT_EQ(in.vcoDivideIndex, 0);
    EXPECT_EQ(in.prescaler89, false);
    EXPECT_EQ(in.modulationIndex, 0);
    EXPECT_EQ(in.deviationBox, "60");
    EXPECT_EQ(in.paLevel, 56);
    EXPECT_EQ(in.muxout, 4);
    EXPECT_EQ(in.lockDetectPrecision, true);
}

// What a load gives the controls, every member by name.
kxeval::testing::SettingsShown shown(const kxtx::Kxr8879SettingsImport& in)
{
    using kxeval::testing::shownValue;
    // Each value is paired with its name so that a difference can be reported by member. Plain
    // bools are wrapped in an optional to go through the same conversion. A member left out of
    // this list is not compared, so a new one in the import belongs here too.
    return {
        {"accepted", shownValue(std::optional<bool>(in.accepted))},
        {"messages", std::to_string(in.messages.size())},
        {"stopped", shownValue(std::optional<bool>(in.stopped))},
        {"rfBox", shownValue(in.rfBox)},
        {"crystalBox", shownValue(in.crystalBox)},
        {"pfdBox", shownValue(in.pfdBox)},
        {"doubler", shownValue(in.doubler)},
        {"vcoDivideIndex", shownValue(in.vcoDivideIndex)},
        {"icpIndex", shownValue(in.icpIndex)},
        {"prescaler89", shownValue(in.prescaler89)},
        {"calculate", shownValue(std::optional<bool>(in.calculate))},
        {"modulationIndex", shownValue(in.modulationIndex)},
        {"deviationBox", shownValue(in.deviationBox)},
        {"indexCountIndex", shownValue(in.indexCountIndex)},
        {"dividerBox", shownValue(in.dividerBox)},
        {"modControlIndex", shownValue(in.modControlIndex)},
        {"paLevel", shownValue(in.paLevel)},
        {"askLevel", shownValue(in.askLevel)},
        {"gaussian", shownValue(std::optional<bool>(in.gaussian))},
        {"other", shownValue(std::optional<bool>(in.other))},
        {"vcoAdjust", shownValue(in.vcoAdjust)},
        {"vcoBias", shownValue(in.vcoBias)},
        {"paBias", shownValue(in.paBias)},
        {"clockOutPosition", shownValue(in.clockOutPosition)},
        {"muxout", shownValue(in.muxout)},
        {"dataInvert", shownValue(in.dataInvert)},
        {"lockDetectPrecision", shownValue(in.lockDetectPrecision)},
    };
}

// Every key saved with a value other than power-on's and other than what the
// load takes for a missing key, for each scheme's own keys; saved, then loaded
// as a fresh program would, everything comes back.
TEST_F(Kxr8879SettingsFile, EveryKeyOfEverySchemeComesBack)
{
    struct Case {
        const char* scheme;
        // The place in the modulation list that the load must give for this scheme name.
        int index;
    };
    for (const Case c : {Case{"FSK", 0}, Case{"GFSK", 1}, Case{"ASK", 2}, Case{"GOOK", 4}}) {
        SCOPED_TRACE(c.scheme);
        // The state is the same for every scheme and fills in all keys. What differs is which of
        // them the save writes and the load picks up.
        kxtx::Kxr8879SettingsState s;
        s.modulation = c.scheme;
        s.rfBox = "433.92000";
        s.crystalBox = "11.0592";
        s.rawN = 58;
        s.rawF = 3001;
        s.rawR = 3;
        s.doubler = true;
        s.icpIndex = 3;
        s.prescaler89 = false;  // a file without the key loads as 8/9
        s.vcoDivideIndex = 2;
        s.paLevel = 33;
        s.deviationBox = "12.5";
        s.indexCountIndex = 2;
        s.dividerBox = "30";
        s.modControlIndex = 3;
        s.askLevel = 40;
        s.vcoAdjust = 2;
        s.vcoBias = 9;
        s.paBias = 6;
        s.clockOutPosition = 7;
        s.muxout = 9;
        s.dataInvert = true;
        s.lockDetectPrecision = true;

        // Starts with nothing loaded. Only what this scheme should bring back is filled in, so a
        // key read under the wrong scheme shows up as a difference.
        kxtx::Kxr8879SettingsImport want;
        want.accepted = true;
        want.rfBox = s.rfBox;
        want.crystalBox = s.crystalBox;
        want.pfdBox = "7.3728";  // R 3 of twice the crystal
        want.doubler = true;
        want.vcoDivideIndex = 2;
        want.icpIndex = 3;
        want.prescaler89 = false;
        // Set when the load reaches the end of the file; a load that stops at a refused key leaves
        // it false.
        want.calculate = true;
        want.modulationIndex = c.index;
        const std::string scheme = c.scheme;
        if (scheme == "FSK")
            want.deviationBox = "12.5";
        // The two Gaussian schemes share counter and divider. The GOOK file stores the counter as
        // 64 instead of index 2, and the load turns it back.
        if (scheme == "GFSK" || scheme == "GOOK") {
            want.indexCountIndex = 2;
            want.dividerBox = "30";
            want.gaussian = true;
        }
        // GOOK is left out because it has no mod control of its own: it stays at 0 there.
        if (scheme == "GFSK")
            want.modControlIndex = 3;
        if (scheme == "ASK")
            want.askLevel = 40;
        // Outside the conditions, because each of these schemes saves and loads the PA level.
        want.paLevel = 33;
        want.other = true;
        want.vcoAdjust = 2;
        want.vcoBias = 9;
        want.paBias = 6;
        want.clockOutPosition = 7;
        want.muxout = 9;
        want.dataInvert = true;
        want.lockDetectPrecision = true;

        const auto writes = kxtx::kxr8879SettingsWrites(path_, s);
        // The file is not cleared between schemes, so keys of the earlier ones stay in it. The
        // deviation saved for FSK is still there when GFSK loads, and it must not reach the
        // result.
        ASSERT_TRUE(kxeval::writeProfileFile(path_, writes).empty());
        kxeval::testing::expectSameSettings(shown(kxtx::readKxr8879Settings(path_)), shown(want));
        // The last argument lists the keys that are saved but have no member in the import. N and
        // F are among them: the load asks for a calculation instead.
        kxeval::testing::expectEveryKeyIsRead(
            path_, [](const std::string& p) { return shown(kxtx::readKxr8879Settings(p)); },
            {"File/path", "Phy/Chip", "Tx/INT", "Tx/FRAC"});
    }
}

TEST_F(Kxr8879SettingsFile, SchemeKeysAndTheirTwoCounterForms)
{
    // Under GFSK the counter is stored as its list index, so 2 comes back as 2.
    write("[File]\r\nVersion=1\r\n[Phy]\r\nModulation=GFSK\r\nINDEX_COUNTER=2\r\nDIVIDER_FACTOR=30\r\n"
          "GFSK_MOD_CONTROL=3\r\n[Tx]\r\nPALevel=10\r\n");
    kxtx::Kxr8879SettingsImport in = kxtx::readKxr8879Settings(path_);
    EXPECT_EQ(in.modulationIndex, 1);
    EXPECT_EQ(in.indexCountIndex, 2);
    EXPECT_EQ(in.dividerBox, "30");
    EXPECT_EQ(in.modControlIndex, 3);
    EXPECT_TRUE(in.gaussian);
    EXPECT_EQ(in.prescaler89, true);  // no Prescaler key: 8/9
    EXPECT_FALSE(in.other);           // no OTHER_ENABLED: the dialogs keep theirs

    write("[File]\r\nVersion=1\r\n[Phy]\r\nModulation=GOOK\r\nINDEX_COUNTER=2\r\n[PLL]\r\nPrescaler=4\r\n");
    in = kxtx::readKxr8879Settings(path_);
    EXPECT_EQ(in.modulationIndex, 4);
    // A value that is none of the four counts leaves the list alone and does not stop the load.
    EXPECT_EQ(in.indexCountIndex, std::nullopt);  // a GOOK file holds 16-128
    EXPECT_EQ(in.prescaler89, false);
    write("[File]\r\nVersion=1\r\n[Phy]\r\nModulation=GOOK\r\nINDEX_COUNTER=64\r\n");
    // The counts double from 16, so 64 is the third entry, index 2.
    EXPECT_EQ(kxtx::readKxr8879Settings(path_).indexCountIndex, 2);
    // Compared with case: no scheme, the rest is read.
    write("[File]\r\nVersion=1\r\n[Phy]\r\nModulation=fsk\r\n[Other]\r\nOTHER_ENABLED=1\r\nMUX_OUT=9\r\n");
    in = kxtx::readKxr8879Settings(path_);
    EXPECT_EQ(in.modulationIndex, std::nullopt);
    EXPECT_EQ(in.paLevel, std::nullopt);
    // The unknown scheme skips only the scheme's own keys; the reader still goes on to the
    // sections after it.
    EXPECT_EQ(in.muxout, 9);
}

TEST_F(Kxr8879SettingsFile, VcoDividerValues)
{
    // 0 and 1 both mean no division and share the first entry; after that each entry doubles, 2, 4
    // and 8. A 3 has no entry, and the -1 beside it stands for "nothing chosen".
    for (auto [value, index] : {std::pair{"0", 0}, std::pair{"1", 0}, std::pair{"2", 1}, std::pair{"4", 2},
                                std::pair{"8", 3}, std::pair{"3", -1}}) {
        write(std::string("[File]\r\nVersion=1\r\n[VCO]\r\nVCODivider=") + value + "\r\n");
        const auto in = kxtx::readKxr8879Settings(path_);
        EXPECT_EQ(in.vcoDivideIndex.value_or(-1), index) << value;
    }
}

TEST_F(Kxr8879SettingsFile, VersionOtherThanOneAndMissingFileAreRefused)
{
    write("[File]\r\nVersion=2\r\n[Tx]\r\nFrequency=433\r\n");
    // A file of another version and a file that is not there end the same way, with one refusal.
    for (const std::string& p : {path_, path_ + ".missing"}) {
        const auto in = kxtx::readKxr8879Settings(p);
        EXPECT_FALSE(in.accepted);
        // The first file does hold a frequency. It must not come through, because the version is
        // judged before any other key is used.
        EXPECT_EQ(in.rfBox, std::nullopt);
        ASSERT_EQ(in.messages.size(), 1u);
        // Searching backwards from position 0 can only match at the very start, so this checks how
        // the message begins.
        EXPECT_EQ(in.messages[0].text.rfind("Error: Import file incompatible with this version of software.", 0), 0u);
        // Every program names the same maker's site.
        EXPECT_EQ(in.messages[0].text, kxeval::importVersionRefusal().text);
        EXPECT_NE(in.messages[0].text.find(kxeval::kMakerWebSite), std::string::npos);
    }
}

TEST_F(Kxr8879SettingsFile, DoublerFileComesBackAsSaved)
{
    // With the doubler on, the PFD is 2 x 11.0592 / 3 = 7.3728; without the key the same divider
    // gives half of that.
    write("[File]\r\nVersion=1\r\n[PLL]\r\nCrystalFreq=11.0592\r\nRefDivider=3\r\nRefDoubler=1\r\n");
    auto in = kxtx::readKxr8879Settings(path_);
    EXPECT_EQ(in.pfdBox, "7.3728");
    EXPECT_EQ(in.doubler, true);
    write("[File]\r\nVersion=1\r\n[PLL]\r\nCrystalFreq=11.0592\r\nRefDivider=3\r\n");
    in = kxtx::readKxr8879Settings(path_);
    EXPECT_EQ(in.pfdBox, "3.6864");
    write("[File]\r\nVersion=1\r\n[PLL]\r\nCrystalFreq=11.0592\r\nRefDivider=0\r\n");
    // A divider of 0 counts as 1, so the PFD is the crystal itself and there is no division by
    // zero.
    EXPECT_EQ(kxtx::readKxr8879Settings(path_).pfdBox, "11.0592");
}

TEST_F(Kxr8879SettingsFile, ARefusedValueStopsTheReadingAndNamesItsKey)
{
    struct Case {
        std::string body;
        std::string key;
        std::string held;  // the value as the message names it, when it names one
    };
    // The 40000 stands between spaces in the file, and the message must name it without them.
    const Case cases[] = {
        {"[PLL]\r\nIcpIndex=4\r\n", "PLL/IcpIndex", "holds 4,"},
        // Beyond 32 bits: the file's own digits, not the number they wrap to.
        {"[PLL]\r\nRefDivider=99999999999\r\n", "PLL/RefDivider", "holds 99999999999,"},
        {"[PLL]\r\nIcpIndex= 40000 \r\n", "PLL/IcpIndex", "holds 40000,"},
        {"[PLL]\r\nCrystalFreq=abc\r\nRefDivider=2\r\n", "PLL/CrystalFreq", ""},
        {"[Phy]\r\nModulation=FSK\r\nDeviation_kHz=x\r\n", "Phy/Deviation_kHz", ""},
        {"[Phy]\r\nModulation=GFSK\r\nINDEX_COUNTER=7\r\n", "Phy/INDEX_COUNTER", ""},
        {"[Phy]\r\nModulation=ASK\r\n[Tx]\r\nPALevelLow=64\r\n", "Tx/PALevelLow", ""},
        {"[Other]\r\nOTHER_ENABLED=1\r\nPA_BIAS=8\r\n", "Other/PA_BIAS", ""},
        {"[Other]\r\nOTHER_ENABLED=1\r\nCLK_OUT=16\r\n", "Other/CLK_OUT", ""},
        {"[Other]\r\nOTHER_ENABLED=1\r\nMUX_OUT=-1\r\n", "Other/MUX_OUT", ""},
    };
    for (const Case& c : cases) {
        write("[File]\r\nVersion=1\r\n" + c.body);
        const auto in = kxtx::readKxr8879Settings(path_);
        // Each body sets one value its control cannot take, or text where a number belongs, and
        // the reader must stop there.
        EXPECT_TRUE(in.stopped) << c.key;
        // One message per load: after the first refused key nothing more is read, so nothing more
        // can be reported.
        ASSERT_EQ(in.messages.size(), 1u) << c.key;
        EXPECT_NE(in.messages[0].text.find(c.key), std::string::npos) << in.messages[0].text;
        EXPECT_NE(in.messages[0].text.find(c.held), std::string::npos) << in.messages[0].text;
    }
    // What came before the refused key is still there to apply.
    write("[File]\r\nVersion=1\r\n[Tx]\r\nFrequency=433.92\r\n[PLL]\r\nIcpIndex=9\r\n");
    const auto in = kxtx::readKxr8879Settings(path_);
    EXPECT_EQ(in.rfBox, "433.92");
    // The refused value must not get through in a changed form, such as the nearest end of the
    // list.
    EXPECT_EQ(in.icpIndex, std::nullopt);
    // No calculation is asked for after a stop, since part of its inputs may not have been read.
    EXPECT_FALSE(in.calculate);
}

TEST_F(Kxr8879SettingsFile, SaveKeepsWhatItDoesNotWriteAndReportsAFailedWrite)
{
    auto gfsk = powerOnState();
    gfsk.modulation = "GFSK";
    gfsk.indexCountIndex = 2;
    // A section the program knows nothing about, put there before the first save.
    write("[Mine]\r\nkeep=yes\r\n");
    ASSERT_TRUE(kxeval::writeProfileFile(path_, kxtx::kxr8879SettingsWrites(path_, gfsk)).empty());
    // The order matters: GFSK is saved first and FSK over it, so INDEX_COUNTER is a key that the
    // second save does not write and has to leave in place.
    ASSERT_TRUE(kxeval::writeProfileFile(path_, kxtx::kxr8879SettingsWrites(path_, powerOnState())).empty());
    EXPECT_EQ(kx::GetProfileString(path_, "Phy", "INDEX_COUNTER", ""), "2");
    EXPECT_EQ(kx::GetProfileString(path_, "Mine", "keep", ""), "yes");
    // Keys both schemes write do change, so the second save really reached the file.
    EXPECT_EQ(kx::GetProfileString(path_, "Phy", "Modulation", ""), "FSK");

    // A value that would break the file's lines refuses the whole save.
    auto bad = powerOnState();
    // Written as it is, this would end the line and open a second [File] section, and later keys
    // would land in the wrong place.
    bad.deviationBox = "6\r\n[File]";
    const std::string before = read();
    const kxeval::Messages m = kxeval::writeProfileFile(path_, kxtx::kxr8879SettingsWrites(path_, bad));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NE(m[0].text.find("Phy/Deviation_kHz"), std::string::npos) << m[0].text;
    // The file is the same byte for byte: the check covers every value before the first one is
    // written, so no half-saved file is left.
    EXPECT_EQ(read(), before);
    EXPECT_FALSE(
        kxeval::writeProfileFile("/nonexistent-folder/x.txt", kxtx::kxr8879SettingsWrites("x", bad)).empty());

    // A read-only file is left as it was, and the reason reads as one sentence.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                            std::filesystem::perms::others_read);
    const kxeval::Messages refused = kxeval::writeProfileFile(path_, kxtx::kxr8879SettingsWrites(path_, gfsk));
    // Write permission comes back before the checks, because a failing ASSERT leaves the test at
    // once and a read-only file cannot be removed on every platform.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].text.find("read-only"), std::string::npos) << refused[0].text;
    // Two full stops in a row would mean that the system's reason kept its own beside the one that
    // ends the sentence.
    EXPECT_EQ(refused[0].text.find(".."), std::string::npos) << refused[0].text;
    EXPECT_EQ(read(), before);
}

}  // namespace
