// Remote calls to the board: one table row per call, one routine that packs,
// sends, decodes and reports; the link's open/close and the failure box.
#ifndef NVRMAC_REMOTE_CALL_H
#define NVRMAC_REMOTE_CALL_H

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "NvrMacDll.h"
#include "scheduler.h"

namespace nvrmac {

enum class Reply : uint8_t { None, Byte, Boolean, Word16, Word32 };

// What a call returns when the link is down or the call failed.
enum class Fallback : uint8_t { Fixed, Argument, ArgumentLowByte };

struct CallSpec {
    const char *name;  // the export's name; the failure text begins with it
    uint8_t id;
    std::array<uint8_t, 3> argBytes;  // packed width of each argument, 0 = none
    bool hasBlock;                    // a byte block follows the arguments
    Reply reply;
    Fallback fallback;
    uint32_t fixed;
};

// The remote calls, in the order of the table's rows.
enum class Call : uint8_t {
    ConfigReadFromEe, ConfigSet, ConfigUseDefaults, ChipSel, EraseEeAll, EraseEePage,
    ReadReg, ReadEeByte, ReadEeWord, ResetTarget, WriteReg, WriteEeByte, WriteEeWord,
    MacClose, MacGetSwVersion, MacInitialise, MacPurgePacket, MacTxPacket,
    PhyReadDutyCycle, SchedInitialiseTarget, MacPollDl,
    Count
};

std::span<const CallSpec> callTable();
const CallSpec &callSpec(Call call);

// Requests are built in a buffer of this size; the transport carries at most
// kMaxRequest bytes of it.
constexpr size_t kRequestBuffer = 260;
constexpr size_t kMaxRequest = 254;
constexpr size_t kBoxBuffer = 1024;
// Transport results of an initialise refused before the transport was touched.
constexpr int32_t kTransportNoLockObject = 10;
constexpr int32_t kTransportInUse = 11;

size_t replyLength(Reply reply);

// The transport underneath: QvUsbComms in the library, a scripted one in
// some tests.
struct Transport {
    int32_t (*initialise)(rpc_mac_callback_t callback);
    int32_t (*send)(const uint8_t *request, uint16_t length, uint8_t *reply, uint16_t *replyLength);
    int32_t (*shutdown)();
    int32_t (*registerIntHandler)(void (*handler)());
    void (*errorMessage)(int32_t size, char *buffer);
};

class Link {
public:
    Link(const Transport &transport, Scheduler &scheduler);

    uint32_t call(const CallSpec &spec, std::initializer_list<uint32_t> args,
                  const uint8_t *block = nullptr, size_t blockLength = 0);

    int32_t initialise(void *owner, rpc_mac_callback_t callback);
    int32_t shutdown();

    bool up() const { return up_.load(); }
    void *owner() const { return owner_.load(); }
    void setMessageHook(kx_message_hook hook, void *user);

    // Whether the last call() on this thread reached the board.
    static bool lastCallReachedBoard();
    // A call refused before packing (bad arguments) did not reach the board.
    static void noteRefused();

private:
    void failureBox(const char *name, const char *detail = nullptr);
    void showBox(const char *text, const char *caption, unsigned style);

    Transport transport_;
    Scheduler &scheduler_;
    std::atomic<bool> up_{false};
    std::atomic<void *> owner_{nullptr};
    // Counts shutdowns, so that a call can tell that the link went down (and
    // maybe up again) while it waited.
    std::atomic<uint64_t> generation_{0};
    // The thread whose initialise last opened the transport.
    std::atomic<std::thread::id> opener_{};
    std::mutex hookM_;
    kx_message_hook hook_ = nullptr;
    void *hookUser_ = nullptr;
};

}  // namespace nvrmac

#endif
