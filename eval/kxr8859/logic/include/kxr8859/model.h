// The KXR8859 register model: the KXR8853's field set with this chip's
// power-on values, its threshold lock kept as two parts, and the start-up.
#pragma once

#include <cstdint>
#include <string>

#include "kxr8853/model.h"

namespace kxr8859 {

using kxeval::Message;
using kxeval::MessageIcon;
using kxeval::Messages;
using kxeval::WriteResult;
using kxr8853::F;

inline constexpr const char* kDeviceName = "KXR8859";

// The KXR8853 layout with the KXR8859's power-on values (AGC thresholds 15 and
// 79, R6 bit 19 set) and the register 4 threshold lock as bits 23-25: the two
// parts that set it are summed, and their sum reaches bit 25.
const kxeval::RegisterLayout& kxr8859Layout();

// The register 4 threshold lock as its two setters leave it: the demodulator
// dialog's lock-mode list sets a 32-bit part (0 or 2^23) and, with the
// sync-word dialog's mode list, a double-precision part (0, 2^24 or 3 x 2^23).
// The word carries their sum.
struct ThresholdLock {
    std::uint32_t whole = 0;
    std::uint32_t part = 0;
    std::uint32_t sum() const { return whole + part; }
};

// The procedures of this folder act on a kxr8853::Model whose field set has
// the KXR8859 layout (setStartValues puts it there), with the threshold lock
// kept beside it. Model bundles the two for a caller that has neither.
struct Model : kxr8853::Model {
    Model();
    ThresholdLock lock;
};

// Gives the model the KXR8859 layout, every field at its power-on value.
void installLayout(kxr8853::Model& model);

// Stores a threshold lock and the R4 field that carries its sum.
void setThresholdLock(kxr8853::Model& model, ThresholdLock& lock, ThresholdLock value);

// The start values of Main.InitialiseBoard (layout, fields, lock, module
// values, the front panel's boxes), without running any procedure.
void setStartValues(kxr8853::Model& model, ThresholdLock& lock);

// Main.InitialiseBoard without the board list: start values, the front
// panel's start-up, the synthesizer's Calculate and Return; R10-R13 count as
// written, R0-R6 and R9 stay pending. Writes nothing to a board.
Messages initialiseBoard(kxr8853::Model& model, ThresholdLock& lock);
inline Messages initialiseBoard(Model& model) { return initialiseBoard(model, model.lock); }

}  // namespace kxr8859
