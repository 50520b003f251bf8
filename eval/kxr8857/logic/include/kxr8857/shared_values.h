// Frequencies and clocks that the front panel and the dialogs share.
#pragma once

#include <cstdint>

namespace kxr8857 {

struct SharedValues {
    double rfMHz = 869.5;          // RF channel frequency
    double pfdMHz = 19.68;         // PFD frequency
    float crystalMHz = 19.68f;     // crystal frequency (single)
    std::int16_t rawN = 44;
    std::int32_t rawFrac = 16244;  // 0-32767 in use
    std::int16_t rawR = 1;

    float actualDeviationKHz = 2.0f;
    float demodClockMHz = static_cast<float>(19.68 / 3);
    float cdrClockKHz = 307.5f;
    std::int16_t correlatorK = 0;
    std::int16_t discriminatorMultiplier = 1;
};

}  // namespace kxr8857
