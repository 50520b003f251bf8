/*
 * Converts what is typed on the panel into register field values, and field values back into the
 * texts the panel shows. For the synthesizer, checkSynthEntries parses the boxes, synthCalculate
 * turns the resulting MHz values into R, N and F, and storeSynth puts those into the fields; each
 * step relies on the checks of the one before. Nothing is remembered between calls: results and
 * messages travel back in return values, and storeSynth alone changes anything, namely the
 * TxFields its caller passes in. Conversion errors thrown while reading or calculating are caught
 * here and become messages.
 */
#include "kxtx/tx_calc.h"

#include <cmath>

#include "kx/conv.h"
#include "kxeval/synth_entries.h"

namespace kxtx {

namespace {

using kxeval::Message;
using kxeval::MessageIcon;
using kxeval::MessageKind;

// The kind tells callers whether the action went through: code here that adds a refusal stores no
// new value, while a warning() lets the calculation go on.
Message refusal(std::string text, MessageIcon icon = MessageIcon::Exclamation, bool beep = false)
{
    return Message{MessageKind::Refusal, std::move(text), icon, std::nullopt, beep};
}

Message warning(std::string text)
{
    return Message{MessageKind::Warning, std::move(text), MessageIcon::Stop, std::string("Warning"), false};
}

// The box as a number once scaled, within single precision; nullopt when not.
std::optional<float> boxValue(std::string_view text, double scale)
{
    if (!kx::IsNumeric(text))
        return std::nullopt;
    try {
        const double v = kx::ToDouble(text);
        // Checks the range and drops the result, since the caller gets the unscaled value. With
        // scale 1e6, an entry of 1e33 fits a single but 1e39 does not, so it is rejected here.
        kx::ToSingle(v * scale);
        return kx::ToSingle(v);
    } catch (const kx::VbError&) {
        return std::nullopt;
    }
}

// Wrapped around each intermediate result so that rounding to single precision happens at every
// step. Merging steps or keeping doubles can move a value across a rounding boundary and change N
// or F by one.
float f32(double x) { return static_cast<float>(x); }

// A single-precision value as the programs show it: its 7-digit decimal text
// is what gets formatted (915.3, not 915.2999878).
double shown(float x) { return kx::Val(kx::NumTextSingle(x)); }

}  // namespace

// ---------------------------------------------------------------- synthesizer

SynthEntries checkSynthEntries(std::string_view rf, std::string_view pfd, std::string_view crystal)
{
    SynthEntries r;
    // Returns a copy of r, so the first bad box ends the check with one message and the MHz values
    // not yet filled in.
    const auto refuse = [&r](SynthBox box, const char* text) {
        r.failed = box;
        r.messages.push_back(refusal(text, MessageIcon::Exclamation, true));
        return r;
    };
    // The scales serve the range check alone: RF must also fit as Hz, PFD and crystal as kHz. The
    // values kept are in MHz.
    const std::optional<float> v = boxValue(rf, 1e6);
    if (!v)
        return refuse(SynthBox::Rf, "Invalid entry in RF Frequency.");
    const std::optional<float> p = boxValue(pfd, 1e3);
    // Every later step divides by the PFD frequency.
    if (!p || !(*p > 0.0f))
        return refuse(SynthBox::Pfd, "Invalid entry in PFD Comparison Frequency. (Fmax = 40MHz)");
    // A zero or negative crystal passes here. synthCalculate then finds it below the PFD, warns
    // and uses the PFD instead.
    const std::optional<float> c = boxValue(crystal, 1e3);
    if (!c)
        return refuse(SynthBox::Crystal, "Invalid entry in Crystal Frequency.");
    r.vcoMHz = *v;
    r.pfdMHz = *p;
    r.crystalMHz = *c;
    return r;
}

SynthDivides synthCalculate(float vco, float pfd, float crystal)
{
    SynthDivides r;
    // The ends belong to neither band, so exactly 800 or 500 MHz gets the warning.
    if (vco > 800.0f && vco < 1000.0f) {
        r.vcoBand = false;
    } else if (vco > 400.0f && vco < 500.0f) {
        r.vcoBand = true;
    } else {
        r.messages.push_back(warning("Frequency outside of VCO Range !"));
        r.vcoBand = false;
    }
    // Needs the band chosen above, because each band has its own limit. A VCO outside both bands
    // is held to the upper band's 3.625 MHz.
    if ((!r.vcoBand && pfd < 3.625f) || (r.vcoBand && pfd < 1.812f))
        r.messages.push_back(warning(kxeval::kPfdTooLowText));
    // Must come before the division below, which counts on crystal >= pfd. A 40.001 MHz crystal
    // with a 20 MHz PFD goes on as 20 MHz, giving R = 1.
    if (crystal > 40.0f || crystal < pfd) {
        r.messages.push_back(warning(kxeval::kInvalidCrystalText));
        crystal = pfd;
    }
    try {
        // pfd > 0 (checkSynthEntries) and crystal >= pfd, so R >= 1.
        r.rawR = kx::CInt(f32(crystal / pfd));
        // R was rounded, so this is the PFD the crystal really gives. Crystal 11.0592 and PFD
        // 3.6547 give R = 3 and 3.6864; the miss of 0.0317 squares to just over 0.001, so 3.6864
        // replaces the entry before N and F are derived from it. A smaller miss keeps the typed
        // PFD.
        const float quotient = f32(crystal / static_cast<float>(r.rawR));
        const float miss = f32(quotient - pfd);
        if (f32(miss * miss) > 0.001f) {
            r.messages.push_back(Message{MessageKind::Warning,
                                         "Crystal frequency should be an integer multiple of PFD ",
                                         MessageIcon::Exclamation, std::nullopt, false});
            pfd = quotient;
        }
        // Int drops the fraction, which F then carries in steps of PFD / 4096. For 433.6 MHz at
        // PFD 4, N is 108, the product 432 and the rest 1.6, so F is 1.6 x 4096 / 4 = 1638.4,
        // stored as 1638.
        r.rawN = kx::CInt(kx::Int(f32(vco / pfd)));
        const float product = f32(static_cast<float>(r.rawN) * pfd);
        // Rounding to 4 decimals (100 Hz) removes noise from the single-precision subtraction. A
        // rest at or below zero gives F = 0, never a negative F.
        const float rest = f32(kx::Round(f32(vco - product), 4));
        r.rawF = rest > 0.0f ? kx::CInt(f32(f32(rest * 4096.0f) / pfd)) : 0;
        // A rest that rounds up to a whole PFD step is the next N.
        if (r.rawF >= 4096) {
            // At PFD 4, 403.9999 MHz gives N = 100 and a rest of 3.9999, so F comes to 4095.9 and
            // rounds to 4096; the result is N = 101, F = 0.
            r.rawF -= 4096;
            r.rawN += 1;
        }
    } catch (const kx::VbError&) {
        // rawR or rawN may already be filled in at this point, so callers must go by the refusal
        // and not by the numbers.
        r.messages.push_back(refusal("These frequencies give divides the synthesizer cannot hold; "
                                     "nothing was changed."));
        return r;
    }
    // These are the values actually used, which differ from the arguments where a warning above
    // replaced one.
    r.pfdMHz = pfd;
    r.crystalMHz = crystal;
    return r;
}

float rfChannel(int rawN, int rawF, float pfd)
{
    // The reverse of synthCalculate, showing what the rounded divides produce: N = 108 and F =
    // 1638 at PFD 4 give 433.5996 MHz, not the 433.6 asked for.
    return f32(f32(f32(static_cast<float>(rawF) / 4096.0f) + static_cast<float>(rawN)) * pfd);
}

Divide stepF(int rawN, int rawF, int direction)
{
    // A direction of 0 counts as up. One step passes an end by at most 1, so a single carry is
    // enough. N has no limit here: stepping down from N = 0, F = 0 gives N = -1, which storeSynth
    // refuses.
    int f = rawF + (direction < 0 ? -1 : 1);
    int n = rawN;
    if (f > 4095) {
        f -= 4096;
        ++n;
    } else if (f < 0) {
        f += 4096;
        --n;
    }
    return {n, f};
}

kxeval::Messages storeSynth(TxFields& fields, int rawR, int rawN, int rawF, std::optional<bool> vcoBand)
{
    std::vector<kxeval::FieldWrite> writes = {
        kxeval::write(TxField::N, rawN),
        kxeval::write(TxField::F, rawF),
        kxeval::write(TxField::RCounter, rawR),
    };
    // Without a value the band bit stays as stored.
    if (vcoBand)
        writes.push_back(kxeval::write(TxField::VcoBand, *vcoBand ? 1 : 0));
    // One call for the whole list, so a divide that does not fit cannot leave a new N beside an
    // old R or F.
    if (const auto bad = fields.setAll(writes))
        return {refusal(kxeval::fieldRefusalText(fields.layout().fields[bad->field], bad->value))};
    return {};
}

std::string mhzText(float mhz) { return kx::Format(shown(mhz), "#0.00000"); }
std::string boxText(float mhz) { return kx::Format(shown(mhz), ".000000"); }
std::string singleText(float x, std::string_view mask) { return kx::Format(shown(x), mask); }

// ---------------------------------------------------------------- PA and deviation

PaCoarseText paCoarseText(int coarse)
{
    // The two power texts are the level's offset in paPowerText and that offset plus 10 dB. Fine
    // stops at 31, so PA HIGH reaches 11.688 dBm, just short of its +12.
    switch (coarse) {
    case 1: return {"PA LOW", "-16dBm", "-6dBm"};
    case 2: return {"PA MED", "-6dBm", "+4dBm"};
    case 3: return {"PA HIGH", "+2dBm", "+12dBm"};
    default: return {"PA Off", "", ""};
    }
}

std::string paPowerText(int coarse, int fine)
{
    // Indexed by coarse level; entry 0 is a filler the range check below keeps from being read.
    // Coarse 3 with fine 31 gives 9.6875 + 2, shown as 11.688dBm.
    static constexpr double offset[] = {0, -16, -6, 2};
    if (coarse < 1 || coarse > 3)
        return {};
    return kx::Format(fine * 10.0 / 32.0 + offset[coarse], "#0.000") + "dBm";
}

DeviationResult deviationFor(std::string_view desired, float pfdMHz)
{
    // Text that is not a number returns this untouched: not stored and no message. A caller that
    // needs to react must look at stored, not just at the messages.
    DeviationResult r;
    if (!kx::IsNumeric(desired))
        return r;
    try {
        const float d = kx::ToSingle(kx::ToDouble(desired));
        // Hz per deviation code. At PFD 4 the step is 976.5625 Hz, so 60 kHz gives 61.44, code 61,
        // and the text shows the 59.570 kHz really obtained.
        const float step = f32(f32(pfdMHz * 1e6f) / 4096.0f);
        const double quotient = kx::Divide(f32(d * 1000.0f), step);
        const int code = kx::CInt(quotient);
        const kxeval::FieldSpec& spec = txLayout().fields[static_cast<std::size_t>(TxField::Deviation)];
        if (code < 0 || static_cast<std::uint32_t>(code) > spec.maxValue()) {
            r.messages.push_back(refusal(kxeval::fieldRefusalText(spec, code)));
            return r;
        }
        // No field is written here; stored says that the code fits the deviation field.
        r.stored = true;
        r.code = code;
        r.shown = singleText(f32(f32(static_cast<float>(code) * step) / 1000.0f), "#0.000");
    } catch (const kx::VbError&) {
        r.messages.push_back(
            refusal("The deviation cannot be set from this entry and PFD frequency; nothing was changed."));
    }
    return r;
}

// ---------------------------------------------------------------- charge pump

double chargePumpMilliamps(int index, double rSet) { return (index + 1) * 2375.0 / rSet; }

// Positions count from 0: position 3 with 4700 ohms gives 4 x 2375 / 4700, shown as 2.021.
std::string chargePumpText(int index, double rSet) { return kx::Format(chargePumpMilliamps(index, rSet), "#0.000"); }

RSetResult readRSet(std::string_view text)
{
    RSetResult r;
    if (kx::IsNumeric(text)) {
        try {
            // Zero and negative values fail the test below, and so does a tiny one such as 1e-308,
            // whose current overflows a double. The last position has the largest current, so
            // passing there covers the lower positions.
            const double v = kx::ToDouble(text);
            // The largest current must stay a number the captions can show.
            if (v > 0 && std::isfinite(chargePumpMilliamps(kChargePumpPositions - 1, v))) {
                r.ohms = v;
                return r;
            }
        } catch (const kx::VbError&) {
        }
    }
    r.messages.push_back(refusal("R Set must be a positive number of ohms; the setting keeps its value."));
    return r;
}

// ---------------------------------------------------------------- clock out

int clockOutPosition(std::uint32_t divideIndex)
{
    return divideIndex < kClockOutPositions ? static_cast<int>(divideIndex) : 0;
}

std::string clockOutText(float crystalMHz, std::uint32_t divideIndex, std::string_view unit)
{
    // Index 0 means undivided and also avoids a division by zero. Index 4 divides by 8, so a
    // 19.6608 MHz crystal shows 2.46.
    const float ratio = divideIndex == 0 ? 1.0f : 2.0f * static_cast<float>(divideIndex);
    return singleText(f32(crystalMHz / ratio), "#0.00") + std::string(unit);
}

std::string clockOutCaption(int position) { return std::to_string(2 * position); }

// ---------------------------------------------------------------- tables

const std::vector<MuxOption>& muxOptions()
{
    // The codes skip 11 to 13, so from "Normal Test Modes" on, the list position is no longer the
    // code. Look entries up by code, as muxCaption does.
    static const std::vector<MuxOption> options = {
        {"Logic Low", 0},           {"Logic High", 1},         {"Tri -State", 2},
        {"Regulator Ready", 3},     {"Digital Lock Detect", 4}, {"Analog Lock Detect", 5},
        {"R Divider / 2", 6},       {"N Divider / 2", 7},      {"R Divider", 8},
        {"N Divider", 9},           {"Data Rate", 10},         {"Normal Test Modes", 14},
        {"Sigma Delta Test Modes", 15},
    };
    return options;
}

std::string_view muxCaption(int code)
{
    for (const MuxOption& o : muxOptions())
        if (o.code == code)
            return o.caption;
    return {};
}

const std::vector<std::string_view>& regularTestModes()
{
    // Some texts occur twice, such as "sdata" and "Normal operation", so an entry is identified by
    // its position and not by its text.
    static const std::vector<std::string_view> items = {
        "Normal", "R-Count /2 to MUX", "N count /2 to MUX", "acnt to MUX", "pfd_pump UP", "pfd_pump DOWN",
        "sdata", "Normal operation", "rcount /2", "ncount /2", "acntr", "pfd pump UP", "pfd pump DOWN",
        "sdata", "Normal operation", "Anti-backlash 2.9ns", "Anti-backlash 6.0ns", "INVALID",
        "Charge Pump Normal", "Charge Pump Pump UP", "Charge Pump Pump DOWN", "TRI-STATE",
        "PD Polarity (low)", "Spare Mod Bit to Mux", "Spare Mod Bit to  Mux (1)", "Spare Mod Bit to Mux (2)",
        "Counter reset", "Bias 0", "Bias 1", "Bias 2", "Bias 3"};
    return items;
}

const std::vector<std::string_view>& sigmaDeltaTestModes()
{
    // Sixteen entries, as many as the 4-bit sigma-delta test mode field has values.
    static const std::vector<std::string_view> items = {
        "Normal operation", "PISO FSK/GFSK to Muxout", "PISO OOK/ASK", "Random data transmitted, Data to MUX",
        "Random data, TxCLK, Data to MUX", "No dither", "Dither to 2nd Stage", "Dither to 3rd stage",
        "scan mode enable", "scan mode disable", "2nd order loop enable", "select r_cntr to clk SD",
        "1st order loop enable", "SPARE 0", "SPARE 1", "SPARE 2"};
    return items;
}

}  // namespace kxtx
