// Hexadecimal and decimal text as link configuration files and the boxes
// that edit them show, store and read numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx::linkconfig {

// "0x" and at least `digits` upper-case hexadecimal digits ("0x%02X", "0x%04X",
// "0x%06X", "0x%08X"); wider values show all their digits.
std::string HexText(std::uint32_t value, int digits);

// The scan forms the link configuration file and the dialog boxes use, read the
// way the C formatted-input function reads them: blanks before a number are
// skipped, a sign is accepted, and the value keeps its low 32 bits.
enum class ScanForm {
    Unsigned,  // "%u" (also "%hu", "%lu": the caller keeps the low bits it needs)
    Signed,    // "%d"
    Hex,       // "0x%x": "0x" (lower-case x), then any number of hex digits
    Hex2,      // "0x%02X": at most 2 hex digits are read
    Hex6,      // "0x%06X": at most 6
    Hex8,      // "0x%08lX": at most 8
};

// The value when exactly one number was converted, nothing otherwise.
// Text after the number is ignored ("196800.5" reads 196800).
std::optional<std::uint32_t> ScanValue(std::string_view text, ScanForm form);

}  // namespace kx::linkconfig
