// A double as the programs show it: 15 significant decimal digits. Rounding
// to a number of decimals works on these digits, so a value that reads as a
// tie is treated as one whatever its binary neighbours are.
#pragma once

#include <string>

namespace kx::detail {

enum class Tie { ToEven, AwayFromZero };

struct Decimal15 {
    static constexpr int kDigits = 15;

    bool negative = false;
    std::string digits;  // exactly kDigits digits, d0.d1d2... x 10^exponent
    int exponent = 0;

    // x must be finite.
    static Decimal15 of(double x);

    // How many of the digits lie at or above 10^-decimals (may be <= 0 or > kDigits).
    int keptDigits(int decimals) const { return exponent + decimals + 1; }

    // The magnitude rounded to `decimals` places, as the decimal digits of
    // |x| * 10^decimals without leading zeros ("0" for zero).
    std::string roundedScaled(int decimals, Tie tie) const;
};

}  // namespace kx::detail
