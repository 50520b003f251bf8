/*
 * Plays a chip on the data and status lines of a simulated port. Each data write is compared with
 * the one before to find clock and latch-enable edges: rising clocks shift bits in, and the rise
 * of latch enable files the collected word by its length. A 16-bit readback request takes its
 * answer from the ReadbackModel, and further clock pulses bring it out through statusRead().
 * Errors are recorded and leave the registers as they were.
 */
#include "kx/sim_chip.h"

#include <cstdio>

#include "kx/serial_board.h"

namespace kx::parport {

ReadbackModel::ReadbackModel() {
    for (uint8_t adc = 0; adc < 4; ++adc)
        answers_[kSiliconRequest | adc] = kSiliconRevision;
    answers_[kRssiRequest] = kRssi;
}

uint16_t ReadbackModel::answer(uint8_t request) const {
    std::lock_guard lock(m_);
    // The mask keeps the index within 0 to 31, so request 0x25 reads the entry of 0x05.
    return answers_[request & 0x1F];
}

void ReadbackModel::set(uint8_t request, uint16_t word) {
    std::lock_guard lock(m_);
    answers_[request & 0x1F] = word;
}

SimulatedChip::SimulatedChip(std::shared_ptr<ReadbackModel> model) : model_(std::move(model)) {
    if (!model_)
        model_ = std::make_shared<ReadbackModel>();
}

void SimulatedChip::error(DeviceNotes &notes, const std::string &what) {
    keep(errors_, what);
    if (notes.wanted())
        notes.line("error " + what);
}

void SimulatedChip::dataWritten(uint8_t value, DeviceNotes &notes) {
    std::lock_guard lock(m_);
    const uint8_t was = lines_;
    lines_ = value;
    const bool clockWas = was & kClockLine, clock = value & kClockLine;
    const bool enableWas = was & kLatchEnableLine, enable = value & kLatchEnableLine;

    if (clockWas && clock && ((was ^ value) & kDataLine)) {
        error(notes, "data changed while the clock was high");
        broken_ = true;
    }
    // The enable edge is handled before the clock edge: a write that raises both lines latches the
    // word without shifting in one more bit.
    if (enable && !enableWas)
        latch(notes);
    else if (!enable && enableWas)
        reading_ = false;  // the readback, if any, is over

    if (clock && !clockWas) {
        if (!enable) {
            shift_ = (shift_ << 1) | ((value & kDataLine) ? 1u : 0u);
            // The count stops at 65, which still tells an overlong word from one of exactly 64
            // bits.
            if (count_ <= 64)
                ++count_;
        } else if (reading_ && pulses_ <= 17) {
            ++pulses_;
        }
    }
}

void SimulatedChip::latch(DeviceNotes &notes) {
    const int bits = count_;
    const auto word = static_cast<uint32_t>(shift_);
    const bool broken = broken_;
    // Cleared before any return, so a bad word leaves nothing behind for the next one.
    shift_ = 0;
    count_ = 0;
    broken_ = false;
    if (broken)
        return;  // reported when it happened
    char text[48];
    switch (bits) {
    case 32:
    case 24:
        // The low bits pick the register: the 32-bit word 0x12345673 goes to transceiver register
        // 3, the 24-bit word 0xABCDE6 to transmitter register 2.
        if (bits == 32)
            transceiver_[word & 0xF] = word;
        else
            transmitter_[word & 0x3] = word;
        keep(words_, ChipWord{bits, word});
        if (notes.wanted()) {
            std::snprintf(text, sizeof text, "word %d 0x%0*X", bits, bits / 4, word);
            notes.line(text);
        }
        return;
    case 16:
        if ((word & 0xF) == kReadbackRegister) {
            keep(words_, ChipWord{16, word});
            // The answer is fixed here; a later set() on the model shows only in the next
            // readback.
            answer_ = model_->answer(ReadbackModel::requestOf(word));
            reading_ = true;
            pulses_ = 0;
            if (notes.wanted()) {
                std::snprintf(text, sizeof text, "readback 0x%04X", answer_);
                notes.line(text);
            }
            return;
        }
        std::snprintf(text, sizeof text, "16-bit word 0x%04X is no readback request", word);
        error(notes, text);
        return;
    default:
        std::snprintf(text, sizeof text, bits > 64 ? "latch after more than 64 bits" : "latch after %d bits",
                      bits);
        error(notes, text);
        return;
    }
}

uint8_t SimulatedChip::statusRead(uint8_t lines) {
    std::lock_guard lock(m_);
    // The first pulse after the request loads the answer; each later one
    // puts the next bit out, most significant first.
    bool bit = false;
    // Pulse 2 gives bit 15 and pulse 17 gives bit 0; before and after, the line reads low. Reading
    // does not advance the count, so a second read sees the same bit.
    if (reading_ && pulses_ >= 2 && pulses_ <= 17)
        bit = (answer_ >> (17 - pulses_)) & 1u;
    return static_cast<uint8_t>((lines & ~kReadbackLine) | (bit ? kReadbackLine : 0));
}

std::vector<ChipWord> SimulatedChip::words() const {
    std::lock_guard lock(m_);
    return {words_.begin(), words_.end()};
}

std::vector<std::string> SimulatedChip::errors() const {
    std::lock_guard lock(m_);
    return {errors_.begin(), errors_.end()};
}

uint32_t SimulatedChip::transceiverRegister(int address) const {
    std::lock_guard lock(m_);
    return address >= 0 && address < 16 ? transceiver_[static_cast<size_t>(address)] : 0;
}

uint32_t SimulatedChip::transmitterRegister(int address) const {
    std::lock_guard lock(m_);
    return address >= 0 && address < 4 ? transmitter_[static_cast<size_t>(address)] : 0;
}

uint16_t SimulatedChip::lastReadback() const {
    std::lock_guard lock(m_);
    return answer_;
}

// Registers, the last answer and a word still being shifted in are kept.
void SimulatedChip::clearRecord() {
    std::lock_guard lock(m_);
    words_.clear();
    errors_.clear();
}

}  // namespace kx::parport
