// The register-7 readback as the transceiver programs share it: the kinds a
// user can choose, the R7 bits of each, and the decodings the chips have in common.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kxeval {

inline constexpr int kReadbackKinds = 7;

// The list items, index = readback type.
const std::vector<std::string>& readbackItems();

// The R7 readback mode and ADC select of kind `index`; nothing outside 0-6.
struct ReadbackKindBits {
    int mode = 0;
    int select = 0;
};
std::optional<ReadbackKindBits> readbackKindBits(int index);

// "Vdd is 10.000 Volts" (word / 21.1).
std::string batteryText(std::uint32_t word);
// "Temperature is -74 °C" from the word's low seven bits.
std::string temperatureText(std::uint32_t low7);
// "ADC Value is 10.000 Volts" (word / 42.1).
std::string externalPinText(std::uint32_t word);
// "Silicon Code is 2018h".
std::string siliconCodeText(std::uint32_t word);

}  // namespace kxeval
