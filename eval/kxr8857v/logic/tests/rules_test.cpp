// The KXR8857-V rules over the KXR8857 model: power-on words, the tone table
// (and where it parts from the -N's), and the external-VCO synthesizer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kx/conv.h"
#include "kxr8857n/rules.h"
#include "kxr8857v/rules.h"

namespace {

using kxr8857::F;
using kxr8857::Kxr8857Fields;

// The defaulted comparison lets one EXPECT_EQ check all three R6 values together, so a tone rule
// that gets one right and disturbs another still fails.
struct Tones {
    std::uint32_t upper, lower, dwell;
    bool operator==(const Tones&) const = default;
};
Tones tonesOf(const Kxr8857Fields& f)
{
    return {f.value(F::R6UpperTone), f.value(F::R6LowerTone), f.value(F::R6DwellTime)};
}

// Drops the message kind, so a comparison through this proves the wording and the number of
// messages but not whether they are refusals.
std::vector<std::string> texts(const kxeval::Messages& m)
{
    std::vector<std::string> out;
    for (const auto& x : m)
        out.push_back(x.text);
    return out;
}

TEST(KxR8857vModel, PowerOnWords)
{
    Kxr8857Fields f(kxr8857v::layout());
    // The same register 3 fields as the KXR8857's, plus 0x5C000000 in the top field.
    EXPECT_EQ(f.word(3), Kxr8857Fields(kxr8857::kxr8857Layout()).word(3) + 0x5C000000u);
    // 33 << 26 is 0x84000000. The 0x5C000000 added above is 23 << 26, so the KXR8857's own top
    // field must be 10.
    EXPECT_EQ(f.word(3) >> 26, 33u);
    EXPECT_EQ(f.value(F::R10Ki), 9u);
    // Every register's word from the field table's power-on values.
    const std::uint32_t words[16] = {
        0x09616A30u, 0x00535001u, 0x00A5D082u,
        0x871480A3u,  // R3: top field 33 (bits 26 and 31)
        0x80556214u, 0x00003155u,
        0x0A0A6FC6u,  // R6: lower tone 126, upper tone 83, dwell 80
        0x00000007u, 0x00000008u, 0x000231E9u,
        0x3292354Au,  // R10: KI 9
        0x0000003Bu, 0x0000010Cu, 0x0000000Du, 0x0000000Eu, 0x0000000Fu,
    };
    // The low four bits of each word are its register number. R6, for example, is 80 << 21 | 83 <<
    // 13 | 126 << 5 | 6 = 0x0A0A6FC6, so a changed power-on value shows up in exactly one word.
    for (int reg = 0; reg < 16; ++reg)
        EXPECT_EQ(f.word(reg), words[reg]) << "R" << reg;
}

TEST(KxR8857vToneRule, ItsOwnTableKeepsTheDwell)
{
    struct Case {
        float crystal;
        int index;
        Tones v;        // this program's divides
        std::uint32_t nUpper;  // the -N table's upper divide at the same point
    };
    const Case cases[] = {
        // At the power-on crystal both tables agree.
        {19.68f, 0, {85, 126, 5}, 85},
        {19.68f, 1, {85, 124, 5}, 85},
        {19.68f, 2, {83, 126, 5}, 83},
        // Where they part: 24000 / 231.6 = 103.63, / 232.6 = 103.18;
        // 35000 / 237.2 = 147.55, / 238 = 147.06.
        {24.0f, 0, {104, 154, 5}, 103},
        {24.0f, 1, {104, 151, 5}, 103},
        {35.0f, 2, {148, 224, 5}, 147},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.crystal << " MHz, index " << c.index);
        Kxr8857Fields f(kxr8857v::layout());
        // 5 differs from the power-on dwell of 80, so a rule that rewrote the dwell or put its
        // default back would be caught.
        f.set(F::R6DwellTime, 5);
        const auto r = kxr8857::applyIfbwToneRule(kxr8857v::toneTable(), c.index, c.crystal, f);
        EXPECT_TRUE(r.applied);
        EXPECT_EQ(tonesOf(f), c.v);
        // The -N table runs on its own field set, so neither result can leak into the other. Only
        // its upper divide is compared, because that is where the rows above part.
        Kxr8857Fields n(kxr8857n::layout());
        kxr8857::applyIfbwToneRule(kxr8857n::toneTable(), c.index, c.crystal, n);
        EXPECT_EQ(n.value(F::R6UpperTone), c.nUpper);
    }
}

// Rows 0 and 2 share the 156.2 kHz lower tone and both overflow. Row 1 is left out because 39910 /
// 158.8 = 251.3 still fits 8 bits.
TEST(KxR8857vToneRule, ALowerDivideOf256IsRefusedWhole)
{
    // 39910 / 156.2 = 255.5: rounds to 256, which would spill into the upper divide.
    for (int index : {0, 2}) {
        Kxr8857Fields f(kxr8857v::layout());
        // The whole word is kept, not just the lower divide, to prove that the upper divide, which
        // would have fitted, is not written on its own.
        const std::uint32_t r6 = f.word(6);
        const auto r = kxr8857::applyIfbwToneRule(kxr8857v::toneTable(), index, 39.91f, f);
        EXPECT_FALSE(r.applied);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].kind, kxeval::MessageKind::Refusal);
        EXPECT_EQ(f.word(6), r6);
    }
}

// Runs Calculate and the F steps on one set of fields and shared values. Both persist between
// calls inside a test, so a later call starts from what an earlier one stored; each test gets a
// fresh fixture.
class VSynth : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The entries and the expected captions are text with a decimal point, so the separator is
        // fixed here rather than left to the machine's settings.
        kx::SetDecimalSeparator('.');
        fields.set(F::R1ExternalInductor, 1);  // what the VCO list sets at start-up
    }
    void TearDown() override { kx::SetDecimalSeparator(0); }
    kxr8857::SynthResult calc(const char* rf, const char* pfd = "19.68", const char* crystal = "19.68")
    {
        return kxr8857::calculateSynth(kxr8857::SynthEntries{rf, pfd, crystal}, fields, values,
                                       kxr8857v::synthRule());
    }
    // Presses an F step with the N and F labels taken from the stored dividers, so calc() has to
    // succeed first. The PFD and crystal boxes are fixed at 19.68, which suits only a calc() made
    // with its default arguments.
    kxr8857::SynthResult step(bool up, const char* rf)
    {
        kxr8857::FracStepEntries e;
        e.boxes = {rf, "19.68", "19.68"};
        e.lblN = std::to_string(values.rawN);
        e.lblF = std::to_string(values.rawFrac);
        return kxr8857::stepFrac(up, e, fields, values, kxr8857v::synthRule());
    }
    Kxr8857Fields fields{kxr8857v::layout()};
    kxr8857::SharedValues values;
};

// Receive puts the synthesizer 0.1 MHz below the channel: 867.9 / 19.68 is 44 and a remainder of
// 1.98 MHz, and 1.98 / 19.68 x 32768 = 3296.8 rounds to 3297. With the divide-by-2 the synthesizer
// runs at twice the channel, so 433.92 is worked out from 867.84 and one F step moves the channel
// half as far. The VCO is twice the synthesizer in each case.
TEST_F(VSynth, WorkedExamplesWithTheDiagramBoxes)
{
    struct Case {
        const char* rf;
        bool rx, div2;
        int n, frac;
        const char* actual;
        const char* synth;
        const char* vco;
        const char* fstep;
    };
    const Case cases[] = {
        {"868", true, false, 44, 3297, "868.000132 MHz", "867.900132 MHz", "1735.800264 MHz", "Fstep = 600.59 Hz"},
        {"868", false, false, 44, 3463, "867.999829 MHz", "867.999829 MHz", "1735.999658 MHz", "Fstep = 600.59 Hz"},
        {"433.92", false, true, 44, 3197, "433.920037 MHz", "867.840073 MHz", "1735.680146 MHz",
         "Fstep = 300.29 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rf);
        fields.set(F::R0Rx, c.rx ? 1 : 0);
        fields.set(F::R1RfDivideBy2, c.div2 ? 1 : 0);
        const auto r = calc(c.rf);
        // The streamed text is evaluated only when the check fails, so indexing the first message
        // is never done on an empty list.
        EXPECT_TRUE(r.messages.empty()) << texts(r.messages)[0];
        EXPECT_EQ(values.rawN, c.n);
        EXPECT_EQ(values.rawFrac, c.frac);
        EXPECT_EQ(r.display.actualChannel, c.actual);
        EXPECT_EQ(r.display.synthesizer, c.synth);
        EXPECT_EQ(r.display.fstep, c.fstep);
        EXPECT_FALSE(r.display.noteVisible.has_value()) << "no note on the divide-by-2";
        // A fatal check, because the lines below dereference pll.
        ASSERT_TRUE(r.display.pll);
        EXPECT_EQ(r.display.pll->vco, c.vco);
        EXPECT_EQ(r.display.pll->synth, c.synth);
        EXPECT_EQ(r.display.pll->crystal, "19.680000 MHz");
        EXPECT_EQ(r.display.pll->pfd, "19.68000 MHz");
        EXPECT_EQ(r.display.pll->r, "1");
        EXPECT_EQ(r.display.pll->n, std::to_string(c.n));
        EXPECT_EQ(r.display.pll->loHidden, !c.rx);
    }
}

TEST_F(VSynth, RangeEndsAreOutsideAndTheTonesStillFollowTheStoredCrystal)
{
    const char* const cannot =
        "Cannot acheive specified RF Channel Frequency. Refer to KXR8857-V datasheet for RF Frequency limits";
    struct Case {
        const char* rf;
        bool div2;
    };
    for (const Case& c : {Case{"480", true}, Case{"70", true}, Case{"960", false}, Case{"150", false}}) {
        SCOPED_TRACE(c.rf);
        fields.set(F::R1RfDivideBy2, c.div2 ? 1 : 0);
        fields.set(F::R6UpperTone, 1);  // put back from the crystal in force
        const std::uint32_t r0 = fields.word(0);
        // A PFD and crystal unlike those in force, so a refused call that stored them would show.
        // The tone must come from the stored crystal, 19680 / 237.2 = 82.97 or 83, where the typed
        // 30 MHz would give 126.
        const auto r = calc(c.rf, "10", "30");
        EXPECT_EQ(texts(r.messages), std::vector<std::string>{cannot});
        EXPECT_EQ(fields.word(0), r0);
        EXPECT_EQ(values.crystalMHz, 19.68f);
        EXPECT_EQ(fields.value(F::R6UpperTone), 83u);
    }
    // Just inside the upper ends the same call succeeds, so the refusals above come from the
    // limits and not from the fixture's state.
    fields.set(F::R1RfDivideBy2, 1);
    EXPECT_TRUE(calc("479.9").messages.empty());
    fields.set(F::R1RfDivideBy2, 0);
    EXPECT_TRUE(calc("959.9").messages.empty());
}

// With a 24 MHz crystal, row 2 gives 24000 / 237.2 = 101.2 and 24000 / 156.2 = 153.7, hence 101
// and 154. The table has three rows, and a field value of 3 is expected to give the same tones as
// row 2. The dwell stays at its power-on 80.
TEST_F(VSynth, CalculateSetsTheTonesByTheBandwidthFieldThenTheAfcScaling)
{
    struct Case {
        std::uint32_t ifbw;
        Tones want;
    };
    for (const Case& c : {Case{0, {104, 154, 80}}, Case{1, {104, 151, 80}}, Case{2, {101, 154, 80}},
                          Case{3, {101, 154, 80}}}) {
        SCOPED_TRACE(c.ifbw);
        fields.set(F::R4IfBandwidth, c.ifbw);
        const auto r = calc("868", "24", "24");
        EXPECT_TRUE(r.messages.empty());
        EXPECT_EQ(tonesOf(fields), c.want);
        EXPECT_EQ(fields.value(F::R10AfcScaling), 350u);  // 2^24 x 500 / 24e6 = 349.5
    }
}

TEST_F(VSynth, ALowerToneOf256RefusesTheWholeCalculation)
{
    // Row 2 has the 156.2 kHz lower tone: 39950 / 156.2 = 255.8 rounds to 256, one more than the
    // field holds.
    fields.set(F::R4IfBandwidth, 2);
    const Kxr8857Fields before = fields;
    const kxr8857::SharedValues valuesBefore = values;
    const auto r = calc("868", "39.95", "39.95");
    ASSERT_FALSE(r.messages.empty());
    // The refusal is looked for at the end of the list because other messages may come first: 868
    // / 39.95 also gives an N of 21, under the minimum of 23.
    EXPECT_EQ(r.messages.back().kind, kxeval::MessageKind::Refusal);
    EXPECT_NE(r.messages.back().text.find("not changed"), std::string::npos);
    EXPECT_FALSE(r.dividersStored);
    // These registers take the results of a calculation, among them the fraction in R0, the tones
    // in R6 and the AFC scaling in R10. All must be untouched, or the chip settings would mix old
    // and new values.
    for (int reg : {0, 1, 6, 10})
        EXPECT_EQ(fields.word(reg), before.word(reg)) << "R" << reg;
    EXPECT_EQ(values.crystalMHz, valuesBefore.crystalMHz);
    EXPECT_EQ(values.rawN, valuesBefore.rawN);
}

TEST_F(VSynth, TheCrystalBoxOnTheDiagramShowsTheDigitsTyped)
{
    // 19.2 is not exact in single precision; the box shows the crystal as typed.
    const auto r = calc("868", "19.2", "19.2");
    ASSERT_TRUE(r.display.pll);
    // The nearest single-precision value is about 19.20000076, which would print as 19.200001 with
    // six decimals.
    EXPECT_EQ(r.display.pll->crystal, "19.200000 MHz");
    EXPECT_EQ(r.display.pll->pfd, "19.20000 MHz");
}

TEST_F(VSynth, EntriesAndDividersThatCannotBeUsedAreRefused)
{
    struct Case {
        const char *rf, *pfd, *crystal;
    };
    // A PFD of 0; an N of 360 beyond its 8 bits.
    for (const Case& c : {Case{"868", "0", "19.68"}, Case{"900", "2.5", "2.5"}}) {
        SCOPED_TRACE(c.pfd);
        // Copied inside the loop, so each case is judged against the state it started from.
        const Kxr8857Fields before = fields;
        const auto r = calc(c.rf, c.pfd, c.crystal);
        ASSERT_FALSE(r.messages.empty());
        EXPECT_EQ(r.messages.back().kind, kxeval::MessageKind::Refusal);
        EXPECT_FALSE(r.dividersStored);
        for (int reg : {0, 1, 6, 10})
            EXPECT_EQ(fields.word(reg), before.word(reg)) << "R" << reg;
    }
}

// A small N only draws a message: 169.4 x 2 / 19.68 is about 17.2, and 17 is stored all the same.
TEST_F(VSynth, SmallNAndTheIntegerMultiple)
{
    fields.set(F::R1RfDivideBy2, 1);
    const auto small = calc("169.4");
    EXPECT_EQ(values.rawN, 17);
    ASSERT_EQ(small.messages.size(), 1u);
    EXPECT_EQ(small.messages[0].text.rfind("Minimum N divide is 23.", 0), 0u);
    fields.set(F::R1RfDivideBy2, 0);
    // A PFD that does not divide the crystal is replaced: 19.68 / 9 = 2.19 gives an R of 2, and
    // the box is rewritten as 19.68 / 2 = 9.84.
    const auto nine = calc("868", "9");
    EXPECT_EQ(values.rawR, 2);
    EXPECT_EQ(nine.display.pfdBox, "9.84000");
}

TEST_F(VSynth, FStepsWorkTheChannelOutOnlyWithin80To960MHz)
{
    // Transmit has no offset between channel and synthesizer, so 868 stores the fraction 3463. One
    // step up gives 865.92 + 3464 x 19.68 / 32768 = 868.000430.
    fields.set(F::R0Rx, 0);
    ASSERT_TRUE(calc("868").messages.empty());
    const auto inside = step(true, "868.000000");
    EXPECT_EQ(values.rawFrac, 3464);
    EXPECT_EQ(inside.display.rfBox, "868.000430");
    EXPECT_EQ(inside.display.actualChannel, "868.000430 MHz");
    EXPECT_FALSE(inside.display.fstep.has_value()) << "the Fstep label is left alone";

    // Divide-by-2 on, a channel between 70 and 80 MHz: the fraction still
    // steps into the fields, the channel labels keep their values.
    fields.set(F::R1RfDivideBy2, 1);
    calc("75");  // N 7: stored, with the small-N message
    ASSERT_EQ(values.rawN, 7);
    // 75 x 2 = 150 leaves 12.24 MHz above 7 x 19.68, a fraction of 20380; the step down must then
    // store 20379.
    const std::int32_t frac = values.rawFrac;
    const auto outside = step(false, "75.000000");
    EXPECT_TRUE(outside.messages.empty() || outside.messages[0].text.rfind("Minimum N", 0) == 0);
    EXPECT_EQ(values.rawFrac, frac - 1);
    EXPECT_EQ(fields.value(F::R0Frac), static_cast<std::uint32_t>(frac - 1));
    EXPECT_EQ(outside.display.lblF, std::to_string(frac - 1));
    // An empty optional means the label is left as it is, which differs from an empty text that
    // would clear it.
    EXPECT_FALSE(outside.display.actualChannel.has_value());
    EXPECT_FALSE(outside.display.rfBox.has_value());
    ASSERT_TRUE(outside.display.pll);
    EXPECT_EQ(outside.display.pll->synth, "75.000000 MHz");
    EXPECT_EQ(outside.display.pll->vco, "150.000000 MHz");
}

}  // namespace
