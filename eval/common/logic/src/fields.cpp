/*
 * Holds the bit fields of a chip's registers and assembles them into words. A layout describes
 * where the fields lie and check() tests its consistency; a FieldSet keeps its own copy of the
 * layout and stores each value already shifted to its place. Setters reject what does not fit and
 * leave the stored value alone, so word() only has to add up the parts.
 */
#include "kxeval/fields.h"

#include <cmath>

namespace kxeval {

std::uint32_t FieldSpec::maxValue() const {
    // The 64-bit shift leaves room for the subtraction; a width of 3 gives 7.
    return width >= 32 ? 0xFFFFFFFFu : static_cast<std::uint32_t>((std::uint64_t{1} << width) - 1);
}

namespace {

std::uint64_t fieldMask(const FieldSpec& f) {
    // A field of width 3 at bit 4 covers 0x70.
    return std::uint64_t{f.maxValue()} << f.firstBit;
}

}  // namespace

std::optional<std::string> RegisterLayout::check() const {
    if ((shape.wordBits != 24 && shape.wordBits != 32) || shape.addressBits < 1 ||
        shape.addressBits > 4 || shape.registerCount < 1 ||
        shape.registerCount > (1 << shape.addressBits))
        return std::string("word shape not supported");
    const std::uint64_t addressMask = (std::uint64_t{1} << shape.addressBits) - 1;
    const std::uint64_t outside = ~std::uint64_t{shape.wordMask()};
    std::array<std::uint64_t, kMaxRegisters> used{};
    for (std::size_t r = 0; r < used.size(); ++r) {
        if (constants[r] != 0 && (static_cast<int>(r) >= shape.registerCount ||
                                  (constants[r] & (addressMask | outside))))
            return "R" + std::to_string(r) + " constant: bits out of range";
        // Address and constant bits count as taken from the start, so a field laid over a constant
        // is reported as an overlap below.
        used[r] = addressMask | constants[r];
    }
    for (const auto& f : fields) {
        const std::string name(f.name);
        if (!shape.validRegister(f.reg)) return name + ": register out of range";
        // This has to pass before fieldMask shifts by these numbers.
        if (f.width < 1 || f.firstBit < shape.addressBits || f.firstBit + f.width > shape.wordBits)
            return name + ": bits out of range";
        if (f.powerOn > f.maxValue()) return name + ": power-on value does not fit";
        const std::uint64_t mask = fieldMask(f);
        auto& u = used[static_cast<std::size_t>(f.reg)];
        if (u & mask) return name + ": overlaps another field";
        u |= mask;
    }
    return std::nullopt;
}

RegisterLayout RegisterLayout::withPowerOn(const std::vector<PowerOn>& changes) const {
    RegisterLayout copy = *this;
    for (const auto& c : changes)
        if (c.field < copy.fields.size()) copy.fields[c.field].powerOn = c.value;
    return copy;
}

FieldSet::FieldSet(const RegisterLayout& layout)
    : layout_(std::make_shared<const RegisterLayout>(layout)), shifted_(layout.fields.size(), 0) {
    resetToPowerOn();
}

void FieldSet::resetToPowerOn() {
    for (std::size_t i = 0; i < shifted_.size(); ++i) {
        const auto& f = layout_->fields[i];
        // A power-on value too wide for its field is cut to the field's width, so it cannot spill
        // into a neighbour: 9 in three bits becomes 1.
        shifted_[i] = (f.powerOn & f.maxValue()) << f.firstBit;
    }
}

std::uint32_t FieldSet::value(std::size_t field) const {
    if (field >= shifted_.size()) return 0;
    return shifted_[field] >> layout_->fields[field].firstBit;
}

std::uint32_t FieldSet::shifted(std::size_t field) const {
    return field < shifted_.size() ? shifted_[field] : 0;
}

bool FieldSet::fits(std::size_t field, std::int64_t v) const {
    // The sign is tested first, and the comparison is made in 64 bits so that a full 32-bit
    // maximum stays positive.
    return field < shifted_.size() && v >= 0 &&
           v <= static_cast<std::int64_t>(layout_->fields[field].maxValue());
}

bool FieldSet::set(std::size_t field, std::int64_t v) {
    if (!fits(field, v)) return false;
    shifted_[field] = static_cast<std::uint32_t>(v) << layout_->fields[field].firstBit;
    return true;
}

bool FieldSet::setShifted(std::size_t field, double v) {
    // Takes a value already in register position. The range is tested before the cast, because
    // converting an out-of-range double to an integer is undefined.
    if (field >= shifted_.size() || !std::isfinite(v) || v < 0 || v >= 4294967296.0) return false;
    if (v != std::floor(v)) return false;
    const auto whole = static_cast<std::uint64_t>(v);
    const auto& f = layout_->fields[field];
    // For a field on bits 4 to 6, 0x50 is stored and reads back as 5, while 0x58 is refused
    // because bit 3 lies outside.
    if (whole & ~fieldMask(f)) return false;
    shifted_[field] = static_cast<std::uint32_t>(whole);
    return true;
}

std::optional<FieldWrite> FieldSet::setAll(const std::vector<FieldWrite>& writes) {
    // All writes are checked before the first is stored, so a refusal changes nothing and returns
    // the first write that does not fit. When a field appears twice, the later value stays.
    for (const auto& w : writes)
        if (!fits(w.field, w.value)) return w;
    for (const auto& w : writes) set(w.field, w.value);
    return std::nullopt;
}

std::uint32_t FieldSet::word(int reg) const {
    if (!layout_->shape.validRegister(reg) || reg >= static_cast<int>(kMaxRegisters)) return 0;
    // Fields never overlap and never exceed their width, so the sum is the
    // bitwise union; the mask only matters for a layout that failed its check.
    std::uint64_t sum = static_cast<std::uint64_t>(reg) + layout_->constants[static_cast<std::size_t>(reg)];
    for (std::size_t i = 0; i < shifted_.size(); ++i)
        if (layout_->fields[i].reg == reg) sum += shifted_[i];
    return static_cast<std::uint32_t>(sum) & layout_->shape.wordMask();
}

std::string fieldRefusalText(const FieldSpec& spec, std::int64_t value) {
    return "The value " + std::to_string(value) + " does not fit the " + std::string(spec.name) +
           " (0 to " + std::to_string(spec.maxValue()) + "); the field keeps its value.";
}

}  // namespace kxeval
