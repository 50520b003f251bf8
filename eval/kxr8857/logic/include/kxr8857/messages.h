// Messages a calculation asks its window to show: the shared engine's type.
#pragma once

#include "kxeval/messages.h"

namespace kxr8857 {
using kxeval::anyRefusal;
using kxeval::Message;
using kxeval::MessageIcon;
using kxeval::MessageKind;
using kxeval::Messages;
}  // namespace kxr8857
