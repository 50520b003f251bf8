// The KXR8853 evaluation program: the shared transceiver windows with the
// KXR8853 roles.
#pragma once

#include "kxr8853ui/Kxr8853Roles.h"

namespace kxr8853app {

class Kxr8853Program final : public kxr8853ui::Kxr8853Roles {
public:
    const kxtrxui::TransceiverConstants& constants() const override { return kxr8853ui::kxr8853Constants(); }
};

}  // namespace kxr8853app
