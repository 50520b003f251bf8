// Image-rejection calibration: placing the RF channel for the internal test
// tone, and the search for the R5 gain and phase correction with the lowest
// image RSSI.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kxr8857/fields.h"
#include "kxr8857/ifcal.h"
#include "kxeval/messages.h"

namespace kxr8857 {

// The odd multiple of the clock nearest to the RF channel: n = Round(rf / c)
// (ties to even), an even n moved by one towards rf / c.
std::int32_t nearestOddMultiple(double rfMHz, double clockMHz);

// Update RF's plan for the internal source.
struct IrRfEntries {
    bool overrideDivide = false;  // Check1
    int dividerIndex = -1;        // Combo1: index + 1 divides the crystal
};
struct IrRfPlan {
    double clockMHz = 0;
    std::optional<std::string> clockText;  // Text1 ("0.0000 MHz") when overridden
    std::string rfBox;                     // the synthesizer's RF box
    kxeval::Messages messages;                     // a refusal: nothing is done
};
IrRfPlan planImageTone(const IrRfEntries& entries, float crystalMHz, float demodClockMHz, double rfMHz);
// The internal source on, fine cal off (R6); manual lowest gains, thresholds 0 (R9).
void selectInternalIrSource(Kxr8857Fields& fields);
// Text2 and Text3: the RF channel and the image frequency 200 kHz below.
std::string irChannelText(double rfMHz);
std::string irImageText(double rfMHz);

inline constexpr int kIrGainMin = -31, kIrGainMax = 30;    // the +1 probe still fits 5 bits
inline constexpr int kIrPhaseMin = -15, kIrPhaseMax = 14;  // and 4 bits

// The R5 image-rejection fields of one point (sign and magnitude).
void setIrPoint(Kxr8857Fields& fields, int gain, int phase, int mode);

struct IrSearchEntries {
    std::string gainInit, phaseInit;  // txtGainInit, txtPhaseInit
    std::string iterations, suboptimal;
    int modeIndex = -1;               // cmbMode: "0", "1"; no selection is 0
};
struct IrPoint {
    int gain = 0;
    int phase = 0;
    double rssi = 0;
};
struct IrSearchResult {
    bool ran = false;
    bool completed = false;     // ended by a stop rule (not by a failed readback)
    int gain = 0, phase = 0;    // the current point after the last pass
    int iterations = 0;         // k
    int passes = 0;
    std::optional<IrPoint> best;
    kxeval::Messages messages;
};
// One RSSI readback (RSSI kind, R7 fields restored afterwards); nothing when
// it did not reach the board.
std::optional<double> readIrRssi(RegisterModel& model, const CalibrationPorts& ports);
// ProbeIrPoint: the RSSI at (g, p), (g + 1, p) and (g, p + 1), each point
// written to R5 before its readback; nothing when a write or readback failed.
struct IrProbe {
    float centre = 0, gainStep = 0, phaseStep = 0;
};
std::optional<IrProbe> probeIrPoint(int gain, int phase, int mode, RegisterModel& model,
                                    const CalibrationPorts& ports);
// Runs the search to its end. Each probe writes R5 with its point before the
// readback. The R5 fields are left at the best point; after a failure they are
// as they were before the search.
IrSearchResult runIrSearch(const IrSearchEntries& entries, RegisterModel& model, const CalibrationPorts& ports);

}  // namespace kxr8857
