#include "kxr8857/captions.h"

#include <algorithm>

namespace kxr8857 {

namespace {

std::string hexUpper(std::uint32_t v) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s;
    do {
        s.insert(s.begin(), digits[v & 0xFu]);
        v >>= 4;
    } while (v != 0);
    return s;
}

}  // namespace

std::string padHex4(std::uint32_t value) {
    std::string s = hexUpper(value & 0xFFFFu);
    return std::string(4 - s.size(), '0') + s;
}

HexHalves splitRegisterHex(std::uint32_t word) {
    return HexHalves{hexUpper(word >> 16), padHex4(word)};
}

std::string captionText(std::uint32_t word) {
    const HexHalves h = splitRegisterHex(word);
    return "0x" + h.high + h.low;
}

double hexTextToValue(std::string_view text) {
    constexpr double cap = 1.84467440737096E+19;
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        int digit = 0;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        sum = sum * 16 + digit;
        if (sum > cap) sum = cap * 16;  // stays above the cap without overflowing
    }
    return std::min(sum, cap);
}

bool RegisterDisplay::hasCaption(int reg) {
    return (reg >= 0 && reg <= 6) || (reg >= 9 && reg <= 13) || reg == 15;
}

void assembleWords(const FieldSet& fields, bool r6FineCal, RegisterDisplay& display,
                   std::uint8_t& selector) {
    assembleWords(fields, kAssemblyOrder, r6FineCal, display, selector);
}

void assembleWords(const FieldSet& fields, std::span<const int> order, bool r6FineCal,
                   RegisterDisplay& display, std::uint8_t& selector) {
    for (int reg : order) {
        if (reg < 0 || reg > 15) continue;
        selector = static_cast<std::uint8_t>(reg);
        const std::string text = captionText(fields.word(reg));
        Caption& cap = display.captions[static_cast<std::size_t>(reg)];
        if (reg == 15) {
            cap.text = text;
            continue;
        }
        const bool changed = cap.text != text;
        if (changed) cap.pending = true;
        cap.text = text;
        if (reg == 6 && changed && r6FineCal) display.captions[5].pending = true;
    }
    selector = 0;
}

}  // namespace kxr8857
