/*
 * Checks how register words become caption text and when a caption is marked as waiting to be
 * written. Assembly builds each word from the fields, compares its text with the caption and sets
 * pending on a change. It never clears the mark, so the tests do that themselves to stand for a
 * write.
 */
#include <gtest/gtest.h>

#include "kxr8857/captions.h"
#include "kxr8857/dispatcher.h"
#include "kxr8857/kxr8857_layout.h"

namespace kxr8857 {
namespace {

TEST(Captions, TextRule) {
    struct Case {
        std::uint32_t word;
        const char* text;
    };
    // Hex is padded to at least five digits and longer words keep all of theirs: 0x10C becomes
    // 0x0010C.
    const Case cases[] = {
        {0x80556214u, "0x80556214"}, {0x0000000Fu, "0x0000F"}, {0x0000010Cu, "0x0010C"},
        {0x0000003Bu, "0x0003B"},    {0x00010000u, "0x10000"}, {0xFFFFFFFFu, "0xFFFFFFFF"},
        {0x2B1480A3u, "0x2B1480A3"}, {0x000A0000u, "0xA0000"},
    };
    for (const auto& c : cases) EXPECT_EQ(captionText(c.word), c.text);
}

TEST(Captions, PadHex4AndHexTextToValue) {
    const std::pair<std::uint32_t, const char*> pads[] = {{0, "0000"}, {255, "00FF"}, {4095, "0FFF"}, {4096, "1000"}};
    for (const auto& [v, t] : pads) EXPECT_EQ(padHex4(v), t);
    // A character that is not a hex digit adds nothing, so "G1" is 1, and very long text stops at
    // about 2 to the power 64.
    const std::pair<const char*, double> hex[] = {{"2AA", 682}, {"G1", 1}, {"", 0}, {"ff", 255}, {"FFFFFFFF", 4294967295.0}};
    for (const auto& [t, v] : hex) EXPECT_EQ(hexTextToValue(t), v) << t;
    EXPECT_EQ(hexTextToValue(std::string(300, 'F')), 1.84467440737096E+19);
}

class Assembly : public ::testing::Test {
protected:
    RegisterModel m{kxr8857Layout()};
};

TEST_F(Assembly, FirstAssemblyMarksEveryCaptionPendingButR15) {
    // An arbitrary selector shows that assembly resets it to 0.
    m.selector = 42;
    assembleRegisters(m);
    EXPECT_EQ(m.selector, 0);
    EXPECT_EQ(m.display.captions[3].text, "0x2B1480A3");
    EXPECT_EQ(m.display.captions[15].text, "0x0000F");
    for (int r : kAssemblyOrder) EXPECT_EQ(m.display.captions[static_cast<std::size_t>(r)].pending, r != 15) << r;
    EXPECT_EQ(m.display.captions[7].text, kDesignCaption);
}

TEST_F(Assembly, UnchangedCaptionsKeepTheirColour) {
    assembleRegisters(m);
    m.display.captions[2].pending = false;  // as if written
    assembleRegisters(m);
    EXPECT_FALSE(m.display.captions[2].pending);
    EXPECT_TRUE(m.display.captions[0].pending);  // still green until written
    ASSERT_TRUE(m.fields.set(F::R2PaLevel, 10));
    assembleRegisters(m);
    EXPECT_TRUE(m.display.captions[2].pending);
}

TEST_F(Assembly, R6ChangeMarksR5OnlyWithFineCalEnabled) {
    for (bool fineCal : {false, true}) {
        RegisterModel model{kxr8857Layout()};
        ASSERT_TRUE(model.fields.set(F::R6FineCalEnable, fineCal ? 1 : 0));
        assembleRegisters(model);
        // Clearing the marks leaves only those set by the second assembly.
        for (auto& c : model.display.captions) c.pending = false;
        ASSERT_TRUE(model.fields.set(F::R6DwellTime, 41));
        assembleRegisters(model);
        EXPECT_TRUE(model.display.captions[6].pending);
        EXPECT_EQ(model.display.captions[5].pending, fineCal);
        EXPECT_FALSE(model.display.captions[4].pending);
    }
}

}  // namespace
}  // namespace kxr8857
