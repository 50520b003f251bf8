/*
 * Turns register words into hexadecimal captions and back, and refreshes a display from a field
 * set. assembleWords builds each caption through captionText, which joins the two halves from
 * splitRegisterHex. In the other direction captionWord strips an optional prefix and leaves the
 * digits to hexDigitsWord.
 */
#include "kxeval/captions.h"

#include <algorithm>

namespace kxeval {

namespace {

std::string hexUpper(std::uint32_t v) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s;
    // The loop body runs before the test, so zero gives "0" and not an empty text.
    do {
        s.insert(s.begin(), digits[v & 0xFu]);
        v >>= 4;
    } while (v != 0);
    return s;
}

}  // namespace

std::string padHex4(std::uint32_t value) {
    // The mask limits the text to four digits, which keeps the padding count below from wrapping
    // around.
    std::string s = hexUpper(value & 0xFFFFu);
    return std::string(4 - s.size(), '0') + s;
}

HexHalves splitRegisterHex(std::uint32_t word) {
    return HexHalves{hexUpper(word >> 16), padHex4(word)};
}

std::string captionText(std::uint32_t word) {
    // The high half is not padded: 0x12345 gives "1" and "2345", while 7 gives "0" and "0007", so
    // "0x00007".
    const HexHalves h = splitRegisterHex(word);
    return "0x" + h.high + h.low;
}

std::string hexSuffixText(std::uint32_t word) { return hexUpper(word) + "h"; }

std::uint32_t captionWord(std::string_view caption) {
    const bool prefixed = caption.size() >= 2 && caption[0] == '0' && (caption[1] == 'x' || caption[1] == 'X');
    return hexDigitsWord(prefixed ? caption.substr(2) : caption);
}

std::uint32_t hexDigitsWord(std::string_view text) {
    std::uint32_t word = 0;
    for (const char c : text) {
        std::uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else break;
        // Beyond eight digits the oldest ones shift out, leaving the low 32 bits.
        word = (word << 4) | digit;
    }
    return word;
}

double hexTextToValue(std::string_view text) {
    constexpr double cap = 1.84467440737096E+19;
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    double sum = 0;
    // Unlike hexDigitsWord, a character that is no hex digit counts as 0 and reading goes on:
    // "1G2" gives 258, where hexDigitsWord stops at 1.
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

std::uint32_t assembleWords(const FieldSet& fields, std::span<const int> order, std::uint32_t quietMask,
                            RegisterDisplay& display, std::uint8_t& selector) {
    std::uint32_t changedMask = 0;
    for (int reg : order) {
        if (!fields.shape().validRegister(reg) || reg >= static_cast<int>(kMaxRegisters)) continue;
        selector = static_cast<std::uint8_t>(reg);
        const std::string text = captionText(fields.word(reg));
        Caption& cap = display.captions[static_cast<std::size_t>(reg)];
        const bool changed = cap.text != text;
        if (changed) changedMask |= 1u << reg;
        // A quiet register still gets its new text and its bit in the result. An unchanged caption
        // keeps its pending state, so a write still owed is not lost.
        if (changed && !(quietMask & (1u << reg))) cap.pending = true;
        cap.text = text;
    }
    selector = 0;
    return changedMask;
}

}  // namespace kxeval
