// The toy port program: the role base with the toy chip's model and constants
// and nothing else. Start-up chooses its one board, the parallel port, which
// claims the port; Exit and the close box release it; Connect USB and CHIP
// ENABLE stay hidden; the Help menu is the about box.
#pragma once

#include "kxevalui/EvalProgram.h"
#include "toyport/layout.h"

namespace toyport {

const kxeval::ProgramConstants& constants();

class ToyportProgram final : public kxeval::EvalProgram {
public:
    ToyportProgram() : model_(layout()) {}
    const kxeval::ProgramConstants& constants() const override { return toyport::constants(); }
    kxeval::RegisterModelBase& registerModel() override { return model_; }

private:
    kxeval::RegisterModelOf<Field> model_;
};

}  // namespace toyport
