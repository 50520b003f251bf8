// The control types the shared windows use: the evaluation programs' own.
#pragma once

#include "kxevalui/Controls.h"

namespace kxr8857ui {
using kxeval::CaptionLabel;
using kxeval::ClickLabel;
using kxeval::Toggle;
}  // namespace kxr8857ui
