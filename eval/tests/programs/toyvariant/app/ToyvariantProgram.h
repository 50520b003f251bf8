// The toy variant program: the KXR8857 program's roles and windows with its
// own title, device and about texts.
#pragma once

#include "kxr8857ui/Kxr8857Roles.h"

namespace toyvariant {

class ToyvariantProgram final : public kxr8857ui::Kxr8857Roles {
public:
    ToyvariantProgram();
    const kxtrxui::TransceiverConstants& constants() const override;
};

}  // namespace toyvariant
