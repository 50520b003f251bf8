// The synthesizer dialog: R, N and FRAC from the RF, PFD and crystal boxes,
// the RF divide-by-2, the LO texts and the AFC scaling.
#pragma once

#include <optional>
#include <string>

#include "kxeval/synth_entries.h"
#include "kxr8853/model.h"

namespace kxr8853 {

using kxeval::FrequencyLabels;
using kxeval::SynthBox;
using kxeval::SynthEntries;

// What the dialog and the front panel show afterwards (this dialog has no
// Fstep, synthesizer or actual-channel label), and the outcome.
using kxeval::SynthDisplay;
using kxeval::SynthResult;

// synthform.CmdCalculate_Click. Reads the R0 Rx bit, the inductor check box
// and the divide-by-2 toggle (panel); sets R0 N and FRAC, R1 R and divide-by-2,
// the toggle, the frequencies and, when the crystal changed, runs the data
// rate and sets the R11 AFC scaling. Ends with AssembleRegisters.
SynthResult calculateSynth(Model& model, const SynthEntries& entries);

// synthform.Form_Load. The toggle follows the divide-by-2 field while the
// external inductor is ticked; raw N and FRAC are left as they are.
struct SynthLoad {
    std::string heading;        // lblHeading
    bool toggleEnabled = false;
    bool externalLabel = false; // "Enter RF Frequency (MHz)" shown, the other hidden
    SynthEntries boxes;         // ".000000"
};
SynthLoad synthOnLoad(Model& model);

// synthform.Command1_Click: in FSK the deviation again and AssembleRegisters.
Messages synthReturn(Model& model);

// chkInductor Click: the R1 inductor bit and VCO bias (3 ticked, 10 not), then
// the synthesizer's Calculate (on a fresh load) and Return.
Messages inductorClick(Model& model, bool ticked);

// The LO text and the front-panel text a synthesizer frequency shows as.
std::string mhzText(float mhz);

}  // namespace kxr8853
