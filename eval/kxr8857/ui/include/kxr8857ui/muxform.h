// The MUXOUT window is shared with the transmitter programs (kxevalui).
#pragma once

#include "kxevalui/muxform.h"

namespace kxr8857ui {
using kxeval::muxform;
}  // namespace kxr8857ui
