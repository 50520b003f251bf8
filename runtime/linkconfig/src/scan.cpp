#include "kx/linkconfig/scan.h"

#include <algorithm>
#include <cstdio>

namespace kx::linkconfig {

std::string HexText(std::uint32_t value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, static_cast<unsigned>(value));
    return buf;
}

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v < base ? v : -1;
}

// One numeric conversion: blanks skipped, then at most `width` characters
// (0: no limit) of an optional sign and digits. Low 32 bits of the value.
std::optional<std::uint32_t> Convert(std::string_view text, std::size_t pos, int base,
                                     std::size_t width) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    const std::size_t end = width ? std::min(text.size(), pos + width) : text.size();
    bool negative = false;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::uint32_t value = 0;
    std::size_t digits = 0;
    // A hexadecimal number may carry its own "0x" or "0X" (inside the width);
    // its 0 is a digit, so "0x" alone reads as 0.
    if (base == 16 && pos + 1 < end && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        pos += 2;
        digits = 1;
    }
    for (; pos < end; ++pos, ++digits) {
        const int d = DigitValue(text[pos], base);
        if (d < 0) break;
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
    }
    if (digits == 0) return std::nullopt;
    return negative ? 0u - value : value;
}

}  // namespace

std::optional<std::uint32_t> ScanValue(std::string_view text, ScanForm form) {
    switch (form) {
    case ScanForm::Unsigned:
    case ScanForm::Signed:
        return Convert(text, 0, 10, 0);
    case ScanForm::Hex:
    case ScanForm::Hex2:
    case ScanForm::Hex6:
    case ScanForm::Hex8: {
        // The literal "0x" must match exactly: "0X" does not.
        if (text.size() < 2 || text[0] != '0' || text[1] != 'x') return std::nullopt;
        const std::size_t width = form == ScanForm::Hex2 ? 2 : form == ScanForm::Hex6 ? 6
                                : form == ScanForm::Hex8 ? 8 : 0;
        return Convert(text, 2, 16, width);
    }
    }
    return std::nullopt;
}

}  // namespace kx::linkconfig
