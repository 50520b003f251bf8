// The C exports: each remote call is its table row plus its arguments.
#include <atomic>

#include "NvrMacDll.h"
#include "remote_call.h"
#include "scheduler.h"
#include "transport.h"

using nvrmac::Call;

namespace {

// The transport's handler type is a plain function pointer with no user argument, so this forwards
// to the scheduler through processScheduler() instead of carrying an object.
extern "C" void signalUserInterrupt() { nvrmac::processScheduler().signalUserInterrupt(); }

// Stays null until processLink() first runs, which lets the unload hook tell whether a link exists
// without creating one.
std::atomic<nvrmac::Link *> createdLink{nullptr};

// Never destroyed: the unload hook below and late callers on other threads
// may still use it while static objects are torn down.
nvrmac::Link &processLink() {
    static nvrmac::Link &link = []() -> nvrmac::Link & {
        auto *created = new nvrmac::Link(nvrmac::qvUsbTransport(), nvrmac::processScheduler());
        createdLink.store(created);
        return *created;
    }();
    return link;
}

// Arguments must follow the order of the row's argBytes: each is cut to its packed width, and one
// left out is sent as 0. For example dd_write_ee_byte(0x1234, 0x1FF) sends the bytes 19 12 34 FF.
uint32_t rpc(Call call, std::initializer_list<uint32_t> args = {}, const uint8_t *block = nullptr,
             size_t blockLength = 0) {
    return processLink().call(nvrmac::callSpec(call), args, block, blockLength);
}

// Keeps the bit pattern, so a true Boolean reply, 0xFFFFFFFF, comes out as -1, while byte and
// 16-bit replies stay non-negative.
int32_t rpcInt(Call call, std::initializer_list<uint32_t> args = {}, const uint8_t *block = nullptr,
               size_t blockLength = 0) {
    return static_cast<int32_t>(rpc(call, args, block, blockLength));
}

// Braced lists of uint32_t reject a signed variable as a narrowing conversion, so signed arguments
// pass through here; -1 becomes 0xFFFFFFFF.
uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

// Closes the link when the library unloads, as the Windows build's exit hook did.
struct UnloadShutdown {
    ~UnloadShutdown() {
        if (nvrmac::Link *link = createdLink.load())
            link->shutdown();
    }
} unloadShutdown;

}  // namespace

namespace nvrmac {

Scheduler &processScheduler() {
    static Scheduler &scheduler = *new Scheduler(std::chrono::milliseconds(10), [](bool listen) {
        qvUsbTransport().registerIntHandler(listen ? &signalUserInterrupt : nullptr);
    });
    return scheduler;
}

}  // namespace nvrmac

extern "C" {

int32_t rpc_initialise(void *owner, rpc_mac_callback_t callback) {
    return processLink().initialise(owner, callback);
}
int32_t rpc_initialise_vb(void) { return processLink().initialise(nullptr, nullptr); }
int32_t rpc_shutdown(void) { return processLink().shutdown(); }
int32_t rpc_last_call_reached_board(void) { return nvrmac::Link::lastCallReachedBoard() ? 1 : 0; }
void rpc_set_message_hook(kx_message_hook hook, void *user) { processLink().setMessageHook(hook, user); }

uint32_t mac_get_sw_version(void) { return rpc(Call::MacGetSwVersion); }
int32_t mac_tx_packet(int32_t destination, int32_t ack, int32_t length, const uint8_t *data) {
    // Masked once so that the length byte and the block size agree: a length of 300 sends 44 in
    // both places. With 0 no block is copied and data may be null; a null pointer with a nonzero
    // length sends nothing and returns MAC_TX_BUSY.
    const uint32_t n = u(length) & 0xFF;
    return rpcInt(Call::MacTxPacket, {u(destination), u(ack), n}, data, n);
}
int32_t mac_poll_dl(void) { return rpcInt(Call::MacPollDl); }
int32_t mac_initialise(void) { return rpcInt(Call::MacInitialise); }
void mac_close(void) { rpc(Call::MacClose); }
int32_t mac_purge_packet(int32_t address) { return rpcInt(Call::MacPurgePacket, {u(address)}); }

// Only the low byte of the address is sent, but the fallback is the whole argument: 0x123 sends 23
// and returns 0x123 when the link is down.
uint32_t dd_read_8853_reg(int32_t address) { return rpc(Call::ReadReg, {u(address)}); }
void dd_write_8853_reg(const uint32_t *register_value) {
    if (!register_value) {
        // Without this the flag would still hold the result of the thread's previous call.
        nvrmac::Link::noteRefused();  // no word to send
        return;
    }
    rpc(Call::WriteReg, {*register_value});
}
void dd_kxr8853_chip_sel(int32_t cs) { rpc(Call::ChipSel, {u(cs)}); }
void dd_reset_target(void) { rpc(Call::ResetTarget); }
int32_t dd_read_ee_byte(int32_t address) { return rpcInt(Call::ReadEeByte, {u(address)}); }
uint32_t dd_read_ee_word(int32_t address) { return rpc(Call::ReadEeWord, {u(address)}); }
void dd_write_ee_byte(int32_t address, int32_t value) { rpc(Call::WriteEeByte, {u(address), u(value)}); }
void dd_write_ee_word(int32_t address, uint32_t word) { rpc(Call::WriteEeWord, {u(address), word}); }
void dd_erase_ee_page(int32_t address) { rpc(Call::EraseEePage, {u(address)}); }
void dd_erase_ee_all(void) { rpc(Call::EraseEeAll); }

void config_read_from_ee(void) { rpc(Call::ConfigReadFromEe); }
void config_use_defaults(void) { rpc(Call::ConfigUseDefaults); }
int32_t config_set(int32_t length, const uint8_t *data) {
    // The row packs the length in two bytes, so the block is cut to the same 16 bits: 0x10005
    // sends a length of 5 and five bytes.
    const uint32_t n = u(length) & 0xFFFF;
    return rpcInt(Call::ConfigSet, {n}, data, n);
}

int32_t phy_read_duty_cycle(void) { return rpcInt(Call::PhyReadDutyCycle); }
void sched_initialise_target(void) { rpc(Call::SchedInitialiseTarget); }

int32_t sched_add_task(sched_task_t task, int32_t delay) {
    // The cast keeps the low 16 bits, so 65536 becomes 0 and runs the task at once.
    return nvrmac::processScheduler().addTask(task, static_cast<int16_t>(delay));
}
void sched_enter_main_loop(void) { nvrmac::processScheduler().enterMainLoop(); }
void sched_initialise(void) { nvrmac::processScheduler().initialise(); }
void sched_purge_task(sched_task_t task) { nvrmac::processScheduler().purgeTask(task); }
void sched_set_user_event_handler(sched_user_event_handler_t handler) {
    nvrmac::processScheduler().setUserEventHandler(handler);
}

}  // extern "C"
