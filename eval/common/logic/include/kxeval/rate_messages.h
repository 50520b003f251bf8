// Messages of the data-rate and deviation procedures that the transceiver
// programs share.
#pragma once

#include "kxeval/messages.h"

namespace kxeval {

inline constexpr const char* kDeviationTooLarge = "Deviation frequency too large";

// The clock recovery frequency is more than 3 % from 32 x the data rate.
Message jitterWarning();

}  // namespace kxeval
