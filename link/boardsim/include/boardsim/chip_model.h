// The KXR8857 chip behind the simulated board's readback. It answers a readback
// request only from the register words the board last received (and from the
// quantities below, which tests may set), never from what a program believes it
// wrote, so a program that forgets a write reads the chip's old state back.
//
// Request byte (R7 bits 4-8 as the program sends them): bit 4 enable, bits 2-3
// mode, bits 0-1 ADC select. Enable clear answers 0.
//   mode 0  frequency error count (needs R3's demod divide)
//   mode 1  ADC: 0 RSSI, 1 battery, 2 temperature, 3 external pin (needs R8's ADC bit)
//   mode 2  filter calibration result: 0 until R5 ran one, then 20 coarse / 21 fine
//   mode 3  silicon code
#pragma once

#include <array>
#include <cstdint>
#include <random>

namespace boardsim {

// What the chip measures. Every value is a default a test may change.
struct ChipQuantities {
    double inputLevelDbm = -100.0;   // RF level at the antenna
    double supplyVolts = 3.0;        // Vdd
    double temperatureC = 25.0;
    double pinVolts = 1.0;           // external ADC pin
    double freqErrorKHz = 0.0;       // IF offset of the received signal
    double crystalMHz = 19.68;
    // The image tone the internal IR calibration source puts on the image
    // frequency: its level at the best correction, and that correction.
    double imageFloorDbm = -75.0;
    int imageGainOptimum = 5;
    int imagePhaseOptimum = -3;
    std::uint32_t siliconCode = 0x2010;
    // Gaussian noise on the received level (standard deviation in dB; 0 none),
    // from a generator seeded with noiseSeed whenever the quantities are set.
    double noiseDb = 0.0;
    std::uint32_t noiseSeed = 1;
};

inline constexpr std::uint32_t kCoarseCalResult = 20;
inline constexpr std::uint32_t kFineCalResult = 21;

class ChipModel {
public:
    using Registers = std::array<std::uint32_t, 16>;

    ChipModel() { setQuantities({}); }
    void setQuantities(const ChipQuantities& q);
    const ChipQuantities& quantities() const { return q_; }

    // A register word the board has just received; `regs` already holds it.
    void received(std::uint32_t word, const Registers& regs);
    std::uint32_t readback(std::uint8_t request, const Registers& regs);

    // The level the receiver sees now (before noise), in dBm.
    double receivedLevel(const Registers& regs) const;
    // The RSSI word for a level, with the gain the last R9 asks for.
    static std::uint32_t rssiWord(double levelDbm, std::uint32_t r9);
    std::uint32_t filterCalResult() const { return filterCal_; }

private:
    ChipQuantities q_;
    std::mt19937 noise_;
    std::uint32_t filterCal_ = 0;
};

} // namespace boardsim
