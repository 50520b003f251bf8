// Deviation, data rate and demodulator clocks.
#pragma once

#include <cstdint>
#include <optional>
#include <cstddef>
#include <string>

#include "kxr8857/fields.h"
#include "kxeval/messages.h"
#include "kxr8857/shared_values.h"

namespace kxr8857 {

struct ModulationEntries {
    std::string deviation;  // TxtFSKdev, kHz
    std::string dataRate;   // txtDatarate, kbps
    bool viterbi = true;    // cmb3FSKDetect shows "Viterbi"
    int pathMemory = -1;    // cmbVPathMem index 0-3, -1 when none is selected
    // The deviation box reacts to texts of 1 to this many characters; a
    // settings import passes the file's whole text.
    std::size_t deviationChars = 5;
};

struct DataRateResult {
    kxeval::Messages messages;
    // False when a gate stopped it or it was refused: no field changed and
    // the caller does not assemble.
    bool calculated = false;
    std::optional<std::string> lblRxClk;    // "#0.0000", kHz
    std::optional<std::string> lblDemodBw;  // "#0.0000", kHz
};

struct DeviationResult {
    kxeval::Messages messages;                     // the deviation's own, then the data rate's
    std::optional<std::string> lblFskDev;  // "#0.0000"
    DataRateResult dataRate;
    // The caller always assembles after the deviation method.
};

// Main.txtDatarate_Change. Reads the crystal frequency, the actual deviation
// and the R4 demodulator field. A negative rate is refused as too low and a
// rate beyond what a number holds as too high; 0 and other rates above 75 are
// ignored without a message.
DataRateResult dataRateChange(const ModulationEntries& entries, Kxr8857Fields& fields,
                              SharedValues& values);

// Main.TxtFSKdev_Change: the deviation code and actual deviation, then the data rate.
// A deviation below zero or below half a deviation step ("Deviation frequency
// too small"), or above 100 kHz or the deviation field ("Deviation frequency
// too large"), is refused: the code and actual deviation stay, and the data
// rate runs on them. A box still being typed (not a number yet, or 0) changes
// nothing and stops the data rate too.
DeviationResult deviationChange(const ModulationEntries& entries, Kxr8857Fields& fields,
                                SharedValues& values);

// The 4FSK adjustment of the correlator K.
std::int32_t adjustK4fsk(std::int32_t k);

}  // namespace kxr8857
