// The synthesizer dialog's arithmetic: R, N, FRAC, divide-by-2, the displays,
// the calibration tone dividers and the AFC scaling.
#pragma once

#include <optional>
#include <string>

#include "kxeval/synth_entries.h"
#include "kxr8857/fields.h"
#include "kxr8857/messages.h"
#include "kxr8857/shared_values.h"

namespace kxr8857 {

// The dialog's three entry boxes, as typed.
using kxeval::SynthBox;
using kxeval::SynthEntries;

// What the dialog shows afterwards, and the outcome: the shared structs.
using kxeval::SynthDisplay;
using kxeval::SynthResult;

// The dialog's boxes when it loads: the shared frequencies formatted ".000000".
SynthEntries synthBoxesOnLoad(const SharedValues& values);

// Calculate: reads the R0 Rx bit, the R1 external inductor and divide-by-2 bits;
// writes the R0 N and FRAC, R1 R and divide-by-2, R6 tone divide and R10 AFC
// scaling fields and the shared synthesizer values. All or nothing: when any
// part is refused (band, a divider or a tone that does not fit) no field, no
// shared value and no label changes; the tones and AFC scaling are only
// worked out again from the crystal frequency in force. Unless `refused`, the
// caller then assembles the register words.
SynthResult calculateSynth(const SynthEntries& entries, FieldSet& fields, SharedValues& values);

// F up / F down from the N and F labels (empty labels: nothing happens, the
// result is `refused` with no message). An RF box outside the VCO range
// refuses the step whole: N, FRAC, their labels and raw values stay. The
// caller does not assemble.
struct FracStepEntries {
    SynthEntries boxes;
    std::string lblN;
    std::string lblF;
};
SynthResult stepFrac(bool up, const FracStepEntries& entries, FieldSet& fields,
                     SharedValues& values);

// ShowFrequencies: the front panel's lblvcofreq, lblpfd_freq and lblcrystal,
// each "#0.00000" followed by "MHz" (869.50000MHz).
using kxeval::FrequencyLabels;
FrequencyLabels showFrequencies(const SharedValues& values);

// The tone dividers and AFC scaling from a crystal frequency (MHz).
struct ToneAndAfc {
    std::int64_t upperTone = 0;
    std::int64_t lowerTone = 0;
    std::int64_t afcScaling = 0;
};
ToneAndAfc toneAndAfc(float crystalMHz);

}  // namespace kxr8857
