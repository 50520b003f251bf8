// Register field sets as data.
//
// A program describes its chip's fields in a table (register, first bit, width,
// power-on value, storage kind). A FieldSet keeps one value per field, already
// shifted to its bit position, and builds a register word as the sum of the
// register's fields plus the register number plus the register's constant.
// A value that does not fit its field is refused instead of being carried into
// the field above it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kxr8857 {

// How the original programs stored the variable: 16-bit, 32-bit or double.
// Kept as a description; values are held exactly whatever the kind.
enum class FieldKind { Int16, Int32, Double };

struct FieldSpec {
    std::string_view name;   // e.g. "R0 N field"
    int reg = 0;             // 0-15
    int firstBit = 0;        // lowest bit, 4-31
    int width = 1;           // bits
    std::uint32_t powerOn = 0;  // unshifted
    FieldKind kind = FieldKind::Int32;

    std::uint32_t maxValue() const;  // 2^width - 1 (unshifted)
};

struct RegisterLayout {
    std::vector<FieldSpec> fields;
    // Shifted constants added to a register's word (the R3 top field).
    std::array<std::uint32_t, 16> constants{};

    // A layout is sound when every field lies in bits 4-31 of a register 0-15
    // and no two fields (nor a field and a constant) share a bit. Returns the
    // first problem as text, or nothing.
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

class FieldSet {
public:
    explicit FieldSet(const RegisterLayout& layout);  // power-on values

    const RegisterLayout& layout() const { return *layout_; }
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

    // Sum of the register's fields + its constant + the register number.
    std::uint32_t word(int reg) const;

    // Enum overloads for a program's field enumeration.
    template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
    std::uint32_t value(E f) const { return value(static_cast<std::size_t>(f)); }
    template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
    std::uint32_t shifted(E f) const { return shifted(static_cast<std::size_t>(f)); }
    template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
    bool fits(E f, std::int64_t v) const { return fits(static_cast<std::size_t>(f), v); }
    template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
    bool set(E f, std::int64_t v) { return set(static_cast<std::size_t>(f), v); }
    template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
    bool setShifted(E f, double v) { return setShifted(static_cast<std::size_t>(f), v); }

private:
    std::shared_ptr<const RegisterLayout> layout_;
    std::vector<std::uint32_t> shifted_;
};

template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
FieldWrite write(E f, std::int64_t v) {
    return FieldWrite{static_cast<std::size_t>(f), v};
}

// The refusal text for a value that does not fit its field.
std::string fieldRefusalText(const FieldSpec& spec, std::int64_t value);

}  // namespace kxr8857
