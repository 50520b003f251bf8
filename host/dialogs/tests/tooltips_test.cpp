/*
 * Checks the help texts, their display time and their line wrapping as plain string functions,
 * without a window or a Qt application. ToolTipText gives the text for a control id,
 * ToolTipDelayMs derives a time from its length, and WrapToWidth breaks it into lines using a
 * width function passed in by the caller. The tests pass a fixed-width measure, so the results do
 * not depend on installed fonts. Several tests feed the real help texts through the other two
 * functions, so a change of wording can alter the expected numbers here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hostdlg/tooltips.h"

namespace hostdlg {
namespace {

TEST(ToolTipText, SampleOfTheHelpTexts)
{
    struct Case {
        int id;
        const char* text;
    };
    const Case cases[] = {
        {1004, "Opens the protocol configuration window."},
        {1092, "Erase EEPROM word to all 1s."},
        {1053, "Length of sync word in bytes.\nValues allowed are 2 or 3."},
        {1088,
         "BYTE address (in hex) of the target EEPROM data WORD.\n(Note that EEPROM words fall on "
         "byte addresses that are multiples of 4.)\nAddresses are valid in the range 0x00 to 0xFC "
         "and non-multiples of 4 will be rounded down."},
        {1042,
         "Carrier Sense Multiple Access\n(Clear Channel Assessment / Listen Before Tx)\n\nWhen "
         "enabled, the protocol checks that the channel is clear before transmitting.\n(Also see "
         "PHY settings for RSSI threshold and CCA)."},
        {1403, "Chip type selection.\n(This also modifies the behaviour of any chip-dependent "
               "controls in this dialog.)"},
        {1466, "This is needed when the link quality is so bad that the last PER test packet is "
               "not received. The user should click this after the last PER packet is *known* to "
               "have been sent."},
        {1470, "Modulation type (defined in R2)."},
    };
    for (const Case& c : cases) EXPECT_EQ(ToolTipText(c.id), c.text) << c.id;
}

TEST(ToolTipText, ControlsWithoutTextShowNone)
{
    // Apart from unknown ids such as 9999, the list holds ids of real controls that show only a
    // value. They must give an empty text, which callers take to mean no tip.
    for (int id : {0, 1, 2, 101, 1001, 1023, 1404, 1456, 1460, 1461, 1462, 1464, 9999})
        EXPECT_TRUE(ToolTipText(id).empty()) << id;
}

TEST(ToolTipText, BackslashesOfTheDataHelpAreSingle)
{
    const std::string_view text = ToolTipText(1006);
    // The exact size guards against doubled backslashes, which would each add a character. In the
    // searches below, a pair of backslashes in the source stands for one in the text.
    EXPECT_EQ(text.size(), 356u);
    EXPECT_NE(text.find("the \\ escape character"), std::string_view::npos);
    EXPECT_NE(text.find(" \\n \\r or \\xAB (equates"), std::string_view::npos);
}

TEST(ToolTipDelay, TwoSecondsPlus35MsPerCharacter)
{
    // 356 characters times 35 is 12460, plus 2000 makes 14460. The 28 characters of the next text
    // give 980 and so 2980. A change in the length of either text changes these numbers.
    EXPECT_EQ(ToolTipDelayMs(ToolTipText(1006)), 14460);
    EXPECT_EQ(ToolTipDelayMs(ToolTipText(1092)), 2980);
    EXPECT_EQ(ToolTipDelayMs(""), 2000);
}

// Every character 7 pixels wide.
int Fixed(std::string_view s) { return static_cast<int>(s.size()) * 7; }

TEST(WrapToWidth, BreaksAtBlanksKeepsLineBreaksAndLosesNoWord)
{
    // At 7 pixels a character, 42 characters are 294 pixels and fit, while 43 are 301 and do not.
    for (int id : {1006, 1040, 1046, 1467, 1008}) {
        const std::string_view text = ToolTipText(id);
        const std::string wrapped = WrapToWidth(text, 300, Fixed);
        std::size_t start = 0;
        // The bound includes the size itself, so an empty last line is visited too. The loop still
        // ends, because start then moves one past the size.
        while (start <= wrapped.size()) {
            std::size_t end = wrapped.find('\n', start);
            if (end == std::string::npos) end = wrapped.size();
            const std::string_view line = std::string_view(wrapped).substr(start, end - start);
            // Only a line that still has a blank could have been broken further, so a single long
            // word is exempt from the limit.
            if (line.find(' ') != std::string_view::npos) {
                EXPECT_LE(Fixed(line), 300) << line;
            }
            start = end + 1;
        }
        // Only blanks became line breaks, and every original line break is still there.
        std::string flat_wrapped = wrapped, flat_text(text);
        for (char& ch : flat_wrapped) if (ch == '\n') ch = ' ';
        for (char& ch : flat_text) if (ch == '\n') ch = ' ';
        // Reduces each run of blanks to one, since breaking a line may drop or keep blanks next to
        // the break. Any other difference between the two texts still shows.
        auto squeeze = [](std::string s) {
            std::string out;
            for (char ch : s)
                if (!(ch == ' ' && !out.empty() && out.back() == ' ')) out += ch;
            return out;
        };
        EXPECT_EQ(squeeze(flat_wrapped), squeeze(flat_text)) << id;
        // A wrapped text may gain line breaks but must not lose those it had.
        EXPECT_GE(std::count(wrapped.begin(), wrapped.end(), '\n'),
                  std::count(text.begin(), text.end(), '\n'));
    }
}

TEST(WrapToWidth, ShortLinesAndLongWordsStayAsTheyAre)
{
    EXPECT_EQ(WrapToWidth("Erase EEPROM word to all 1s.", 300, Fixed), "Erase EEPROM word to all 1s.");
    EXPECT_EQ(WrapToWidth("a\n\nb", 300, Fixed), "a\n\nb");
    // Sixty characters are 420 pixels, over the limit by themselves. The word gets its own line
    // and is not cut, and the blanks on either side of it become the breaks.
    const std::string word(60, 'x');
    EXPECT_EQ(WrapToWidth("ab " + word + " cd", 300, Fixed), "ab\n" + word + "\ncd");
    EXPECT_EQ(WrapToWidth("", 300, Fixed), "");
}

}  // namespace
}  // namespace hostdlg
