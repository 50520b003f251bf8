// The KXR8857 register field set.
#pragma once

#include <cstddef>

#include "kxr8857/fields.h"

namespace kxr8857 {

// One entry per field of the KXR8857 table, in table order; the value is the
// field's index in kxr8857Layout().fields.
enum class F : std::size_t {
    R0Frac, R0N, R0Rx, R0Interface, R0Muxout,
    R1R, R1ClkoutDivide, R1XoscEnable, R1XtalBias, R1ChargePump, R1VcoEnable, R1RfDivideBy2,
    R1VcoBias, R1VcoAdjust, R1ExternalInductor,
    R2Modulation, R2PaEnable, R2PaRamp, R2PaBias, R2PaLevel, R2Deviation, R2RcAlpha,
    R3BbosDivide, R3DemodDivide, R3CdrDivide, R3SeqDivide,
    R4Demodulator, R4KParity, R4KHalfParity, R4Discriminator, R4PostDemod, R4IfBandwidth,
    R5IfCalEnable, R5IfFilterDivider, R5IfFilterAdjust, R5IrPhaseMagnitude, R5IrPhaseSign,
    R5IrGainMagnitude, R5IrGainSign, R5IrMode,
    R6FineCalEnable, R6LowerTone, R6UpperTone, R6DwellTime, R6IrCalSource,
    R7AdcSelect, R7ReadbackMode, R7ReadbackEnable,
    R8SynthEnable, R8LnaMixerEnable, R8FilterEnable, R8AdcEnable, R8DemodEnable, R8LogAmpEnable,
    R8TxRxSwitch, R8Bits13To14,
    R9AgcLow, R9AgcHigh, R9AgcMode, R9LnaGain, R9FilterGain, R9MixerLinearity,
    R10AfcEnable, R10AfcScaling, R10Ki, R10Kp, R10AfcRange,
    R11SyncLength, R11MatchingErrors, R11SyncWord,
    R12LockMode, R12SwdMode, R12Dpl,
    R13Threshold, R13Viterbi, R13PathMemory, R13ThreeFsk, R13ThreeFskCdrThreshold,
    R13ThreeFskPreamble,
    R15SlicerSelect, R15TestData, R15SpiTest, R15AnalogRssiTest,
    Count
};

// The KXR8857 fields with their power-on values; R3 carries the constant 10 in
// bits 26-31. The R13 path memory code sits in bits 13-14 and the 3FSK bit in
// bit 12, where the power-on assignments put them.
const RegisterLayout& kxr8857Layout();

// The R3 top-field constant of a layout built from the KXR8857 one
// (10 for the KXR8857, other values for its variants).
RegisterLayout withR3Top(const RegisterLayout& base, std::uint32_t top);

}  // namespace kxr8857
