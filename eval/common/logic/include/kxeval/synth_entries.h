// The synthesizer dialog's three entry boxes and their check, as every
// transceiver program has them.
#pragma once

#include <optional>
#include <string>

#include "kxeval/messages.h"

namespace kxeval {

// The dialog's entry boxes, as typed.
struct SynthEntries {
    std::string rf;       // MHz
    std::string pfd;      // MHz
    std::string crystal;  // MHz
};

enum class SynthBox { None, Rf, Pfd, Crystal };

// The front panel's lblvcofreq, lblpfd_freq and lblcrystal.
struct FrequencyLabels {
    std::string rf, pfd, crystal;
};

struct SynthNumbers {
    double rf = 0;       // MHz
    double pfd = 0;      // MHz
    double crystal = 0;  // MHz
};

struct SynthCheck {
    std::optional<SynthNumbers> numbers;  // nothing after a refusal
    SynthBox badBox = SynthBox::None;     // the box to empty and focus
    Messages messages;                    // the refusal, with a beep
};

// The boxes in order RF, PFD, crystal; the first that is not a number, not
// above zero or beyond single precision once scaled (RF in Hz, PFD and crystal
// in kHz) is refused with its own message.
SynthCheck checkSynthEntries(const SynthEntries& entries);

}  // namespace kxeval
