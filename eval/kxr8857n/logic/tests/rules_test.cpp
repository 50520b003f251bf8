// The KXR8857-N rules over the KXR8857 model: tone table, synthesizer rule,
// Do Fine Cal.
#include <gtest/gtest.h>

#include <vector>

#include "kxr8857n/rules.h"

namespace {

using kxr8857::F;
using kxr8857::Kxr8857Fields;

// The members stand in the order upper, lower, dwell, and the braced expectations below rely on
// it. IfCalBoxes runs dwell, upper, lower instead, so the two kinds of list can't be swapped.
struct Tones {
    std::uint32_t upper, lower, dwell;
    bool operator==(const Tones&) const = default;
};
Tones tonesOf(const Kxr8857Fields& f)
{
    return {f.value(F::R6UpperTone), f.value(F::R6LowerTone), f.value(F::R6DwellTime)};
}

TEST(ToneRule, FollowsTheListIndexAndTheCrystal)
{
    struct Case {
        float crystal;
        int index;
        Tones want;
    };
    // Each divide is the crystal over the row's tone in kHz, rounded to nearest: 19680 / 232.6 =
    // 84.6 gives 85, 19680 / 156.2 = 125.99 gives 126, and 19680 / 158.8 = 123.9 gives 124.
    const Case cases[] = {
        {19.68f, 0, {85, 126, 80}}, {19.68f, 1, {85, 124, 80}}, {19.68f, 2, {83, 126, 80}},
        {10.0f, 2, {42, 64, 80}},   {10.0f, 0, {43, 64, 80}},   {39.9f, 1, {172, 251, 80}},
        // 23.8 MHz: 100 exactly from 238; the other quotients are not near a half.
        {23.8f, 2, {100, 152, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.crystal << " MHz, index " << c.index);
        Kxr8857Fields f(kxr8857n::layout());
        // The dwell already powers on at 80, so it is moved to 5 first; otherwise a rule that
        // never wrote the dwell would still pass.
        f.set(F::R6DwellTime, 5);
        const auto r = kxr8857::applyIfbwToneRule(kxr8857n::toneTable(), c.index, c.crystal, f);
        EXPECT_TRUE(r.applied);
        EXPECT_TRUE(r.messages.empty());
        EXPECT_EQ(tonesOf(f), c.want);
    }
}

// Every register's power-on word: the KXR8857's but for the register 3 top
// field (13) and the register 6 tone divides and dwell.
TEST(NModel, PowerOnWords)
{
    const Kxr8857Fields f(kxr8857n::layout());
    // The position in the array is the register number, which is also the low four bits of each
    // word: the entry for register 9 ends in 9, the one for register 10 in A.
    const std::uint32_t words[16] = {
        0x09616A30u, 0x00535001u, 0x00A5D082u,
        0x371480A3u,  // R3: top field 13
        0x80556214u, 0x00003155u,
        0x0A0A6FC6u,  // R6: lower tone 126, upper tone 83, dwell 80
        0x00000007u, 0x00000008u, 0x000231E9u,
        0x3296354Au,  // R10: KI 11 as in the KXR8857
        0x0000003Bu, 0x0000010Cu, 0x0000000Du, 0x0000000Eu, 0x0000000Fu,
    };
    for (int reg = 0; reg < 16; ++reg)
        EXPECT_EQ(f.word(reg), words[reg]) << "R" << reg;
}

TEST(ToneRule, PowerOnValuesAreTheRulesAtThePowerOnCrystal)
{
    Kxr8857Fields f(kxr8857n::layout());
    EXPECT_EQ(f.word(6), 0xA0A6FC6u);
    // The top field starts at bit 26, so shifting the word down leaves it alone: 0x371480A3 >> 26
    // is 13.
    EXPECT_EQ(f.word(3) >> 26, 13u);
    // Index 2 at 19.68 MHz gives 19680 / 238 = 82.7, so 83, with 126 and dwell 80. These equal the
    // power-on values, so the word must come out unchanged.
    kxr8857::applyIfbwToneRule(kxr8857n::toneTable(), 2, 19.68f, f);
    EXPECT_EQ(f.word(6), 0xA0A6FC6u);
}

TEST(ToneRule, AnIndexWithoutARowChangesNothing)
{
    // The table has rows 0 to 2, so this takes one index just below, one just above and one far
    // above. The outcome is silent: not applied, and no message either.
    for (int index : {-1, 3, 99}) {
        Kxr8857Fields f(kxr8857n::layout());
        // With the dwell at 5, the expected 83, 126, 5 shows that not even the table's common
        // dwell is written when no row matches.
        f.set(F::R6DwellTime, 5);
        const auto r = kxr8857::applyIfbwToneRule(kxr8857n::toneTable(), index, 19.68f, f);
        EXPECT_FALSE(r.applied);
        EXPECT_TRUE(r.messages.empty());
        EXPECT_EQ(tonesOf(f), (Tones{83, 126, 5}));
    }
}

// From about 39.91 MHz the 9 and 18.5 kHz lower divide is 256: it would
// spill into the upper divide's bits.
TEST(ToneRule, ADivideBeyondItsFieldIsRefusedWhole)
{
    // Rows 0 and 2 share the 156.2 kHz lower tone: 39950 / 156.2 = 255.8 rounds to 256, one more
    // than 8 bits hold.
    for (int index : {0, 2}) {
        Kxr8857Fields f(kxr8857n::layout());
        f.set(F::R6DwellTime, 5);
        // The upper divide and the dwell would fit by themselves, so comparing the whole word
        // shows that a refusal of the lower divide holds back the other two as well.
        const std::uint32_t before = f.word(6);
        const auto r = kxr8857::applyIfbwToneRule(kxr8857n::toneTable(), index, 39.95f, f);
        EXPECT_FALSE(r.applied);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].kind, kxeval::MessageKind::Refusal);
        EXPECT_NE(r.messages[0].text.find("The value 256 does not fit"), std::string::npos) << r.messages[0].text;
        EXPECT_EQ(f.word(6), before);
    }
    // Row 1 divides by 158.8 kHz instead, and 39950 / 158.8 = 251.6 gives 252, within the 255
    // limit at the same crystal.
    Kxr8857Fields f(kxr8857n::layout());
    EXPECT_TRUE(kxr8857::applyIfbwToneRule(kxr8857n::toneTable(), 1, 39.95f, f).applied) << "158.8 still fits";
}

TEST(SynthRule, CalculateLeavesTonesAndAfcScalingAlone)
{
    Kxr8857Fields f(kxr8857n::layout());
    // 300 differs from the 839 that the KXR8857 rule computes below, so finding it afterwards
    // proves the scaling was not touched.
    f.set(F::R10AfcScaling, 300);
    kxr8857::SharedValues v;
    const auto r = kxr8857::calculateSynth({"869.5", "10", "10"}, f, v, kxr8857n::synthRule());
    EXPECT_TRUE(r.dividersStored);
    // The dividers are still worked out: a 10 MHz crystal at a 10 MHz PFD needs R = 1.
    EXPECT_EQ(f.value(F::R1R), 1u);
    EXPECT_EQ(tonesOf(f), (Tones{83, 126, 80}));
    EXPECT_EQ(f.value(F::R10AfcScaling), 300u);
    // The KXR8857 rule sets both from the same entries.
    Kxr8857Fields k(kxr8857n::layout());
    // Fresh fields and fresh shared values keep the first calculation from influencing this one.
    kxr8857::SharedValues kv;
    kxr8857::calculateSynth({"869.5", "10", "10"}, k, kv);
    EXPECT_EQ(k.value(F::R6UpperTone), 38u);
    EXPECT_EQ(k.value(F::R6LowerTone), 76u);
    EXPECT_EQ(k.value(F::R10AfcScaling), 839u);
}

TEST(SynthRule, KeepsTheKxr8857BandsAndMessages)
{
    Kxr8857Fields f(kxr8857n::layout());
    kxr8857::SharedValues v;
    auto r = kxr8857::calculateSynth({"600", "19.68", "19.68"}, f, v, kxr8857n::synthRule());
    ASSERT_FALSE(r.messages.empty());
    EXPECT_NE(r.messages.back().text.find("Please consult the KXR8857 datasheet"), std::string::npos);
    // The external inductor bit selects another band check, so the same fields now answer an
    // unreachable channel with a different message.
    f.set(F::R1ExternalInductor, 1);
    r = kxr8857::calculateSynth({"700", "19.68", "19.68"}, f, v, kxr8857n::synthRule());
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages.back().text,
              "Cannot acheive specified RF Channel Frequency. Refer to KXR8857 datasheet for RF Frequency limits");
}

// Do Fine Cal over a recording of the writes.
class FineCal : public ::testing::Test {
protected:
    // The lambdas hold this, so the ports must not outlive the fixture. They read reach when a
    // write happens, so a test may change it beforehand.
    kxr8857::CalibrationPorts ports()
    {
        kxr8857::CalibrationPorts p;
        p.assemble = [this] { ++assembled; };
        // The word is taken at the moment of the write, so the tests see what was sent even if the
        // fields change later.
        p.write = [this](std::uint8_t sel) {
            writes.push_back(sel);
            words.push_back(f.word(sel));
            return reach;
        };
        p.pause = [] {};
        p.setRawText = [](const std::string&) {};
        return p;
    }
    Kxr8857Fields f{kxr8857n::layout()};
    std::vector<int> writes;
    std::vector<std::uint32_t> words;
    int assembled = 0;
    bool reach = true;
};

TEST_F(FineCal, WritesRegister6ThenRegister5WithTheBoxes)
{
    // A lower divide above 127 is no reason to refuse on this chip.
    const auto r = kxr8857n::fineCalibration({"100", "85", "200"}, f, ports());
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.caption, "Fine Cal");
    EXPECT_EQ(writes, (std::vector<int>{6, 5}));
    // Dwell sits at bit 21, the upper divide at 13, the lower at 5, the fine cal bit at 4 and the
    // register address at the bottom, together 0x0C8AB916. Since this is the first recorded word,
    // the boxes and the bit must be in the fields before register 6 is written.
    EXPECT_EQ(words[0], 100u << 21 | 85u << 13 | 200u << 5 | 1u << 4 | 6u);
    EXPECT_EQ(f.value(F::R5IfCalEnable), 1u);
}

TEST_F(FineCal, EveryBadBoxIsNamedAndNothingIsWritten)
{
    struct Case {
        kxr8857::IfCalBoxes boxes;
        std::vector<std::string> messages;
    };
    // Messages come in box order: dwell, upper, lower. The last case has three bad boxes of two
    // kinds, which shows that checking goes on after the first failure and that an empty box
    // counts as no number rather than as 0.
    const Case cases[] = {
        {{"128", "85", "126"}, {"IF Cal Dwell Time outside of limits"}},
        {{"80", "300", "126"}, {"IF Cal Upper Tone Divide outside of limits"}},
        {{"80", "85", "-1"}, {"IF Cal Lower Tone Divide outside of limits"}},
        {{"", "abc", "256"},
         {"IF Cal Dwell Time is not a number", "IF Cal Upper Tone Divide is not a number",
          "IF Cal Lower Tone Divide outside of limits"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxes.dwell + "/" + c.boxes.upper + "/" + c.boxes.lower);
        writes.clear();
        // The cases share one set of fields, so both words are taken again for each case; register
        // 5 is included because the IF filter cal bit lives there.
        const std::uint32_t r6 = f.word(6), r5 = f.word(5);
        const auto r = kxr8857n::fineCalibration(c.boxes, f, ports());
        EXPECT_FALSE(r.ran);
        EXPECT_FALSE(r.caption);
        std::vector<std::string> texts;
        for (const auto& m : r.messages)
            texts.push_back(m.text);
        EXPECT_EQ(texts, c.messages);
        EXPECT_TRUE(writes.empty());
        EXPECT_EQ(f.word(6), r6);
        EXPECT_EQ(f.word(5), r5);
    }
}

TEST_F(FineCal, NoCaptionWhenTheWritesDidNotReachTheBoard)
{
    reach = false;
    const auto r = kxr8857n::fineCalibration({"80", "83", "126"}, f, ports());
    // ran tells that the boxes passed and the writes were tried, not that they arrived; the
    // missing caption and the message carry the failure.
    EXPECT_TRUE(r.ran);
    EXPECT_FALSE(r.caption);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "The fine calibration did not reach the board: writing register 6 and register 5 failed.");
}

}  // namespace
