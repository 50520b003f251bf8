// Texts and sequences of the front panel's small dialogs: MUXOUT, clock out,
// bias currents and PA ramp, and the page size of a printed front panel.
#pragma once

#include "kxeval/print_size.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kxr8857 {

// ---- MUXOUT: one option per code, the code being its index.
struct MuxOption {
    std::string_view caption;
    std::string_view note;  // empty: no note beside it
};
inline constexpr int kMuxCodes = 8;
const std::array<MuxOption, kMuxCodes>& muxOptions();

// ---- clock out: selector position p divides the crystal by 2p; 0 is off.
inline constexpr int kClockOutPositions = 16;

struct ClockOutLoad {
    std::string crystal;    // the crystal frequency label
    std::string frequency;  // the clock-out frequency label
    int position = 0;       // where the selector starts
};
// What the dialog shows when it opens with the given CLKOUT divide field.
ClockOutLoad clockOutOnLoad(float crystalMHz, std::uint32_t divideField);
// The clock-out frequency after the selector is turned (dialog and front panel).
std::string clockOutFrequency(float crystalMHz, std::uint32_t divideField);
// The caption of selector position p: "OFF" at 0, else the divide ratio.
std::string clockOutCaption(int position);

// ---- bias currents. Each label is given the slider setting v.
std::string vcoAdjustLoadLabel(int v);  // as the dialog opens
std::string vcoAdjustLabel(int v);      // after a move
// The VCO bias current; the same on opening and after a move.
std::string vcoBiasCurrentLabel(int v);
std::string vcoBiasSettingLabel(int v);
std::string xtalBiasLabel(int v);
std::string paBiasLabel(int v);
const std::vector<std::string>& mixerLinearityItems();

// ---- PA ramp.
const std::vector<std::string>& paRampItems();

enum class PaTest { On, Off, OnThenOff, OnOffFiveTimes };
// One R2 write of a PA test: the PA enable bit it carries and whether the
// short pause follows it.
struct PaStep {
    int enable = 0;
    bool pauseAfter = false;
    friend bool operator==(const PaStep&, const PaStep&) = default;
};
std::vector<PaStep> paTestSteps(PaTest test);

using kxeval::PrintSize;
using kxeval::printSize;

}  // namespace kxr8857
