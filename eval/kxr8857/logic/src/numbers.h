// Number helpers shared by the calculations: the shared layer's.
#pragma once

#include "kxeval/numbers.h"

namespace kxr8857::detail {

using kxeval::fmt;
using kxeval::fmtSingle;
using kxeval::readBox;
using kxeval::readFormatted;
using kxeval::singleAsDecimal;
using kxeval::toSingleOr;

}  // namespace kxr8857::detail
