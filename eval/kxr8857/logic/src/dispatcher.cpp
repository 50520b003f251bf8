/*
 * Turns the model's selector into a board action. Fields are first assembled into words, then
 * writeRegister picks a path by selector: a plain register write, a readback, or a special word.
 * The R0 receive bit decides the R8 enables on the power-down path.
 */
#include "kxr8857/dispatcher.h"

#include <cmath>

#include "kx/conv.h"
#include "kxr8857/kxr8857_layout.h"

namespace kxr8857 {

void assembleRegisters(RegisterModel& model) {
    const bool fineCal = model.fields.value(F::R6FineCalEnable) != 0;
    assembleWords(model.fields, fineCal, model.display, model.selector);
}

namespace {

// The R8 enables follow the receive/transmit choice before every R8 write.
void applyRxTxRule(Kxr8857Fields& f) {
    const bool rx = f.value(F::R0Rx) != 0;
    f.set(F::R8TxRxSwitch, 0);
    f.set(F::R8Bits13To14, 0);
    const int on = rx ? 1 : 0;
    f.set(F::R8LnaMixerEnable, on);
    f.set(F::R8FilterEnable, on);
    f.set(F::R8DemodEnable, on);
    f.set(F::R8LogAmpEnable, on);
    // Receive turns the ADC on, but transmit leaves its bit as it was.
    if (rx) f.set(F::R8AdcEnable, 1);
}

}  // namespace

WriteResult writeRegister(RegisterModel& model, IBoard& board) {
    const std::uint8_t sel = model.selector;
    if ((sel <= 6) || (sel >= 9 && sel <= 13))
        return kxeval::writeCaption(model, sel, board);
    if (sel == kSelectReadback) {
        // The shifted fields already sit at their bit positions, so adding merges them. The shift
        // drops the low four bits and the mask keeps the next five.
        const auto request = static_cast<std::uint8_t>(
            ((model.fields.shifted(F::R7AdcSelect) + model.fields.shifted(F::R7ReadbackMode) +
              model.fields.shifted(F::R7ReadbackEnable)) >> 4) & 0x1Fu);
        return kxeval::readBack(model, request, board);
    }
    if (sel == kSelectPowerDown) {
        applyRxTxRule(model.fields);
        return kxeval::sendWord(model.fields.word(8), board);
    }
    if (sel == kSelectTest) {
        // The test modes window changes R15's fields without reassembling.
        WriteResult r = kxeval::sendWord(model.fields.word(15), board);
        if (r.reached) model.display.captions[15].pending = false;
        return r;
    }
    if (sel == kSelectRawText)
        return kxeval::writeRawText(model, board);
    return {};
}

// Results come in write order 1, 3, 0, 4, 2, not register order. A failed write does not stop the
// rest, and the selector is left at 2.
std::vector<WriteResult> programRegisters0To4(RegisterModel& model, IBoard& board) {
    std::vector<WriteResult> out;
    for (int reg : {1, 3, 0, 4, 2}) {
        model.selector = static_cast<std::uint8_t>(reg);
        out.push_back(writeRegister(model, board));
    }
    return out;
}

}  // namespace kxr8857
