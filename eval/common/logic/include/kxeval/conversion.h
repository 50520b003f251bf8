// The conversion calculator: dBm, dB and volts (0 dBm is 0.775 V).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kxeval/messages.h"

namespace kxeval {

enum class Conversion { DbmToVolt, VoltToDbm, DbToVolt, VoltToDb };

struct ConversionResult {
    // "#0.00000" or "undefined"; nothing when the entry was refused (the
    // result box keeps its text and the entry box is emptied).
    std::optional<std::string> answer;
    Messages messages;
};

// The entry reads in the user's number format. An entry that is not a number,
// or whose result is beyond the number range, is refused with the invalid-entry box.
ConversionResult convert(std::string_view entry, Conversion kind);

}  // namespace kxeval
