#include "kxr8857/ifbw_tones.h"

#include <cmath>

#include "kx/conv.h"
#include "kxr8857/kxr8857_layout.h"

namespace kxr8857 {

namespace {

// A quotient too large for a 32-bit integer is -1, which no field takes.
std::int64_t divide(float crystalKHz, double divisor, bool single) {
    double q = static_cast<double>(crystalKHz) / divisor;
    if (single) q = static_cast<double>(static_cast<float>(q));
    if (!std::isfinite(q)) return -1;
    try {
        return kx::CLng(q);
    } catch (const kx::VbError&) {
        return -1;
    }
}

}  // namespace

std::vector<FieldWrite> ifbwToneWrites(const IfbwToneTable& table, int index, float crystalMHz) {
    if (index < 0 || static_cast<std::size_t>(index) >= table.rows.size()) return {};
    const ToneDivisors& row = table.rows[static_cast<std::size_t>(index)];
    // The crystal in kHz as the single-precision product the list handler
    // works with.
    const float c = crystalMHz * 1000.0f;
    std::vector<FieldWrite> writes = {write(F::R6UpperTone, divide(c, row.upper, row.upperSingle)),
                                      write(F::R6LowerTone, divide(c, row.lower, row.lowerSingle))};
    if (table.dwell) writes.push_back(write(F::R6DwellTime, *table.dwell));
    return writes;
}

int ifbwToneRow(const IfbwToneTable& table, std::uint32_t ifBandwidthField) {
    if (table.rows.empty()) return -1;
    return ifBandwidthField < table.rows.size() ? static_cast<int>(ifBandwidthField)
                                                : static_cast<int>(table.rows.size()) - 1;
}

IfbwToneResult applyIfbwToneRule(const IfbwToneTable& table, int index, float crystalMHz, Kxr8857Fields& fields) {
    IfbwToneResult r;
    const std::vector<FieldWrite> writes = ifbwToneWrites(table, index, crystalMHz);
    if (writes.empty()) return r;
    // A divide beyond its 8 bits would spill into the next field: refused whole.
    if (const auto bad = fields.setAll(writes)) {
        r.messages.push_back(kxeval::Message{kxeval::MessageKind::Refusal,
                                     fieldRefusalText(fields.layout().fields[bad->field], bad->value),
                                     kxeval::MessageIcon::Exclamation, std::nullopt, false});
        return r;
    }
    r.applied = true;
    return r;
}

}  // namespace kxr8857
