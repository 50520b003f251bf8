// Register-7 readback: the kinds a user can read and how each answer is shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kxeval/readback_texts.h"
#include "kxr8857/fields.h"
#include "kxtrx/readback_lines.h"

namespace kxr8857 {

using kxeval::kReadbackKinds;
enum ReadbackKind : int { Rssi, Battery, Temperature, ExternalPin, FrequencyError, FilterCal, Silicon };

// The list items, index = readback type.
using kxeval::readbackItems;

// Sets the R7 readback mode and ADC select fields of kind `index`; false (and
// nothing changed) for an index outside 0-6.
bool chooseReadbackKind(int index, Kxr8857Fields& fields);

// The received level, its gain code and ADC count of an RSSI word.
struct RssiReading {
    double levelDbm = 0;       // (offset + adc) / 2 - 130
    std::int32_t gainCode = 0;
    std::uint32_t adc = 0;     // word And 127
};
RssiReading decodeRssi(std::uint32_t word);
// The level as the readback window shows it, read back as a number (0.1 dB).
double shownRssi(const RssiReading& r);


// What the readback window shows for one answer. An unset label keeps its text.
struct ReadbackView {
    std::string raw;                    // lblReadbackDisplay
    std::string specific;               // lblReadbackSpecificDisplay
    std::optional<std::string> lnaGain, filterGain, adcLevel;  // Label2-4, RSSI only
    std::optional<std::string> gainCorrection, adcValue;       // or these two lines
    std::uint32_t storedWord = 0;       // the readback word after decoding
};
// `reached` false: the request never reached the board, so there is no value
// to show and the window says why.
ReadbackView decodeReadback(int type, std::uint32_t word, bool reached, float demodClockMHz,
                            kxtrx::RssiLines lines = kxtrx::RssiLines::GainsAndAdc);

inline constexpr const char* kReadbackNotReached =
    "No value: the readback did not reach the board (is the board connected?)";
inline constexpr const char* kChooseReadbackKind = "Choose what to read back from the list first.";

}  // namespace kxr8857
