/*
 * Counts lost packets from gaps in the packet numbers and formats the packet error rate.
 * CountPerPacket updates the shared counters for each packet, ForceFinalCalculation closes a test
 * early, and PerDisplay only reads them.
 */
#include "host/per.h"

#include <cstdio>
#include <limits>

namespace host {

namespace {

std::uint32_t AddSaturated(std::uint32_t a, std::uint32_t b) {
    return b > std::numeric_limits<std::uint32_t>::max() - a ? std::numeric_limits<std::uint32_t>::max()
                                                             : a + b;
}

}  // namespace

std::vector<std::string> CountPerPacket(PerCounters& c, std::uint32_t n, std::uint32_t t) {
    std::vector<std::string> lines;
    c.length = t;
    // A number below the last one means a new test: packet 3 after 90 sets lost to 2 and last to
    // 3, so the gap check below adds nothing.
    if (n < c.last) {
        lines.push_back("PER test has restarted. Previous test: " + std::to_string(c.lost) +
                        " lost out of " + std::to_string(c.last));
        // A test source that restarts at packet 0 has lost nothing yet.
        c.lost = n > 0 ? n - 1 : 0;
        c.last = n;
    }
    // Going from 5 to 9 adds 3. The 64-bit comparison keeps last + 1 from wrapping to 0.
    if (std::uint64_t{n} > std::uint64_t{c.last} + 1) c.lost = AddSaturated(c.lost, n - c.last - 1);
    c.last = n;
    return lines;
}

std::string ForceFinalCalculation(PerCounters& c) {
    // A counter already past the test length has nothing left to count as lost.
    if (c.length > c.last) c.lost = AddSaturated(c.lost, c.length - c.last);
    // Makes a repeated call add nothing.
    c.last = c.length;
    return "Final PER calculation forced by user: " + std::to_string(c.lost) + " lost out of " +
           std::to_string(c.length);
}

PerDisplayTexts PerDisplay(const PerCounters& c) {
    PerDisplayTexts d;
    // Also keeps the division below from dividing by zero.
    if (c.length == 0) return d;
    d.shown = true;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%3.1f", c.lost * 100.0 / c.length);
    d.rate = buf;
    d.lost = std::to_string(c.lost);
    d.last = std::to_string(c.last);
    d.length = std::to_string(c.length);
    d.progress_max = c.length;
    d.progress_pos = c.last;
    return d;
}

}  // namespace host
