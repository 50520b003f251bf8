// The KXR8859 synthesizer dialog: its two bands, R, N and FRAC, the VCO bias
// and adjust table, the doubling in the 430-465 MHz band and the AFC scaling
// after a new crystal.
#pragma once

#include <string>

#include "kxeval/synth_entries.h"
#include "kxr8859/model.h"

namespace kxr8859 {

using kxeval::SynthEntries;
using kxeval::SynthResult;

// synthform.CmdCalculate_Click on the dialog's three boxes. A refusal (a box
// that is no number, a PFD of 0 or below, an RF outside both bands, an R, N
// or AFC scaling beyond its field) changes nothing; otherwise the fields, the
// frequencies and the dialog's texts are set and the registers assembled.
SynthResult calculateSynth(kxr8853::Model& model, const SynthEntries& entries);

// The RF, PFD and crystal as the dialog's boxes show them after a calculation
// (the singles' own values, e.g. 440.00012 for 440 MHz), and as the front
// panel's labels show them (the same numbers, "MHz" after).
kxeval::FrequencyLabels frequencyLabels(const kxr8853::Values& values);

// synthform Form_Load: the heading, the boxes (".000000"), the toggle shown
// disabled. Raw N and FRAC stay as the last calculation left them.
struct SynthLoad {
    std::string heading;  // lblHeading
    SynthEntries boxes;
    bool toggleOn = false;  // follows the divide-by-2 field
};
SynthLoad synthOnLoad(const kxr8853::Model& model);

// synthform.Command1_Click: the deviation again (FSK is the only scheme),
// which ends with AssembleRegisters.
Messages synthReturn(kxr8853::Model& model);

// Calculate on the boxes a hidden load gives, then Return: what the start-up
// and the Rx and Tx buttons run.
Messages calculateAndReturn(kxr8853::Model& model);

}  // namespace kxr8859
