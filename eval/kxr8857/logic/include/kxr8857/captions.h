// The KXR8857 captions: the shared caption rules plus the KXR8857 assembly
// order and its R6 -> R5 highlight rule.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "kxeval/captions.h"
#include "kxr8857/fields.h"

namespace kxr8857 {

using kxeval::Caption;
using kxeval::HexHalves;
using kxeval::RegisterDisplay;
using kxeval::captionText;
using kxeval::hexTextToValue;
using kxeval::kDesignCaption;
using kxeval::kPendingColour;
using kxeval::kWrittenColour;
using kxeval::padHex4;
using kxeval::splitRegisterHex;

// R7, R8 and R14 have no caption; R15's is the test modes window's label and is
// never highlighted by assembly.
bool hasCaption(int reg);  // 0-6, 9-13, 15

// Assembly order of the captioned words.
inline constexpr std::array<int, 13> kAssemblyOrder{15, 13, 12, 11, 10, 9, 6, 5, 4, 3, 2, 1, 0};

// Rebuilds every captioned word from the fields. A caption whose text changes
// turns pending; an unchanged one keeps its colour. When R6 changes while
// `r6FineCal` (the R6 fine cal enable bit is set), R5 turns pending too.
// Leaves `selector` at 0.
void assembleWords(const kxeval::FieldSet& fields, bool r6FineCal, RegisterDisplay& display,
                   std::uint8_t& selector);
// The same for a program with its own list of captioned registers (R15, when
// listed, is shown without highlight).
void assembleWords(const kxeval::FieldSet& fields, std::span<const int> order, bool r6FineCal,
                   RegisterDisplay& display, std::uint8_t& selector);

}  // namespace kxr8857
