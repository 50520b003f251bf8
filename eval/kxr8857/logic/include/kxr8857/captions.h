// Register hex captions, their change highlight and word assembly.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kxr8857/fields.h"

namespace kxr8857 {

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

// The captions of the assembled registers, indexed by register number.
// R7, R8 and R14 have none; R15's is the test modes window's label and is
// never highlighted by assembly.
struct RegisterDisplay {
    std::array<Caption, 16> captions;

    static bool hasCaption(int reg);  // 0-6, 9-13, 15
};

// Assembly order of the captioned words.
inline constexpr std::array<int, 13> kAssemblyOrder{15, 13, 12, 11, 10, 9, 6, 5, 4, 3, 2, 1, 0};

// Rebuilds every captioned word from the fields. A caption whose text changes
// turns pending; an unchanged one keeps its colour. When R6 changes while
// `r6FineCal` (the R6 fine cal enable bit is set), R5 turns pending too.
// Leaves `selector` at 0.
void assembleWords(const FieldSet& fields, bool r6FineCal, RegisterDisplay& display,
                   std::uint8_t& selector);
// The same for a program with its own list of captioned registers (R15, when
// listed, is shown without highlight).
void assembleWords(const FieldSet& fields, std::span<const int> order, bool r6FineCal,
                   RegisterDisplay& display, std::uint8_t& selector);

}  // namespace kxr8857
