// The KXR8857 program's texts and lists; a variant starts from them.
#pragma once

namespace kxtrxui {
struct TransceiverConstants;
}

namespace kxr8857ui {

const kxtrxui::TransceiverConstants& kxr8857Constants();

}  // namespace kxr8857ui
