#pragma once

#include "kxevalui/Widgets.h"
#include "kxr8857ui/Controls.h"

namespace kxr8857ui {
using kxeval::makeCaption;
using kxeval::makeList;
using kxeval::makeScroll;
using kxeval::named;
using kxeval::onChosen;
using kxeval::onReleasedValue;
using kxeval::onSelected;
}  // namespace kxr8857ui
