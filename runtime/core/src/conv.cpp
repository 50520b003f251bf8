#include "kx/conv.h"

#include "decimal.h"

#include <atomic>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <langinfo.h>
#include <limits>
#include <locale.h>

namespace kx {

namespace {

const char* messageOf(VbErrorKind kind) {
    switch (kind) {
    case VbErrorKind::InvalidProcedureCall: return "Invalid procedure call or argument";
    case VbErrorKind::Overflow: return "Overflow";
    case VbErrorKind::DivisionByZero: return "Division by zero";
    case VbErrorKind::TypeMismatch: return "Type mismatch";
    }
    return "Run-time error";
}

[[noreturn]] void raise(VbErrorKind kind) { throw VbError(kind); }

// Nearest whole number, a half going to the even neighbour. Exact for every
// finite double: x - floor(x) has no rounding error.
double roundHalfEven(double x) {
    const double f = std::floor(x);
    const double d = x - f;
    if (d > 0.5) return f + 1.0;
    if (d < 0.5) return f;
    // On a tie f is kept when even: 2.5 gives 2, 3.5 gives 4. For -2.5, f is -3 and fmod gives -1,
    // so the result is -2. NaN and infinities also land here, since d is NaN, and come out as NaN
    // or the same infinity, which the callers' range checks refuse.
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char systemDecimalSeparator() {
    char sep = '.';
    // Takes the numeric locale from the environment into an object of its own, so the process-wide
    // locale stays as it is.
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (loc != static_cast<locale_t>(nullptr)) {
        const char* radix = nl_langinfo_l(RADIXCHAR, loc);
        // A separator beyond ASCII (several bytes in UTF-8) cannot be typed as one char.
        if (radix != nullptr && radix[0] != '\0' && radix[1] == '\0' &&
            static_cast<unsigned char>(radix[0]) < 0x80)
            sep = radix[0];
        // The radix string belongs to the locale object, so its character is copied out before
        // this.
        freelocale(loc);
    }
    return sep;
}

// 0 means nothing is pinned and the system's separator applies. The value stands alone, guarding
// no other data, so relaxed access is enough.
std::atomic<char> g_separator{0};

// Reads "&H..." / "&O..." after the ampersand. Integer-sized values (up to
// 16 bits) read as a 16-bit Integer and wider ones as a 32-bit Long, both
// two's complement, so "&H8000" is -32768 and "&HFFFFFFFF" is -1; a trailing
// "&" forces the Long reading ("&H8000&" is 32768). Wider than 32 bits is an
// overflow, given back as infinity, which every conversion refuses.
double readRadix(std::string_view s, std::size_t pos) {
    if (pos >= s.size()) return 0.0;
    // Without a letter the digits are octal: "&17" is 15.
    int base = 8;
    const char c = s[pos];
    if (c == 'H' || c == 'h') {
        base = 16;
        ++pos;
    } else if (c == 'O' || c == 'o') {
        ++pos;
    }
    std::uint64_t value = 0;
    bool any = false;
    bool overflow = false;
    for (; pos < s.size(); ++pos) {
        const int v = hexValue(s[pos]);
        if (v < 0 || v >= base) break;
        any = true;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(v);
        // Once past 32 bits the value is held at 2^32, so the next multiplication by 16 cannot
        // wrap the 64-bit variable however many digits follow.
        if (value > 0xFFFFFFFFu) overflow = true, value = 0xFFFFFFFFu + 1u;
    }
    if (!any) return 0.0;
    if (overflow) return std::numeric_limits<double>::infinity();
    const bool longSuffix = pos < s.size() && s[pos] == '&';
    // "&HFFFF" is 65535 here and becomes -1 as an Integer; "&H10000" no longer fits 16 bits and
    // stays 65536.
    if (value <= 0xFFFFu && !longSuffix)
        return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
    return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}

// A decimal number given as its digit strings and exponent; out of range
// gives infinity (too large) or 0 (too small).
double composeDecimal(std::string_view intDigits, std::string_view fracDigits, long exponent,
                      bool negative) {
    std::string text;
    text.reserve(intDigits.size() + fracDigits.size() + 16);
    text.append(intDigits.empty() ? std::string_view("0") : intDigits);
    if (!fracDigits.empty()) {
        text.push_back('.');
        text.append(fracDigits);
    }
    // The scientific format demands an exponent, so one is written even when it is 0: "12", "5"
    // and 0 become "12.5e0".
    text.push_back('e');
    text.append(std::to_string(exponent));
    double value = 0.0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value,
                                     std::chars_format::scientific);
    // from_chars reports both ends with the same error and leaves value untouched, so the end is
    // worked out from the digits. "1" with exponent 400 gives magnitude 401, hence infinity; "0"
    // and "001" with exponent -400 give -402, hence 0.
    if (res.ec == std::errc::result_out_of_range) {
        // Decimal magnitude of the leading nonzero digit decides which end was hit.
        long magnitude = exponent;
        const std::size_t lead = intDigits.find_first_not_of('0');
        if (lead != std::string_view::npos) {
            magnitude += static_cast<long>(intDigits.size() - lead);
        } else {
            const std::size_t fracLead = fracDigits.find_first_not_of('0');
            magnitude -= static_cast<long>(fracLead == std::string_view::npos ? 0 : fracLead);
        }
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (res.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

// Exponent digits, saturating far outside the double range.
long readExponentDigits(std::string_view s, std::size_t& pos) {
    long e = 0;
    while (pos < s.size() && isDigit(s[pos])) {
        // Stops growing at six digits, so the long cannot overflow, while pos still moves past
        // every digit.
        if (e < 100000) e = e * 10 + (s[pos] - '0');
        ++pos;
    }
    return e;
}

// The user's number format: [sign] digits [sep digits] [E [sign] digits],
// blanks around. Returns false when the text is not such a number.
bool parseUserNumber(std::string_view text, double& out) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    const std::string_view s = text.substr(b, e - b);
    std::size_t pos = 0;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
    const std::size_t intStart = pos;
    while (pos < s.size() && isDigit(s[pos])) ++pos;
    const std::string_view intDigits = s.substr(intStart, pos - intStart);
    std::string_view fracDigits;
    const char sep = DecimalSeparator();
    // Numbers the programs show use '.', so it is accepted beside the user's separator.
    if (pos < s.size() && (s[pos] == sep || s[pos] == '.')) {
        const std::size_t fracStart = ++pos;
        while (pos < s.size() && isDigit(s[pos])) ++pos;
        fracDigits = s.substr(fracStart, pos - fracStart);
    }
    // Digits on one side of the separator are enough: "5." and ".5" pass, a lone "-" or "." does
    // not.
    if (intDigits.empty() && fracDigits.empty()) return false;
    long exponent = 0;
    if (pos < s.size() && (s[pos] == 'E' || s[pos] == 'e')) {
        ++pos;
        bool expNegative = false;
        if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) expNegative = s[pos++] == '-';
        const std::size_t expStart = pos;
        exponent = readExponentDigits(s, pos);
        // "1E" and "1E+" are refused here, whereas Val ignores an exponent without digits.
        if (pos == expStart) return false;
        if (expNegative) exponent = -exponent;
    }
    // The whole text has to be used up: with '.' as separator, "1,234" stops at the comma and is
    // refused.
    if (pos != s.size()) return false;
    // May be infinite, as for "1E999", so the callers test for a finite value themselves.
    out = composeDecimal(intDigits, fracDigits, exponent, negative);
    return true;
}

void requireFinite(double x) {
    if (!std::isfinite(x)) raise(VbErrorKind::Overflow);
}

std::string plainText(double x, int digits) {
    requireFinite(x);
    if (x == 0.0) return "0";  // also for -0
    char buf[64];
    // %G drops trailing zeros and changes to an exponent below 1E-4 or once the whole part needs
    // more than `digits` digits: at 15 digits, 1e15 reads "1E+15".
    std::snprintf(buf, sizeof buf, "%.*G", digits, x);
    return buf;
}

}  // namespace

VbError::VbError(VbErrorKind kind) : std::runtime_error(messageOf(kind)), kind_(kind) {}

std::int16_t CInt(double x) {
    const double r = roundHalfEven(x);
    // The range is tested after rounding: 32767.5 becomes 32768 and is refused, while -32768.5
    // becomes -32768 and fits. It must come before the cast, which is undefined for a value that
    // does not fit.
    if (!(r >= -32768.0 && r <= 32767.0)) raise(VbErrorKind::Overflow);  // NaN fails too
    return static_cast<std::int16_t>(r);
}

std::int32_t CLng(double x) {
    const double r = roundHalfEven(x);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) raise(VbErrorKind::Overflow);
    return static_cast<std::int32_t>(r);
}

double Round(double x) {
    requireFinite(x);
    return roundHalfEven(x);
}

double Round(double x, int decimals) {
    if (decimals < 0) raise(VbErrorKind::InvalidProcedureCall);
    requireFinite(x);
    if (decimals == 0) return roundHalfEven(x);
    if (decimals > 400) return x;  // below every double's 15th digit; keeps the sums in range
    // The tie is judged on the number as it is shown (15 significant digits),
    // so Round(0.0125, 3) is 0.012 although the binary value lies a hair above.
    const detail::Decimal15 d = detail::Decimal15::of(x);
    // Nothing would be cut, so x goes back untouched; rebuilding it from 15 digits could change
    // its last bits. For 123.456 and 12 decimals, 2 + 12 + 1 = 15 digits are kept.
    if (d.keptDigits(decimals) >= detail::Decimal15::kDigits) return x;
    const std::string scaled = d.roundedScaled(decimals, detail::Tie::ToEven);
    // The rounded digits are a whole number scaled by 10^decimals. Round(2.345, 2) gets "234", the
    // tie going to the even 4, and reads "234e-2" back as 2.34.
    return composeDecimal(scaled, {}, -static_cast<long>(decimals), d.negative);
}

// Int goes down and Fix goes towards zero: for -2.5 they give -3 and -2.
double Int(double x) { return std::floor(x); }
double Fix(double x) { return std::trunc(x); }

double Divide(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) raise(VbErrorKind::Overflow);
    // 0 / 0 counts as Overflow; another number over 0 is DivisionByZero.
    if (b == 0.0) raise(a == 0.0 ? VbErrorKind::Overflow : VbErrorKind::DivisionByZero);
    const double q = a / b;
    if (!std::isfinite(q)) raise(VbErrorKind::Overflow);
    return q;
}

std::int32_t IntDiv(double a, double b) {
    const std::int32_t x = CLng(a);
    const std::int32_t y = CLng(b);
    if (y == 0) raise(VbErrorKind::DivisionByZero);
    if (x == std::numeric_limits<std::int32_t>::min() && y == -1) raise(VbErrorKind::Overflow);
    return x / y;
}

std::int32_t Mod(double a, double b) {
    const std::int32_t x = CLng(a);
    const std::int32_t y = CLng(b);
    if (y == 0) raise(VbErrorKind::DivisionByZero);
    if (y == -1) return 0;  // INT32_MIN % -1 would trap
    // The result takes the sign of the left operand: -7 Mod 3 is -1.
    return x % y;
}

// Reads the longest number at the start and ignores what follows: "12abc" is 12 and "abc" is 0. It
// raises no VbError; a number too large comes back as infinity.
double Val(std::string_view text) {
    // Blanks, tabs and line feeds are skipped wherever they stand.
    std::string s;
    s.reserve(text.size());
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n') s.push_back(c);
    std::size_t pos = 0;
    if (pos < s.size() && s[pos] == '&') return readRadix(s, pos + 1);
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
    const std::size_t intStart = pos;
    while (pos < s.size() && isDigit(s[pos])) ++pos;
    const std::string_view sv(s);
    const std::string_view intDigits = sv.substr(intStart, pos - intStart);
    std::string_view fracDigits;
    if (pos < s.size() && s[pos] == '.') {
        const std::size_t fracStart = ++pos;
        while (pos < s.size() && isDigit(s[pos])) ++pos;
        fracDigits = sv.substr(fracStart, pos - fracStart);
    }
    if (intDigits.empty() && fracDigits.empty()) return 0.0;
    long exponent = 0;
    if (pos < s.size() && (s[pos] == 'E' || s[pos] == 'e' || s[pos] == 'D' || s[pos] == 'd')) {
        // A separate position, so an exponent counts only if digits follow: "5E+" is 5.
        std::size_t p = pos + 1;
        bool expNegative = false;
        if (p < s.size() && (s[p] == '+' || s[p] == '-')) expNegative = s[p++] == '-';
        const std::size_t expStart = p;
        const long e = readExponentDigits(sv, p);
        if (p != expStart) exponent = expNegative ? -e : e;
    }
    const double v = composeDecimal(intDigits, fracDigits, exponent, negative);
    return v == 0.0 ? 0.0 : v;  // no negative zero from "-0"
}

std::string Hex(std::int64_t n) {
    // Accepts the signed and the unsigned 32-bit ranges together; -1 and 4294967295 both give
    // "FFFFFFFF".
    if (n < -2147483648LL || n > 0xFFFFFFFFLL) raise(VbErrorKind::Overflow);
    const auto u = static_cast<std::uint32_t>(n);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(u));
    return buf;
}

std::string NumText(double x) { return plainText(x, 15); }
// Seven digits hide what widening a float adds: 0.1f shows as "0.1".
std::string NumTextSingle(float x) { return plainText(static_cast<double>(x), 7); }

std::string Str(double x) {
    std::string t = NumText(x);
    // The blank stands where a minus sign would. The text has at least one character, so t[0]
    // exists.
    if (t[0] != '-') t.insert(t.begin(), ' ');
    return t;
}

std::string StrSingle(float x) {
    std::string t = NumTextSingle(x);
    if (t[0] != '-') t.insert(t.begin(), ' ');
    return t;
}

std::string Format(double x, std::string_view mask) {
    requireFinite(x);
    // A mask is an integer part of '#' and '0' and an optional fraction of
    // '0' (always shown) followed by '#' (shown when not zero).
    const std::size_t point = mask.find('.');
    const std::string_view intMask = mask.substr(0, point);
    const std::string_view fracMask =
        point == std::string_view::npos ? std::string_view() : mask.substr(point + 1);
    std::size_t minIntDigits = 0;
    for (const char c : intMask) {
        if (c == '0') ++minIntDigits;
        else if (c != '#') throw std::invalid_argument("unsupported number mask");
    }
    std::size_t fixedFrac = 0;
    std::size_t optionalFrac = 0;
    for (const char c : fracMask) {
        // A '0' after a '#' is refused, because optional places are trimmed from the right end
        // only.
        if (c == '0' && optionalFrac == 0) ++fixedFrac;
        else if (c == '#') ++optionalFrac;
        else throw std::invalid_argument("unsupported number mask");
    }
    if (fixedFrac + optionalFrac > 400) throw std::invalid_argument("number mask too long");
    const int decimals = static_cast<int>(fixedFrac + optionalFrac);

    const detail::Decimal15 d = detail::Decimal15::of(x);
    // Ties go away from zero, unlike in Round: 0.125 with "0.00" gives "13" here and "0.13" in the
    // end, where Round(0.125, 2) is 0.12.
    std::string digits = d.roundedScaled(decimals, detail::Tie::AwayFromZero);
    const auto frac = static_cast<std::size_t>(decimals);
    // Pads so that at least one digit is left before the point: "13" with two decimals becomes
    // "013".
    if (digits.size() <= frac) digits.insert(0, frac + 1 - digits.size(), '0');
    std::string intPart = digits.substr(0, digits.size() - frac);
    std::string fracPart = digits.substr(digits.size() - frac);
    while (fracPart.size() > fixedFrac && fracPart.back() == '0') fracPart.pop_back();
    // Judged after rounding, so -0.001 with "0.00" shows "0.00" without a minus sign.
    const bool zero = intPart.find_first_not_of('0') == std::string::npos &&
                      fracPart.find_first_not_of('0') == std::string::npos;
    // A zero whole part shows only as far as the mask has '0' for it: 0.5 with "#.00" is ".50".
    if (intPart == "0") intPart.clear();
    if (intPart.size() < minIntDigits) intPart.insert(0, minIntDigits - intPart.size(), '0');

    std::string out;
    if (d.negative && !zero) out.push_back('-');
    out += intPart;
    // The point follows the mask, not the digits left: 5 with "0.#" is "5.".
    if (!fracMask.empty()) {
        out.push_back('.');
        out += fracPart;
    }
    return out;
}

char DecimalSeparator() {
    const char pinned = g_separator.load(std::memory_order_relaxed);
    if (pinned != 0) return pinned;
    // Looked up once, at the first call that finds nothing pinned, and kept for the life of the
    // process.
    static const char system = systemDecimalSeparator();
    return system;
}

// Passing 0 removes the pin, and the system's separator applies again.
void SetDecimalSeparator(char sep) { g_separator.store(sep, std::memory_order_relaxed); }

bool IsNumeric(std::string_view text) {
    double v = 0.0;
    return parseUserNumber(text, v) && std::isfinite(v);
}

double ToDouble(std::string_view text) {
    double v = 0.0;
    if (!parseUserNumber(text, v)) raise(VbErrorKind::TypeMismatch);
    requireFinite(v);
    return v;
}

float ToSingle(double x) {
    requireFinite(x);
    // Tested before narrowing, since converting a double beyond the float range is undefined.
    if (std::fabs(x) > static_cast<double>(FLT_MAX)) raise(VbErrorKind::Overflow);
    return static_cast<float>(x);
}

}  // namespace kx
