/*
 * Defines the register layout and does the arithmetic behind the windows: frequencies to divides,
 * deviation and data rate, clock output, captions and hex entry. The range checks on divides and
 * deviation take their limits from the layout through specOf, so a changed field width carries
 * over to them. The synthesizer and modulation calculations keep no state between calls and return
 * a result with a `stored` flag. Callers must look at it before using the numbers, since a refused
 * result may be partly filled.
 */
#include "kxtx/kxr8879.h"

#include <cmath>

#include "kx/conv.h"
#include "kxeval/synth_entries.h"
#include "kxtx/tx_calc.h"

namespace kxtx {

namespace {

using kxeval::FieldKind;
using kxeval::FieldSpec;
using kxeval::Message;
using kxeval::MessageIcon;
using kxeval::MessageKind;
using F = Kxr8879Field;

kxeval::RegisterLayout makeLayout()
{
    kxeval::RegisterLayout l;
    // Words are 32 bits with the register number in the low 2 bits, for 4 registers. A row gives
    // first bit, width and power-on value: F is 2218 << 2 = 0x22A8, N is 235 << 14 = 0x3AC000, and
    // with address 1 the N register starts as 0x3AE2A9.
    l.shape = kxeval::WordShape{32, 2, 4};
    // Order follows Kxr8879Field; the last column is the power-on value.
    l.fields = {
        FieldSpec{"R-counter field", kRegR8879, 13, 4, 3, FieldKind::Int32},
        FieldSpec{"doubler field", kRegR8879, 17, 1, 0, FieldKind::Int32},
        FieldSpec{"oscillator-off field", kRegR8879, 18, 1, 0, FieldKind::Int32},
        FieldSpec{"clock-out divide field", kRegR8879, 19, 4, 1, FieldKind::Int32},
        FieldSpec{"VCO adjust field", kRegR8879, 23, 2, 0, FieldKind::Int32},
        FieldSpec{"VCO divide field", kRegR8879, 25, 2, 0, FieldKind::Int32},
        FieldSpec{"F field", kRegN8879, 2, 12, 2218, FieldKind::Int16},
        FieldSpec{"N field", kRegN8879, 14, 8, 235, FieldKind::Int32},
        FieldSpec{"prescaler field", kRegN8879, 22, 1, 0, FieldKind::Int32},
        FieldSpec{"modulation scheme field", kRegMod8879, 2, 3, 0, FieldKind::Int32},
        FieldSpec{"PA level field", kRegMod8879, 5, 6, 56, FieldKind::Int32},
        FieldSpec{"deviation field", kRegMod8879, 11, 9, 267, FieldKind::Int32},
        FieldSpec{"mod control field", kRegMod8879, 20, 3, 0, FieldKind::Int32},
        FieldSpec{"index counter field", kRegMod8879, 23, 2, 0, FieldKind::Int32},
        FieldSpec{"PLL enable field", kRegFunction8879, 2, 1, 1, FieldKind::Int32},
        FieldSpec{"PA enable field", kRegFunction8879, 3, 1, 1, FieldKind::Int32},
        FieldSpec{"clock-out enable field", kRegFunction8879, 4, 1, 0, FieldKind::Int32},
        FieldSpec{"data invert field", kRegFunction8879, 5, 1, 0, FieldKind::Int32},
        FieldSpec{"charge pump field", kRegFunction8879, 6, 2, 2, FieldKind::Int32},
        FieldSpec{"VCO disable field", kRegFunction8879, 10, 1, 0, FieldKind::Int32},
        FieldSpec{"MUXOUT field", kRegFunction8879, 11, 4, 4, FieldKind::Int32},
        FieldSpec{"lock detect precision field", kRegFunction8879, 15, 1, 1, FieldKind::Int32},
        FieldSpec{"VCO bias field", kRegFunction8879, 16, 4, 5, FieldKind::Int32},
        FieldSpec{"PA bias field", kRegFunction8879, 20, 3, 5, FieldKind::Int32},
        FieldSpec{"test mode field", kRegFunction8879, 28, 4, 0, FieldKind::Int32},
    };
    return l;
}

Message refusal(std::string text, bool beep = false)
{
    return Message{MessageKind::Refusal, std::move(text), MessageIcon::Exclamation, std::nullopt, beep};
}

Message warning(std::string text)
{
    return Message{MessageKind::Warning, std::move(text), MessageIcon::Stop, std::string("Warning"), false};
}

// Rounds a step to single precision. Leaving out one of these casts can move a quotient across a
// rounding border and change N or F by one.
float f32(double x) { return static_cast<float>(x); }

// Uses the enum value as the index, so a layout row out of order would apply another field's
// limits here without any error.
const FieldSpec& specOf(F f) { return kxr8879Layout().fields[static_cast<std::size_t>(f)]; }

}  // namespace

const kxeval::RegisterLayout& kxr8879Layout()
{
    static const kxeval::RegisterLayout layout = makeLayout();
    return layout;
}

std::string kxr8879Caption(std::uint32_t word) { return "0x" + kx::Hex(word); }

// ---------------------------------------------------------------- synthesizer

std::optional<Message> kxr8879DividesRefusal(int rawR, int rawN, int rawF)
{
    const struct {
        F field;
        int value;
    } divides[] = {{F::RCounter, rawR}, {F::N, rawN}, {F::F, rawF}};
    // The first value that does not fit is the one reported, in the order R, N, F. The sign is
    // tested before the cast, which would turn -1 into 4294967295.
    for (const auto& d : divides) {
        const FieldSpec& spec = specOf(d.field);
        if (d.value < 0 || static_cast<std::uint32_t>(d.value) > spec.maxValue())
            return refusal(kxeval::fieldRefusalText(spec, d.value));
    }
    return std::nullopt;
}

// With the power-on values 868.3, 3.6864 and 11.0592 and no doubling, R is 3 and N is 235, as
// 868.3 / 3.6864 is about 235.54. The rest is 1.996 MHz, and 1.996 * 4096 / 3.6864 is about
// 2217.8, so F is 2218.
Kxr8879Divides kxr8879Synth(float rf, float pfd, float crystal, int doubler, bool prescaler89)
{
    Kxr8879Divides r;
    if ((!prescaler89 && pfd < 3.625f) || (prescaler89 && pfd < 1.812f))
        r.messages.push_back(warning(kxeval::kPfdTooLowText));
    // A crystal out of range does not stop the calculation: the PFD takes its place, so R becomes
    // the doubler factor.
    if (crystal > 40.0f || crystal < pfd) {
        r.messages.push_back(warning(kxeval::kInvalidCrystalText));
        crystal = pfd;
    }
    const float reference = f32(static_cast<float>(doubler) * crystal);
    try {
        // pfd > 0 (the entry check) and crystal >= pfd, so R >= 1.
        r.rawR = kx::CInt(f32(reference / pfd));
        // R is whole, so the PFD it really gives can differ from the one asked for. A miss above
        // about 0.032 MHz replaces the PFD: crystal 10 and PFD 3 give R = 3 and a PFD of 3.3333. N
        // and F below must use the replaced value.
        const float quotient = f32(reference / static_cast<float>(r.rawR));
        const float miss = f32(quotient - pfd);
        if (f32(miss * miss) > 0.001f) {
            r.messages.push_back(Message{MessageKind::Warning, "Crystal frequency should be an integer multiple of PFD ",
                                         MessageIcon::Exclamation, std::nullopt, false});
            pfd = quotient;
        }
        r.rawN = kx::CInt(kx::Int(f32(rf / pfd)));
        // Rounding to four decimals drops single-precision noise; a rest of zero or less gives F =
        // 0 instead of a negative fraction.
        const float rest = f32(kx::Round(f32(rf - f32(static_cast<float>(r.rawN) * pfd)), 4));
        r.rawF = rest > 0.0f ? kx::CInt(f32(f32(rest * 4096.0f) / pfd)) : 0;
        // A rest that rounds up to a whole PFD step is the next N.
        if (r.rawF >= 4096) {
            // With PFD 3.6864 a rest of 3.6863 gives about 4095.9, which rounds to 4096; F becomes
            // 0 and N goes up by one before the range check sees either.
            r.rawF -= 4096;
            r.rawN += 1;
        }
    } catch (const kx::VbError&) {
        r.messages.push_back(refusal("These frequencies give divides the synthesizer cannot hold; nothing was changed."));
        return r;
    }
    if (const auto bad = kxr8879DividesRefusal(r.rawR, r.rawN, r.rawF)) {
        r.messages.push_back(*bad);
        return r;
    }
    r.stored = true;
    r.pfdMHz = pfd;
    r.crystalMHz = crystal;
    return r;
}

// ---------------------------------------------------------------- modulation

Kxr8879Deviation kxr8879FskDeviation(std::string_view desired, float pfdMHz)
{
    Kxr8879Deviation r;
    if (!kx::IsNumeric(desired))
        return r;
    const FieldSpec& spec = specOf(F::Deviation);
    try {
        const double kHz = kx::ToDouble(desired);
        // One code step is PFD / 2^14: 3.6864 MHz gives 225 Hz, so 60 kHz is 266.67 steps, stored
        // as 267 and shown as 60.075 kHz.
        const float step = f32(static_cast<double>(pfdMHz) * 1e6 / 16384.0);
        const double code = kx::Round(kx::Divide(kHz * 1000.0, step));
        if (code < 0 || code > spec.maxValue()) {
            // The clamp keeps the cast to a 64-bit integer defined for huge entries; it affects
            // only the number in the message.
            r.messages.push_back(kxeval::entryRefusal(
                kxeval::fieldRefusalText(spec, static_cast<std::int64_t>(std::fmax(std::fmin(code, 1e15), -1e15))),
                MessageIcon::Exclamation));
            return r;
        }
        r.stored = true;
        r.code = static_cast<int>(code);
        r.shown = singleText(f32(static_cast<double>(r.code) * step / 1000.0), "#0.000") + " kHz";
    } catch (const kx::VbError&) {
        r.messages.push_back(kxeval::entryRefusal(
            "The deviation cannot be set from this entry and PFD frequency; nothing was changed.", MessageIcon::Exclamation));
    }
    return r;
}

Kxr8879Gaussian kxr8879Gaussian(int modControlIndex, int counterIndex, std::string_view dividerText, float pfdMHz,
                                bool gook)
{
    Kxr8879Gaussian r;
    if (!kx::IsNumeric(dividerText)) {
        r.ignored = true;
        return r;
    }
    double typed = 0;
    try {
        typed = kx::Round(kx::ToDouble(dividerText));
    } catch (const kx::VbError&) {
        typed = 1e300;  // beyond any range: counts as above 127
    }
    if (typed < 1) {
        r.dividerBox = "1";
        r.divider = 1;
    } else if (typed > 127) {
        r.dividerBox = "127";
        r.divider = 127;
    } else {
        r.divider = static_cast<int>(typed);
    }
    const int m = modControlIndex >= 0 && modControlIndex <= 7 ? modControlIndex : 0;
    // The corrected divider is still returned when no counter is selected; only the members from
    // `stored` on keep their defaults.
    if (counterIndex < 0 || counterIndex > 3)
        return r;
    const int counter = 16 << counterIndex;
    r.stored = true;
    r.modControl = gook ? 0 : m;
    r.indexCounterCode = counterIndex;
    const double pfdHz = static_cast<double>(pfdMHz) * 1e6;
    // At PFD 3.6864 MHz, m = 0 gives 0.900 kHz and each step of m doubles it. Divider 16 with
    // counter 64 (index 2) gives 3.600 kbps.
    r.deviationKHz = kx::Format(pfdHz * std::ldexp(1.0, m) / (4096.0 * 1000.0), "#0.000");
    r.rateText = kx::Format(pfdHz / (1000.0 * r.divider * counter), "#0.000") + " kbps";
    return r;
}

std::string kxr8879PaLevelText(int level) { return "Setting " + kx::Str(level); }
std::string kxr8879SettingText(int value) { return "Setting " + std::to_string(value); }
std::string kxr8879PaBiasText(int value)
{
    return "Setting " + std::to_string(value) + "   " + std::to_string(value + 5) + " uA";
}

// ---------------------------------------------------------------- clock out, MUXOUT

Kxr8879ClockOut kxr8879ClockOut(int position, float crystalMHz)
{
    Kxr8879ClockOut r;
    if (position < 1 || position > 15) {
        r.shown = "Off";
        return r;
    }
    r.divide = position;
    r.enabled = true;
    // The output is the crystal divided by twice the position, the number kxr8879KnobCaption
    // shows: 11.0592 MHz at position 2 gives 2.76 MHz.
    r.shown = singleText(f32(crystalMHz / static_cast<float>(2 * position)), "#0.00") + " MHz";
    return r;
}

int kxr8879ClockOutPosition(std::uint32_t divide, bool enabled)
{
    return enabled && divide > 0 && divide < 16 ? static_cast<int>(divide) : 0;
}

std::string kxr8879KnobCaption(int position) { return position == 0 ? "Off" : std::to_string(2 * position); }

const std::array<Kxr8879MuxOption, 16>& kxr8879MuxOptions()
{
    // The index is the MUXOUT code, so the hidden entry has to keep its place or the codes after
    // it would shift.
    static const std::array<Kxr8879MuxOption, 16> options = {{
        {"Logic Low"},
        {"Logic High"},
        {"Tri-State", true},
        {"Regulator Ready (Default)"},
        {"Digital Lock Detect"},
        {"Analog Lock Detect"},
        {"R-Divider / 2"},
        {"N-Divider / 2"},
        {"R Divider"},
        {"Data Rate"},
        {"Vdd  <  2.35V ?"},
        {"Vdd  <  2.75V ?"},
        {"Vdd  < 3.00V ?"},
        {"Vdd  < 3.25V ?"},
        {"Test Modes 1"},
        {"Test Modes SD"},
    }};
    return options;
}

// ---------------------------------------------------------------- direct register window

std::optional<std::uint32_t> kxr8879DirectWord(std::string_view box)
{
    if (box.size() < 2)
        return std::nullopt;
    std::uint64_t word = 0;
    // The two skipped characters are not checked, and the first non-hex character ends the number
    // without an error: "0x1F g" gives 0x1F.
    for (char c : box.substr(2)) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        word = word << 4 | static_cast<std::uint64_t>(d);
        // Testing after each digit keeps the 64-bit value from overflowing however long the text
        // is, and leading zeros cost nothing: "0x0000000012" gives 0x12.
        if (word > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(word);
}

}  // namespace kxtx
