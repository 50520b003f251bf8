// The IF bandwidth tone rule of the narrow-band variants: register 6's fine
// calibration tone divides (and dwell) follow the IF bandwidth list and the
// crystal. Each program supplies its table; the rule is one function.
#pragma once

#include <optional>
#include <vector>

#include "kxr8857/fields.h"
#include "kxeval/messages.h"

namespace kxr8857 {

// One IF bandwidth list entry: the tone divides are crystal kHz divided by
// these, rounded half to even. A quotient marked single is first rounded to
// single precision, as the chip's reference calculation does.
struct ToneDivisors {
    double upper = 0;
    double lower = 0;
    bool upperSingle = false;
    bool lowerSingle = false;
};

struct IfbwToneTable {
    std::vector<ToneDivisors> rows;  // by IF bandwidth list index
    std::optional<int> dwell;        // the dwell the rule sets, when it sets one
};

struct IfbwToneResult {
    bool applied = false;  // the fields hold the rule's values
    kxeval::Messages messages;     // why not, when a divide does not fit its field
};

// Applies the row of `index` at `crystalMHz`: all of the upper and lower
// divides and the dwell, or none of them when one does not fit its field
// (a refusal says which). An index without a row changes nothing, silently.
// Writes nothing to the chip.
IfbwToneResult applyIfbwToneRule(const IfbwToneTable& table, int index, float crystalMHz, Kxr8857Fields& fields);

// The field writes of the row of `index` at `crystalMHz` (none for an index
// without a row); a divide that cannot be worked out is -1, which no field
// takes. For a caller that stores them together with other fields.
std::vector<FieldWrite> ifbwToneWrites(const IfbwToneTable& table, int index, float crystalMHz);

// The row an IF bandwidth field value picks: its own, or the last row for a
// value beyond the table.
int ifbwToneRow(const IfbwToneTable& table, std::uint32_t ifBandwidthField);

}  // namespace kxr8857
