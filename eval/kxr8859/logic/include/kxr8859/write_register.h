// The KXR8859 program's WriteRegister: the register the selector names goes
// to the board chosen in the board list. The USB board behaves as the
// KXR8853 program's; the parallel-port board gets the word rebuilt from the
// fields and shows the word it sent in the caption.
#pragma once

#include <cstdint>

#include "kxeval/board.h"
#include "kxeval/parport_board.h"
#include "kxr8853/model.h"

namespace kxr8859 {

// The board list's entries.
inline constexpr int kParallelPortEntry = 0;
inline constexpr int kUsbEntry = 1;

struct Boards {
    int chosen = -1;                            // the board list's index; -1: none chosen
    kxeval::IBoard* usb = nullptr;              // the NvrMacDll board
    kxeval::ParallelPortBoard* port = nullptr;  // the board on the parallel port
};

// What a port write keeps between calls: the word the raw selector resends.
struct PortState {
    std::uint32_t currentWord = 0;
};

// Writes the register `model.selector` names on the chosen board. Nothing
// happens with no board chosen or a selector with no meaning for that board.
// A caption turns written only when its word reached the board; a readback
// that did not reach it leaves the readback word 0, not reached.
kxeval::WriteResult writeRegister(kxr8853::Model& model, const Boards& boards, PortState& state);

}  // namespace kxr8859
