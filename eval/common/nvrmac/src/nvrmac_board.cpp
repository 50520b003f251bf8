/*
 * Puts the board interface over NvrMacDll's C calls, and hands the program's message box hook to
 * that library and to QvUsbComms.
 */
#include "kxeval/nvrmac_board.h"

#include "NvrMacDll.h"
#include "QvUsbComms.h"
#include "kx/forms/messages.h"

namespace kxeval {

namespace {

// Holds no state of its own: all instances work on the same library state.
class NvrMacBoard final : public IBoard {
public:
    bool writeRegister(std::uint32_t word) override
    {
        dd_write_8853_reg(&word);
        // This reports on the last call only, so ask before making another one.
        return rpc_last_call_reached_board() == 1;
    }
    ReadResult readRegister(std::uint32_t request) override
    {
        ReadResult r;
        r.word = dd_read_8853_reg(static_cast<std::int32_t>(request));
        r.reached = rpc_last_call_reached_board() == 1;
        return r;
    }
    void chipSelect(bool on) override { dd_kxr8853_chip_sel(on ? 1 : 0); }
    bool openLink() override { return rpc_initialise_vb() == 1; }
    void initialiseTarget() override { sched_initialise_target(); }
    void closeLink() override { rpc_shutdown(); }
    void macClose() override { mac_close(); }
};

}  // namespace

std::unique_ptr<IBoard> makeNvrMacBoard() { return std::make_unique<NvrMacBoard>(); }

void routeLinkMessages()
{
    const kx::forms::MessageHook h = kx::forms::messageHook();
    rpc_set_message_hook(h.hook, h.user);
    QvUsbSetMessageHook(h.hook, h.user);
}

}  // namespace kxeval
