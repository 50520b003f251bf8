#include "boardsim/chip_model.h"

#include <algorithm>
#include <cmath>

namespace boardsim {

namespace {

std::uint32_t bits(std::uint32_t word, unsigned lowest, unsigned width) {
    return (word >> lowest) & ((1u << width) - 1u);
}

// The readings are whole numbers from 0 up to what their field holds (the ADC
// has 7 bits).
std::uint32_t adcCount(double value, double top) {
    const double r = std::nearbyint(value);
    if (!(r > 0)) return 0;
    return static_cast<std::uint32_t>(std::min(r, top));
}

struct Gain {
    std::uint32_t code;
    double offset;
};
// Highest gain first: automatic gain control takes the first that does not clip.
constexpr Gain kGains[] = {{10, 0}, {6, 24}, {5, 38}, {4, 58}, {0, 86}};

double offsetOf(std::uint32_t code) {
    for (const Gain& g : kGains)
        if (g.code == code) return g.offset;
    return 86;
}

// The gain code of R9's manual LNA / filter gain pair (0 low, 1 medium, 2 high).
std::uint32_t manualGain(std::uint32_t lna, std::uint32_t filter) {
    if (lna == 1 && filter == 0) return 4;
    if (lna == 1 && filter == 1) return 5;
    if (lna == 1 && filter == 2) return 6;
    if (lna == 2 && filter == 2) return 10;
    return 0;
}

} // namespace

void ChipModel::setQuantities(const ChipQuantities& q) {
    q_ = q;
    noise_.seed(q.noiseSeed);
}

void ChipModel::received(std::uint32_t word, const Registers& regs) {
    // R5 with its IF cal bit starts a calibration; R6 decides which one runs.
    if ((word & 15u) != 5 || !(word & (1u << 4))) return;
    const std::uint32_t r6 = regs[6];
    const bool fine = (r6 & (1u << 4)) && bits(r6, 5, 8) <= 127;
    filterCal_ = fine ? kFineCalResult : kCoarseCalResult;
}

double ChipModel::receivedLevel(const Registers& regs) const {
    if (bits(regs[6], 28, 2) != 3) return q_.inputLevelDbm;
    // The internal source's image tone, suppressed by how close R5's gain and
    // phase correction come to the chip's optimum.
    const std::uint32_t r5 = regs[5];
    const int gain = static_cast<int>(bits(r5, 25, 5)) * ((r5 >> 30) & 1u ? -1 : 1);
    const int phase = static_cast<int>(bits(r5, 20, 4)) * ((r5 >> 24) & 1u ? -1 : 1);
    const double dg = gain - q_.imageGainOptimum;
    const double dp = phase - q_.imagePhaseOptimum;
    return q_.imageFloorDbm + 10.0 * std::log10(1.0 + dg * dg + dp * dp);
}

std::uint32_t ChipModel::rssiWord(double levelDbm, std::uint32_t r9) {
    const double counts = 2.0 * (levelDbm + 130.0);
    std::uint32_t code = 0;
    if (bits(r9, 18, 2) == 0) {
        for (const Gain& g : kGains) {
            if (std::nearbyint(counts - g.offset) <= 127) {
                code = g.code;
                break;
            }
        }
    } else {
        code = manualGain(bits(r9, 20, 2), bits(r9, 22, 2));
    }
    return code * 128 + adcCount(counts - offsetOf(code), 127);
}

std::uint32_t ChipModel::readback(std::uint8_t request, const Registers& regs) {
    if (!(request & 0x10u)) return 0;
    const unsigned mode = (request >> 2) & 3u;
    const unsigned select = request & 3u;
    switch (mode) {
    case 0: {
        const std::uint32_t divide = bits(regs[3], 6, 4);
        if (divide == 0) return 0;
        const double clockKHz = 1000.0 * q_.crystalMHz / divide;
        return adcCount((q_.freqErrorKHz + 100.0) * 262144.0 / clockKHz, 0xFFFFFFFFu);
    }
    case 1: {
        if (!(regs[8] & (1u << 8))) return 0;
        const bool rx = regs[0] & (1u << 27);
        switch (select) {
        case 0: {
            double level = receivedLevel(regs);
            if (q_.noiseDb > 0) level += std::normal_distribution<double>(0.0, q_.noiseDb)(noise_);
            return rssiWord(level, regs[9]);
        }
        case 1: return rx ? 0 : adcCount(21.1 * q_.supplyVolts, 127);
        case 2: return rx ? 0 : adcCount(68.4 - (q_.temperatureC + 40.0) / 9.32, 127);
        default: return adcCount(42.1 * q_.pinVolts, 127);
        }
    }
    case 2: return filterCal_;
    default: return q_.siliconCode;
    }
}

} // namespace boardsim
