/*
 * Asks the board for a reading through register 7 and turns the answer into text.
 * chooseReadbackKind sets both the request fields and the kind by which readback later decodes the
 * word, so it has to come first. readback then writes the register, checks that the board was
 * reached, and leaves the masked word, the silicon revision and the device name in the model. The
 * ADC enable bit is written through its own register.
 */
#include <cmath>
#include <cstdint>

#include "kx/conv.h"
#include "kxeval/numbers.h"
#include "kxeval/readback_texts.h"
#include "kxr8853/dialogs.h"

namespace kxr8853 {

using kxeval::fmt;
using kxeval::refusal;
using kxeval::warning;

namespace {

const char* const kNotReached =
    "The readback did not reach the board: nothing was measured. Check the USB connection.";
const char* const kFrequencyNote =
    "The IF frequency error is due to errors between the incoming RF and Rx LO (due to XTAL error). The "
    "KXR8853 can handle large frequency errors ( > +/- 40ppm) in linear demod mode. In correlator mode the "
    "tolerance is +/- 0.4 x FDEV. AFC will improve this to better than +/- 25ppm. Try IF Frequency readback "
    "again after enabling AFC.";
const char* const kInvalidCode =
    "Warning - not a valid readback code. Check you have connected to the target board by clicking on Connect "
    "USB and also that the radio module is plugged into the mother board in the right orientation. Aslo check "
    "that you have either a KXR8853 or KXR8853-1 module plugged in. For other devices please choose the "
    "corresponding software.";

// The gain code is what stands above the low seven bits of the word. Codes not listed count with
// an offset of 0.
int rssiOffset(double gain) {
    if (gain == 0) return 105;
    if (gain == 4) return 90;
    if (gain == 8) return 63;
    if (gain == 9) return 45;
    if (gain == 10) return 24;
    return 0;
}

const char* chipName(std::int32_t code) {
    switch (code) {
    case 8199:
    case 8200: return "KXR8853";
    case 8215:
    case 8216: return "KXR8853-1";
    default: return nullptr;
    }
}

}  // namespace

// The fields and the stored kind change together, or not at all when the index is unknown;
// otherwise an answer would be decoded as the wrong kind.
bool chooseReadbackKind(Model& m, int index) {
    const auto k = kxeval::readbackKindBits(index);
    if (!k) return false;
    m.fields.set(F::R7ReadbackMode, k->mode);
    m.fields.set(F::R7AdcSelect, k->select);
    m.values.readbackType = index;
    return true;
}

ReadbackResult readback(Model& m, IBoard& board) {
    ReadbackResult res;
    // The enable bit goes out with the request and stays set afterwards.
    m.fields.set(F::R7ReadbackEnable, 1);
    m.selector = kxeval::kSelectReadback;
    const WriteResult w = writeRegister(m, board);
    res.reached = m.readbackReached;
    // Without an answer the raw and decoded texts stay unset, so an old word in the model is not
    // taken for a new reading.
    if (!w.acted || !m.readbackReached) {
        res.messages.push_back(refusal(kNotReached, MessageIcon::Exclamation));
        return res;
    }
    auto v = static_cast<std::int32_t>(m.readbackWord);
    res.raw = std::to_string(v);
    switch (m.values.readbackType) {
    case 0: {
        // A word of 1320 is gain code 10 and level 40. The offset is 24, so the result is (24 +
        // 40) / 2 - 120 = -88.0 dBm.
        const int offset = rssiOffset(std::floor(v / 128.0));
        v &= 127;
        m.readbackWord = static_cast<std::uint32_t>(v);
        res.decoded = "RSSI Level is " + fmt((offset + v) / 2.0 - 120, "#0.0") + " dBm";
        break;
    }
    case 1: res.decoded = kxeval::batteryText(m.readbackWord); break;
    case 2:
        m.readbackWord &= 127u;
        res.decoded = kxeval::temperatureText(m.readbackWord);
        break;
    case 3: res.decoded = kxeval::externalPinText(m.readbackWord); break;
    case 4:
        // The count is used as returned, without sign extension.
        res.decoded = "IF frequency error is " +
                      fmt(static_cast<double>(m.values.demodClockMHz) * m.readbackWord * 1000.0 / 32768.0 - 200,
                          "#0.000") +
                      " kHz";
        res.messages.push_back(warning(kFrequencyNote));
        break;
    case 6:
        if (const char* name = chipName(v)) {
            res.decoded = kxeval::siliconCodeText(m.readbackWord);
            m.values.deviceName = name;
        } else {
            // The decoded text stays unset and the device name is kept, but the revision below is
            // still replaced by the code that was read.
            res.messages.push_back(warning(kInvalidCode));
        }
        m.values.siliconRevision = kx::Hex(v);
        res.labelRev = m.values.siliconRevision;
        res.devInUse = m.values.deviceName;
        break;
    default: res.decoded = ""; break;
    }
    return res;
}

WriteResult adcToggle(Model& m, bool on, IBoard& board) {
    m.fields.set(F::R8AdcEnable, on ? 1 : 0);
    m.selector = kxeval::kSelectPowerDown;
    return writeRegister(m, board);
}

ReadbackLoad readbackOnLoad(Model& m, IBoard& board) {
    ReadbackLoad l;
    // The Rx bit mirrors the front panel's option buttons.
    l.adcFrameEnabled = m.fields.value(F::R0Rx) == 0;
    l.adcToggle = m.fields.value(F::R8AdcEnable) != 0;
    // A fresh toggle is off: turning it on runs its handler.
    if (l.adcToggle) l.write = adcToggle(m, true, board);
    return l;
}

}  // namespace kxr8853
