// The board link over the NvrMacDll exports (and through them the USB board or
// the simulated one).
#pragma once

#include <memory>

#include "kxeval/board.h"

namespace kxeval {

std::unique_ptr<IBoard> makeNvrMacBoard();

// Routes NvrMacDll's "RPC error" box and QvUsbComms' Retry/Cancel question to
// the program's message box service.
void routeLinkMessages();

}  // namespace kxeval
