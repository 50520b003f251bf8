/*
 * Supplies the names of the readback choices, the bit pair for each, and the sentences that show
 * an answer. The choice's position links the names to the bits, so both lists must keep the same
 * order.
 */
#include "kxeval/readback_texts.h"

#include "kx/conv.h"
#include "kxeval/numbers.h"

namespace kxeval {

const std::vector<std::string>& readbackItems() {
    static const std::vector<std::string> items = {"RSSI",           "Battery Voltage", "Temp Sensor",
                                                   "External Pin",   "Frequency Error", "Filter Cal",
                                                   "Silicon Revision"};
    return items;
}

std::optional<ReadbackKindBits> readbackKindBits(int index) {
    static constexpr ReadbackKindBits kKinds[kReadbackKinds] = {{1, 0}, {1, 1}, {1, 2}, {1, 3},
                                                                {0, 0}, {2, 0}, {3, 0}};
    if (index < 0 || index >= kReadbackKinds) return std::nullopt;
    return kKinds[index];
}

// The voltages read the word as the signed 32-bit number it is.
std::string batteryText(std::uint32_t word) {
    // A word of 63 gives 63 / 21.1, shown as 2.986 Volts; one with the top bit set shows as a
    // negative voltage.
    return "Vdd is " + fmt(static_cast<std::int32_t>(word) / 21.1, "#0.000") + " Volts";
}

// The argument is used as it comes, so the caller must have cut it to the low seven bits. A value
// of 60 gives 8.4 * 9.32 - 40 = 38.288, shown as 38.
std::string temperatureText(std::uint32_t low7) {
    return "Temperature is " + fmt((68.4 - low7) * 9.32 - 40, "#0") + " \u00B0C";
}

std::string externalPinText(std::uint32_t word) {
    return "ADC Value is " + fmt(static_cast<std::int32_t>(word) / 42.1, "#0.000") + " Volts";
}

std::string siliconCodeText(std::uint32_t word) {
    return "Silicon Code is " + kx::Hex(static_cast<std::int64_t>(word)) + "h";
}

}  // namespace kxeval
