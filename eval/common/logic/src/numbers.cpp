/*
 * Converts between the text of boxes and numbers without letting a conversion error escape where
 * one is caught: the caller gets an empty optional, a fallback or an empty text instead.
 */
#include "kxeval/numbers.h"

#include <cmath>

#include "kx/conv.h"

namespace kxeval {

std::optional<double> readBox(std::string_view text) {
    try {
        const double v = kx::ToDouble(text);
        if (!std::isfinite(v)) return std::nullopt;
        return v;
    } catch (const kx::VbError&) {
        return std::nullopt;
    }
}

double readFormatted(const std::string& text) {
    // Format always writes '.', which Val reads whatever the user's separator.
    return kx::Val(text);
}

float toSingleOr(double x, float fallback) {
    try {
        return kx::ToSingle(x);
    } catch (const kx::VbError&) {
        return fallback;
    }
}

// Goes by way of the single's own decimal text, because a plain cast would turn 0.1f into
// 0.10000000149 and show digits nobody entered.
double singleAsDecimal(float x) {
    if (!std::isfinite(x)) return static_cast<double>(x);
    return kx::Val(kx::NumTextSingle(x));
}

std::string fmt(double x, std::string_view mask) {
    if (!std::isfinite(x)) return {};
    try {
        return kx::Format(x, mask);
    } catch (const kx::VbError&) {
        return {};
    }
}

std::string fmtSingle(float x, std::string_view mask) { return fmt(singleAsDecimal(x), mask); }

}  // namespace kxeval
