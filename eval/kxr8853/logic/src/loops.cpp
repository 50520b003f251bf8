/*
 * Handlers for the AFC, AGC and sync word dialogs. Loading turns register fields into box texts
 * and list indexes, change and click handlers store one field, and the return handlers rebuild the
 * register words and supply the captions. The AFC scaling and AGC threshold boxes rebuild the
 * words as soon as a value is stored; the clicks, toggles and sync word entries leave that to a
 * later rebuild, such as the one in their return handler.
 */
#include <cmath>

#include "kx/conv.h"
#include "kxeval/captions.h"
#include "kxeval/numbers.h"
#include "kxr8853/dialogs.h"

namespace kxr8853 {

using kxeval::readBox;
using kxeval::refusal;
using kxeval::warning;

namespace {

// A whole number as CInt reads a box (ties to even); nothing when the text is
// not a number or beyond 16 bits.
std::optional<std::int64_t> wholeOf(const std::string& text) {
    const auto v = readBox(text);
    if (!v) return std::nullopt;
    try {
        return kx::CInt(*v);
    } catch (const kx::VbError&) {
        return std::nullopt;
    }
}

// An empty result means the value was stored, and the callers test for that before rebuilding the
// words. Values they do not screen themselves, such as -5, are left to set, and its refusal
// becomes the message.
Messages setOrRefuse(Model& m, F f, std::int64_t v) {
    if (m.fields.set(f, v)) return {};
    return {kxeval::entryRefusal(kxeval::fieldRefusalText(m.fields.spec(f), v), MessageIcon::Exclamation)};
}

std::string onOff(std::uint32_t bit) { return bit != 0 ? "On" : "OFF"; }

}  // namespace

// ---------------------------------------------------------------- AFC

AfcLoad afcOnLoad(Model& m) {
    AfcLoad l;
    l.scaling = std::to_string(m.fields.value(F::R11AfcScaling));
    // Filling the box counts as a change, so loading stores the same value again and rebuilds the
    // words. That is why the model is not const here.
    l.messages = afcScalingChange(m, l.scaling);
    l.kp = static_cast<int>(m.fields.value(F::R13Kp));
    l.ki = static_cast<int>(m.fields.value(F::R13Ki));
    l.afcOn = m.fields.value(F::R11AfcEnable) != 0;
    l.calOn = m.fields.value(F::R6IfCalEnable) != 0;
    return l;
}

void afcToggle(Model& m, bool on) { m.fields.set(F::R11AfcEnable, on ? 1 : 0); }
void ifCalToggle(Model& m, bool on) { m.fields.set(F::R6IfCalEnable, on ? 1 : 0); }

// The range test comes first and short-circuits, so a bad index returns false with the field
// untouched. Index 8 is turned down here but accepted by kiClick.
bool kpClick(Model& m, int index) { return index >= 0 && index <= 7 && m.fields.set(F::R13Kp, index); }
bool kiClick(Model& m, int index) { return index >= 0 && index <= 15 && m.fields.set(F::R13Ki, index); }

Messages afcScalingChange(Model& m, const std::string& text) {
    // Runs on each edit, so empty or overlong text is passed over in silence: "4096" brings the
    // message below, "40960" brings nothing.
    if (text.empty() || text.size() > 4) return {};
    const auto v = wholeOf(text);
    if (!v) return {};
    if (*v > 4095) return {refusal("Max AFC Scaling factor setting is 4095")};
    Messages out = setOrRefuse(m, F::R11AfcScaling, *v);
    if (out.empty()) assembleRegisters(m);
    return out;
}

AfcReturn afcReturn(Model& m) {
    AfcReturn r{onOff(m.fields.value(F::R11AfcEnable)), onOff(m.fields.value(F::R6IfCalEnable))};
    // Picks up the toggles and the Kp and Ki clicks, which store their field without rebuilding
    // the words.
    assembleRegisters(m);
    return r;
}

// ---------------------------------------------------------------- AGC

AgcLoad agcOnLoad(Model& m) {
    AgcLoad l;
    const auto mode = m.fields.value(F::R9AgcMode);
    // The field has two bits and could hold 3, which has no list entry; the index and the gains
    // flag then keep their initial values.
    if (mode <= 2) {
        l.modeIndex = static_cast<int>(mode);
        l.gainsEnabled = mode == 2;
    }
    const auto lna = m.fields.value(F::R9LnaGain);
    // The list starts at 0 and the field values at 1, so a stored 3 selects entry 2. lnaGainClick
    // adds the 1 back, and a stored 0 selects nothing.
    if (lna >= 1 && lna <= 3) l.lnaIndex = static_cast<int>(lna) - 1;
    const auto filter = m.fields.value(F::R9FilterGain);
    if (filter <= 2) l.filterIndex = static_cast<int>(filter);
    l.high = std::to_string(m.fields.value(F::R9AgcHigh));
    l.low = std::to_string(m.fields.value(F::R9AgcLow));
    l.messages = agcHighChange(m, l.high);
    const Messages low = agcLowChange(m, l.low);
    l.messages.insert(l.messages.end(), low.begin(), low.end());
    return l;
}

// The result tells the caller whether the manual gain lists are enabled, which is so for mode 2;
// it is empty when the index is refused and nothing was stored.
std::optional<bool> agcModeClick(Model& m, int index) {
    if (index < 0 || index > 2) return std::nullopt;
    m.fields.set(F::R9AgcMode, index);
    return index == 2;
}

bool lnaGainClick(Model& m, int index) {
    return index >= 0 && index <= 2 && m.fields.set(F::R9LnaGain, index + 1);
}

bool filterGainClick(Model& m, int index) {
    return index >= 0 && index <= 2 && m.fields.set(F::R9FilterGain, index);
}

Messages agcLowChange(Model& m, const std::string& text) {
    if (text.empty() || text.size() > 2) return {};
    const auto v = wholeOf(text);
    if (!v) return {};
    // Two characters allow up to 99, so 64 to 99 end here with the old threshold kept.
    if (*v >= 64) return {warning("Max AGC Low Threshold setting is 63")};
    Messages out = setOrRefuse(m, F::R9AgcLow, *v);
    if (out.empty()) assembleRegisters(m);
    return out;
}

Messages agcHighChange(Model& m, const std::string& text) {
    if (text.empty() || text.size() > 2) return {};
    const auto v = wholeOf(text);
    if (!v) return {};
    if (*v > 80) return {warning("Max AGC High Threshold setting is 80")};
    Messages out = setOrRefuse(m, F::R9AgcHigh, *v);
    if (out.empty()) assembleRegisters(m);
    return out;
}

// Judges the box texts but does not store them; the fields keep what the change handlers last
// accepted. A high threshold of "100" is too long for agcHighChange to react to, and is first
// reported here. The warnings do not hold back the rebuild of the words.
AgcReturn agcReturn(Model& m, const std::string& lowText, const std::string& highText) {
    AgcReturn r;
    // Val reads a leading number and gives 0 when there is none, so an empty box raises no
    // warning.
    const double high = kx::Val(highText);
    const double low = kx::Val(lowText);
    if (high > 80 || high < 0) r.messages.push_back(warning("AGC High Threshold outside of limits"));
    if (low > 63 || low < 0) r.messages.push_back(warning("AGC Low Threshold outside of limits"));
    switch (m.fields.value(F::R9AgcMode)) {
    case 0: r.command9 = "Auto"; break;
    case 1: r.command9 = "Frozen"; break;
    case 2: r.command9 = "Manual"; break;
    default: break;
    }
    assembleRegisters(m);
    return r;
}

// ---------------------------------------------------------------- sync word

SwdLoad swdOnLoad(Model& m) {
    SwdLoad l;
    switch (m.fields.value(F::R4LockMode)) {
    case 0: l.modeIndex = 0; break;
    case 2: l.modeIndex = 1; break;
    case 3: l.modeIndex = 2; break;
    default: break;  // 1 is the demodulator dialog's: no entry
    }
    l.lengthIndex = static_cast<int>(m.fields.value(F::R5SyncLength));
    l.errors = std::to_string(m.fields.value(F::R5MatchingErrors));
    // Hex adds no leading zeros: a stored 682 is shown as 0x2AA.
    l.pattern = "0x" + kx::Hex(m.fields.value(F::R5SyncWord));
    return l;
}

bool swdModeClick(Model& m, int index) {
    // Maps list positions to field values and skips 1. It must stay the inverse of the switch in
    // swdOnLoad.
    static constexpr int kModes[3] = {0, 2, 3};
    if (index < 0 || index > 2) return false;
    return m.fields.set(F::R4LockMode, kModes[index]);
}

bool syncLengthClick(Model& m, int index) {
    return index >= 0 && index <= 3 && m.fields.set(F::R5SyncLength, index);
}

Messages matchingErrorsChange(Model& m, const std::string& text) {
    // An emptied box stores 0, whereas the AFC and AGC boxes ignore empty text.
    if (text.empty()) return setOrRefuse(m, F::R5MatchingErrors, 0);
    const auto v = wholeOf(text);
    if (!v) return {};
    return setOrRefuse(m, F::R5MatchingErrors, *v);
}

Messages syncPatternChange(Model& m, const std::string& text) {
    // The box holds "0x" and the pattern; while it is shorter there is no pattern.
    if (text.size() < 2) return {};
    const double v = kxeval::hexTextToValue(std::string_view(text).substr(2));
    // Negated so that a NaN is refused as well. The check comes before the cast to an integer,
    // which is undefined for a double out of range.
    if (!(v <= 0xFFFFFF))
        return {refusal("The sync word pattern is longer than 24 bits (6 hex digits). Nothing was changed.",
                        MessageIcon::Exclamation)};
    m.fields.set(F::R5SyncWord, static_cast<std::int64_t>(v));
    return {};
}

// Lock mode 1 gives no caption, so the result is empty, but the words are rebuilt for that mode
// too.
std::optional<std::string> swdReturn(Model& m) {
    std::optional<std::string> caption;
    switch (m.fields.value(F::R4LockMode)) {
    case 0: caption = "Off"; break;
    case 2: caption = "SWD On - Free"; break;
    case 3: caption = "SWD On - Lock"; break;
    default: break;
    }
    assembleRegisters(m);
    return caption;
}

}  // namespace kxr8853
