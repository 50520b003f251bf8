/*
 * Passes the host's link calls to the C library and turns the library's event records into
 * MacEvent values. Outgoing calls are thin forwards, with integer conversions where the types
 * differ, and EEPROM access goes through eeprom_. Incoming events run from macCallback to the
 * handler held in g_onEvent, which rpcInitialise fills.
 */
#include "hostapp/nvrmac_link.h"

#include <atomic>

#include "NvrMacDll.h"
#include "QvUsbComms.h"

namespace hostapp {

namespace {

// Atomic because rpcInitialise stores it on one thread while the polling thread may load it.
std::atomic<MacEventFn> g_onEvent{nullptr};

// The transport's record holds a pointer and a length that it has already
// clamped to the bytes received; a record without data gives an empty span.
void macCallback(MAC_CALLBACK_T* record)
{
    // Loaded once, so the pointer tested below is also the pointer called.
    const MacEventFn onEvent = g_onEvent.load();
    if (!record || !onEvent) return;
    std::span<const std::uint8_t> data;
    if (record->data && record->length > 0) data = {record->data, record->length};
    // The span borrows the record's buffer; a handler that keeps the bytes must copy them.
    onEvent(MacEvent{record->type, record->address, record->rssi, data});
}

}  // namespace

int NvrMacLink::rpcInitialise(void* owner, MacEventFn onEvent)
{
    // Stored before the library opens, so that the first event already finds its handler.
    g_onEvent.store(onEvent);
    return rpc_initialise(owner, onEvent ? &macCallback : nullptr);
}

int NvrMacLink::rpcShutdown() { return rpc_shutdown(); }
void NvrMacLink::schedInitialise() { sched_initialise(); }
int NvrMacLink::schedAddTask(TaskFn task, std::int16_t delay) { return sched_add_task(task, delay); }
void NvrMacLink::schedEnterMainLoop() { sched_enter_main_loop(); }
void NvrMacLink::schedSetUserEventHandler(UserEventFn handler) { sched_set_user_event_handler(handler); }
void NvrMacLink::schedInitialiseTarget() { sched_initialise_target(); }
std::uint32_t NvrMacLink::macGetSwVersion() { return mac_get_sw_version(); }

int NvrMacLink::macTxPacket(std::uint8_t destination, std::uint32_t acknowledge,
                            std::span<const std::uint8_t> data)
{
    // No length check here: carryOut refuses blocks over 255 bytes before calling.
    return mac_tx_packet(destination, static_cast<std::int32_t>(acknowledge),
                         static_cast<std::int32_t>(data.size()), data.data());
}

int NvrMacLink::macPurgePacket(std::uint8_t address) { return mac_purge_packet(address); }

std::uint16_t NvrMacLink::phyReadDutyCycle()
{
    return static_cast<std::uint16_t>(phy_read_duty_cycle());
}

void NvrMacLink::ddResetTarget() { dd_reset_target(); }
std::uint32_t NvrMacLink::ddReadEeWord(std::uint16_t address) { return eeprom_.ReadWord(address); }
std::uint8_t NvrMacLink::ddReadEeByte(std::uint16_t address) { return eeprom_.ReadByte(address); }
void NvrMacLink::ddWriteEeWord(std::uint16_t address, std::uint32_t word) { eeprom_.WriteWord(address, word); }
void NvrMacLink::ddWriteEeByte(std::uint16_t address, std::uint8_t value) { eeprom_.WriteByte(address, value); }
void NvrMacLink::ddEraseEePage(std::uint16_t address) { eeprom_.ErasePage(address); }
void NvrMacLink::ddEraseEeAll() { eeprom_.EraseAll(); }
bool NvrMacLink::lastCallReachedBoard() { return rpc_last_call_reached_board() != 0; }

}  // namespace hostapp
