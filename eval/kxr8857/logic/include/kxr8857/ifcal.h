// IF filter calibration: the entries, labels and register sequences of the
// coarse, fine and manual calibrations and of the fine-cal workaround.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kxr8857/dispatcher.h"
#include "kxr8857/fields.h"
#include "kxeval/messages.h"

namespace kxr8857 {

// What a calibration sequence does to the program: its AssembleRegisters, a
// register write by current-register selector (true when the word reached the
// board), the short wait between two writes, and the raw register text.
struct CalibrationPorts {
    std::function<void()> assemble;
    std::function<bool(std::uint8_t selector)> write;
    std::function<void()> pause;
    std::function<void(const std::string& text)> setRawText;
};

enum class IfCalBox { Dwell, Upper, Lower };

inline constexpr const char* kDwellOutOfLimits = "IF Cal Dwell Time outside of limits";
inline constexpr const char* kUpperOutOfLimits = "IF Cal Upper Tone Divide outside of limits";
inline constexpr const char* kLowerOutOfLimits = "IF Cal Lower Tone Divide outside of limits";
inline constexpr const char* kFineCalAnomaly =
    "You cannot perform a fine calibration with this xtal value. Use the Fine Cal Workaround option below, "
    "and please refer to the KXR8857 anomaly sheet, available from the KXR8857 webpage.";

// A box's entry as a whole number within its field (dwell 0-127, dividers
// 0-255), a fraction rounded; nothing for an empty, negative, non-numeric or
// too large entry.
std::optional<int> ifCalEntry(IfCalBox box, std::string_view text);
// The range message of a box, and the message for a box that holds no number.
const char* ifCalRangeText(IfCalBox box);
std::string ifCalNotNumberText(IfCalBox box);

// Labels. The tone calibration time (ms) from the SEQ divide, the dwell and
// the crystal; the total fine calibration time from that label; a tone's
// frequency (kHz) from its divider (empty for 0).
std::string toneCalTimeLabel(std::uint32_t seqDivide, int dwell, float crystalMHz);
std::string totalCalTimeLabel(const std::string& toneCalTime);
std::string toneLabel(float crystalMHz, int divider);

// One box's change: acted on for 1 to 3 characters. A refused entry changes no
// field and no label, and says why.
struct IfCalBoxResult {
    bool acted = false;
    bool stored = false;
    kxeval::Messages messages;
};
IfCalBoxResult ifCalBoxChanged(IfCalBox box, std::string_view text, Kxr8857Fields& fields);

// Auto Calculate: the datasheet's dividers for the crystal and a dwell of 40;
// all three or, when a divider does not fit, none and a message.
struct ToneSettings {
    int dwell = 0;
    int upper = 0;
    int lower = 0;
};
struct AutoCalcResult {
    std::optional<ToneSettings> settings;
    kxeval::Messages messages;
};
AutoCalcResult autoCalculateTones(float crystalMHz, Kxr8857Fields& fields);

// The manual adjustment slider (0-63): the R5 adjust field and its label.
struct SliderView {
    int adjustField = 0;
    std::string label;
};
SliderView ifAdjustSlider(int position);
// Where the slider stands for an adjust field value.
int ifAdjustPosition(std::uint32_t adjustField);

// Calibration outcomes: the Command10 caption when every write reached the
// board, else a message naming the write that did not.
struct CalibrationResult {
    bool ran = false;                    // the sequence was started
    std::optional<std::string> caption;  // Command10's new caption
    kxeval::Messages messages;
    std::optional<ToneSettings> tones;   // the workaround's dividers, for the boxes
    bool r4Restored = false;             // the workaround wrote R4 back
};

CalibrationResult coarseCalibration(Kxr8857Fields& fields, const CalibrationPorts& ports);
// The three boxes' texts are checked before anything is written.
struct IfCalBoxes {
    std::string dwell, upper, lower;
};
// How a program's Do Fine Cal checks before it writes. The KXR8857's refuses
// a lower tone divide above 127 (its anomaly) and names the first bad box with
// its range message; a variant may name every bad box, with a plain "not a
// number" for text.
struct FineCalRule {
    bool lowerToneGuard = true;
    bool everyBadBox = false;
    bool textMessage = false;
};
// The -N and -V chips' check: every bad box named (a box holding no number
// says so), no lower-tone guard.
FineCalRule variantFineCalRule();
CalibrationResult fineCalibration(const IfCalBoxes& boxes, Kxr8857Fields& fields, const CalibrationPorts& ports,
                                  const FineCalRule& rule = {});
CalibrationResult updateRegister5(Kxr8857Fields& fields, const CalibrationPorts& ports);
CalibrationResult fineCalWorkaround(float crystalMHz, Kxr8857Fields& fields, const CalibrationPorts& ports);

}  // namespace kxr8857
