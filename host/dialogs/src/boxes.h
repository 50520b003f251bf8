// The host algorithms' message boxes shown through the forms runtime.
#pragma once

#include "host/message.h"
#include "kx/forms/messages.h"

namespace hostdlg {

kx::forms::Answer ShowHostMessage(const host::Message& message);
// True for OK or Yes.
bool AskHost(const host::Message& message);
// The allocation failure box of a command (singular or plural text).
void ShowNoMemory(const char* text);

}  // namespace hostdlg
