// The KXR8879: the USB transmitter. Its four registers (R, N, Mod, Function)
// have the transmitters' word layout widened to 32 bits (the register number
// in bits 0-1), kept on the shared field-set engine so that a value that does
// not fit its field is refused rather than summed into the next one. The
// calculations behind its synthesizer, modulation, dialogs and direct register
// window return what the windows show and the messages to show, in order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kxeval/fields.h"
#include "kxeval/messages.h"

namespace kxtx {

enum class Kxr8879Field : std::size_t {
    // R register
    RCounter,
    Doubler,
    OscillatorOff,
    ClockOutDivide,
    VcoAdjust,
    VcoDivide,
    // N register
    F,
    N,
    Prescaler,
    // Mod register
    ModulationScheme,
    PaLevel,
    Deviation,
    ModControl,
    IndexCounter,
    // Function register
    PllEnable,
    PaEnable,
    ClockOutEnable,
    DataInvert,
    ChargePump,
    VcoDisable,
    Muxout,
    LockDetectPrecision,
    VcoBias,
    PaBias,
    TestMode,
    Count
};

using Kxr8879Fields = kxeval::FieldSetOf<Kxr8879Field>;

inline constexpr int kRegR8879 = 0;
inline constexpr int kRegN8879 = 1;
inline constexpr int kRegMod8879 = 2;
inline constexpr int kRegFunction8879 = 3;

// Power-on values are the layout's: R 0x86000, N 0x3AE2A9, Mod 0x85F02,
// Function 0x55A08F.
const kxeval::RegisterLayout& kxr8879Layout();

// "0x" and the word in upper-case hexadecimal without leading zeros.
std::string kxr8879Caption(std::uint32_t word);

// Power-on panel values (MHz).
inline constexpr float kKxr8879RfMHz = 868.3f;
inline constexpr float kKxr8879PfdMHz = 3.6864f;
inline constexpr float kKxr8879CrystalMHz = 11.0592f;

// ---------------------------------------------------------------- synthesizer

struct Kxr8879Divides {
    bool stored = false;  // false: refused (a message says why), nothing changes
    int rawR = 0;
    int rawN = 0;
    int rawF = 0;
    float pfdMHz = 0;      // after the crystal corrections
    float crystalMHz = 0;
    kxeval::Messages messages;
};

// Calculate with entries that passed checkSynthEntries. `doubler` is the
// reference doubler factor (1 or 2); `prescaler89` the 8/9 prescaler. Divides
// that do not fit their fields (R 0-15, N 0-255) are refused.
Kxr8879Divides kxr8879Synth(float rfMHz, float pfdMHz, float crystalMHz, int doubler, bool prescaler89);
// A refusal when raw R, N or F does not fit its field; nothing otherwise.
std::optional<kxeval::Message> kxr8879DividesRefusal(int rawR, int rawN, int rawF);

// ---------------------------------------------------------------- modulation

// The scheme field (unshifted) of each list entry: FSK, GFSK, ASK, OOK, GOOK.
inline constexpr std::array<int, 5> kKxr8879SchemeCodes = {0, 1, 2, 3, 7};
inline constexpr int kKxr8879Gook = 7;
inline constexpr int kKxr8879Gfsk = 1;

struct Kxr8879Deviation {
    bool stored = false;
    int code = 0;
    std::string shown;  // "60.075 kHz"
    kxeval::Messages messages;
};
// The FSK deviation box in kHz at a PFD: text that is not a number is ignored
// without a message until it is one; a code outside 0-511 is refused.
Kxr8879Deviation kxr8879FskDeviation(std::string_view desiredKHz, float pfdMHz);

struct Kxr8879Gaussian {
    bool ignored = false;                  // the divider text is not a number
    std::optional<std::string> dividerBox;  // the corrected box ("1", "127")
    int divider = 0;
    bool stored = false;                   // a counter was chosen: the fields below apply
    int modControl = 0;                    // field value (0 under GOOK)
    int indexCounterCode = 0;              // 0-3
    std::string deviationKHz;              // "0.900" (no unit)
    std::string rateText;                  // "3.600 kbps"
};
// `modControlIndex` and `counterIndex` are list indexes (-1: no selection).
Kxr8879Gaussian kxr8879Gaussian(int modControlIndex, int counterIndex, std::string_view dividerText, float pfdMHz,
                                bool gook);

// "Setting " and the number with its leading blank: "Setting  56".
std::string kxr8879PaLevelText(int level);
// frmPowerdown's captions.
std::string kxr8879SettingText(int value);     // "Setting 5"
std::string kxr8879PaBiasText(int value);      // "Setting 5   10 uA"

// ---------------------------------------------------------------- clock out, MUXOUT

// Position 0: divide 1, clock out off; n of 1-15: divide n, on.
struct Kxr8879ClockOut {
    int divide = 1;
    bool enabled = false;
    std::string shown;  // "2.76 MHz" or "Off"
};
Kxr8879ClockOut kxr8879ClockOut(int position, float crystalMHz);
// The knob position the fields give (0 with clock out off or divide 0).
int kxr8879ClockOutPosition(std::uint32_t divide, bool enabled);
// "Off", "2", ... "30"
std::string kxr8879KnobCaption(int position);

struct Kxr8879MuxOption {
    std::string_view caption;
    bool hidden = false;
};
// The sixteen options by MUXOUT code; "Tri-State" is present but hidden.
const std::array<Kxr8879MuxOption, 16>& kxr8879MuxOptions();

// ---------------------------------------------------------------- direct register window

// The word a box holds: the hex digits after its first two characters, up to
// the first other character (none: 0). A box shorter than two characters, or
// digits beyond 32 bits, give nothing.
std::optional<std::uint32_t> kxr8879DirectWord(std::string_view box);

}  // namespace kxtx
