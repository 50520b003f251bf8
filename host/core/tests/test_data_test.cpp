/*
 * Pins down how typed text becomes addresses, data words and payload bytes, and how bytes are
 * turned back into text. Bad input gives a marker value or a partial result instead of an
 * exception. Rendering and parsing have to agree, because switching the display mode passes the
 * data through both.
 */
#include "host/test_data.h"

#include <gtest/gtest.h>

namespace host {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The two parsers differ in range: 256 is too large for the first, which returns 0xFFFF, but fine
// for the second. The second returns a signed 32-bit value, so its marker -1 stays distinct from
// the legal address 0xFFFF.
TEST(Addresses, BaseFollowsThePrefixAndOutOfRangeIsFlagged) {
    const struct {
        const char* text;
        std::uint16_t a8;
        std::int32_t a16;
    } cases[] = {
        {"6", 6, 6},
        {"0x06", 6, 6},
        {"0X1f", 0x1F, 0x1F},
        {"010", 8, 8},  // octal
        {"255", 255, 255},
        {"256", 0xFFFF, 256},
        {"300", 0xFFFF, 300},
        {"-1", 0xFFFF, -1},
        {"-0", 0, 0},
        {"0", 0, 0},
        {"", 0, 0},
        {"abc", 0, 0},
        {"  12xyz", 12, 12},
        {"0x", 0, 0},
        {"70000", 0xFFFF, -1},
        {"0xFFFF", 0xFFFF, 0xFFFF},
        {"99999999999999999999", 0xFFFF, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseAddress8(c.text), c.a8) << c.text;
        EXPECT_EQ(ParseAddress16(c.text), c.a16) << c.text;
    }
}

TEST(Addresses, DestinationBoxAcceptsOneTo255) {
    EXPECT_EQ(LeaveDestination("6").text, "0x06");
    EXPECT_TRUE(LeaveDestination("0xff").valid);
    for (const char* bad : {"300", "-1", "0", "x"}) EXPECT_FALSE(LeaveDestination(bad).valid) << bad;
    // The conversion gives no error, unlike the box check: 300 becomes 0xFF, and 0 passes through
    // although the box rejects it.
    EXPECT_EQ(DestinationAddress("300"), 0xFF);  // broadcast
    EXPECT_EQ(DestinationAddress("0"), 0x00);
    EXPECT_EQ(DestinationAddress("0x06"), 0x06);
}

TEST(Addresses, EepromEditorAlignsAndFlags) {
    // Word addresses are rounded down to a multiple of 4, so 0x13 becomes 0x10.
    const EepromAddressResult a = LeaveEepromAddress("0x13");
    EXPECT_TRUE(a.valid);
    EXPECT_EQ(a.address, 0x10);
    EXPECT_EQ(a.text, "0x0010");
    // The out-of-range marker 0xFFFF is rounded down as well, which gives 0xFFFC.
    const EepromAddressResult b = LeaveEepromAddress("70000");
    EXPECT_FALSE(b.valid);
    EXPECT_EQ(b.address, 0xFFFC);
    EXPECT_EQ(EepromCommandAddress("70000"), 0xFFFF);
    EXPECT_EQ(EepromCommandAddress("0x13"), 0x13);  // buttons send the text's own address
}

TEST(Addresses, DataWordSaturatesAndWraps) {
    // One above the 32-bit maximum saturates, while -1 wraps to all ones.
    EXPECT_EQ(ParseDataWord("4294967296"), 0xFFFFFFFFu);
    EXPECT_EQ(ParseDataWord("abc"), 0u);
    EXPECT_EQ(ParseDataWord("0xDEADBEEF"), 0xDEADBEEFu);
    EXPECT_EQ(ParseDataWord("-1"), 0xFFFFFFFFu);
    EXPECT_EQ(ParseDataWord("017"), 15u);
}

TEST(HexBytes, PairsOfDigitsWithAnySeparator) {
    const struct {
        const char* text;
        Bytes bytes;
    } cases[] = {
        {"11223344", {0x11, 0x22, 0x33, 0x44}},
        {"11 22 33 44", {0x11, 0x22, 0x33, 0x44}},
        {"0x11 0x22 0x33 0x44", {0x11, 0x22, 0x33, 0x44}},
        {"123", {0x12, 0x03}},
        {"1 2", {0x01, 0x02}},
        {"10x5", {0x15}},  // "0x" is skipped even inside a pair
        {"0X12", {0x00, 0x12}},  // "0X" is no prefix: its 0 is a byte of its own
        {"ab,CD", {0xAB, 0xCD}},
        {"", {}},
        {"zz", {}},
    };
    // A digit without a partner becomes a byte of its own, so "123" ends in 0x03.
    for (const auto& c : cases) EXPECT_EQ(ParseHexBytes(c.text, 250), c.bytes) << c.text;
    EXPECT_EQ(ParseHexBytes("112233", 2), (Bytes{0x11, 0x22}));
    EXPECT_EQ(ByteCountText(kHexMode, "11 22 33 44"), "(4 bytes)");
    // 600 digits would make 300 bytes, but the count stops at the limit of 250.
    EXPECT_EQ(ByteCountText(kHexMode, std::string(600, 'A')), "(250 bytes)");
}

TEST(EscapedText, DecodesCEscapes) {
    const struct {
        const char* text;
        Bytes bytes;
    } cases[] = {
        {"AB\\n", {0x41, 0x42, 0x0A}},
        {"\\f\\v", {0x0C, 0x0B}},
        {"\\x41\\x4", {0x41, 0x04}},
        {"\\x", {0x00}},
        {"\\xg", {0x00, 'g'}},
        {"\\101", {0x41}},
        {"\\1012", {0x41, '2'}},
        {"\\012", {0x00, '1', '2'}},
        {"\\777", {0xFF}},
        {"\\N", {'N'}},
        {"\\\\\\\"\\'\\?", {'\\', '"', '\'', '?'}},
        {"\\a\\b\\r\\t", {0x07, 0x08, 0x0D, 0x09}},
        {"end\\", {'e', 'n', 'd'}},
    };
    // An octal escape takes at most three digits, so \1012 is 0x41 followed by the character 2. A
    // \0 is complete by itself, which leaves the digits after it as plain text. A lone backslash
    // at the end is dropped.
    for (const auto& c : cases) EXPECT_EQ(ParseEscapedText(c.text, 250), c.bytes) << c.text;
    EXPECT_EQ(ParseEscapedText("abcdef", 3), (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(ParseTestData(7, "11", 250), Bytes{});
}

TEST(RenderBytes, ModesAndLimit) {
    const Bytes data = {0x41, 0x42, 0x0A, 0x5C};
    EXPECT_EQ(RenderBytes(kHexMode, data, true), "41 42 0A 5C ");
    EXPECT_EQ(RenderBytes(kHexPrefixMode, data, true), "0x41 0x42 0x0A 0x5C ");
    // With the last argument false, the line feed becomes the single character 0x95 and the
    // backslash is not doubled, so this form cannot be parsed back.
    EXPECT_EQ(RenderBytes(kTextMode, data, false), "AB\x95\\");
    EXPECT_EQ(RenderBytes(3, data, true), "");
    // 400 bytes at three characters each would need 1200; the cut at 1023 falls after 341 whole
    // bytes.
    EXPECT_EQ(RenderBytes(kHexMode, Bytes(400, 0x11), true).size(), 1023u);
}

TEST(RenderBytes, ModeSwitchKeepsTheBytes) {
    EXPECT_EQ(ConvertTestData("AB\\n", kTextMode, kHexMode), "41 42 0A ");
    // The line feed returns as \x0A, not \n: the spelling changes but the byte does not.
    EXPECT_EQ(ConvertTestData("41 42 0A ", kHexMode, kTextMode), "AB\\x0A");
    // A backslash byte survives the round trip through text mode.
    const std::string text = ConvertTestData("5C 41", kHexMode, kTextMode);
    EXPECT_EQ(ParseEscapedText(text, 250), (Bytes{0x5C, 0x41}));

    // Every byte value, next to digits and backslashes, back and forth.
    Bytes all;
    for (int b = 0; b < 250; ++b) {
        all.push_back(static_cast<std::uint8_t>(b * 7 + 3));
        // The letter A is also a hex digit, so after a byte shown as a hex escape it tests that
        // the escape stops at two digits.
        if (b % 5 == 0) all.push_back(b % 2 ? 'A' : '\\');
    }
    // The loop makes 300 entries; they are cut to the limit the parsers get below, or the tail
    // would be missing from their results.
    all.resize(250);
    const std::string as_text = RenderBytes(kTextMode, all, true);
    EXPECT_EQ(ParseEscapedText(as_text, 250), all);
    EXPECT_EQ(ParseHexBytes(RenderBytes(kHexMode, all, true), 250), all);
}

TEST(HexDump, SixteenBytesPerLinePadded) {
    Bytes data(20);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(0x40 + i);
    data[1] = 0x00;
    const auto lines = HexDumpLines(data.data(), data.size());
    ASSERT_EQ(lines.size(), 2u);
    // The literal is split after \x95 because the compiler would otherwise read the following B, C
    // and D as more hex digits.
    EXPECT_EQ(lines[0],
              "Hex 0000 : 40 00 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F    "
              "@\x95" "BCDEFGHIJKLMNO");
    // The 12 absent bytes take 36 columns and the gap before the text takes 4, which makes the 40
    // spaces after 53.
    EXPECT_EQ(lines[1], "Hex 0010 : 50 51 52 53 " + std::string(38, ' ') + " PQRS");
    EXPECT_TRUE(HexDumpLines(data.data(), 0).empty());
}

}  // namespace
}  // namespace host
