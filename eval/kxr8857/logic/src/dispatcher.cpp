#include "kxr8857/dispatcher.h"

#include <cmath>

#include "kx/conv.h"
#include "kxr8857/kxr8857_layout.h"

namespace kxr8857 {

RegisterModel::RegisterModel(const RegisterLayout& layout) : fields(layout) {}

void assembleRegisters(RegisterModel& model) {
    const bool fineCal = model.fields.value(F::R6FineCalEnable) != 0;
    assembleWords(model.fields, fineCal, model.display, model.selector);
}

namespace {

// The caption's digits after "0x" read as hexadecimal; reading stops at the
// first character that is not a hex digit and keeps the low 32 bits.
std::uint32_t captionWord(const std::string& caption) {
    std::uint32_t word = 0;
    for (std::size_t i = 2; i < caption.size(); ++i) {
        const char c = caption[i];
        std::uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else break;
        word = (word << 4) | digit;
    }
    return word;
}

// The R8 enables follow the receive/transmit choice before every R8 write.
void applyRxTxRule(FieldSet& f) {
    const bool rx = f.value(F::R0Rx) != 0;
    f.set(F::R8TxRxSwitch, 0);
    f.set(F::R8Bits13To14, 0);
    const int on = rx ? 1 : 0;
    f.set(F::R8LnaMixerEnable, on);
    f.set(F::R8FilterEnable, on);
    f.set(F::R8DemodEnable, on);
    f.set(F::R8LogAmpEnable, on);
    if (rx) f.set(F::R8AdcEnable, 1);
}

const char* const kRawRefusal =
    "The register value is not a number from 0 to 4294967295 (or -2147483648 to -1). "
    "Nothing was written.";

}  // namespace

WriteResult writeRegister(RegisterModel& model, IBoard& board) {
    WriteResult r;
    const std::uint8_t sel = model.selector;
    auto send = [&](std::uint32_t word) {
        r.acted = true;
        r.word = word;
        r.reached = board.writeRegister(word);
    };
    if ((sel <= 6) || (sel >= 9 && sel <= 13)) {
        Caption& cap = model.display.captions[sel];
        send(captionWord(cap.text));
        // Only a word that reached the board counts as written.
        if (r.reached) cap.pending = false;
    } else if (sel == kSelectReadback) {
        r.acted = true;
        model.readbackWord = 0;
        const auto request = static_cast<std::uint8_t>(
            ((model.fields.shifted(F::R7AdcSelect) + model.fields.shifted(F::R7ReadbackMode) +
              model.fields.shifted(F::R7ReadbackEnable)) >> 4) & 0x1Fu);
        r.readRequest = request;
        model.readbackWord = board.readRegister(request);
    } else if (sel == kSelectPowerDown) {
        applyRxTxRule(model.fields);
        send(model.fields.word(8));
    } else if (sel == kSelectTest) {
        send(model.fields.word(15));
        if (r.reached) model.display.captions[15].pending = false;
    } else if (sel == kSelectRawText) {
        const double v = kx::Val(model.rawText);
        double whole = 0;
        bool ok = std::isfinite(v);
        if (ok) {
            try {
                whole = kx::Round(v);
            } catch (const kx::VbError&) {
                ok = false;
            }
        }
        // A negative value is a 32-bit pattern as "&H" texts read them.
        ok = ok && whole >= -2147483648.0 && whole <= 4294967295.0;
        if (!ok) {
            r.acted = true;
            r.messages.push_back(Message{MessageKind::Refusal, kRawRefusal, MessageIcon::Exclamation,
                                         std::nullopt, false});
            return r;
        }
        const auto word = static_cast<std::uint32_t>(static_cast<std::int64_t>(whole) & 0xFFFFFFFF);
        send(word);
    }
    return r;
}

std::vector<WriteResult> programRegisters0To4(RegisterModel& model, IBoard& board) {
    std::vector<WriteResult> out;
    for (int reg : {1, 3, 0, 4, 2}) {
        model.selector = static_cast<std::uint8_t>(reg);
        out.push_back(writeRegister(model, board));
    }
    return out;
}

ConnectResult toggleConnection(const std::string& caption, IBoard& board,
                               const std::function<void(int)>& pause) {
    ConnectResult r;
    if (caption == kConnectCaption) {
        if (!board.openLink()) {
            r.caption = caption;
            r.endProgram = true;
            r.messages.push_back(
                Message{MessageKind::Refusal, kLinkFailedText, MessageIcon::None, std::nullopt, false});
            return r;
        }
        if (pause) pause(500);
        board.initialiseTarget();
        if (pause) pause(200);
        board.chipSelect(true);
        r.caption = kDisconnectCaption;
    } else if (caption == kDisconnectCaption) {
        board.closeLink();
        r.caption = kConnectCaption;
    } else {
        r.caption = caption;
    }
    return r;
}

}  // namespace kxr8857
