#include "kxr8857/datarate.h"

namespace kxr8857 {

DataRateResult dataRateChange(const ModulationEntries&, FieldSet&, SharedValues&) { return {}; }
DeviationResult deviationChange(const ModulationEntries&, FieldSet&, SharedValues&) { return {}; }
std::int32_t adjustK4fsk(std::int32_t k) { return k; }

}  // namespace kxr8857
