// A chip on the simulated port: it turns what the data register carries back
// into register words, the way the KXR8859 and the transmitters take them,
// and answers KXR8859 readback requests on status bit 4.
//
// A bit is taken from D1 on each rising clock edge (D0) while latch enable
// (D2) is low; a word is taken when latch enable rises: 32 bits are a
// transceiver register (address in bits 0-3), 24 bits a transmitter register
// (address in bits 0-1), 16 bits ending in 7 a readback request. The answer
// goes out on status bit 4, one bit per clock pulse with latch enable high
// after the first, most significant first, until latch enable falls. D3-D7
// are ignored. Data changing while the clock is high, or a latch after any
// other bit count, is a protocol error; the word in progress is dropped.
#ifndef KX_SIM_CHIP_H
#define KX_SIM_CHIP_H

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kx/parport.h"

namespace kx::parport {

// What a KXR8859 answers to each readback request. A request is the 5-bit
// value the chip takes from register 7: readback enable (bit 4), readback
// mode (bits 2-3) and ADC select (bits 0-1); on USB it is the argument of the
// readback call, on the port bits 4-8 of the register-7 word.
class ReadbackModel {
public:
    static constexpr uint16_t kSiliconRevision = 0x2506;
    static constexpr uint16_t kRssi = 600;
    static constexpr uint8_t kEnable = 0x10;
    // Requests with readback enabled: mode 1 with ADC select 0 reads RSSI,
    // mode 3 the silicon revision.
    static constexpr uint8_t kRssiRequest = kEnable | (1 << 2);
    static constexpr uint8_t kSiliconRequest = kEnable | (3 << 2);

    // Silicon revision on every mode-3 request, RSSI on the RSSI request,
    // 0 elsewhere (a disabled readback included).
    ReadbackModel();
    uint16_t answer(uint8_t request) const;
    // Sets the answer to one request (its low 5 bits).
    void set(uint8_t request, uint16_t word);
    // The request a register-7 word carries.
    static uint8_t requestOf(uint32_t register7Word) {
        return static_cast<uint8_t>((register7Word >> 4) & 0x1F);
    }

private:
    mutable std::mutex m_;
    std::array<uint16_t, 32> answers_{};
};

struct ChipWord {
    int bits;  // 32, 24, or 16 for a readback request
    uint32_t value;
    bool operator==(const ChipWord &) const = default;
};

class SimulatedChip : public PortDevice {
public:
    explicit SimulatedChip(std::shared_ptr<ReadbackModel> model = std::make_shared<ReadbackModel>());

    void dataWritten(uint8_t value, DeviceNotes &notes) override;
    uint8_t statusRead(uint8_t lines) override;

    // The latest words and errors, oldest first (each list keeps at most
    // kKept entries).
    static constexpr size_t kKept = 4096;
    std::vector<ChipWord> words() const;
    std::vector<std::string> errors() const;
    // The last word latched into each register (0 before any).
    uint32_t transceiverRegister(int address) const;
    uint32_t transmitterRegister(int address) const;
    // The answer of the last readback request, or 0 before any.
    uint16_t lastReadback() const;
    // Forgets the words and errors seen; the registers and the lines stay.
    void clearRecord();

    ReadbackModel &model() { return *model_; }

private:
    void latch(DeviceNotes &notes);
    void error(DeviceNotes &notes, const std::string &what);
    template <class T>
    static void keep(std::deque<T> &list, T item) {
        if (list.size() >= kKept)
            list.pop_front();
        list.push_back(std::move(item));
    }

    std::shared_ptr<ReadbackModel> model_;
    mutable std::mutex m_;
    uint8_t lines_ = 0;        // the data lines as last written
    uint64_t shift_ = 0;       // bits taken since the last latch
    int count_ = 0;            // how many (saturates above any word width)
    bool broken_ = false;      // a protocol error spoiled the word in progress
    bool reading_ = false;     // a readback is being clocked out
    int pulses_ = 0;           // clock pulses since the request was latched
    uint16_t answer_ = 0;
    std::array<uint32_t, 16> transceiver_{};
    std::array<uint32_t, 4> transmitter_{};
    std::deque<ChipWord> words_;
    std::deque<std::string> errors_;
};

}  // namespace kx::parport

#endif
