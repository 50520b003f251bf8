#include "kxr8857/synth.h"

namespace kxr8857 {

SynthEntries synthBoxesOnLoad(const SharedValues&) { return {}; }
SynthResult calculateSynth(const SynthEntries&, FieldSet&, SharedValues&) { return {}; }
SynthResult stepFrac(bool, const FracStepEntries&, FieldSet&, SharedValues&) { return {}; }
ToneAndAfc toneAndAfc(float) { return {}; }

}  // namespace kxr8857
