/*
 * Supplies the texts, board choice, register captions and register orders that ToyportProgram
 * hands to its base. They are put together on the first call, and later calls return the same
 * object.
 */
#include "ToyportProgram.h"

namespace toyport {

const kxeval::ProgramConstants& constants()
{
    static const kxeval::ProgramConstants c = [] {
        kxeval::ProgramConstants k;
        k.title = "Toy Port Evaluation Software";
        k.deviceName = "TOYPORT";
        k.boardList = {"Toy board (Parallel Port)"};
        k.boardKinds = {kxeval::BoardKind::ParallelPort};
        // Its words are 24 bits: the transmitter boards' protocol (nothing is assumed).
        k.portBoard = kxeval::PortBoard::Transmitter;
        k.registers = {{0, "R0", "lblR0hex", "cmdR0", "Register 0", "Update Register 0"},
                       {1, "R1", "lblR1hex", "cmdR1", "Register 1", "Update Register 1"}};
        // Both orders refer to the two registers listed above, R0 before R1.
        k.assemblyOrder = {0, 1};
        k.updateAllOrder = {0, 1};
        k.aboutDescription = "An evaluation tool for the toy port chip";
        k.aboutRevision = "REV 1.0";
        return k;
    }();
    return c;
}

}  // namespace toyport
