/*
 * Implements the board interface on top of the C-style link calls, so that callers hold only an
 * IBoard pointer. A separate function gives both link libraries the same message hook.
 */
#include "kxr8857ui/NvrMacBoard.h"

#include "NvrMacDll.h"
#include "QvUsbComms.h"
#include "kx/forms/messages.h"

namespace kxr8857ui {

namespace {

class NvrMacBoard final : public kxr8857::IBoard {
public:
    bool writeRegister(std::uint32_t word) override
    {
        // The result is taken from the status of the last call, so no other link call may come
        // between these two lines.
        dd_write_8853_reg(&word);
        return rpc_last_call_reached_board() == 1;
    }
    std::uint32_t readRegister(std::uint8_t request) override { return dd_read_8853_reg(request); }
    void chipSelect(bool on) override { dd_kxr8853_chip_sel(on ? 1 : 0); }
    bool openLink() override { return rpc_initialise_vb() == 1; }
    void initialiseTarget() override { sched_initialise_target(); }
    void closeLink() override { rpc_shutdown(); }
};

}  // namespace

std::unique_ptr<kxr8857::IBoard> makeNvrMacBoard() { return std::make_unique<NvrMacBoard>(); }

void routeLinkMessages()
{
    const kx::forms::MessageHook h = kx::forms::messageHook();
    rpc_set_message_hook(h.hook, h.user);
    QvUsbSetMessageHook(h.hook, h.user);
}

}  // namespace kxr8857ui
