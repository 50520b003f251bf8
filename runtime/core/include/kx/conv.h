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
// Whole number / n decimals, ties to even. Non-finite input throws Overflow.
double Round(double x);
double Round(double x, int decimals);
// Floor and truncation toward zero, as doubles (callers convert with CInt/CLng).
double Int(double x);
double Fix(double x);
// Checked division: divisor 0 throws DivisionByZero.
double Divide(double a, double b);
// Integer division and Mod of whole numbers (operands rounded to 32 bits first, ties to even).
std::int32_t IntDiv(double a, double b);
std::int32_t Mod(double a, double b);

// Leading number of a text, locale-independent: skips blanks anywhere in the
// digits, reads "&H"/"&O" prefixes, an optional exponent; 0 when none. Never throws.
double Val(std::string_view text);
// Upper-case hexadecimal without leading zeros; negative values as 32-bit two's complement.
std::string Hex(std::int64_t n);
// Plain number text: shortest form with at most 15 significant digits
// (7 for a single), as the programs show numbers.
std::string NumText(double x);
std::string NumTextSingle(float x);
// NumText with one leading blank for values >= 0.
std::string Str(double x);
std::string StrSingle(float x);
// Format(x, mask) for the masks the programs use ("#0.00", "0.000#", ".000000", ...),
// half away from zero on the decimal text.
std::string Format(double x, std::string_view mask);

// Text typed by the user: the decimal separator is the user's (injectable).
char DecimalSeparator();
void SetDecimalSeparator(char sep);  // tests pin it; 0 restores the system's
// Whether the whole text is a number in the user's format (blanks around allowed).
bool IsNumeric(std::string_view text);
// The whole text as a number in the user's format; TypeMismatch when it is not one.
double ToDouble(std::string_view text);
// Single precision: the double rounded to float, throwing Overflow when out of range.
float ToSingle(double x);

}  // namespace kx
