// What the transceiver front panel's small dialogs list: the MUXOUT options
// (one per code) and the PA tests a program's PA ramp window runs.
#pragma once

#include <array>
#include <string_view>

namespace kxtrx {

// ---- MUXOUT: one option per code, the code being its index.
struct MuxOption {
    std::string_view caption;
    std::string_view note;  // empty: no note beside it
};
inline constexpr int kMuxCodes = 8;
const std::array<MuxOption, kMuxCodes>& muxOptions();

// ---- PA ramp: the tests its buttons run.
enum class PaTest { On, Off, OnThenOff, OnOffFiveTimes };

}  // namespace kxtrx
