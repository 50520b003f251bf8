// The KXR8853 register field set: an instance of the shared register engine.
#pragma once

#include <array>
#include <cstddef>

#include "kxeval/fields.h"

namespace kxr8853 {

// One entry per field, in table order; the value is the field's index in
// kxr8853Layout().fields.
enum class F : std::size_t {
    R0Frac, R0N, R0Rx, R0Bit28, R0Muxout,
    R1R, R1ClkoutDivide, R1XoscEnable, R1RfDivideBy2, R1ChargePump, R1VcoBias, R1VcoAdjust,
    R1IfBandwidth, R1VcoInductor,
    R2PaEnable, R2Modulation, R2PaLevel, R2Deviation, R2GaussModCtrl, R2GaussIndex, R2TxDataInvert,
    R2PaBias,
    R3BbosDivide, R3DemodDivide, R3CdrDivide, R3SeqDivide,
    R4Demodulator, R4PostDemod, R4LockMode,
    R5SyncLength, R5MatchingErrors, R5SyncWord,
    R6Discriminator, R6KParity, R6LnaMode, R6MixerLinearity, R6IfCalEnable, R6IfFilterDivider,
    R6KHalfParity,
    R7AdcSelect, R7ReadbackMode, R7ReadbackEnable,
    R8Lna, R8Filter, R8AdcEnable, R8Demod, R8LogAmp,
    R9AgcLow, R9AgcHigh, R9AgcMode, R9LnaGain, R9FilterGain,
    R10Low, R10Middle, R10High,
    R11AfcScaling, R11AfcEnable,
    R13Kp, R13Ki,
    Count
};

using Kxr8853Fields = kxeval::FieldSetOf<F>;

// The fields with their start values (R1 R is 0 until the first synthesizer
// calculation; R10's three fields never change; R12 has none).
const kxeval::RegisterLayout& kxr8853Layout();

// Registers with a front-panel caption, in assembly order.
inline constexpr std::array<int, 12> kAssemblyOrder{13, 12, 11, 10, 9, 6, 5, 4, 3, 2, 1, 0};

// R2 modulation scheme codes.
inline constexpr int kFsk = 0;
inline constexpr int kGfsk = 1;
inline constexpr int kAsk = 2;
inline constexpr int kOok = 3;
inline constexpr int kGook = 7;

}  // namespace kxr8853
