/*
 * Binds the shared KXR8857 roles to the chip's register layout and supplies the chip's constants
 * on request.
 */
#include "Kxr8857Program.h"

#include "kxr8857/kxr8857_layout.h"
#include "kxr8857ui/Kxr8857Constants.h"

namespace kxr8857app {

Kxr8857Program::Kxr8857Program() : Kxr8857Roles(kxr8857::kxr8857Layout()) {}

const kxtrxui::TransceiverConstants& Kxr8857Program::constants() const { return kxr8857ui::kxr8857Constants(); }

}  // namespace kxr8857app
