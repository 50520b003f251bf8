// The board on the PC's parallel port behind the register engine's board
// interface: register words go out through the board's three-wire serial
// protocol (the transmitter boards' or the KXR8859 board's) on the port
// procedures, so they reach ppdev or, with PARPORT_DEVICE=sim, the simulated
// port and its chip. The claim follows the claiming rule and the port the
// program writes; a move to another port takes the claim along.
#pragma once

#include <cstdint>
#include <memory>

#include "kx/port_layer.h"
#include "kx/serial_board.h"
#include "kxeval/board.h"

namespace kxeval {

class ParallelPortBoard final : public IBoard {
public:
    // On `port` (the process's bus when not given), writing the data register
    // at `dataAddress`.
    explicit ParallelPortBoard(kx::parport::SerialProtocol protocol,
                               std::uint16_t dataAddress = kx::parport::kFirstPortData,
                               kx::parport::PortLayer port = {});
    ParallelPortBoard(const ParallelPortBoard&) = delete;
    ParallelPortBoard& operator=(const ParallelPortBoard&) = delete;

    // Shift and latch; true when every byte reached the port.
    bool writeRegister(std::uint32_t word) override;
    // The KXR8859 board's register-7 readback: `request` is the whole
    // register-7 word (its fields plus 7), the answer the chip's 16 bits; a
    // readback that did not reach the port gives 0, not reached. The
    // transmitter boards have no readback line: nothing is read.
    ReadResult readRegister(std::uint32_t request) override;
    // The boards have no chip-select line on the port.
    void chipSelect(bool) override {}
    // The claiming rule for the port in use; true when the board may be used.
    bool openLink() override { return claim().setUp; }
    void initialiseTarget() override {}
    // Gives up a claim this board made; harmless without one.
    void closeLink() override { release(); }

    // GetOSVersion, then the claim the rule asks for, on the port in use.
    kx::parport::ClaimOutcome claim();
    void release();
    bool claimed() const { return claimed_; }
    // The KXR8859 board's set-up when it is chosen: the control register read,
    // strobe, auto-feed, select-in and the direction bit cleared, written back.
    bool setUpControlRegister() { return serial_.setUpControlRegister(); }

    std::uint16_t dataAddress() const { return serial_.dataAddress(); }
    // Moves later writes to the port at `dataAddress`. A claimed board claims
    // the new port first and releases the old one after; when the new port
    // refuses the claim nothing changes and the result is false.
    bool moveTo(std::uint16_t dataAddress);

    kx::parport::PortLayer& port() { return port_; }

private:
    kx::parport::PortLayer port_;
    kx::parport::SerialBoard serial_;
    kx::parport::SerialProtocol protocol_;
    bool claimed_ = false;
};

// The serial protocol of a kind of board on the parallel port.
kx::parport::SerialProtocol portProtocol(PortBoard kind);
// The parallel-port board a program's constants name.
std::unique_ptr<ParallelPortBoard> makeParallelPortBoard(PortBoard kind);

}  // namespace kxeval
