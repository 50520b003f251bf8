// Register field sets as data.
//
// A program describes its chip's fields in a table (register, first bit, width,
// power-on value, storage kind) and its words' shape (24 or 32 bits, the
// register address in the lowest 4 or 2 bits). A FieldSet keeps one value per
// field, already shifted to its bit position, and builds a register word as the
// sum of the register's fields plus the register address plus the register's
// constant. A value that does not fit its field is refused instead of being
// carried into the field above it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kxeval {

// How the original programs stored the variable: 16-bit, 32-bit or double.
// Kept as a description; values are held exactly whatever the kind.
enum class FieldKind { Int16, Int32, Double };

// The shape of a chip's register words.
struct WordShape {
    int wordBits = 32;       // 24 (transmitters) or 32 (transceivers)
    int addressBits = 4;     // the register address sits in bits 0..addressBits-1
    int registerCount = 16;  // registers 0..registerCount-1 (at most 2^addressBits, at most 16)

    std::uint32_t wordMask() const {
        return wordBits >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << wordBits) - 1;
    }
    bool validRegister(int reg) const { return reg >= 0 && reg < registerCount; }
};

inline constexpr std::size_t kMaxRegisters = 16;

struct FieldSpec {
    std::string_view name;   // e.g. "R0 N field"
    int reg = 0;             // 0..registerCount-1
    int firstBit = 0;        // lowest bit, at or above the address bits
    int width = 1;           // bits
    std::uint32_t powerOn = 0;  // unshifted
    FieldKind kind = FieldKind::Int32;

    std::uint32_t maxValue() const;  // 2^width - 1 (unshifted)
};

struct RegisterLayout {
    WordShape shape;
    std::vector<FieldSpec> fields;
    // Shifted constants added to a register's word (the KXR8857's R3 top field).
    std::array<std::uint32_t, kMaxRegisters> constants{};

    // A layout is sound when its shape is one the boards speak, every field lies
    // above the address bits and inside the word of a register that exists, and
    // no two fields (nor a field and a constant) share a bit. Returns the first
    // problem as text, or nothing.
    std::optional<std::string> check() const;

    // A copy with some power-on values replaced (a variant's defaults).
    struct PowerOn {
        std::size_t field;
        std::uint32_t value;
    };
    RegisterLayout withPowerOn(const std::vector<PowerOn>& changes) const;
};

// One write into a field set, unshifted.
struct FieldWrite {
    std::size_t field;
    std::int64_t value;
};

// The chip-neutral store: fields by index. Programs use FieldSetOf<their enum>.
class FieldSet {
public:
    explicit FieldSet(const RegisterLayout& layout);  // power-on values

    const RegisterLayout& layout() const { return *layout_; }
    const WordShape& shape() const { return layout_->shape; }
    std::size_t size() const { return shifted_.size(); }
    void resetToPowerOn();

    // Unshifted value and stored (shifted) value.
    std::uint32_t value(std::size_t field) const;
    std::uint32_t shifted(std::size_t field) const;

    bool fits(std::size_t field, std::int64_t value) const;
    // Stores value; false and no change when it does not fit the field.
    bool set(std::size_t field, std::int64_t value);
    // Stores a value given at its bit position (as settings files hold them);
    // false and no change unless it is a whole multiple of 2^firstBit that fits.
    bool setShifted(std::size_t field, double shiftedValue);
    // All or nothing: the first write that does not fit, or nothing after
    // storing every write.
    std::optional<FieldWrite> setAll(const std::vector<FieldWrite>& writes);

    // Sum of the register's fields + its constant + the register address,
    // within the word width; 0 for a register the layout does not have.
    std::uint32_t word(int reg) const;

private:
    std::shared_ptr<const RegisterLayout> layout_;
    std::vector<std::uint32_t> shifted_;
};

// A field set addressed by one chip's field enumeration only: another chip's
// enumeration does not compile against it. E must end in `Count`, and the
// layout must have exactly that many fields.
template <class E>
class FieldSetOf : public FieldSet {
    static_assert(std::is_enum_v<E>, "a field set is addressed by an enumeration");

public:
    using Field = E;
    explicit FieldSetOf(const RegisterLayout& layout) : FieldSet(checked(layout)) {}

    using FieldSet::value;
    using FieldSet::shifted;
    using FieldSet::fits;
    using FieldSet::set;
    using FieldSet::setShifted;

    std::uint32_t value(E f) const { return FieldSet::value(index(f)); }
    std::uint32_t shifted(E f) const { return FieldSet::shifted(index(f)); }
    bool fits(E f, std::int64_t v) const { return FieldSet::fits(index(f), v); }
    bool set(E f, std::int64_t v) { return FieldSet::set(index(f), v); }
    bool setShifted(E f, double v) { return FieldSet::setShifted(index(f), v); }
    const FieldSpec& spec(E f) const { return layout().fields[index(f)]; }

    static constexpr std::size_t index(E f) { return static_cast<std::size_t>(f); }

private:
    static const RegisterLayout& checked(const RegisterLayout& layout);
};

// Thrown only for a program's own table that does not match its enumeration:
// a build-time mistake, caught by that program's first test.
struct LayoutMismatch : std::logic_error {
    using std::logic_error::logic_error;
};

template <class E>
const RegisterLayout& FieldSetOf<E>::checked(const RegisterLayout& layout)
{
    if (layout.fields.size() != static_cast<std::size_t>(E::Count))
        throw LayoutMismatch("the layout's field count does not match its enumeration");
    return layout;
}

template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
FieldWrite write(E f, std::int64_t v) {
    return FieldWrite{static_cast<std::size_t>(f), v};
}

// The refusal text for a value that does not fit its field.
std::string fieldRefusalText(const FieldSpec& spec, std::int64_t value);

}  // namespace kxeval
