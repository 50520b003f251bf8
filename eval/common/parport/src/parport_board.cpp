/*
 * Sends register words and readbacks through serial_ to the parallel port, and keeps track of
 * whether this board holds the port's claim. claim, release and moveTo keep claimed_ in step with
 * the address serial_ writes to.
 */
#include "kxeval/parport_board.h"

namespace kxeval {

// serial_ is built on the member port_, so port_ has to stay declared before it.
ParallelPortBoard::ParallelPortBoard(kx::parport::SerialProtocol protocol, std::uint16_t dataAddress,
                                     kx::parport::PortLayer port)
    : port_(port), serial_(port_, dataAddress, protocol), protocol_(protocol)
{
}

bool ParallelPortBoard::writeRegister(std::uint32_t word) { return serial_.writeWord(word); }

ReadResult ParallelPortBoard::readRegister(std::uint32_t request)
{
    // Only the KXR8859 board wires the chip's readback line to the port.
    if (protocol_.wordBits != kx::parport::kKxr8859Board.wordBits)
        return {};
    const kx::parport::ReadbackResult r = serial_.readback(request);
    return {r.word, r.reached};
}

kx::parport::ClaimOutcome ParallelPortBoard::claim()
{
    const kx::parport::ClaimOutcome outcome = kx::parport::claimForBoard(port_, dataAddress());
    // A later claim that claims nothing new must not clear the flag, or release would leave the
    // port claimed.
    claimed_ = claimed_ || outcome.claimed;
    return outcome;
}

void ParallelPortBoard::release()
{
    if (!claimed_)
        return;
    port_.ReleaseParallelPort(dataAddress());
    claimed_ = false;
}

bool ParallelPortBoard::moveTo(std::uint16_t dataAddress)
{
    const std::uint16_t old = serial_.dataAddress();
    if (dataAddress == old)
        return true;
    if (claimed_) {
        if (!port_.ClaimPort(dataAddress))
            return false;
        port_.ReleaseParallelPort(old);
    }
    // claimed_ stays as it is: the claim has changed ports, not ended.
    serial_.setDataAddress(dataAddress);
    return true;
}

kx::parport::SerialProtocol portProtocol(PortBoard kind)
{
    return kind == PortBoard::Transmitter ? kx::parport::kTransmitterBoard : kx::parport::kKxr8859Board;
}

std::unique_ptr<ParallelPortBoard> makeParallelPortBoard(PortBoard kind)
{
    return std::make_unique<ParallelPortBoard>(portProtocol(kind));
}

}  // namespace kxeval
