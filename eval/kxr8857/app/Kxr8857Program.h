// The KXR8857 evaluation program: the shared windows with the KXR8857 roles.
#pragma once

#include "kxr8857ui/Kxr8857Roles.h"

namespace kxr8857app {

// The KXR8857 program's texts and lists; a variant starts from them.
const kxr8857ui::ProgramConstants& kxr8857Constants();

class Kxr8857Program final : public kxr8857ui::Kxr8857Roles {
public:
    Kxr8857Program();
    const kxr8857ui::ProgramConstants& constants() const override;
};

}  // namespace kxr8857app
