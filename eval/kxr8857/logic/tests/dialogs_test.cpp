// Label texts of the MUXOUT, clock-out and bias dialogs, the PA test write
// sequences and the printed front panel's size.
#include <gtest/gtest.h>

#include <string>

#include "kxr8857/dialogs.h"

namespace {

using namespace kxr8857;

// A single, as in the program's own values; the labels depend on the digits a single shows.
constexpr float kCrystal = 19.68f;

struct TurnCase {
    std::uint32_t field;
    std::string text;
};

// Position n divides by 2n: 19.68 / 6 = 3.28, and 19.68 / 30 = 0.656 is shown as 0.66. Position 0
// means off and must be caught before the division.
TEST(ClockOut, TurnedShowsCrystalOverTwicePositionWithBlank)
{
    const TurnCase cases[] = {
        {0, "OFF"}, {1, "9.84 MHz"}, {2, "4.92 MHz"}, {3, "3.28 MHz"}, {15, "0.66 MHz"},
    };
    for (const TurnCase& c : cases)
        EXPECT_EQ(clockOutFrequency(kCrystal, c.field), c.text) << c.field;
}

// The dialog's first frequency label has no blank before the unit, unlike the label after a turn,
// so the two texts cannot share one formatter unchanged.
TEST(ClockOut, OpeningShowsCrystalAndFrequencyWithoutBlank)
{
    const ClockOutLoad on = clockOutOnLoad(kCrystal, 1);
    EXPECT_EQ(on.crystal, "19.680 MHz");
    EXPECT_EQ(on.frequency, "9.84MHz");
    EXPECT_EQ(on.position, 1);

    const ClockOutLoad off = clockOutOnLoad(kCrystal, 0);
    EXPECT_EQ(off.frequency, "OFF");
    EXPECT_EQ(off.position, 0);
    EXPECT_EQ(clockOutOnLoad(kCrystal, 15).frequency, "0.66MHz");
    EXPECT_EQ(clockOutOnLoad(kCrystal, 15).position, 15);
    // 19.6805 as a single is 19.68049...: shown as "19.6805" it rounds up.
    EXPECT_EQ(clockOutOnLoad(19.6805f, 1).crystal, "19.681 MHz");
}

// The caption is the ratio itself, twice the position, so 15 gives 30.
TEST(ClockOut, CaptionsNameTheDivideRatio)
{
    EXPECT_EQ(clockOutCaption(0), "OFF");
    EXPECT_EQ(clockOutCaption(1), "2");
    EXPECT_EQ(clockOutCaption(15), "30");
}

struct VcoBiasCase {
    int v;
    std::string current;
    std::string setting;
};

// The current is 0.25 mA x (v + 1): 9 gives 2.5 mA and 15 gives 4 mA, without trailing zeros.
TEST(Bias, VcoBiasLabelsOverTheWholeSlider)
{
    const VcoBiasCase cases[] = {
        {0, "0.25 mA", "Setting 0"}, {3, "1 mA", "Setting 3"},    {9, "2.5 mA", "Setting 9"},
        {10, "2.75 mA", "Setting 10"}, {15, "4 mA", "Setting 15"},
    };
    for (const VcoBiasCase& c : cases) {
        EXPECT_EQ(vcoBiasCurrentLabel(c.v), c.current) << c.v;
        EXPECT_EQ(vcoBiasSettingLabel(c.v), c.setting) << c.v;
    }
}

struct SmallSliderCase {
    int v;
    std::string adjustOpen;
    std::string adjustMoved;
    std::string xtal;
    std::string pa;
};

// The crystal bias is 20 + 5v uA and the PA bias 5 + 2v uA, so position 3 gives 35 and 11. Leading
// blanks and the double blank after a move are part of the expected text.
TEST(Bias, TwoBitSliderLabels)
{
    const SmallSliderCase cases[] = {
        {0, "Setting 0", "Setting  0", " 20uA", " 5uA"},
        {2, "Setting 2", "Setting  2", " 30uA", " 9uA"},
        {3, "Setting 3", "Setting  3", " 35uA", " 11uA"},
    };
    for (const SmallSliderCase& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(vcoAdjustLoadLabel(c.v), c.adjustOpen);
        EXPECT_EQ(vcoAdjustLabel(c.v), c.adjustMoved);
        EXPECT_EQ(xtalBiasLabel(c.v), c.xtal);
        EXPECT_EQ(paBiasLabel(c.v), c.pa);
    }
}

// A step is the enable value and whether a pause follows the write. On-then-off begins with a
// write of 0, so the on phase starts from a known state, and ends without a pause.
TEST(PaTest, WriteSequences)
{
    using S = std::vector<PaStep>;
    EXPECT_EQ(paTestSteps(kxtrx::PaTest::On), (S{{1, false}}));
    EXPECT_EQ(paTestSteps(kxtrx::PaTest::Off), (S{{0, false}}));
    EXPECT_EQ(paTestSteps(kxtrx::PaTest::OnThenOff), (S{{0, true}, {1, true}, {0, false}}));
    // Ten writes alternate from 0 to 1, so the sequence ends with the PA enabled.
    const S five = paTestSteps(kxtrx::PaTest::OnOffFiveTimes);
    ASSERT_EQ(five.size(), 10u);
    for (std::size_t i = 0; i < five.size(); ++i) {
        EXPECT_EQ(five[i].enable, i % 2 == 0 ? 0 : 1) << i;
        EXPECT_TRUE(five[i].pauseAfter) << i;
    }
}

// The list position is written to the register as it stands, so reordering or inserting an entry
// would change the ramp that gets programmed.
TEST(PaTest, RampListIndexIsTheField)
{
    const auto& items = paRampItems();
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0], "No Ramp");
    EXPECT_EQ(items[3], "1 x Bit period");
    EXPECT_EQ(items[7], "16 x Bit period");
}

struct SizeCase {
    double formW, formH, printable;
    PrintSize expected;
};

// Only the page width is passed in: the height follows the same scale and is not checked against
// the page. 1000 x 750 on 800 scales by 0.8 to 800 x 600.
TEST(Print, PanelKeepsItsSizeUnlessWiderThanThePage)
{
    const SizeCase cases[] = {
        {800, 600, 1000, {800, 600}},   // fits: drawn at its own size, never enlarged
        {800, 600, 800, {800, 600}},    // exactly the page width
        {1000, 750, 800, {800, 600}},   // scaled to the page width
        {1000, 333, 500, {500, 166}},   // 166.5: ties to even
        {1000, 335, 500, {500, 168}},   // 167.5: ties to even
        {0, 600, 800, {0, 0}},          // nothing to draw
        {800, 600, 0, {0, 0}},          // no printable area
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(printSize(c.formW, c.formH, c.printable), c.expected)
            << c.formW << "x" << c.formH << " on " << c.printable;
}

}  // namespace
