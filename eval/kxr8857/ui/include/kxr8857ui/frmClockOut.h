// The clock-out window is shared with the transmitter programs (kxevalui).
#pragma once

#include "kxevalui/frmClockOut.h"

namespace kxr8857ui {
using kxeval::frmClockOut;
}  // namespace kxr8857ui
