#include "kx/linkconfig/link_config.h"

#include <cmath>

namespace kx::linkconfig {

std::array<std::uint8_t, 7> ComputePaRamp(std::uint8_t pa_level) {
    // A raised-cosine ramp. This truncated pi is part of its definition: a
    // more precise value changes some steps.
    constexpr double kPi = 3.1415926;
    const double b = std::pow(10.0, pa_level / 20.0);
    std::array<std::uint8_t, 7> steps{};
    for (int i = 1; i <= 7; ++i) {
        const double a = std::cos((i + 1) * kPi / 8);
        const double v = 20.0 * std::log10(b * (a + 1) / 2) + 0.5;
        // Below 1 (down to minus infinity for a zero amplitude) the step is 1;
        // only then is the value converted, so it always fits.
        steps[static_cast<std::size_t>(i - 1)] =
            !(v >= 1.0) ? std::uint8_t{1} : static_cast<std::uint8_t>(static_cast<long>(v) & 0x3F);
    }
    return steps;
}

}  // namespace kx::linkconfig
