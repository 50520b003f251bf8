// The board link over the NvrMacDll exports (and through them the USB board or
// the simulated one).
#pragma once

#include <memory>

#include "kxr8857/dispatcher.h"

namespace kxr8857ui {

std::unique_ptr<kxr8857::IBoard> makeNvrMacBoard();

// Routes NvrMacDll's "RPC error" box and QvUsbComms' Retry/Cancel question to
// the program's message box service.
void routeLinkMessages();

}  // namespace kxr8857ui
