/*
 * Checks number conversion, arithmetic and number formatting in kx against fixed expected results.
 * Most tests walk a table of inputs and expected values, and a trace or message on failure usually
 * names the row. Doubles are compared exactly, without a tolerance, so a result one bit off fails.
 * Error paths run through errorOf, which turns a thrown VbError into a kind that can be compared.
 * The decimal separator is state held outside the tests, so those that need a certain one pin it
 * with SeparatorGuard and release it on leaving the scope.
 */
#include "kx/conv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using kx::VbError;
using kx::VbErrorKind;

// NaN is unequal even to itself, so it serves here only as an input, never as an expected value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The error kind a call throws, or nothing.
template <class F>
std::optional<VbErrorKind> errorOf(F&& f) {
    // Only VbError is caught; any other exception passes through and fails the running test. A
    // call that does not throw gives an empty optional, which equals no kind, so a missing error
    // fails the comparison too.
    try {
        f();
    } catch (const VbError& e) {
        return e.kind();
    }
    return std::nullopt;
}

// Pins the user's decimal separator for one test.
class SeparatorGuard {
public:
    // The destructor unpins with 0 instead of putting back an earlier separator, so guards must
    // not be nested. It also runs when an exception leaves the test, which keeps the pin from
    // reaching the next one.
    explicit SeparatorGuard(char sep) { kx::SetDecimalSeparator(sep); }
    ~SeparatorGuard() { kx::SetDecimalSeparator(0); }
};

TEST(Rounding, WholeNumbersGoToTheEvenNeighbourOnATie) {
    struct Case {
        double x;
        double expected;
    };
    // On a tie the even neighbour wins: 2.5 gives 2 and 3.5 gives 4. Adding 0.5 and taking the
    // floor would fail the last row, because that sum rounds up to 1.0 in binary.
    const Case cases[] = {
        {0.5, 0},   {1.5, 2},  {2.5, 2},     {3.5, 4},      {-0.5, 0},     {-1.5, -2},
        {-2.5, -2}, {2.49, 2}, {2.51, 3},    {-2.51, -3},   {1e15 + 0.5, 1e15}, {7, 7},
        {0.49999999999999994, 0},  // the largest double below 0.5 must not round up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // The 1e15 row fits neither integer type, so these range checks leave it to Round alone.
        // Since -0.0 equals 0, the row for -0.5 does not check the sign of zero.
        if (std::fabs(c.expected) <= 32767) {
            EXPECT_EQ(kx::CInt(c.x), c.expected);
        }
        EXPECT_EQ(kx::Round(c.x), c.expected);
        EXPECT_EQ(kx::Round(c.x, 0), c.expected);
        if (std::fabs(c.expected) < 2e9) {
            EXPECT_EQ(kx::CLng(c.x), c.expected);
        }
    }
}

TEST(Rounding, IntegerLimitsAndOverflow) {
    // Rounding comes before the range check. 32767.4 becomes 32767 and fits, while 32767.5 in the
    // list below ties to the even 32768 and overflows.
    EXPECT_EQ(kx::CInt(32767.4), 32767);
    EXPECT_EQ(kx::CInt(-32768.5), -32768);  // tie to the even -32768, inside the range
    EXPECT_EQ(kx::CLng(2147483646.5), 2147483646);
    EXPECT_EQ(kx::CLng(-2147483648.5), std::numeric_limits<std::int32_t>::min());

    const std::vector<std::function<void()>> overflows = {
        [] { kx::CInt(32767.5); },        [] { kx::CInt(-32768.6); },
        [] { kx::CInt(kNaN); },           [] { kx::CInt(kInf); },
        [] { kx::CInt(1e300); },          [] { kx::CLng(2147483647.5); },
        [] { kx::CLng(-2147483649.0); },  [] { kx::CLng(kNaN); },
        [] { kx::CLng(-kInf); },          [] { kx::Round(kNaN); },
        [] { kx::Round(kInf, 2); },       [] { kx::ToSingle(1e39); },
        [] { kx::ToSingle(kNaN); },
    };
    for (std::size_t i = 0; i < overflows.size(); ++i)
        EXPECT_EQ(errorOf(overflows[i]), VbErrorKind::Overflow) << "case " << i;
}

TEST(Rounding, DecimalPlacesTieOnTheShownDigits) {
    struct Case {
        double x;
        int n;
        double expected;
    };
    // The tie is judged on the shortest decimal text, not on the stored bits: 2.675 has an odd 7
    // before the final 5 and goes to 2.68, 2.665 has an even 6 and stays at 2.66. The row with
    // 2147483647 places must return its input unchanged, which scaling by a power of ten could not
    // do, as that power is infinite in a double.
    const Case cases[] = {
        {2.675, 2, 2.68},    // binary value lies below the tie; shown as 2.675
        {2.665, 2, 2.66},    // tie to even
        {0.0125, 3, 0.012},  // binary value lies above the tie
        {-1.0015, 3, -1.002},
        {19.68125, 3, 19.681},
        {static_cast<double>(19.68f), 3, 19.68},  // a single's extra binary digits vanish
        {9.9996, 3, 10.0},
        {0.0004, 3, 0.0},
        {123.456, 10, 123.456},
        {5e-324, 2147483647, 5e-324},
        {0.1 + 0.2, 2, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " to " << c.n);
        EXPECT_EQ(kx::Round(c.x, c.n), c.expected);
    }
    EXPECT_EQ(errorOf([] { kx::Round(1.5, -1); }), VbErrorKind::InvalidProcedureCall);
}

TEST(Rounding, FloorTruncateAndSingle) {
    // Int goes down and Fix goes towards zero, so they differ only for negative values with a
    // fraction.
    EXPECT_EQ(kx::Int(-2.5), -3);
    EXPECT_EQ(kx::Fix(-2.5), -2);
    EXPECT_EQ(kx::Int(2.9), 2);
    EXPECT_EQ(kx::Fix(2.9), 2);
    EXPECT_EQ(kx::ToSingle(19.68), 19.68f);
    EXPECT_EQ(kx::ToSingle(-3.4e38), -3.4e38f);
}

TEST(Arithmetic, DivisionAndIntegerOperators) {
    EXPECT_EQ(kx::Divide(1, 4), 0.25);
    // The dividend decides the kind of error: nonzero over either zero is DivisionByZero, but 0
    // over 0 is Overflow. The quotient is checked as well, since 1e308 / 1e-308 would be 1e316,
    // beyond a double.
    EXPECT_EQ(errorOf([] { kx::Divide(1, 0); }), VbErrorKind::DivisionByZero);
    EXPECT_EQ(errorOf([] { kx::Divide(-1, -0.0); }), VbErrorKind::DivisionByZero);
    EXPECT_EQ(errorOf([] { kx::Divide(0, 0); }), VbErrorKind::Overflow);
    EXPECT_EQ(errorOf([] { kx::Divide(1e308, 1e-308); }), VbErrorKind::Overflow);
    EXPECT_EQ(errorOf([] { kx::Divide(kNaN, 1); }), VbErrorKind::Overflow);

    struct Case {
        double a, b;
        std::int32_t quotient, remainder;
    };
    // The quotient is cut towards zero and the remainder takes the sign of the dividend: -7 = 2 *
    // -3 - 1. In the 6.5 by 2.5 row both operands tie to even, giving 6 by 2.
    const Case cases[] = {
        {7, 2, 3, 1},   {-7, 2, -3, -1}, {7, -3, -2, 1},
        {7.5, 2, 4, 0},  // operands round to even first: 8 \ 2
        {6.5, 2.5, 3, 0},
        {-2147483648.0, 1, std::numeric_limits<std::int32_t>::min(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " by " << c.b);
        EXPECT_EQ(kx::IntDiv(c.a, c.b), c.quotient);
        EXPECT_EQ(kx::Mod(c.a, c.b), c.remainder);
    }
    // The remainder here is 0, yet the quotient 2147483648 does not fit 32 bits. The plain C++ %
    // operator is undefined for this pair, so Mod has to treat it apart.
    EXPECT_EQ(kx::Mod(-2147483648.0, -1), 0);
    EXPECT_EQ(errorOf([] { kx::IntDiv(-2147483648.0, -1); }), VbErrorKind::Overflow);
    // The divisor is tested after rounding: 0.4 becomes 0.
    EXPECT_EQ(errorOf([] { kx::IntDiv(5, 0.4); }), VbErrorKind::DivisionByZero);
    EXPECT_EQ(errorOf([] { kx::Mod(5, 0); }), VbErrorKind::DivisionByZero);
    EXPECT_EQ(errorOf([] { kx::Mod(3e9, 7); }), VbErrorKind::Overflow);
}

TEST(Val, ReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double expected;
    };
    // Blanks are skipped even between digits, and reading stops at the first character that cannot
    // continue the number, so an unfinished exponent as in "1e+" is dropped. Hex and octal values
    // wrap as signed: &H8000 is 32768 - 65536 = -32768, while a trailing & keeps it at 32768 and
    // &H10000 is already read as a wider number.
    const Case cases[] = {
        {" 1 2", 12},          {"\t-1.5e3x", -1500},  {"1D2", 100},
        {"12abc", 12},         {"abc", 0},            {"", 0},
        {".5", 0.5},           {"1.2.3", 1.2},        {"1e", 1},
        {"1e+", 1},            {"- 5", -5},           {"+5", 5},
        {"--5", 0},            {"0x1F", 0},           {"19,68", 19},
        {"1e-999", 0},         {"-0", 0},
        {"&H8000", -32768},    {"&HFFFF", -1},        {"&H7FFF", 32767},
        {"&h ff", 255},        {"&H10000", 65536},    {"&HFFFFFFFF", -1},
        {"&H8000&", 32768},    {"&H80000000", -2147483648.0},
        {"&O17", 15},          {"&17", 15},           {"&O177777", -1},
        {"&H", 0},             {"&HG", 0},            {"&O8", 0},
        {"&H1Fz", 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kx::Val(c.text), c.expected);
        // Equality cannot tell -0.0 from 0, so the sign bit is checked separately; "-0" must give
        // positive zero.
        EXPECT_FALSE(std::signbit(kx::Val(c.text)) && c.expected == 0);
    }
    // Beyond its type: infinity, which the conversions refuse.
    for (const char* text : {"1e999", "&H100000000", "-1e400"}) {
        // &H100000000 is the first value to need 33 bits; it must not wrap to 0. Val itself does
        // not throw here, the error comes from CLng.
        SCOPED_TRACE(text);
        EXPECT_TRUE(std::isinf(kx::Val(text)));
        EXPECT_EQ(errorOf([&] { kx::CLng(kx::Val(text)); }), VbErrorKind::Overflow);
    }
}

TEST(Val, IgnoresTheUserSeparator) {
    SeparatorGuard comma(',');
    EXPECT_EQ(kx::Val("9.6"), 9.6);
    EXPECT_EQ(kx::Val("9,6"), 9);
}

TEST(Hex, UpperCaseWithoutLeadingZeros) {
    struct Case {
        std::int64_t n;
        const char* expected;
    };
    // Negative input is shown as its 32-bit two's complement, so -1 and 0xFFFFFFFF give the same
    // text. The accepted range runs from -2147483648 to 4294967295, and the two checks after the
    // loop sit one step outside it.
    const Case cases[] = {
        {0, "0"},           {255, "FF"},       {0x891A2B3B, "891A2B3B"},
        {-1, "FFFFFFFF"},   {-2147483648LL, "80000000"}, {0xFFFFFFFFLL, "FFFFFFFF"},
    };
    for (const Case& c : cases) EXPECT_EQ(kx::Hex(c.n), c.expected) << c.n;
    EXPECT_EQ(errorOf([] { kx::Hex(0x100000000LL); }), VbErrorKind::Overflow);
    EXPECT_EQ(errorOf([] { kx::Hex(-2147483649LL); }), VbErrorKind::Overflow);
}

TEST(NumberText, FifteenDigitsForDoublesSevenForSingles) {
    struct Case {
        double x;
        const char* expected;
    };
    // Rounding to 15 significant digits hides binary noise. Exponent form starts where the whole
    // part needs a 16th digit, at 1E+15, and for small values between 0.0001 and 0.00001.
    const Case cases[] = {
        {19.6608 * 10000, "196608"},     // 196607.99999999997 in binary
        {800.002 * 10000, "8000020"},    // 8000020.000000001 in binary
        {0.1 + 0.2, "0.3"},
        {4 * 1000.0, "4000"},
        {9.6, "9.6"},
        {-2.5, "-2.5"},
        {-0.0, "0"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345, "123456789012345"},
        {1e15, "1E+15"},
        {-1.5e20, "-1.5E+20"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
    };
    for (const Case& c : cases) EXPECT_EQ(kx::NumText(c.x), c.expected) << c.expected;

    struct SingleCase {
        float x;
        const char* expected;
    };
    // 16777216 has eight digits, one more than a single shows, so it is rounded to seven and
    // written with an exponent.
    const SingleCase singles[] = {
        {19.68f, "19.68"},
        {1.0f / 3, "0.3333333"},
        {16777216.0f, "1.677722E+07"},
        {0.1f, "0.1"},
    };
    for (const SingleCase& c : singles) EXPECT_EQ(kx::NumTextSingle(c.x), c.expected);

    EXPECT_EQ(errorOf([] { kx::NumText(kNaN); }), VbErrorKind::Overflow);
    EXPECT_EQ(errorOf([] { kx::NumText(kInf); }), VbErrorKind::Overflow);
}

TEST(NumberText, StrLeavesRoomForTheSign) {
    // Zero and positive numbers get a leading blank where a negative one has its minus.
    EXPECT_EQ(kx::Str(48), " 48");
    EXPECT_EQ(kx::Str(0), " 0");
    EXPECT_EQ(kx::Str(-48), "-48");
    EXPECT_EQ(kx::Str(2.5), " 2.5");
    EXPECT_EQ(kx::StrSingle(19.68f), " 19.68");
    EXPECT_EQ(kx::StrSingle(-1.5f), "-1.5");
}

TEST(Format, EveryMaskTheProgramsUse) {
    struct Case {
        double x;
        const char* mask;
        const char* expected;
    };
    // Unlike Round, Format takes halves away from zero, so 2.5 gives "3". In "0.000#" three
    // decimals are always written and a fourth only if it is not zero: 1.5 gives "1.500", 1.23456
    // gives "1.2346".
    const Case cases[] = {
        // halves away from zero, on the decimal text
        {0.125, "#0.00", "0.13"},
        {-0.125, "#0.00", "-0.13"},
        {2.675, "#0.00", "2.68"},
        {2.5, "#0", "3"},
        {-2.5, "#0", "-3"},
        {1.0005, "#0.000", "1.001"},
        {0.05, "#0.0", "0.1"},
        {0.99996, "#0.0000", "1.0000"},
        {9.99995, "0.0000", "10.0000"},
        // integer digits: '#' only when needed, '0' always
        {0.5, ".000000", ".500000"},
        {12.5, ".000000", "12.500000"},
        {0.00004, ".0000", ".0000"},
        {-0.5, ".0000", "-.5000"},
        {19.68, "#000.000", "019.680"},
        {1234.5, "#000.000", "1234.500"},
        {0, "#0", "0"},
        {1e20, "#0", "100000000000000000000"},
        // fixed and optional decimals
        {19.6875, "#0.00000", "19.68750"},
        {0.1234564, "#0.000000", "0.123456"},
        {0.000001, "0.000000", "0.000001"},
        {1.5, "0.000#", "1.500"},
        {100.0 / 3, "0.000#", "33.3333"},
        {1.23456, "0.000#", "1.2346"},
        {0.02, "0.000#", "0.020"},
        {-12.34567, "#0.0000", "-12.3457"},
        {2.25, "0.0", "2.3"},
        {1.234565, "0.00000", "1.23457"},
        // a value that rounds to zero shows no minus sign
        {-0.00004, "#0.0000", "0.0000"},
        {-0.4, "#0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.mask);
        EXPECT_EQ(kx::Format(c.x, c.mask), c.expected);
    }
    EXPECT_EQ(kx::Format(10 / 4.0 + 0.25), "2.75");
    EXPECT_EQ(errorOf([] { kx::Format(kNaN, "#0.00"); }), VbErrorKind::Overflow);
    // An unsupported mask raises std::invalid_argument, so it is checked by type and not through
    // errorOf, which handles VbError alone.
    EXPECT_THROW(kx::Format(1, "#,##0"), std::invalid_argument);
}

TEST(Format, KeepsThePointWhateverTheUserSeparator) {
    SeparatorGuard comma(',');
    EXPECT_EQ(kx::Format(19.68, "#0.000"), "19.680");
    EXPECT_EQ(kx::NumText(9.6), "9.6");
}

TEST(UserNumbers, WholeTextInTheUserFormat) {
    struct Case {
        char sep;
        const char* text;
        bool numeric;
        double value;
    };
    // Here the whole text must be a number: blanks may surround it but not split it, so "1 2" is
    // refused although Val reads 12. With a comma pinned the point is still accepted, but not the
    // other way round. "nan", "inf" and "0x10" are refused even though strtod would take them.
    const Case cases[] = {
        {'.', "9.6", true, 9.6},       {'.', " -4 ", true, -4},     {'.', "+.5", true, 0.5},
        {'.', "5.", true, 5},          {'.', "1e5", true, 1e5},     {'.', "2.5E-3", true, 0.0025},
        {'.', "9,6", false, 0},        {'.', "", false, 0},         {'.', "  ", false, 0},
        {'.', "-", false, 0},          {'.', ".", false, 0},        {'.', "1e", false, 0},
        {'.', "12a", false, 0},        {'.', "1 2", false, 0},      {'.', "&H10", false, 0},
        {'.', "0x10", false, 0},       {'.', "1.2.3", false, 0},    {'.', "nan", false, 0},
        {'.', "inf", false, 0},
        {',', "9,6", true, 9.6},       {',', "9.6", true, 9.6},     {',', "-1,5e3", true, -1500},
        {',', "1,000,000", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.sep << "' [" << c.text << "]");
        // A fresh guard for each row pins that row's separator and releases it before the next.
        SeparatorGuard guard(c.sep);
        EXPECT_EQ(kx::DecimalSeparator(), c.sep);
        EXPECT_EQ(kx::IsNumeric(c.text), c.numeric);
        if (c.numeric) {
            EXPECT_EQ(kx::ToDouble(c.text), c.value);
        } else {
            EXPECT_EQ(errorOf([&] { kx::ToDouble(c.text); }), VbErrorKind::TypeMismatch);
        }
    }
}

TEST(UserNumbers, BeyondTheDoubleRange) {
    SeparatorGuard dot('.');
    EXPECT_FALSE(kx::IsNumeric("1e999"));
    EXPECT_EQ(errorOf([] { kx::ToDouble("-1e999"); }), VbErrorKind::Overflow);
    EXPECT_EQ(kx::ToDouble("1e-999"), 0);
    // A long run of digits is still one number, read exactly to the nearest double.
    EXPECT_EQ(kx::ToDouble(std::string(400, '0') + "1" + "e-1"), 0.1);
}

TEST(UserNumbers, SystemSeparatorAfterUnpinning) {
    // Pinning ';' first shows that 0 really drops the pin. The separator that then applies is not
    // fixed by the test, so it is only checked to be neither the old pin nor the 0 marker.
    kx::SetDecimalSeparator(';');
    kx::SetDecimalSeparator(0);
    const char sep = kx::DecimalSeparator();
    EXPECT_NE(sep, ';');
    EXPECT_NE(sep, 0);
}

}  // namespace
