// Number and text conversions of the evaluation programs' arithmetic.
// Qt-free. Every function that can fail throws kx::VbError (overflow,
// division by zero, type mismatch); handlers catch it and refuse the entry,
// so no user input ever ends a program or reaches undefined behaviour.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kx {

enum class VbErrorKind {
    InvalidProcedureCall = 5,
    Overflow = 6,
    DivisionByZero = 11,
    TypeMismatch = 13
};

class VbError : public std::runtime_error {
public:
    explicit VbError(VbErrorKind kind);
    VbErrorKind kind() const noexcept { return kind_; }
    int number() const noexcept { return static_cast<int>(kind_); }

private:
    VbErrorKind kind_;
};

// Nearest 16-bit / 32-bit whole number, ties to even. Overflow (and NaN) throw.
std::int16_t CInt(double x);
std::int32_t CLng(double x);
// Whole number / n decimals, ties to even. Non-finite input throws Overflow,
// negative n InvalidProcedureCall. With n > 0 the tie is judged on the 15-digit
// decimal text of x (Round(0.0125, 3) is 0.012).
double Round(double x);
double Round(double x, int decimals);
// Floor and truncation toward zero, as doubles (callers convert with CInt/CLng).
double Int(double x);
double Fix(double x);
// Checked division: divisor 0 throws DivisionByZero (0/0 Overflow), a result
// beyond the double range Overflow.
double Divide(double a, double b);
// Integer division and Mod of whole numbers (operands rounded to 32 bits first, ties to even).
std::int32_t IntDiv(double a, double b);
std::int32_t Mod(double a, double b);

// Leading number of a text, locale-independent: skips blanks, tabs and line
// feeds anywhere, reads an optional sign, digits, '.', an exponent (E or D);
// 0 when none. "&H" (hexadecimal) and "&O" or "&" (octal) read as a 16-bit
// Integer when the value fits 16 bits and as a 32-bit Long otherwise, two's
// complement: "&H8000" is -32768, "&H10000" 65536, "&HFFFFFFFF" -1; a trailing
// "&" asks for the Long ("&H8000&" is 32768). Never throws: a number too large
// for its type reads as infinity, which every conversion refuses with Overflow.
double Val(std::string_view text);
// Upper-case hexadecimal without leading zeros; negative values as 32-bit two's
// complement. Outside -2^31 .. 2^32-1 throws Overflow.
std::string Hex(std::int64_t n);
// Plain number text: shortest form with at most 15 significant digits
// (7 for a single), as the programs show numbers.
// "1E+15" and "1E-05" style beyond that range; '.' always. Non-finite throws Overflow.
std::string NumText(double x);
std::string NumTextSingle(float x);
// NumText with one leading blank for values >= 0.
std::string Str(double x);
std::string StrSingle(float x);
// Format(x, mask) for the masks the programs use ("#0.00", "0.000#", ".000000", ...):
// '0' a digit always shown, '#' a digit shown when needed (in the fraction only
// after the '0's), '.' the point. Half away from zero on the 15-digit decimal
// text, so Format(2.675, "#0.00") is "2.68". '.' whatever the user's separator;
// a value that rounds to zero has no minus sign. Other masks: invalid_argument.
std::string Format(double x, std::string_view mask);
// Format without a mask: the plain number text.
inline std::string Format(double x) { return NumText(x); }

// Text typed by the user: the decimal separator is the user's (injectable).
char DecimalSeparator();
void SetDecimalSeparator(char sep);  // tests pin it; 0 restores the system's
// Whether the whole text is a number in the user's format: blanks around, an
// optional sign, digits with the user's decimal separator or '.' (the programs
// show numbers with '.'), an optional exponent. No grouping separators.
bool IsNumeric(std::string_view text);
// The whole text as a number in the user's format; TypeMismatch when it is not
// one, Overflow when it is beyond the double range.
double ToDouble(std::string_view text);
// Single precision: the double rounded to float, throwing Overflow when out of range.
float ToSingle(double x);

}  // namespace kx
