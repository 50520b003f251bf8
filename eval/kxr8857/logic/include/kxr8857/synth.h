// The synthesizer dialog's arithmetic: R, N, FRAC, divide-by-2, the displays,
// the calibration tone dividers and the AFC scaling.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kxeval/synth_entries.h"
#include "kxr8857/fields.h"
#include "kxr8857/ifbw_tones.h"
#include "kxeval/messages.h"
#include "kxr8857/shared_values.h"

namespace kxr8857 {

// The dialog's three entry boxes, as typed.
using kxeval::SynthBox;
using kxeval::SynthEntries;

// What the dialog shows afterwards, and the outcome: the shared structs.
using kxeval::SynthDisplay;
using kxeval::SynthResult;

// What Calculate and the F steps do on one chip of the family. The KXR8857's
// is kxr8857SynthRule(); a variant passes its own.
struct SynthRule {
    // An open RF interval (MHz): low < rf < high.
    struct Range {
        double low = 0;
        double high = 0;
        bool holds(double rf) const { return rf > low && rf < high; }
    };
    // The internal inductor's VCO bands and the divide-by-2 each needs; an RF
    // in none of them is refused (no bands: the internal VCO is never usable).
    struct Band {
        Range rf;
        bool divideBy2 = false;
    };
    std::vector<Band> internalBands;
    // External inductor: the VCO range, then the channel range for the
    // dialog's divide-by-2 toggle on and off.
    Range externalVco;
    Range externalDivided;
    Range externalUndivided;
    std::string datasheet;  // named in "Cannot acheive ..." and the VCO range message
    // The F buttons step FRAC within these bounds, wrapping into N.
    std::int32_t fracMin = 0;
    std::int32_t fracMax = 32767;
    // What Calculate sets from the crystal besides the synthesizer: the
    // calibration tone divides (crystal kHz / these divisors) and the R10
    // AFC scaling.
    std::optional<double> upperToneDivisor;
    std::optional<double> lowerToneDivisor;
    bool afcScaling = false;
    // Calculate's tone divides from a per-bandwidth table instead, by the row
    // the R4 IF bandwidth field picks (the last row for a value beyond it).
    const IfbwToneTable* ifbwTones = nullptr;
    // The "Note on Divide by 2" follows the divide-by-2.
    bool divideBy2Note = true;
    // With the external VCO, the RF box range within which an F step works out
    // the channel again. Outside it the step still stores N and FRAC, with no
    // message, and the channel labels and the RF box keep their values.
    std::optional<Range> fStepRange;
};
const SynthRule& kxr8857SynthRule();


// The dialog's boxes when it loads: the shared frequencies formatted ".000000".
SynthEntries synthBoxesOnLoad(const SharedValues& values);

// Calculate: reads the R0 Rx bit, the R1 external inductor and divide-by-2 bits;
// writes the R0 N and FRAC, R1 R and divide-by-2 fields, the shared
// synthesizer values and what the rule sets from the crystal (the KXR8857's:
// R6 tone divides and R10 AFC scaling). All or nothing: when any
// part is refused (band, a divider or a tone that does not fit) no field, no
// shared value and no label changes; the tones and AFC scaling are only
// worked out again from the crystal frequency in force. Unless `refused`, the
// caller then assembles the register words.
SynthResult calculateSynth(const SynthEntries& entries, Kxr8857Fields& fields, SharedValues& values,
                           const SynthRule& rule = kxr8857SynthRule());

// F up / F down from the N and F labels (empty labels: nothing happens, the
// result is `refused` with no message). An RF box outside the VCO range
// refuses the step whole: N, FRAC, their labels and raw values stay. The
// caller does not assemble.
struct FracStepEntries {
    SynthEntries boxes;
    std::string lblN;
    std::string lblF;
};
SynthResult stepFrac(bool up, const FracStepEntries& entries, Kxr8857Fields& fields,
                     SharedValues& values, const SynthRule& rule = kxr8857SynthRule());

// ShowFrequencies: the front panel's lblvcofreq, lblpfd_freq and lblcrystal,
// each "#0.00000" followed by "MHz" (869.50000MHz).
using kxeval::FrequencyLabels;
FrequencyLabels showFrequencies(const SharedValues& values);

// The tone dividers (0 where the rule sets none) and AFC scaling from a
// crystal frequency (MHz).
struct ToneAndAfc {
    std::int64_t upperTone = 0;
    std::int64_t lowerTone = 0;
    std::int64_t afcScaling = 0;
};
ToneAndAfc toneAndAfc(float crystalMHz, const SynthRule& rule = kxr8857SynthRule());

}  // namespace kxr8857
