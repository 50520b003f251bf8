/*
 * Splits a double into sign, 15 decimal digits and a power of ten, and rounds it by working on the
 * digit characters. of lets the C library do the one binary-to-decimal step; roundedScaled then
 * cuts the digits at the wanted place and carries by hand, leaving the sign to the caller.
 */
#include "decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kx::detail {

Decimal15 Decimal15::of(double x) {
    Decimal15 d;
    // signbit also sees the sign of -0, which a comparison with 0 would miss.
    d.negative = std::signbit(x);
    char buf[64];
    // "d.dddddddddddddde+XX"
    std::snprintf(buf, sizeof buf, "%.*e", kDigits - 1, std::fabs(x));
    d.digits.reserve(kDigits);
    const char* p = buf;
    for (; *p != 'e' && *p != '\0'; ++p)
        if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
    d.exponent = *p == 'e' ? static_cast<int>(std::strtol(p + 1, nullptr, 10)) : 0;
    if (d.digits.find_first_not_of('0') == std::string::npos) d.exponent = 0;
    return d;
}

std::string Decimal15::roundedScaled(int decimals, Tie tie) const {
    const int kept = keptDigits(decimals);
    std::string out;
    if (kept >= kDigits) {
        out = digits;
        // Places beyond the 15th digit are filled with zeros: 2.5 to 20 decimals keeps 21 digits,
        // so six are added.
        out.append(static_cast<std::size_t>(kept - kDigits), '0');
    } else {
        char next = '0';
        bool restNonZero = false;
        if (kept >= 0) {
            out = digits.substr(0, static_cast<std::size_t>(kept));
            next = digits[static_cast<std::size_t>(kept)];
            restNonZero = digits.find_first_not_of('0', static_cast<std::size_t>(kept) + 1) !=
                          std::string::npos;
        }
        // kept < 0: the value is below a tenth of the last place, so it rounds to 0.
        bool up = false;
        if (next > '5') {
            up = true;
        } else if (next == '5') {
            if (restNonZero || tie == Tie::AwayFromZero) {
                up = true;
            } else {
                const char last = out.empty() ? '0' : out.back();
                up = ((last - '0') % 2) != 0;
            }
        }
        if (up) {
            std::size_t i = out.size();
            while (i > 0 && out[i - 1] == '9') out[--i] = '0';
            // A carry through all digits, or no kept digits at all, needs a new leading 1: "999"
            // becomes "1000", and 0.6 to 0 decimals becomes "1".
            if (i == 0) out.insert(out.begin(), '1');
            else ++out[i - 1];
        }
    }
    const std::size_t lead = out.find_first_not_of('0');
    return lead == std::string::npos ? std::string("0") : out.substr(lead);
}

}  // namespace kx::detail
