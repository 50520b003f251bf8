// The KXR8857 evaluation program: the shared windows with the KXR8857 roles.
#pragma once

#include "kxr8857ui/Kxr8857Roles.h"

namespace kxr8857app {

class Kxr8857Program final : public kxr8857ui::Kxr8857Roles {
public:
    Kxr8857Program();
    const kxtrxui::TransceiverConstants& constants() const override;
};

}  // namespace kxr8857app
