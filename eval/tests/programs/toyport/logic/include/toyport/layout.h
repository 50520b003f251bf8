// The toy port chip: two 24-bit registers, the address in bits 0-1.
#pragma once

#include <cstddef>

#include "kxeval/fields.h"

namespace toyport {

enum class Field : std::size_t { R0Divider, R0Mode, R1Power, Count };

const kxeval::RegisterLayout& layout();

}  // namespace toyport
