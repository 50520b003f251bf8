/*
 * Checks the transmitters' register model and panel arithmetic without opening a window or
 * touching a board. The model tests start from empty fields, apply a build's power-on values and
 * compare whole register words. The synthesizer tests follow a typed frequency along its path: the
 * entry check, the calculation of the R, N and F divides, then storeSynth() into the fields. The
 * remaining tests pin the texts, codes and option tables that the windows show. No TxFields object
 * is shared between tests, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "kx/conv.h"
#include "kxtx/tx_calc.h"
#include "kxtx/tx_model.h"

namespace {

using namespace kxtx;
using kxeval::MessageKind;

TEST(TxModel, LayoutIsSoundAndStartsEmpty)
{
    EXPECT_EQ(txLayout().check(), std::nullopt);
    TxFields f(txLayout());
    // A register with all its fields empty still reads as its own number, because the two lowest
    // bits of a word carry it. The power-on words below keep this: 0x0BA37D ends in binary 01 and
    // 0x0020CF in 11.
    for (int reg = 0; reg < 4; ++reg)
        EXPECT_EQ(f.word(reg), static_cast<std::uint32_t>(reg)) << reg;
}

struct BuildCase {
    const TxBuild* build;
    // Indexed by register number: R, N, modulation, function.
    std::array<std::uint32_t, 4> words;
};

TEST(TxModel, EachBuildsPowerOnWords)
{
    // The R words of the first two builds differ only in the divide, which starts at bit 13: 1 x
    // 0x2000 gives 0x102000 and 5 x 0x2000 gives 0x10A000.
    const BuildCase cases[] = {
        {&kKxr8873, {0x102000, 0x0BA37D, 0x0067F2, 0x0020CF}},
        {&kKxr8877Eb1, {0x10A000, 0x311235, 0x81BD92, 0x0020CF}},
        {&kKxr8877Eb2, {0x102000, 0x5B1999, 0x01EF72, 0x0020CF}},
    };
    for (const BuildCase& c : cases)
        EXPECT_EQ(powerOnWords(*c.build), c.words) << c.build->program;
}

TEST(TxModel, PowerOnLeavesTheSigmaDeltaFieldAlone)
{
    TxFields f(txLayout());
    // The field is given a value first, since a field left at zero could not show whether
    // initialiseFields() had cleared it.
    ASSERT_TRUE(f.set(TxField::SigmaDeltaTest, 15));
    initialiseFields(f, kKxr8873);
    EXPECT_EQ(f.value(TxField::SigmaDeltaTest), 15u);
    EXPECT_EQ(f.word(kRegFunction), 0x0020CFu | (15u << 20));
}

// ---------------------------------------------------------------- synthesizer

struct SynthCase {
    const TxBuild* build;
    int r, n, f;
    bool band;
    // The complete N register word expected once the divides and the band are stored, register
    // number included.
    std::uint32_t nWord;
};

TEST(TxSynth, EachBuildsPowerOnEntriesGiveItsDividesWithoutMessages)
{
    // The N word is N x 2^14 + F x 4 + 1: for the first build 46 x 16384 + 2271 x 4 + 1 =
    // 0x0BA37D. The third build has the band set, which adds 0x400000.
    const SynthCase cases[] = {
        {&kKxr8873, 1, 46, 2271, false, 0x0BA37D},
        {&kKxr8877Eb1, 5, 196, 1165, false, 0x311235},
        {&kKxr8877Eb2, 1, 108, 1638, true, 0x5B1999},
    };
    for (const SynthCase& c : cases) {
        const TxBuild& b = *c.build;
        const SynthEntries e =
            checkSynthEntries(boxText(b.rfMHz), boxText(b.pfdMHz), boxText(b.crystalMHz));
        // The numbers are used only when no box was refused, so a failure here ends the test
        // before the calculation runs on them.
        ASSERT_EQ(e.failed, SynthBox::None) << b.program;
        const SynthDivides d = synthCalculate(e.vcoMHz, e.pfdMHz, e.crystalMHz);
        EXPECT_TRUE(d.messages.empty()) << b.program;
        EXPECT_EQ(d.rawR, c.r) << b.program;
        EXPECT_EQ(d.rawN, c.n) << b.program;
        EXPECT_EQ(d.rawF, c.f) << b.program;
        EXPECT_EQ(d.vcoBand, c.band) << b.program;
        TxFields fields(txLayout());
        initialiseFields(fields, b);
        ASSERT_TRUE(storeSynth(fields, d.rawR, d.rawN, d.rawF, d.vcoBand).empty());
        EXPECT_EQ(fields.word(kRegN), c.nWord) << b.program;
        // Storing the divides must not disturb the other fields of the R register, so its word has
        // to equal the power-on word again.
        EXPECT_EQ(fields.word(kRegR), powerOnWords(b)[0]) << b.program;
    }
}

struct WarningCase {
    float vco, pfd, crystal;
    std::vector<std::string> texts;
    int r;
    // What the calculation hands back, which differs from the input when it had to correct the PFD
    // or the crystal.
    float pfdAfter;
    float crystalAfter;
};

TEST(TxSynth, WarningsInOrderAndTheCorrectionsTheyAnnounce)
{
    // 900 / 3 needs N = 300 and draws the Nmax warning, while 450 / 3 = 150 does not. For 20 / 6 =
    // 3.33 the divide becomes R = 3 and the PFD is moved to 20 / 3, keeping the crystal. A crystal
    // of 50 with a 19.6608 PFD, or one below the PFD, is replaced by the PFD itself with R = 1.
    const WarningCase cases[] = {
        {700, 19.6608f, 19.6608f, {"Frequency outside of VCO Range !"}, 1, 19.6608f, 19.6608f},
        {900, 3, 3, {"PFD frequency too low to acheive lock (Nmax = 256) !"}, 1, 3, 3},
        {450, 3, 3, {}, 1, 3, 3},
        {900, 6, 20, {"Crystal frequency should be an integer multiple of PFD "}, 3, 20.0f / 3.0f, 20},
        {900, 19.6608f, 50, {"Invalid Crystal Frequency"}, 1, 19.6608f, 19.6608f},
        {900, 10, 5, {"Invalid Crystal Frequency"}, 1, 10, 10},
        {300, 1, 1,
         {"Frequency outside of VCO Range !", "PFD frequency too low to acheive lock (Nmax = 256) !"}, 1, 1, 1},
    };
    for (const WarningCase& c : cases) {
        const SynthDivides d = synthCalculate(c.vco, c.pfd, c.crystal);
        std::vector<std::string> texts;
        for (const auto& m : d.messages) {
            texts.push_back(m.text);
            EXPECT_EQ(m.kind, MessageKind::Warning);
        }
        // Comparing the whole list fixes the number and the order of the messages; the last case
        // expects the range warning before the PFD one.
        EXPECT_EQ(texts, c.texts) << c.vco << " " << c.pfd << " " << c.crystal;
        EXPECT_EQ(d.rawR, c.r);
        EXPECT_FLOAT_EQ(d.pfdMHz, c.pfdAfter);
        EXPECT_FLOAT_EQ(d.crystalMHz, c.crystalAfter);
    }
    // Out of range the band is cleared, and N and F are still worked out.
    const SynthDivides out = synthCalculate(700, 19.6608f, 19.6608f);
    EXPECT_FALSE(out.vcoBand);
    // 700 / 19.6608 is about 35.6, so N keeps the 35 and the rest goes into F.
    EXPECT_EQ(out.rawN, 35);
    EXPECT_GT(out.rawF, 0);
    // The multiple notice shows its own icon and the program's caption.
    const SynthDivides multiple = synthCalculate(900, 6, 20);
    ASSERT_EQ(multiple.messages.size(), 1u);
    EXPECT_EQ(multiple.messages[0].icon, kxeval::MessageIcon::Exclamation);
    EXPECT_FALSE(multiple.messages[0].caption.has_value());
    EXPECT_EQ(mhzText(multiple.pfdMHz), "6.66667");
}

struct EntryCase {
    const char *rf, *pfd, *crystal;
    // The box expected to be refused, or None; text is null in that case and no message may
    // appear.
    SynthBox failed;
    const char* text;
};

TEST(TxSynth, EntryCheckRefusesTheFirstBadBoxAndAZeroPfd)
{
    // The first row has three bad boxes but reports only RF, so checking stops at the first
    // failure. Zero and negative PFDs are numbers and are still refused, because the PFD is a
    // divisor later. 1e40 is beyond the range of a float; 1e35 is within it and is refused all the
    // same.
    const EntryCase cases[] = {
        {"abc", "", "x", SynthBox::Rf, "Invalid entry in RF Frequency."},
        {"915", "", "19", SynthBox::Pfd, "Invalid entry in PFD Comparison Frequency. (Fmax = 40MHz)"},
        {"915", "0", "19", SynthBox::Pfd, "Invalid entry in PFD Comparison Frequency. (Fmax = 40MHz)"},
        {"915", "-4", "19", SynthBox::Pfd, "Invalid entry in PFD Comparison Frequency. (Fmax = 40MHz)"},
        {"915", "19", "1e40", SynthBox::Crystal, "Invalid entry in Crystal Frequency."},
        {"1e35", "19", "19", SynthBox::Rf, "Invalid entry in RF Frequency."},
        {"915.3", "19.6608", "19.6608", SynthBox::None, nullptr},
    };
    for (const EntryCase& c : cases) {
        const SynthEntries e = checkSynthEntries(c.rf, c.pfd, c.crystal);
        EXPECT_EQ(e.failed, c.failed) << c.rf << " " << c.pfd << " " << c.crystal;
        if (c.text) {
            ASSERT_EQ(e.messages.size(), 1u);
            EXPECT_EQ(e.messages[0].text, c.text);
            EXPECT_TRUE(e.messages[0].beep);
            EXPECT_EQ(e.messages[0].kind, MessageKind::Refusal);
        } else {
            EXPECT_TRUE(e.messages.empty());
        }
    }
}

TEST(TxSynth, FStepsCarryIntoN)
{
    // F counts 0 to 4095. One step up from 46/4095 gives 47/0 and one step down from 46/0 gives
    // 45/4095; the other two rows stay inside the range and leave N alone.
    struct Case {
        int n, f, dir, n2, f2;
    } cases[] = {{46, 2271, 1, 46, 2272}, {46, 4095, 1, 47, 0}, {46, 0, -1, 45, 4095}, {46, 1, -1, 46, 0}};
    for (const Case& c : cases) {
        const Divide d = stepF(c.n, c.f, c.dir);
        EXPECT_EQ(d.rawN, c.n2);
        EXPECT_EQ(d.rawF, c.f2);
    }
    // The carried step gives the word the neighbouring frequency has.
    TxFields a(txLayout()), b(txLayout());
    const Divide up = stepF(46, 4095, 1);
    ASSERT_TRUE(storeSynth(a, 1, up.rawN, up.rawF, false).empty());
    // 46 x 2^14 + 4096 x 4 is what the unlimited sum would have sent.
    ASSERT_TRUE(storeSynth(b, 1, 47, 0, false).empty());
    EXPECT_EQ(a.word(kRegN), (46u << 14) + 4096u * 4 + 1);
    EXPECT_EQ(a.word(kRegN), b.word(kRegN));
}

TEST(TxSynth, DividesThatDoNotFitAreRefusedWholesale)
{
    // Each row is one past an end of a range: R stops at 15, N at 255 and F at 4095, and N may not
    // be negative.
    struct Case {
        int r, n, f;
        const char* field;
    } cases[] = {{16, 46, 0, "R-counter field"}, {1, 256, 0, "N field"}, {1, -1, 0, "N field"},
                 {1, 46, 4096, "F field"}};
    for (const Case& c : cases) {
        TxFields f(txLayout());
        initialiseFields(f, kKxr8873);
        const kxeval::Messages m = storeSynth(f, c.r, c.n, c.f, true);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].kind, MessageKind::Refusal);
        EXPECT_NE(m[0].text.find(c.field), std::string::npos) << m[0].text;
        // The power-on word holds F = 2271 with the band clear, while the calls pass another F and
        // a set band. An unchanged word therefore proves that nothing was stored, not even the
        // parts that would have fitted.
        EXPECT_EQ(f.word(kRegN), 0x0BA37Du);
        EXPECT_EQ(f.word(kRegR), 0x102000u);
    }
    // A calculation whose N overflows 16 bits is refused, not wrapped.
    const SynthDivides huge = synthCalculate(3e30f, 0.0001f, 0.0001f);
    // 3e30 / 0.0001 is about 3e34. The list must be known to be non-empty before back() is called,
    // and the refusal is looked for at the end because warnings may come before it.
    ASSERT_FALSE(huge.messages.empty());
    EXPECT_EQ(huge.messages.back().kind, MessageKind::Refusal);
}

// ---------------------------------------------------------------- PA, deviation

TEST(TxPa, PowerTextsAndCoarseCaptions)
{
    // One fine step is 0.3125 dB. Coarse 3 starts at +2 dBm, so fine 23 gives 2 + 7.1875 = 9.1875,
    // shown as 9.188. Coarse 2 with fine 25 is exactly 1.8125 and must show 1.813, so a tie is
    // rounded away from zero. Coarse 0 is off and has no power text, whatever the fine value.
    struct Case {
        int c, f;
        const char* text;
    } cases[] = {{3, 31, "11.688dBm"}, {2, 25, "1.813dBm"}, {2, 10, "-2.875dBm"}, {3, 23, "9.188dBm"},
                 {1, 0, "-16.000dBm"}, {0, 31, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(paPowerText(c.c, c.f), c.text) << c.c << "," << c.f;
    EXPECT_EQ(paCoarseText(0).name, "PA Off");
    EXPECT_EQ(paCoarseText(0).low, "");
    EXPECT_EQ(paCoarseText(2).name, "PA MED");
    EXPECT_EQ(paCoarseText(2).high, "+4dBm");
    EXPECT_EQ(paCoarseText(3).low, "+2dBm");
}

TEST(TxDeviation, CodesAndShownDeviationForEachBuildsPfd)
{
    // One code step is the PFD / 4096. At 19.6608 MHz that is 4.8 kHz, so 60 kHz is 12.5 steps,
    // stored as 12 and shown as 57.600. At 4.42368 MHz it is 1.08 kHz, and 55.56 steps become 56,
    // so the code is rounded rather than cut off.
    struct Case {
        const char* box;
        float pfd;
        int code;
        const char* shown;
    } cases[] = {{"60", 19.6608f, 12, "57.600"}, {"60", 4.42368f, 56, "60.480"}, {"60", 4.0f, 61, "59.570"},
                 {"0", 4.0f, 0, "0.000"}};
    for (const Case& c : cases) {
        const DeviationResult r = deviationFor(c.box, c.pfd);
        ASSERT_TRUE(r.stored) << c.pfd;
        EXPECT_EQ(r.code, c.code) << c.pfd;
        EXPECT_EQ(r.shown, c.shown) << c.pfd;
        EXPECT_TRUE(r.messages.empty());
    }
}

TEST(TxDeviation, RefusesWhatDoesNotFitAndIgnoresWhatIsNoNumber)
{
    // Text that is no number stores nothing and stays silent; the last one has a letter O in place
    // of the zero.
    for (const char* text : {"", "abc", "6O"}) {
        const DeviationResult r = deviationFor(text, 19.6608f);
        EXPECT_FALSE(r.stored) << text;
        EXPECT_TRUE(r.messages.empty()) << text;
    }
    // These are numbers, so they get a message. At 4.8 kHz a step, 700 kHz would need code 146,
    // which is refused.
    for (const char* text : {"700", "-5", "1e30"}) {
        const DeviationResult r = deviationFor(text, 19.6608f);
        EXPECT_FALSE(r.stored) << text;
        ASSERT_EQ(r.messages.size(), 1u) << text;
        EXPECT_EQ(r.messages[0].kind, MessageKind::Refusal);
    }
    // An inert program has no PFD yet.
    EXPECT_FALSE(deviationFor("60", 0.0f).stored);
}

// ---------------------------------------------------------------- dialogs

TEST(TxDialogs, ChargePumpCaptionsAndRSet)
{
    std::vector<std::string> at4700, at2375;
    for (int i = 0; i < kChargePumpPositions; ++i) {
        at4700.push_back(chargePumpText(i, 4700));
        at2375.push_back(chargePumpText(i, 2375));
    }
    // The value is 2375 / RSet x (position + 1): with 4700 ohms the first position gives 0.505 and
    // the last 2.021.
    EXPECT_EQ(at4700, (std::vector<std::string>{"0.505", "1.011", "1.516", "2.021"}));
    EXPECT_EQ(at2375, (std::vector<std::string>{"1.000", "2.000", "3.000", "4.000"}));
    EXPECT_EQ(readRSet("2375").ohms, 2375.0);
    // 1e-310 is positive and still refused; dividing 2375 by it would exceed the range of a
    // double.
    for (const char* bad : {"0", "-10", "", "ohms", "1e-310"}) {
        const RSetResult r = readRSet(bad);
        EXPECT_FALSE(r.ohms) << bad;
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].kind, MessageKind::Refusal);
    }
}

TEST(TxDialogs, ClockOutTextsAndKnob)
{
    // The divider is twice the code: 19.6608 / 8 = 2.46 for code 4 and 4 / 30 = 0.13 for code 15.
    // Code 0 shows the crystal undivided. The unit text is appended as given, with or without its
    // space.
    EXPECT_EQ(clockOutText(19.6608f, 4, "MHz"), "2.46MHz");
    EXPECT_EQ(clockOutText(19.6608f, 0, " MHz"), "19.66 MHz");
    EXPECT_EQ(clockOutText(4.0f, 15, " MHz"), "0.13 MHz");
    EXPECT_EQ(clockOutPosition(4), 4);
    EXPECT_EQ(clockOutPosition(0), 0);
    EXPECT_EQ(clockOutCaption(0), "0");
    EXPECT_EQ(clockOutCaption(15), "30");
}

TEST(TxDialogs, OptionTables)
{
    // The codes have gaps: 15 has a caption though there are only 13 options, and 11 to 13 have
    // none. A position in the list is therefore not always the code.
    ASSERT_EQ(muxOptions().size(), 13u);
    EXPECT_EQ(muxCaption(4), "Digital Lock Detect");
    EXPECT_EQ(muxCaption(10), "Data Rate");
    EXPECT_EQ(muxCaption(15), "Sigma Delta Test Modes");
    for (int code : {11, 12, 13, 16})
        EXPECT_EQ(muxCaption(code), "") << code;
    ASSERT_EQ(regularTestModes().size(), 31u);
    EXPECT_EQ(regularTestModes()[30], "Bias 3");
    ASSERT_EQ(sigmaDeltaTestModes().size(), 16u);
    EXPECT_EQ(sigmaDeltaTestModes()[15], "SPARE 2");
}

}  // namespace
