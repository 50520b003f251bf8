// The narrow device interface below QvUsbComms, and the knobs that tests may set
// in-process. Two backends implement it: libusb-1.0 (real boards)
// and the simulated mother board (link/boardsim).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "QvUsbComms.h"

namespace qvusb {

// Standard descriptor types for getDescriptor.
inline constexpr std::uint8_t kDescDevice = 1;
inline constexpr std::uint8_t kDescConfiguration = 2;
inline constexpr std::uint8_t kDescString = 3;

struct TransferResult {
    bool ok = false;                 // false: timed out, stalled, overflowed or device gone
    std::size_t transferred = 0;     // bytes actually moved
};

// One opened board. A device is used by one thread at a time, except abort(),
// which may be called from any thread to end a transfer that is waiting.
class UsbBackendDevice {
public:
    virtual ~UsbBackendDevice() = default;
    // GET_DESCRIPTOR on endpoint 0 into buf (at most length bytes). Returns the
    // bytes received, or -1 when the request failed.
    virtual int getDescriptor(std::uint8_t type, std::uint8_t index, std::uint16_t langId,
                              std::uint8_t *buf, std::uint16_t length) = 0;
    // The current alternate setting of an interface, or -1 when it cannot be told.
    virtual int alternateSetting(std::uint8_t interfaceNumber) = 0;
    // A bulk or interrupt transfer; the direction is bit 7 of endpoint. For IN,
    // buf receives at most length bytes; a packet longer than the room left fails.
    virtual TransferResult transfer(std::uint8_t endpoint, std::uint8_t *buf, std::size_t length,
                                    std::chrono::milliseconds timeout) = 0;
    // Ends any transfer waiting on the endpoint. 0xFF: on every endpoint, and
    // every transfer begun later fails at once (the device is being closed), so
    // that an abort that comes between two transfers is not lost.
    virtual void abort(std::uint8_t endpoint) = 0;
};

class UsbBackend {
public:
    virtual ~UsbBackend() = default;
    // Boards present now.
    virtual int countDevices() = 0;
    // Opens board number index (0-based); null when it cannot be opened.
    virtual std::unique_ptr<UsbBackendDevice> open(int index) = 0;
};

// Timing of the transport. Production values below; tests shrink them.
struct Timing {
    std::chrono::milliseconds sendStep{100};         // one step of a send's wait
    unsigned sendSteps = 101;                         // a send gives up after this many steps
    std::chrono::milliseconds pollInterval{100};     // idle cadence of the polling thread
    std::chrono::milliseconds busyPollInterval{1};   // cadence while a send waits for its reply
    std::chrono::milliseconds endpointTimeout{100};  // transfers on endpoints 1, 4 and 8
    std::chrono::milliseconds shutdownWait{1100};    // QvUsbShutdown's wait for the polling thread
    std::chrono::milliseconds lockWait{1000};        // QvUsbInitialise's wait for the lock
    // QvUsbInitialise's wait for a polling thread that outlived QvUsbShutdown's
    // wait to let go of the device.
    std::chrono::milliseconds closingWait{5000};
};

// The knobs below are hidden in libQvUsbComms.so, whose ABI is its C calls alone;
// tests and benchmarks reach them through the static qvusb_testing library.

// Installs the backend every later QvUsbInitialise opens; null restores the
// default (QVUSB_DEVICE=sim: a simulated board owned by the library; otherwise libusb).
void setBackend(std::shared_ptr<UsbBackend> backend);
void setTiming(const Timing &timing);
Timing timing();

// A clock that stands still until it is moved by hand, for the transport's
// timed waits (a send's wait, the wait for a reply owed to a cut-off request,
// the polling steps, shutdown's wait for the polling thread, an open's wait for
// the previous session to let go of the device): a test then orders a wait's
// end against the events.
class ManualClock {
public:
    using Clock = std::chrono::steady_clock;
    Clock::time_point now() const { return Clock::time_point(Clock::duration(ticks_.load())); }
    void advance(Clock::duration by) { ticks_ += by.count(); }
    // Timed waits begun on this clock so far, by senders and polling threads.
    std::uint64_t waitsBegun() const { return waits_.load(); }
    void waitBegins() { ++waits_; }

private:
    std::atomic<Clock::rep> ticks_{Clock::now().time_since_epoch().count()};
    std::atomic<std::uint64_t> waits_{0};
};
// The transport's timed waits run on clock from now on; null: the steady clock.
// The clock must outlive every transport session opened while it is set.
void setClock(ManualClock *clock);

// Board identity used by the libusb backend and checked by QvUsbInitialise:
// vendor 0x4E56, products 0xB400 and 0xB401, overridable by QVUSB_VID and QVUSB_PID
// (hexadecimal, QVUSB_PID may list several separated by commas).
struct BoardIds {
    std::uint16_t vendor = 0x4E56;
    std::uint16_t products[4] = {0xB400, 0xB401, 0, 0};
    int productCount = 2;
    bool matches(std::uint16_t vid, std::uint16_t pid) const {
        if (vid != vendor) return false;
        for (int i = 0; i < productCount; ++i)
            if (products[i] == pid) return true;
        return false;
    }
};
BoardIds boardIds();

} // namespace qvusb
