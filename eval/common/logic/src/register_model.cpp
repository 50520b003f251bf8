/*
 * Sends register words to the board and reads them back, and runs the connect button. Each write
 * returns a result that says whether anything was attempted, which word was sent and whether the
 * board took it. The model changes only to match that outcome: a caption stays pending until its
 * word arrives, and a failed read leaves a zero word.
 */
#include "kxeval/register_model.h"

#include <cmath>

#include "kx/conv.h"

namespace kxeval {

namespace {

const char* const kRawRefusal =
    "The register value is not a number from 0 to 4294967295 (or -2147483648 to -1). "
    "Nothing was written.";

}  // namespace

WriteResult sendWord(std::uint32_t word, IBoard& board)
{
    WriteResult r;
    r.acted = true;
    r.word = word;
    r.reached = board.writeRegister(word);
    return r;
}

// A register number out of range returns the default result, with nothing sent and no message.
WriteResult writeCaption(RegisterModelBase& model, int reg, IBoard& board)
{
    WriteResult r;
    if (reg < 0 || reg >= static_cast<int>(kMaxRegisters))
        return r;
    Caption& cap = model.display.captions[static_cast<std::size_t>(reg)];
    r = sendWord(captionWord(cap.text), board);
    // Only a word that reached the board counts as written.
    if (r.reached)
        cap.pending = false;
    return r;
}

WriteResult writeRawText(RegisterModelBase& model, IBoard& board)
{
    WriteResult r;
    r.acted = true;
    const double v = kx::Val(model.rawText);
    double whole = 0;
    bool ok = std::isfinite(v);
    if (ok) {
        try {
            // Rounding comes before the range test, so the limits apply to the whole number that
            // would be sent.
            whole = kx::Round(v);
        } catch (const kx::VbError&) {
            ok = false;
        }
    }
    // A negative value is a 32-bit pattern as "&H" texts read them.
    ok = ok && whole >= -2147483648.0 && whole <= 4294967295.0;
    if (!ok) {
        r.messages.push_back(
            Message{MessageKind::Refusal, kRawRefusal, MessageIcon::Exclamation, std::nullopt, false});
        return r;
    }
    // The step through a signed 64-bit integer is needed because converting a negative double
    // straight to an unsigned type is undefined. Here -1 becomes FFFFFFFF and -2147483648 becomes
    // 80000000.
    return sendWord(static_cast<std::uint32_t>(static_cast<std::int64_t>(whole) & 0xFFFFFFFF), board);
}

WriteResult readBack(RegisterModelBase& model, std::uint32_t request, IBoard& board)
{
    WriteResult r;
    r.acted = true;
    r.readRequest = request;
    // Cleared before the board is asked, so an earlier answer cannot be taken for the new one.
    model.readbackWord = 0;
    const ReadResult answer = board.readRegister(request);
    model.readbackReached = answer.reached;
    model.readbackWord = answer.reached ? answer.word : 0;
    r.reached = answer.reached;
    return r;
}

// The button's caption is the only record of the connection state used here, so the caller must
// store the returned caption and pass it in next time. Any other caption comes back unchanged and
// the board is not touched.
ConnectResult toggleConnection(const std::string& caption, IBoard& board,
                               const std::function<void(int)>& pause, ConnectOptions options)
{
    ConnectResult r;
    if (caption == kConnectCaption) {
        if (!board.openLink()) {
            r.caption = caption;
            r.endProgram = true;
            r.messages.push_back(
                Message{MessageKind::Refusal, kLinkFailedText, MessageIcon::None, std::nullopt, false});
            return r;
        }
        // The order matters: the target is initialised only once the link is open, and the
        // caller's hook runs just before chip select goes on. An empty pause function skips the
        // waits.
        if (pause) pause(500);
        if (options.macCloseFirst) board.macClose();
        board.initialiseTarget();
        if (pause) pause(200);
        if (options.beforeChipSelect) options.beforeChipSelect();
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

}  // namespace kxeval
