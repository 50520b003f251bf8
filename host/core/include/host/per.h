// Packet-error-rate counting of the main dialog and the PER dialog's display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct PerCounters {
    std::uint32_t last = 0;    // last packet number received
    std::uint32_t lost = 0;
    std::uint32_t length = 0;  // packets in one test cycle

    bool operator==(const PerCounters&) const = default;
};

// One "PER # n of t" packet counted; returns the plain log lines to add.
// The counters never wrap below zero.
std::vector<std::string> CountPerPacket(PerCounters& counters, std::uint32_t n, std::uint32_t t);

// Force Final Calculation: the packets after the last one count as lost;
// returns the log line.
std::string ForceFinalCalculation(PerCounters& counters);

struct PerDisplayTexts {
    bool shown = false;  // false: a test length of 0 shows nothing
    std::string rate;    // "%3.1f" of lost × 100 / length
    std::string lost, last, length;
    std::uint32_t progress_max = 0;
    std::uint32_t progress_pos = 0;
};
PerDisplayTexts PerDisplay(const PerCounters& counters);

}  // namespace host
