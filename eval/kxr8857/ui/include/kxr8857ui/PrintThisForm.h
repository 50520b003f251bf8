#pragma once

#include "kxevalui/PrintThisForm.h"

namespace kxr8857ui {
using kxeval::PrintHooks;
using kxeval::printImage;
using kxeval::printedRect;
using kxeval::printThisForm;
using kxeval::setPrintHooks;
}  // namespace kxr8857ui
