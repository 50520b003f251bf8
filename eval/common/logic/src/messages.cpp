#include "kxeval/messages.h"

#include <algorithm>

namespace kxeval {

bool anyRefusal(const Messages& messages) {
    return std::any_of(messages.begin(), messages.end(),
                       [](const Message& m) { return m.kind == MessageKind::Refusal; });
}

}  // namespace kxeval
