/*
 * Checks how numeric colour values become Qt colours, and how a register caption shows by its
 * background whether its text has been written. A caption starts in the written colour, turns
 * green when showAssembled brings a different text, and returns when setWritten is called. The
 * expected system colours come from the running palette, so the tests hold under any theme.
 */
#include "kx/forms/colours.h"
#include "kx/forms/regcaption.h"
#include "qtapp.h"

#include <QPalette>

#include <gtest/gtest.h>

using namespace kx::forms;

namespace {

class CaptionTest : public ::testing::Test {
protected:
    void SetUp() override { test::app(); }
};

TEST_F(CaptionTest, ColourValuesMapToQtColours)
{
    const QPalette pal = QGuiApplication::palette();
    struct Case {
        std::uint32_t value;
        QColor expected;
    };
    // A set top bit selects a system colour by number; otherwise the bytes are blue, green, red
    // from the high end, so 0x00123456 gives red 0x56, green 0x34, blue 0x12.
    const Case cases[] = {
        {colour::LightGreen, QColor(0x80, 0xFF, 0x80)},  // &H00BBGGRR: red is the low byte
        {0x000000FFu, QColor(255, 0, 0)},
        {0x00FF0000u, QColor(0, 0, 255)},
        {0x00123456u, QColor(0x56, 0x34, 0x12)},
        {colour::Light3D, pal.color(QPalette::Midlight)},
        {colour::ButtonFace, pal.color(QPalette::Button)},
        {0x80000005u, pal.color(QPalette::Base)},
        {0x80000012u, pal.color(QPalette::ButtonText)},
        {0x800000FEu, pal.color(QPalette::Window)},  // unknown system colour
    };
    for (const auto &c : cases)
        EXPECT_EQ(vbColour(c.value), c.expected) << std::hex << c.value;
}

TEST_F(CaptionTest, ChangedCaptionTurnsPendingUntilWritten)
{
    RegisterCaption lbl;
    lbl.setText("ZZZZZZh");
    const QColor green(0x80, 0xFF, 0x80);
    const QColor written = vbColour(colour::Light3D);
    // If the theme's Midlight were this green, the two states would look alike and the checks
    // below would prove nothing.
    ASSERT_NE(green, written);
    EXPECT_EQ(lbl.backgroundColour(), written);

    EXPECT_TRUE(lbl.showAssembled("0x2B1480A3"));
    EXPECT_TRUE(lbl.isPending());
    EXPECT_EQ(lbl.backgroundColour(), green);
    EXPECT_EQ(lbl.text(), QStringLiteral("0x2B1480A3"));

    lbl.setWritten();
    EXPECT_EQ(lbl.backgroundColour(), written);
    // Assembling the same word again keeps the written colour ...
    EXPECT_FALSE(lbl.showAssembled("0x2B1480A3"));
    EXPECT_EQ(lbl.backgroundColour(), written);
    // ... and a pending caption stays pending until it is written.
    lbl.showAssembled("0x2B1480B3");
    // False means only that the text did not change; the caption is still pending.
    EXPECT_FALSE(lbl.showAssembled("0x2B1480B3"));
    EXPECT_EQ(lbl.backgroundColour(), green);
}

TEST_F(CaptionTest, ProgramMayWriteInTheButtonFaceColour)
{
    RegisterCaption lbl;
    lbl.setWrittenColour(colour::ButtonFace);
    lbl.showAssembled("0x1234");
    EXPECT_EQ(lbl.backgroundColour(), QColor(0x80, 0xFF, 0x80));
    lbl.setWritten();
    EXPECT_EQ(lbl.backgroundColour(), vbColour(colour::ButtonFace));
    // Without this flag a child widget's palette background is not filled in.
    EXPECT_TRUE(lbl.autoFillBackground());  // the colour is actually painted
}

}  // namespace
