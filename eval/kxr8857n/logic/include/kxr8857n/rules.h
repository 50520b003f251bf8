// What the KXR8857-N changes in the KXR8857 model: the register 3 top field
// and register 6 power-on values, the IF bandwidth tone table, the
// synthesizer rule (no tones, no AFC scaling) and Do Fine Cal.
#pragma once

#include "kxr8857/ifbw_tones.h"
#include "kxr8857/ifcal.h"
#include "kxr8857/kxr8857_layout.h"
#include "kxr8857/synth.h"

namespace kxr8857n {

// R3 top field 13; power-on upper tone 83, lower tone 126, dwell 80.
const kxr8857::RegisterLayout& layout();

// 9, 13.5 and 18.5 kHz by IF bandwidth list index; dwell 80.
const kxr8857::IfbwToneTable& toneTable();

// The KXR8857's bands and messages; Calculate leaves the tone divides (they
// follow the tone table) and the AFC scaling alone.
const kxr8857::SynthRule& synthRule();

// Do Fine Cal: every bad box named (a box holding no number says so), then
// nothing written; else the boxes into register 6, the fine cal and IF filter
// cal bits set, register 6 written, then register 5. No lower-tone guard.
// (kxr8857::variantFineCalRule(), which the -V program shares.)
kxr8857::CalibrationResult fineCalibration(const kxr8857::IfCalBoxes& boxes, kxr8857::Kxr8857Fields& fields,
                                           const kxr8857::CalibrationPorts& ports);

}  // namespace kxr8857n
