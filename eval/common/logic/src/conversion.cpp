/*
 * Converts a typed level between decibels and volts, in either direction, and returns the result
 * as text with five decimals. Text that is no number, and results that are not finite, all end in
 * the same refusal from invalidEntry.
 */
#include "kxeval/conversion.h"

#include <cmath>

#include "kx/conv.h"

namespace kxeval {

namespace {

constexpr double kZeroDbmVolts = 0.775;

ConversionResult invalidEntry()
{
    ConversionResult r;
    r.messages.push_back(Message{MessageKind::Refusal, "Invalid entry. This must be a number",
                                 MessageIcon::Exclamation, std::nullopt, true});
    return r;
}

}  // namespace

ConversionResult convert(std::string_view entry, Conversion kind)
{
    double x = 0;
    try {
        x = kx::ToDouble(entry);
    } catch (const kx::VbError&) {
        return invalidEntry();
    }
    if (!std::isfinite(x))
        return invalidEntry();
    double y = 0;
    switch (kind) {
    // An entry of 0 gives 0.775 * 1, shown as "0.77500".
    case Conversion::DbmToVolt: y = kZeroDbmVolts * std::pow(10.0, x / 20); break;
    case Conversion::DbToVolt: y = std::pow(10.0, x / 20); break;
    case Conversion::VoltToDbm:
    case Conversion::VoltToDb:
        // Zero and negative voltages have no logarithm; they give a text without a message.
        if (x <= 0)
            return ConversionResult{"undefined", {}};
        y = 20 * std::log10(kind == Conversion::VoltToDbm ? x / kZeroDbmVolts : x);
        break;
    }
    // A large enough decibel entry, such as 10000, overflows the power to infinity.
    if (!std::isfinite(y))
        return invalidEntry();
    try {
        return ConversionResult{kx::Format(y, "#0.00000"), {}};
    } catch (const std::exception&) {
        return invalidEntry();
    }
}

}  // namespace kxeval
