// The KXR8853 program under the shared harness, with its front panel by type.
#pragma once

#include "Kxr8853Program.h"
#include "kxevalui/harness.h"
#include "kxr8853ui/Kxr8853Main.h"
#include "kxtrxui/EvalForms.h"
#include "kxtrxui/synthform.h"

namespace kxtest53 {

using kxeval::testing::hex8;
using Log = std::vector<std::string>;

struct Program : kxeval::testing::Harness<kxr8853app::Kxr8853Program> {
    using Harness::Harness;

    kxr8853ui::Kxr8853Main& panel() { return static_cast<kxr8853ui::Kxr8853Main&>(forms.main()); }
    kxtrxui::synthform& synth() { return forms.synth(); }
    template <class W>
    W& window(const char* name)
    {
        return *forms.windowAs<W>(QString::fromLatin1(name));
    }
    std::uint32_t field(kxr8853::F f) const { return program.model().fields.value(f); }
};

}  // namespace kxtest53
