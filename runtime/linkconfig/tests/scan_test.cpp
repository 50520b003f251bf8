/*
 * Checks the conversion of file text to numbers and of numbers to hexadecimal text. The first test
 * runs a table of texts, each with its form and expected result, through ScanValue; the second
 * compares HexText with fixed strings. The expected values record the corner cases of C input
 * conversion, so they are rules to keep and not accidents.
 */
#include "kx/linkconfig/scan.h"

#include <gtest/gtest.h>

#include <optional>

namespace kx::linkconfig {
namespace {

struct ScanCase {
    const char* text;
    ScanForm form;
    // No value means that the text must be rejected. Negative results are held as their 32-bit
    // pattern, so -70 is 0xFFFFFFBA.
    std::optional<std::uint32_t> value;
};

TEST(ScanValue, ReadsTheFileFormsLikeTheCInputFunction) {
    // Widths count characters after the literal 0x. For 0x0x1234567 as Hex6 the six are 0x1234,
    // giving 0x1234; for 0x0x5 as Hex2 the second prefix uses up both, giving 0.
    const ScanCase cases[] = {
        {"0x7", ScanForm::Hex, 7u},
        {"0x891A2B3B", ScanForm::Hex, 0x891A2B3Bu},
        {"0xabcdef", ScanForm::Hex, 0xABCDEFu},
        {"0X1234", ScanForm::Hex, std::nullopt},  // the literal x is lower-case
        {"0x", ScanForm::Hex, std::nullopt},
        {"1234", ScanForm::Hex, std::nullopt},
        {"", ScanForm::Hex, std::nullopt},
        {"0xG1", ScanForm::Hex, std::nullopt},
        {"0x123456789", ScanForm::Hex, 0x23456789u},  // wider values keep their low bits
        {"0x155", ScanForm::Hex2, 0x15u},
        {"0x55", ScanForm::Hex2, 0x55u},
        {"0x1234567", ScanForm::Hex6, 0x123456u},
        {"0x001FFFFF", ScanForm::Hex8, 0x001FFFFFu},
        {"0x123456789", ScanForm::Hex8, 0x12345678u},
        {"100000", ScanForm::Unsigned, 100000u},
        {"196800.5", ScanForm::Unsigned, 196800u},
        {"  42", ScanForm::Unsigned, 42u},
        {"abc", ScanForm::Unsigned, std::nullopt},
        {"", ScanForm::Unsigned, std::nullopt},
        {"-", ScanForm::Signed, std::nullopt},
        {"-70", ScanForm::Signed, static_cast<std::uint32_t>(-70)},
        {"+5", ScanForm::Signed, 5u},
        {"4294967297", ScanForm::Unsigned, 1u},
        // After the literal "0x" the hexadecimal conversion takes a prefix of
        // its own, counted within the width.
        {"0x0X1234", ScanForm::Hex, 0x1234u},
        {"0x 0x12", ScanForm::Hex, 0x12u},
        {"0x0x", ScanForm::Hex, 0u},
        {"0x0x1234567", ScanForm::Hex6, 0x1234u},
        {"0x0x5", ScanForm::Hex2, 0u},
        {"0x-0x12", ScanForm::Hex, static_cast<std::uint32_t>(-0x12)},
    };
    for (const ScanCase& c : cases) {
        EXPECT_EQ(ScanValue(c.text, c.form), c.value) << '"' << c.text << '"';
    }
}

TEST(HexText, PadsToTheDigitsAndShowsWiderValuesWhole) {
    // The digit count is a minimum: 0x5 is padded to two digits, while 0xABC keeps its three.
    EXPECT_EQ(HexText(0x5, 2), "0x05");
    EXPECT_EQ(HexText(0xABC, 2), "0xABC");
    EXPECT_EQ(HexText(0x10, 4), "0x0010");
    EXPECT_EQ(HexText(0x123456, 6), "0x123456");
    EXPECT_EQ(HexText(0xFFFFFFFF, 8), "0xFFFFFFFF");
}

}  // namespace
}  // namespace kx::linkconfig
