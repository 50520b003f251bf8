// The bit-banged three-wire serial interface of the parallel-port boards:
// clock, data and latch enable on the data register, the chip's readback
// line on status bit 4. One core for both boards, set by the board's idle
// byte, word width and latch tail. Bytes follow each other without delay.
#ifndef KX_SERIAL_BOARD_H
#define KX_SERIAL_BOARD_H

#include <cstdint>
#include <string>

#include "kx/port_layer.h"

namespace kx::parport {

// Data-register lines.
constexpr uint8_t kClockLine = 0x01;
constexpr uint8_t kDataLine = 0x02;
constexpr uint8_t kLatchEnableLine = 0x04;
// Status register: the chip's serial readback data.
constexpr uint8_t kReadbackLine = 0x10;
// Control-register bits kept when the board is chosen; strobe, auto-feed,
// select-in and the direction bit are cleared so the data lines drive out.
constexpr uint8_t kControlSetUpMask = 0xD4;

struct SerialProtocol {
    uint8_t idle;      // clock, data and latch enable low, the board's fixed bits set
    int wordBits;      // bits of a register word, most significant first
    int latchTail;     // idle writes after the latch-enable pulse
};

// The KXR8859 board: 32-bit words, latch tail 0x08 0x08.
inline constexpr SerialProtocol kKxr8859Board{0x08, 32, 2};
// The KXR8873 and KXR8877 transmitter boards: 24-bit words, tail 0x18.
inline constexpr SerialProtocol kTransmitterBoard{0x18, 24, 1};

// Bits of a KXR8859 readback request (the register-7 word).
constexpr int kReadbackRequestBits = 16;
constexpr uint32_t kReadbackRegister = 7;

struct ReadbackResult {
    uint16_t word;  // 0 when the readback did not reach the port
    bool reached;
};

class SerialBoard {
public:
    SerialBoard(PortLayer &port, uint16_t dataAddress, SerialProtocol protocol)
        : port_(port), data_(dataAddress), p_(protocol) {}

    // Idle, then the low `bits` bits of `word` (at most 32), most
    // significant first, three writes each: data set up with the clock low,
    // clock high, clock low with the data held.
    bool ShiftOutRegister(uint32_t word, int bits);
    // Idle, latch enable high, then the board's tail of idle writes; a
    // readback keeps latch enable high for its clocks and skips the tail.
    bool LatchRegister(bool readback = false);
    // One register word: ShiftOutRegister of the board's width, then
    // LatchRegister. False when some byte did not reach the port; the
    // transfer stops at the first such byte, so no latch follows a word
    // that was not all sent.
    bool writeWord(uint32_t word);
    // The KXR8859 register-7 readback: the request's low 16 bits, the latch
    // with latch enable left high, one clock pulse, then sixteen pulses each
    // followed by two status reads (the second counts, most significant bit
    // first), a last pulse and idle. `request` is the register-7 word (its
    // fields plus 7).
    ReadbackResult readback(uint32_t request);
    // Read the control register, clear the bits kControlSetUpMask drops,
    // write it back.
    bool setUpControlRegister();

    uint16_t dataAddress() const { return data_; }
    void setDataAddress(uint16_t address) { data_ = address; }

private:
    bool put(uint8_t byte) { return port_.WritePort(data_, byte); }

    PortLayer &port_;
    uint16_t data_;
    SerialProtocol p_;
};

// The register hex caption of a word sent over the port: "0x", the high half
// without leading zeros, the low half as four digits ("0x0000C" for 12).
std::string portCaption(uint32_t word);

}  // namespace kx::parport

#endif
