// The names the front-panel skeleton (EvalMain) still gives the control types;
// every other window names kx::forms::Toggle, RegisterCaption and ClickLabel.
#pragma once

#include "kx/forms/clicklabel.h"
#include "kx/forms/regcaption.h"
#include "kx/forms/toggle.h"

namespace kxeval {

using Toggle = kx::forms::Toggle;
using CaptionLabel = kx::forms::RegisterCaption;
// The front panel's frequency and status labels open windows, by mouse or key.
using ClickLabel = kx::forms::ClickLabel;

}  // namespace kxeval
