// The transmitter programs' calculations: synthesizer divides, F steps, FSK
// deviation, PA power texts, charge-pump current, clock out, and the option
// tables of the dialogs. Each returns what its window shows and the messages
// to show, in order; a refusal changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kxeval/messages.h"
#include "kxtx/tx_model.h"

namespace kxtx {

// ---------------------------------------------------------------- synthesizer

enum class SynthBox { None, Rf, Pfd, Crystal };

struct SynthEntries {
    SynthBox failed = SynthBox::None;  // the first box refused
    kxeval::Messages messages;
    float vcoMHz = 0;
    float pfdMHz = 0;
    float crystalMHz = 0;
};

// The three boxes as numbers, in the order RF, PFD, crystal. A box that is no
// number (or beyond single precision once scaled to Hz or kHz) is refused with
// its message; so is a PFD of 0 or below, which every later step divides by.
SynthEntries checkSynthEntries(std::string_view rf, std::string_view pfd, std::string_view crystal);

struct SynthDivides {
    int rawR = 0;
    int rawN = 0;
    int rawF = 0;
    bool vcoBand = false;  // 400-500 MHz band
    float pfdMHz = 0;      // after the crystal corrections
    float crystalMHz = 0;
    kxeval::Messages messages;  // warnings and the multiple notice, in order
};

// Calculate with entries that passed checkSynthEntries (single precision
// throughout, as the board's documentation computes it).
SynthDivides synthCalculate(float vcoMHz, float pfdMHz, float crystalMHz);

// (raw F / 4096 + raw N) x PFD.
float rfChannel(int rawN, int rawF, float pfdMHz);

// One F step up (+1) or down (-1), carrying into N past 4095 or below 0.
struct Divide {
    int rawN;
    int rawF;
};
Divide stepF(int rawN, int rawF, int direction);

// Stores R, N, F and the VCO band in their fields, all or nothing: a value that
// does not fit its field is refused with a message and no field changes.
kxeval::Messages storeSynth(TxFields& fields, int rawR, int rawN, int rawF, std::optional<bool> vcoBand);

// "#0.00000"
std::string mhzText(float mhz);
// ".000000" (the synthesizer's boxes when it opens)
std::string boxText(float mhz);
// A single-precision value formatted as shown: from its 7-digit text.
std::string singleText(float x, std::string_view mask);

// ---------------------------------------------------------------- PA and deviation

struct PaCoarseText {
    std::string_view name;
    std::string_view low;   // fine 0 end
    std::string_view high;  // fine 31 end
};
// Coarse level 0-3 (anything else reads as 0).
PaCoarseText paCoarseText(int coarse);
// "11.688dBm" for coarse 3, fine 31; empty for coarse 0.
std::string paPowerText(int coarse, int fine);

struct DeviationResult {
    bool stored = false;
    int code = 0;
    std::string shown;  // "57.600"
    kxeval::Messages messages;
};
// The desired deviation in kHz (the box's text) for the PFD of the last
// synthesizer calculation. Text that is no number changes nothing without a
// message (the box is being typed in); a code outside 0-127 is refused.
DeviationResult deviationFor(std::string_view desiredKHz, float pfdMHz);

// ---------------------------------------------------------------- charge pump

inline constexpr int kChargePumpPositions = 4;
// (index + 1) x 2375 / R Set
double chargePumpMilliamps(int index, double rSet);
// "#0.000"
std::string chargePumpText(int index, double rSet);
// R Set as typed: a positive number, or a refusal (the captions keep theirs).
struct RSetResult {
    std::optional<double> ohms;
    kxeval::Messages messages;
};
RSetResult readRSet(std::string_view text);

// ---------------------------------------------------------------- clock out

inline constexpr int kClockOutPositions = 16;
// The knob's position for a divide field value: index 0 puts it at 0.
int clockOutPosition(std::uint32_t divideIndex);
// crystal / ratio with ratio 2 x index (1 for index 0), "#0.00" then `unit`.
std::string clockOutText(float crystalMHz, std::uint32_t divideIndex, std::string_view unit);
// "0", "2", ... "30"
std::string clockOutCaption(int position);

// ---------------------------------------------------------------- tables

struct MuxOption {
    std::string_view caption;
    int code;
};
// The thirteen MUXOUT options (codes 11-13 have none).
const std::vector<MuxOption>& muxOptions();
// The caption of a MUXOUT code, empty when no option has it.
std::string_view muxCaption(int code);

const std::vector<std::string_view>& regularTestModes();      // 31 entries
const std::vector<std::string_view>& sigmaDeltaTestModes();  // 16 entries

}  // namespace kxtx
