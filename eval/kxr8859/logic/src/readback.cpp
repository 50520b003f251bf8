/*
 * Turns a chip readback into text for the user and sends single words to the chosen board. A
 * readback takes two steps: chooseReadbackKind puts the kind's bits into the register 7 fields and
 * notes its index, then readback sends the request through writeRegister and decodes the returned
 * word by that noted index. The Model carries the selector, the returned word and the noted index
 * between these calls. directWrite goes round the Model and hands a typed word straight to a
 * board.
 */
#include "kxr8859/readback.h"

#include <cmath>

#include "kx/conv.h"
#include "kxeval/captions.h"
#include "kxeval/numbers.h"
#include "kxeval/readback_texts.h"

namespace kxr8859 {

using kxeval::refusal;
using kxeval::warning;

namespace {

constexpr int kSiliconType = 5;

const char* const kNotReached =
    "The readback did not reach the board: nothing was measured. Check the board connection.";
const char* const kInvalidCode =
    "Warning - not a valid readback code. Check you have connected to the target board by clicking on Connect "
    "USB and also that the radio module is plugged into the mother board in the right orientation. Aslo check "
    "that you have an KXR8859 module plugged in. For other devices please choose the corresponding software.";

// The gain is whatever stands above the low seven bits of the word; a value with no case adds 0
// rather than failing.
int rssiOffset(std::uint32_t gain) {
    switch (gain) {
    case 0: return 113;
    case 4: return 90;
    case 8: return 65;
    case 9: return 53;
    case 10: return 17;
    default: return 0;
    }
}

// The shared list of readback kinds has a frequency-error entry at 4 that
// this chip does not have.
std::optional<kxeval::ReadbackKindBits> kindBits(int index) {
    // Index 4 takes shared entry 5 and index 5 takes entry 6; an index outside 0 to 5 gives
    // nothing.
    if (index < 0 || index > kSiliconType) return std::nullopt;
    return kxeval::readbackKindBits(index < 4 ? index : index + 1);
}

bool validSilicon(std::uint32_t word) { return word == 0x2506 || word == 0x2508; }

}  // namespace

const std::vector<std::string>& readbackItems() {
    // A name's position is the index that chooseReadbackKind takes and decodeReadback switches on,
    // so the order must stay in step with both.
    static const std::vector<std::string> items = {"RSSI",         "Battery Voltage", "Temp Sensor",
                                                   "External Pin", "Filter Cal",      "Silicon Revision"};
    return items;
}

bool chooseReadbackKind(kxr8853::Model& m, int index) {
    const auto k = kindBits(index);
    // A refused index leaves the fields and the noted type as they were, so the two still agree.
    if (!k) return false;
    m.fields.set(F::R7AdcSelect, k->select);
    m.fields.set(F::R7ReadbackMode, k->mode);
    m.values.readbackType = index;
    return true;
}

std::string decodeReadback(int type, std::uint32_t w) {
    switch (type) {
    case 0: {
        // A word of 1340 splits into gain 10 and level 60: (17 + 60) / 2 - 104 gives -65.5 dBm.
        const double dbm = (rssiOffset(w / 128) + static_cast<int>(w & 127u)) / 2.0 - 104;
        return "RSSI Level is " + kxeval::fmt(dbm, "#0.0") + " dBm";
    }
    case 1: return kxeval::batteryText(w);
    case 2: return kxeval::temperatureText(w & 127u);
    case 3: return kxeval::externalPinText(w);
    case kSiliconType: return validSilicon(w) ? kxeval::siliconCodeText(w) : std::string();
    // Filter Cal (4) ends here: it has no decoded text, just the raw number.
    default: return {};
    }
}

ReadbackResult readback(kxr8853::Model& m, const Boards& boards, PortState& state) {
    ReadbackResult res;
    m.fields.set(F::R7ReadbackEnable, 1);
    m.selector = kxeval::kSelectReadback;
    const WriteResult w = kxr8859::writeRegister(m, boards, state);
    res.reached = w.acted && m.readbackReached;
    if (!res.reached) {
        // What came back is the request itself or nothing: not a measurement.
        if (w.acted) res.messages.push_back(refusal(kNotReached, MessageIcon::Exclamation));
        return res;
    }
    const std::uint32_t word = m.readbackWord;
    // The raw text is signed: a word of 0xFFFFFFFF shows as -1.
    res.raw = std::to_string(static_cast<std::int32_t>(word));
    const int type = m.values.readbackType;
    res.decoded = decodeReadback(type, word);
    if (type == kSiliconType) {
        if (validSilicon(word))
            m.values.deviceName = kDeviceName;
        else
            res.messages.push_back(warning(kInvalidCode));
        // The revision is stored even for a code that is not valid, while the device name then
        // keeps its earlier value.
        m.values.siliconRevision = kx::Hex(word);
        res.labelRev = m.values.siliconRevision;
        res.devInUse = m.values.deviceName;
    }
    return res;
}

ReadbackLoad readbackOnLoad(const kxr8853::Model& m) {
    ReadbackLoad l;
    l.adcEnabled = m.fields.value(F::R0Rx) == 0;
    l.adcToggle = m.fields.value(F::R8AdcEnable) != 0;
    return l;
}

WriteResult adcToggle(kxr8853::Model& m, bool on, const Boards& boards, PortState& state) {
    m.fields.set(F::R8AdcEnable, on ? 1 : 0);
    // The selector makes writeRegister send the power-down word instead of a numbered register.
    m.selector = kxeval::kSelectPowerDown;
    return kxr8859::writeRegister(m, boards, state);
}

// ---------------------------------------------------------------- frmRegisters

DirectWrite directWrite(const std::string& box, const Boards& boards, PortState& state) {
    DirectWrite res;
    // The first two characters are dropped unread, which makes room for a 0x prefix; a box of
    // exactly two still sends a word.
    if (box.size() < 2) return res;
    // No digit at all is the word 0; the box holds at most ten characters.
    const std::uint32_t w32 = kxeval::hexDigitsWord(std::string_view(box).substr(2));
    res.word = w32;
    if (boards.chosen == kParallelPortEntry) {
        // Kept even without a port object, because a later raw-text write sends currentWord.
        state.currentWord = w32;
        if (boards.port != nullptr) res.reached = boards.port->writeRegister(w32);
    } else if (boards.usb != nullptr) {
        res.reached = boards.usb->writeRegister(w32);
    }
    return res;
}

}  // namespace kxr8859
