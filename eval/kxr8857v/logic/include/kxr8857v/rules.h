// What the KXR8857-V changes in the KXR8857 model: the register 3 top field,
// four power-on values, the IF bandwidth tone table and the synthesizer rule
// of a chip that has only an external VCO.
#pragma once

#include "kxr8857/ifbw_tones.h"
#include "kxr8857/kxr8857_layout.h"
#include "kxr8857/synth.h"

namespace kxr8857v {

// R3 top field 33; power-on upper tone 83, lower tone 126, dwell 80, Ki 9.
const kxr8857::RegisterLayout& layout();

// 9, 13.5 and 18.5 kHz by IF bandwidth list index, in double precision; the
// dwell is left as it is.
const kxr8857::IfbwToneTable& toneTable();

// External VCO only: 70-480 MHz with the divide-by-2, 150-960 MHz without,
// no internal bands; F steps work the channel out within 80-960 MHz; no note
// on the divide-by-2; Calculate sets the tones by the IF bandwidth field's
// row of the tone table, then the AFC scaling.
const kxr8857::SynthRule& synthRule();

}  // namespace kxr8857v
