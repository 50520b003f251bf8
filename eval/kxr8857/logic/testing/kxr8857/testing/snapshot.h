// Everything a calculation may touch: every register word and every shared
// value. A refused entry has to leave all of it exactly as it was.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>

#include "kxr8857/fields.h"
#include "kxr8857/shared_values.h"

namespace kxr8857::test {

struct Snapshot {
    std::array<std::uint32_t, 16> words{};
    double rfMHz = 0, pfdMHz = 0;
    float crystalMHz = 0, actualDeviationKHz = 0, demodClockMHz = 0, cdrClockKHz = 0;
    std::int32_t rawN = 0, rawFrac = 0, rawR = 0, correlatorK = 0, discriminatorMultiplier = 0;

    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

inline Snapshot snapshot(const Kxr8857Fields& f, const SharedValues& v) {
    Snapshot s;
    for (int reg = 0; reg < 16; ++reg) s.words[static_cast<std::size_t>(reg)] = f.word(reg);
    s.rfMHz = v.rfMHz;
    s.pfdMHz = v.pfdMHz;
    s.crystalMHz = v.crystalMHz;
    s.actualDeviationKHz = v.actualDeviationKHz;
    s.demodClockMHz = v.demodClockMHz;
    s.cdrClockKHz = v.cdrClockKHz;
    s.rawN = v.rawN;
    s.rawFrac = v.rawFrac;
    s.rawR = v.rawR;
    s.correlatorK = v.correlatorK;
    s.discriminatorMultiplier = v.discriminatorMultiplier;
    return s;
}

// GoogleTest prints this when two snapshots differ.
inline void PrintTo(const Snapshot& s, std::ostream* os) {
    for (std::size_t reg = 0; reg < s.words.size(); ++reg) *os << "R" << std::dec << reg << "=0x" << std::hex << s.words[reg] << ' ';
    *os << std::dec << "rf=" << s.rfMHz << " pfd=" << s.pfdMHz << " crystal=" << s.crystalMHz << " N=" << s.rawN
        << " FRAC=" << s.rawFrac << " R=" << s.rawR << " dev=" << s.actualDeviationKHz << " demod=" << s.demodClockMHz
        << " cdr=" << s.cdrClockKHz << " K=" << s.correlatorK << " m=" << s.discriminatorMultiplier;
}

}  // namespace kxr8857::test
