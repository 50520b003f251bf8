/*
 * Clocks words bit by bit into a serial register over a parallel port's data lines and reads a
 * 16-bit answer back on a status line. A write shifts the word out and then latches it; a readback
 * shifts out a request, keeps the latch line high and clocks the answer in. A failed write ends
 * the sequence at once.
 */
#include "kx/serial_board.h"

#include <cstdio>

namespace kx::parport {

bool SerialBoard::ShiftOutRegister(uint32_t word, int bits) {
    if (!put(p_.idle))
        return false;
    // Most significant bit first, three writes a bit: data is set before the clock rises and held
    // until it has fallen. With 4 bits, 0xA goes out as 1, 0, 1, 0.
    for (int b = (bits > 32 ? 32 : bits) - 1; b >= 0; --b) {
        const auto d = static_cast<uint8_t>(p_.idle | (((word >> b) & 1u) ? kDataLine : 0));
        if (!put(d) || !put(static_cast<uint8_t>(d | kClockLine)) || !put(d))
            return false;
    }
    return true;
}

bool SerialBoard::LatchRegister(bool readback) {
    if (!put(p_.idle) || !put(static_cast<uint8_t>(p_.idle | kLatchEnableLine)))
        return false;
    if (readback)
        return true;
    for (int i = 0; i < p_.latchTail; ++i)
        if (!put(p_.idle))
            return false;
    return true;
}

bool SerialBoard::writeWord(uint32_t word) {
    return ShiftOutRegister(word, p_.wordBits) && LatchRegister();
}

ReadbackResult SerialBoard::readback(uint32_t request) {
    const auto high = static_cast<uint8_t>(p_.idle | kLatchEnableLine);
    const auto pulse = [&] {
        return put(high) && put(static_cast<uint8_t>(high | kClockLine)) && put(high);
    };
    const ReadbackResult none{0, false};
    if (!ShiftOutRegister(request, kReadbackRequestBits) || !LatchRegister(true) || !pulse())
        return none;
    const auto status = static_cast<uint16_t>(data_ + kStatusOffset);
    uint16_t word = 0;
    for (int i = 0; i < 16; ++i) {
        if (!pulse())
            return none;
        port_.ReadPort(status);  // the line may still be settling
        const PortRead r = port_.ReadPort(status);
        if (!r.reached)
            return none;
        // Pulse i carries bit 15 - i: ones at i = 0 and i = 15 alone make 0x8001.
        if (r.value & kReadbackLine)
            word = static_cast<uint16_t>(word | (1u << (15 - i)));
    }
    if (!pulse() || !put(p_.idle))
        return none;
    return {word, true};
}

bool SerialBoard::setUpControlRegister() {
    const auto control = static_cast<uint16_t>(data_ + kControlOffset);
    const PortRead r = port_.ReadPort(control);
    return r.reached && port_.WritePort(control, static_cast<uint8_t>(r.value & kControlSetUpMask));
}

std::string portCaption(uint32_t word) {
    char text[16];
    // The upper half is not padded and the lower half gets four digits, so 0x378 becomes 0x00378.
    std::snprintf(text, sizeof text, "0x%X%04X", word >> 16, word & 0xFFFFu);
    return text;
}

}  // namespace kx::parport
