#pragma once

#include "kxevalui/Pause.h"

namespace kxr8857ui {
using kxeval::Pause;
using kxeval::SleepPause;
}  // namespace kxr8857ui
