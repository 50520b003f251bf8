#pragma once

#include "kxeval/nvrmac_board.h"

namespace kxr8857ui {
using kxeval::makeNvrMacBoard;
using kxeval::routeLinkMessages;
}  // namespace kxr8857ui
