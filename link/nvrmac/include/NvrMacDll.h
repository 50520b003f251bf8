/* NvrMacDll: remote calls to the mother board's firmware and the host-side
 * task scheduler.
 *
 * Library NvrMacDll 1.0. This header exists to ease the import of the
 * functions into the evaluation programs and the host; it takes the place of
 * the type library of the Windows build.
 *
 * Every remote call packs its arguments big-endian behind a one-byte function
 * identifier, hands the request to QvUsbSend and decodes the reply. A failure
 * is reported by the library itself in a box captioned "RPC error" (through
 * the message hook below) and the call returns its default result; with the
 * link down a call returns its default at once, sends nothing and shows
 * nothing. Callers that must know whether a call reached the board ask
 * rpc_last_call_reached_board() right after it.
 *
 * "Functions exported by NvrMacDll.dll": the functions below; those with a
 * quoted help string are the ones the evaluation programs import.
 *
 * Export names: `_mac_poll_dl@0` of the Windows build is exported as
 * mac_poll_dl, because an ELF symbol cannot carry the stdcall decoration.
 * Ordinals have no meaning on ELF and are not kept.
 */
#ifndef NVRMACDLL_H
#define NVRMACDLL_H

#include <stdint.h>

#include "QvUsbComms.h"
#include "kx/msghook.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Transmit results of mac_tx_packet (the MAC's result byte). The link-down
 * result 3 therefore reads as busy. */
enum {
    MAC_TX_ERROR = 1,
    MAC_TX_ACCEPTED = 2,
    MAC_TX_BUSY = 3,
    MAC_TX_ILLEGAL_ADDRESS = 4,
    MAC_TX_PAYLOAD_TOO_BIG = 5,
    MAC_TX_UNSYNCHRONISED = 6
};

/* Booleans returned by the board: -1 (all bits set) for true, 0 for false;
 * the link-down result of the boolean calls is 1. */

/* Receives a link event (MAC_CALLBACK_T of QvUsbComms.h, valid only during
 * the call) on the transport's polling thread. */
typedef QvUsbMacCallback rpc_mac_callback_t;

/* ---- Link ------------------------------------------------------------- */

/* Opens the link. owner: opaque handle of the window that owns the library's
 * boxes (may be null); callback: receives the board's link events on the
 * transport's polling thread (null: events are dropped). Returns 1 when the
 * link is up, 0 when it is not (after the "RPC error" box; a link that this
 * thread opened is then down, the transport having closed it, while a link
 * open on another thread stays up). */
int32_t rpc_initialise(void *owner, rpc_mac_callback_t callback);

/* "Initialise RPC link between PC and target (returns BOOL)"
 * rpc_initialise with no owner window and no callback. */
int32_t rpc_initialise_vb(void);

/* "Shut down RPC link between PC and target (returns BOOL)"
 * Also stops the scheduler loop for good. Returns 1, or 0 when the transport
 * failed to close (after the box); 1 at once when the link is down. */
int32_t rpc_shutdown(void);

/* 1 when the last remote call made on the calling thread reached the board
 * (the link was up and the transport reported success), else 0. A window shows
 * a register word as written only when this says so. 0 before any call. */
int32_t rpc_last_call_reached_board(void);

/* Routes the library's boxes ("RPC error" and the scheduler's boxes) to the
 * program's message box service. The hook receives `user` unchanged. With no
 * hook (null) the caption and text go to stderr. */
void rpc_set_message_hook(kx_message_hook hook, void *user);

/* ---- MAC on the board ------------------------------------------------- */

/* "Get target software versions (returns 32bit int)"; link down: 0xFFFFFFFF */
uint32_t mac_get_sw_version(void);

/* Sends a packet: destination address (8-bit), acknowledge flag (low byte
 * sent), length (8-bit) and `length` data bytes. Returns the MAC_TX_* byte;
 * link down: MAC_TX_BUSY. */
int32_t mac_tx_packet(int32_t destination, int32_t ack, int32_t length, const uint8_t *data);

/* Polls the downlink; returns the board's byte, link down: 3. */
int32_t mac_poll_dl(void);

/* Starts the MAC; boolean, link down: 1. */
int32_t mac_initialise(void);

/* "Stop MAC on target board" */
void mac_close(void);

/* Drops the packet queued for an address (8-bit); boolean, link down: 1.
 * 0 means success. */
int32_t mac_purge_packet(int32_t address);

/* ---- Device drivers on the board -------------------------------------- */

/* "Read KXR88xx register value (takes int address, returns 32bit int)"
 * Link down or failure: the argument, unchanged. */
uint32_t dd_read_8853_reg(int32_t address);

/* "Write KXR88xx register value (takes 32bit int)"
 * Takes the address of the register word and sends the word highest byte
 * first. A null pointer sends nothing. */
void dd_write_8853_reg(const uint32_t *register_value);

/* "Set KXR88xx chip select (BOOL)"; the low byte of cs is sent. */
void dd_kxr8853_chip_sel(int32_t cs);

/* "Reset target CPU" */
void dd_reset_target(void);

/* Reads one EEPROM byte at a 16-bit address; link down or failure: the low
 * byte of the address. */
int32_t dd_read_ee_byte(int32_t address);

/* "Read target EEPROM word (takes int address, returns 32bit int)"
 * Link down or failure: 0xFFFFFFFF, the value of erased EEPROM. */
uint32_t dd_read_ee_word(int32_t address);

/* Writes one EEPROM byte (16-bit address, 8-bit value). */
void dd_write_ee_byte(int32_t address, int32_t value);

/* "Write target EEPROM word (takes int address and 32bit int data)" */
void dd_write_ee_word(int32_t address, uint32_t word);

/* "Erase target EEPROM word (takes int address)" (erases the page holding it) */
void dd_erase_ee_page(int32_t address);

/* "Erase entire target EEPROM" */
void dd_erase_ee_all(void);

/* ---- Link configuration on the board ---------------------------------- */

/* Loads the board's link configuration from its EEPROM. */
void config_read_from_ee(void);

/* Makes the board use its default link configuration. */
void config_use_defaults(void);

/* Sends a configuration block of `length` (16-bit) bytes; boolean, link down
 * or refused: 1. Null data with a nonzero length is refused without sending;
 * a block longer than 251 bytes does not fit a request and fails with the box. */
int32_t config_set(int32_t length, const uint8_t *data);

/* ---- PHY ------------------------------------------------------------------ */

/* Reads the duty cycle (16-bit); link down: 0xFFFF. */
int32_t phy_read_duty_cycle(void);

/* ---- Schedulers ---------------------------------------------------------- */

/* "Kill all tasks running on target" (a remote call to the board's own
 * scheduler, not the host-side one below). */
void sched_initialise_target(void);

/* Host-side cooperative scheduler: four task slots counted in 10-ms ticks,
 * run on the thread that enters the main loop. A task returns its next
 * countdown: 0 removes it, a positive value is the ticks to its next run, a
 * negative value makes it due again at the next pass. */
typedef int16_t (*sched_task_t)(void);
/* Runs on the loop's thread when the board raised a user interrupt; a nonzero
 * result keeps the interrupt pending, so it runs again at the next pass. */
typedef int32_t (*sched_user_event_handler_t)(void);

/* Adds a task, or updates the countdown of one already in the table; delay in
 * ticks (16-bit signed), 0 runs the task at once on the calling thread.
 * Returns 0, or 1 when the table is full. */
int32_t sched_add_task(sched_task_t task, int32_t delay);

/* Runs tasks until rpc_shutdown stops the scheduler; returns at once after it. */
void sched_enter_main_loop(void);

/* Empties the task table and clears the wake-up and interrupt signals. */
void sched_initialise(void);

/* Removes the task from every slot that holds it. */
void sched_purge_task(sched_task_t task);

/* Installs the user event handler and starts listening for the board's user
 * interrupts; null stops listening (a stored handler still serves an
 * interrupt already pending). */
void sched_set_user_event_handler(sched_user_event_handler_t handler);

#ifdef __cplusplus
}
#endif
#endif
