/*
 * Holds the logic for IF filter calibration: it checks the entry boxes, derives tone dividers and
 * time labels from the crystal, and runs the calibration sequences. Each sequence changes fields,
 * calls ports.assemble, and only then writes the registers concerned through a Writer, which
 * collects the names of failed writes. A caption is set only when every write reached the board;
 * otherwise a refusal names what failed. Box entries and computed dividers are range checked
 * before they go into fields.
 */
#include "kxr8857/ifcal.h"

#include <cmath>
#include <vector>

#include "kx/conv.h"
#include "kxr8857/kxr8857_layout.h"
#include "kxeval/numbers.h"

namespace kxr8857 {

namespace {

// Dwell has the smaller limit, 127 against 255 for the two tone dividers.
int boxMax(IfCalBox box) { return box == IfCalBox::Dwell ? 127 : 255; }

F boxField(IfCalBox box) {
    switch (box) {
    case IfCalBox::Dwell: return F::R6DwellTime;
    case IfCalBox::Upper: return F::R6UpperTone;
    default: return F::R6LowerTone;
    }
}

kxeval::Message warning(std::string text) {
    return kxeval::Message{kxeval::MessageKind::Warning, std::move(text), kxeval::MessageIcon::None, std::nullopt, false};
}

kxeval::Message refusal(std::string text) {
    return kxeval::Message{kxeval::MessageKind::Refusal, std::move(text), kxeval::MessageIcon::Exclamation, std::nullopt, false};
}

std::string registerName(std::uint8_t selector) {
    return "register " + std::to_string(selector);
}

// Writes in order and remembers the first that did not reach the board.
struct Writer {
    // The ports are held by reference, so a Writer must not outlive the call that received them.
    const CalibrationPorts& ports;
    std::vector<std::string> failed;
    bool write(std::uint8_t selector, const std::string& what) {
        const bool ok = ports.write(selector);
        if (!ok) failed.push_back(what);
        return ok;
    }
    bool ok() const { return failed.empty(); }
};

// Three names read "a, b and c", two read "a and b", and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (std::size_t i = 0; i < names.size(); ++i)
        s += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return s;
}

kxeval::Message notReached(const char* what, const std::vector<std::string>& failed) {
    return refusal(std::string(what) + " did not reach the board: writing " + joined(failed) + " failed.");
}

}  // namespace

// The sign is tested before rounding, so -0.3 is refused rather than becoming 0. The upper limit
// is tested after rounding, so 255.4 is accepted as 255 while 255.6 becomes 256 and is refused.
std::optional<int> ifCalEntry(IfCalBox box, std::string_view text) {
    const std::optional<double> v = kxeval::readBox(text);
    if (!v || *v < 0) return std::nullopt;
    const double whole = kx::Round(*v);
    if (whole > boxMax(box)) return std::nullopt;
    return static_cast<int>(whole);
}

const char* ifCalRangeText(IfCalBox box) {
    switch (box) {
    case IfCalBox::Dwell: return kDwellOutOfLimits;
    case IfCalBox::Upper: return kUpperOutOfLimits;
    default: return kLowerOutOfLimits;
    }
}

std::string ifCalNotNumberText(IfCalBox box) {
    switch (box) {
    case IfCalBox::Dwell: return "IF Cal Dwell Time is not a number";
    case IfCalBox::Upper: return "IF Cal Upper Tone Divide is not a number";
    default: return "IF Cal Lower Tone Divide is not a number";
    }
}

// The crystal times 1000 is in kHz, so the result is in milliseconds: a divide of 100 with dwell
// 40 at 10 MHz gives 4000 / 10000 = 0.4. A crystal that is zero, negative or NaN gives an empty
// label, which avoids the division.
std::string toneCalTimeLabel(std::uint32_t seqDivide, int dwell, float crystalMHz) {
    const double crystal = kxeval::singleAsDecimal(crystalMHz);
    if (!(crystal > 0)) return {};
    return kx::NumText(kx::Round(seqDivide * static_cast<double>(dwell) / (crystal * 1000), 3));
}

// Works from the label already rounded to three places, so the total is ten times what the user
// sees: 0.407 gives 4.07. An empty label stays empty.
std::string totalCalTimeLabel(const std::string& toneCalTime) {
    if (toneCalTime.empty()) return {};
    return kx::NumText(kx::Val(toneCalTime) * 10);
}

// Tone in kHz to one decimal: 19.68 MHz with divider 75 gives 19680 / 150 = 131.2. Zero and
// negative dividers give an empty label.
std::string toneLabel(float crystalMHz, int divider) {
    if (divider <= 0) return {};
    return kx::NumText(kx::Round(kxeval::singleAsDecimal(crystalMHz) * 1000 / (2.0 * divider), 1));
}

// Text that is empty or longer than three characters is ignored without a message, and acted stays
// false. A refused entry leaves the field at its earlier value.
IfCalBoxResult ifCalBoxChanged(IfCalBox box, std::string_view text, Kxr8857Fields& fields) {
    IfCalBoxResult r;
    if (text.empty() || text.size() > 3) return r;
    r.acted = true;
    const std::optional<int> v = ifCalEntry(box, text);
    if (!v) {
        r.messages.push_back(kxeval::entryRefusal(ifCalRangeText(box)));
        return r;
    }
    r.stored = fields.set(boxField(box), *v);
    return r;
}

// Changes the fields only and writes nothing to the board. For 19.68 MHz, 19680 / 263 = 74.8 gives
// upper 75 and 19680 / 131.6 = 149.5 gives lower 150, with dwell fixed at 40.
AutoCalcResult autoCalculateTones(float crystalMHz, Kxr8857Fields& fields) {
    AutoCalcResult r;
    const double crystal = kxeval::singleAsDecimal(crystalMHz);
    ToneSettings t;
    t.dwell = 40;
    const double upper = kx::Round(crystal * 1000 / 263);
    const double lower = kx::Round(crystal * 1000 / 131.6);
    // Both results are tested before the casts and before any field is set, so a refusal leaves
    // all three fields unchanged.
    const auto fits = [](double d) { return std::isfinite(d) && d >= 0 && d <= 255; };
    if (!fits(upper) || !fits(lower)) {
        r.messages.push_back(refusal("The tone dividers for this crystal (" + kx::NumText(upper) + ", " +
                                     kx::NumText(lower) +
                                     ") do not fit their fields (0 to 255). Nothing was changed."));
        return r;
    }
    t.upper = static_cast<int>(upper);
    t.lower = static_cast<int>(lower);
    fields.setAll({write(F::R6UpperTone, t.upper), write(F::R6LowerTone, t.lower), write(F::R6DwellTime, t.dwell)});
    r.settings = t;
    return r;
}

// The field counts away from the middle in both directions, with 32 added on the upper half.
// Position 0 gives field 31 and -9.3 kHz, 31 gives field 0, 32 gives field 32, and 63 gives field
// 63 and +9.3 kHz. Positions 31 and 32 both mean no shift.
SliderView ifAdjustSlider(int position) {
    SliderView s;
    double khz = 0;
    if (position < 32) {
        s.adjustField = 31 - position;
        khz = (position - 31) * 0.3;
    } else {
        s.adjustField = position;
        khz = (position - 32) * 0.3;
    }
    s.label = "= " + kx::Str(khz) + "kHz";
    return s;
}

// Inverse of ifAdjustSlider: field 31 goes back to position 0, field 0 to 31, and values from 32
// up are their own position.
int ifAdjustPosition(std::uint32_t adjustField) {
    return adjustField >= 32 ? static_cast<int>(adjustField) : 31 - static_cast<int>(adjustField);
}

CalibrationResult coarseCalibration(Kxr8857Fields& fields, const CalibrationPorts& ports) {
    CalibrationResult r;
    r.ran = true;
    Writer w{ports, {}};
    // Fine calibration is switched off in R6 before R5 starts the coarse run. When it is already
    // off, R6 is not written at all.
    if (fields.value(F::R6FineCalEnable) != 0) {
        fields.set(F::R6FineCalEnable, 0);
        ports.assemble();
        w.write(6, registerName(6));
    }
    fields.set(F::R5IfFilterAdjust, 0);
    fields.set(F::R5IfCalEnable, 1);
    ports.assemble();
    // R5 is written even when the R6 write failed, so the message may name both registers.
    w.write(5, registerName(5));
    if (w.ok())
        r.caption = "Coarse";
    else
        r.messages.push_back(notReached("The coarse calibration", w.failed));
    return r;
}

CalibrationResult fineCalibration(const IfCalBoxes& boxes, Kxr8857Fields& fields, const CalibrationPorts& ports,
                                  const FineCalRule& rule) {
    CalibrationResult r;
    // The guard looks at the divider stored in the field, not at the text in the box, and stops
    // before any box is read.
    if (rule.lowerToneGuard && fields.value(F::R6LowerTone) > 127) {
        r.messages.push_back(warning(kFineCalAnomaly));
        return r;
    }
    // A box holding an entry it refused programs nothing.
    const std::pair<IfCalBox, const std::string*> order[] = {
        {IfCalBox::Dwell, &boxes.dwell}, {IfCalBox::Upper, &boxes.upper}, {IfCalBox::Lower, &boxes.lower}};
    // A value beyond its field would spill into the next one.
    ToneSettings t;
    // Fields are set only after all three boxes have passed, so one bad entry leaves every field
    // as it was.
    bool bad = false;
    for (const auto& [box, text] : order) {
        const std::optional<int> v = ifCalEntry(box, *text);
        if (!v) {
            const bool number = kxeval::readBox(*text).has_value();
            r.messages.push_back(refusal(rule.textMessage && !number ? ifCalNotNumberText(box)
                                                                     : std::string(ifCalRangeText(box))));
            // Without everyBadBox the first bad entry ends the check; with it, each bad box adds
            // its own message before the return.
            if (!rule.everyBadBox) return r;
            bad = true;
            continue;
        }
        (box == IfCalBox::Dwell ? t.dwell : box == IfCalBox::Upper ? t.upper : t.lower) = *v;
    }
    if (bad) return r;
    r.ran = true;
    fields.setAll({write(F::R6UpperTone, t.upper), write(F::R6LowerTone, t.lower), write(F::R6DwellTime, t.dwell),
                   write(F::R6FineCalEnable, 1), write(F::R5IfCalEnable, 1)});
    ports.assemble();
    Writer w{ports, {}};
    // R6 carries the tones, dwell and fine enable, so it goes out before R5, whose enable bit
    // starts the calibration.
    w.write(6, registerName(6));
    w.write(5, registerName(5));
    if (w.ok())
        r.caption = "Fine Cal";
    else
        r.messages.push_back(notReached("The fine calibration", w.failed));
    return r;
}

CalibrationResult updateRegister5(Kxr8857Fields& fields, const CalibrationPorts& ports) {
    CalibrationResult r;
    r.ran = true;
    fields.set(F::R5IfCalEnable, 0);
    ports.assemble();
    Writer w{ports, {}};
    w.write(5, registerName(5));
    if (w.ok())
        r.caption = "Manual Adjust";
    else
        r.messages.push_back(notReached("The manual adjustment", w.failed));
    return r;
}

// Runs a fixed sequence with raw words and a temporary R4 bandwidth, then writes registers back
// whether or not the calibration part succeeded. For 19.68 MHz the dividers are 19.68 / 0.2294 =
// 86 and 19.68 / 0.168 = 117, rounded.
CalibrationResult fineCalWorkaround(float crystalMHz, Kxr8857Fields& fields, const CalibrationPorts& ports) {
    CalibrationResult r;
    const double crystal = kxeval::singleAsDecimal(crystalMHz);
    const double upper = kx::Round(crystal / 0.2294);
    const double lower = kx::Round(crystal / 0.168);
    // The negated test also refuses NaN, for which every comparison is false.
    if (!(upper >= 0 && upper <= 255 && lower >= 0 && lower <= 255)) {
        r.messages.push_back(refusal("The workaround's tone dividers for this crystal (" + kx::NumText(upper) +
                                     ", " + kx::NumText(lower) +
                                     ") do not fit their fields (0 to 255). Nothing was written."));
        return r;
    }
    r.ran = true;
    Writer w{ports, {}};
    // Kept so that the R4 field can be put back after the temporary value 1.
    const std::uint32_t bandwidth = fields.value(F::R4IfBandwidth);
    // Once a write fails the calibration is not started; what it changed on
    // the board is still written back.
    ports.setRawText("&HCB00000F");
    if (w.write(kSelectRawText, "the raw word 0xCB00000F")) {
        fields.set(F::R4IfBandwidth, 1);
        ports.assemble();
        w.write(4, registerName(4) + " (18 kHz)");
    }
    if (w.ok()) {
        ports.setRawText("&H00040009");
        w.write(kSelectRawText, "the raw word 0x00040009");
    }
    // Dwell is taken from its field as it stands; only the two tone dividers are replaced.
    ToneSettings t{static_cast<int>(fields.value(F::R6DwellTime)), static_cast<int>(upper), static_cast<int>(lower)};
    if (w.ok()) {
        fields.setAll({write(F::R6UpperTone, t.upper), write(F::R6LowerTone, t.lower), write(F::R6FineCalEnable, 1),
                       write(F::R5IfCalEnable, 1)});
        r.tones = t;
        ports.assemble();
        // R5 is skipped when R6 fails, unlike in fineCalibration, so the calibration never starts
        // on old tones. The pause runs in either case.
        if (w.write(6, registerName(6))) w.write(5, registerName(5));
        ports.pause();
    }
    // Calibration failures are set aside and the list emptied, so that failures while writing back
    // get a message of their own.
    const std::vector<std::string> calibration = w.failed;
    w.failed.clear();
    w.write(9, registerName(9));
    w.write(kSelectTest, registerName(15));
    fields.set(F::R4IfBandwidth, bandwidth);
    ports.assemble();
    r.r4Restored = w.write(4, registerName(4));
    // These enables are cleared in the fields and the assembled words; R6 and R5 are not written
    // again here.
    fields.set(F::R6FineCalEnable, 0);
    fields.set(F::R5IfCalEnable, 0);
    ports.assemble();
    if (calibration.empty() && w.ok()) {
        r.caption = "Fine Cal workaround";
        return r;
    }
    if (!calibration.empty()) r.messages.push_back(notReached("The Fine Cal workaround", calibration));
    if (!w.ok()) r.messages.push_back(refusal("Writing back " + joined(w.failed) + " did not reach the board."));
    return r;
}

// This rule skips the lower tone guard, reports every bad box in one go, and gives text that is no
// number its own message.
FineCalRule variantFineCalRule()
{
    FineCalRule rule;
    rule.lowerToneGuard = false;
    rule.everyBadBox = true;
    rule.textMessage = true;
    return rule;
}

}  // namespace kxr8857
