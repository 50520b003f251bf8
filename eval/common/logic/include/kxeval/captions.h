// Register hex captions, their change highlight and word assembly.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kxeval/fields.h"

namespace kxeval {

inline constexpr std::uint32_t kPendingColour = 0x0080FF80u;  // light green
inline constexpr std::uint32_t kWrittenColour = 0x80000016u;  // system 3-D light
inline constexpr std::string_view kDesignCaption = "ZZZZZZh";

// Upper 16 bits in upper-case hex without leading zeros, lower 16 bits as four digits.
struct HexHalves {
    std::string high;
    std::string low;
};
HexHalves splitRegisterHex(std::uint32_t word);
// "0x" + high + low: 0x80556214, 0x0000F, 0x0010C.
std::string captionText(std::uint32_t word);
// Upper-case hex without leading zeros followed by "h": 20CFh (the
// parallel-port transmitter programs' labels).
std::string hexSuffixText(std::uint32_t word);
// Reads a caption back into the word it shows: the hex digits after "0x" (or
// before a trailing "h"), stopping at the first other character, low 32 bits.
std::uint32_t captionWord(std::string_view caption);
// The leading hex digits of a text as a word (low 32 bits); 0 without any.
std::uint32_t hexDigitsWord(std::string_view text);
// Four upper-case hex digits of the low 16 bits.
std::string padHex4(std::uint32_t value);
// Each character a hex digit (any other character counts as 0); at most 255
// characters are read; capped at 1.84467440737096E+19.
double hexTextToValue(std::string_view text);

struct Caption {
    std::string text{kDesignCaption};
    bool pending = false;  // light green; otherwise the written colour

    std::uint32_t colour() const { return pending ? kPendingColour : kWrittenColour; }
};

// The captions of a program's registers, indexed by register address. Which
// registers have a caption is the program's choice.
struct RegisterDisplay {
    std::array<Caption, kMaxRegisters> captions;
};

// Rebuilds the words of `order` from the fields, setting `selector` to each
// register as it goes and back to 0 at the end. A caption whose text changes
// turns pending; an unchanged one keeps its colour. Registers in `quietMask`
// (bit n for register n) take their new text without turning pending.
// Returns the registers whose text changed, as a mask.
std::uint32_t assembleWords(const FieldSet& fields, std::span<const int> order, std::uint32_t quietMask,
                            RegisterDisplay& display, std::uint8_t& selector);

}  // namespace kxeval
