// Texts of the small dialogs the transceiver programs share: clock out and
// bias currents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kxeval {

// ---- clock out: selector position p divides the crystal by 2p; 0 is off.
inline constexpr int kClockOutPositions = 16;

struct ClockOutLoad {
    std::string crystal;    // the crystal frequency label
    std::string frequency;  // the clock-out frequency label
    int position = 0;       // where the selector starts
};
// What the dialog shows when it opens with the given CLKOUT divide field; the
// crystal label uses `crystalMask` (the programs differ in its digits).
ClockOutLoad clockOutOnLoad(float crystalMHz, std::uint32_t divideField, std::string_view crystalMask);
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
std::string paBiasLabel(int v);
const std::vector<std::string>& mixerLinearityItems();

}  // namespace kxeval
