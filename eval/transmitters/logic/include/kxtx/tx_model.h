// The register model of the parallel-port transmitters (KXR8873, KXR8877):
// four 24-bit registers (R, N, Modulation, Function) with the register number
// in bits 0-1, and the power-on values of the three evaluation-board builds.
// The builds share every line of code; a build is one TxBuild.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "kxeval/fields.h"

namespace kxtx {

enum class TxField : std::size_t {
    // R register
    RCounter,
    OscillatorOff,
    ClockOutDivide,
    // N register
    F,
    N,
    VcoBand,
    LockDetectPrecision,
    // Modulation register
    ModulationScheme,
    PaFine,
    PaCoarse,
    Deviation,
    Prescaler,
    // Function register
    PllEnable,
    PaEnable,
    ClockOutEnable,
    DataInvert,
    ChargePump,
    Fastlock,
    VcoDisable,
    Muxout,
    TestMode,
    SigmaDeltaTest,
    Count
};

using TxFields = kxeval::FieldSetOf<TxField>;

inline constexpr int kRegR = 0;
inline constexpr int kRegN = 1;
inline constexpr int kRegModulation = 2;
inline constexpr int kRegFunction = 3;

// Every field is 0 until the start-up stores a build's power-on values: a
// program whose start-up stopped has nothing to send.
const kxeval::RegisterLayout& txLayout();

// The text the write gate waits for: the start-up stores it in every build.
inline constexpr std::string_view kDeviceGate = "kxr8873";

// What differs between the three builds.
struct TxBuild {
    std::string_view program;      // "kxr8873-eval"
    std::string_view title;        // message box caption
    std::string_view deviceLabel;  // the "Device In Use" frame
    // Power-on fields (unshifted).
    int rawR;
    int clockOutDivide;
    int rawF;
    int rawN;
    int vcoBand;
    int paFine;
    int paCoarse;
    int deviation;
    int prescaler;
    // Power-on panel values (MHz) and the RF prescaler toggle.
    float rfMHz;
    float pfdMHz;
    float crystalMHz;
    bool prescalerToggle;
    // Design texts of the front panel that carry the power-on state.
    std::string_view clockOutText;
    std::string_view fskPowerText;
    std::string_view programmedDeviationText;
    std::string_view desiredDeviationText;
};

extern const TxBuild kKxr8873;
extern const TxBuild kKxr8877Eb1;
extern const TxBuild kKxr8877Eb2;

// Fields common to the builds.
inline constexpr int kPowerOnChargePump = 3;
inline constexpr int kPowerOnMuxout = 4;
inline constexpr double kPowerOnRSet = 4700.0;
inline constexpr std::uint16_t kPowerOnPort = 0x378;

// Stores the build's power-on field values (the sigma-delta test mode field
// keeps its value).
void initialiseFields(TxFields& fields, const TxBuild& build);
// The words R, N, Modulation and Function hold after initialiseFields: what
// the hex labels show until their register is first written.
std::array<std::uint32_t, 4> powerOnWords(const TxBuild& build);

}  // namespace kxtx
