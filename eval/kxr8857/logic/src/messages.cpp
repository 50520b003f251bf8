/*
 * Tells whether a message list holds a refusal; an empty list gives false.
 */
#include "kxr8857/messages.h"

#include <algorithm>

namespace kxr8857 {

bool anyRefusal(const Messages& messages) {
    return std::any_of(messages.begin(), messages.end(),
                       [](const Message& m) { return m.kind == MessageKind::Refusal; });
}

}  // namespace kxr8857
