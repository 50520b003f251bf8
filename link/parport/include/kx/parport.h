// Parallel-port access by I/O address: data register at base + 0, status at
// base + 1, control at base + 2. Backends: Linux ppdev (/dev/parportN, the
// port claimed while in use) and a simulated port that records every access.
// PARPORT_DEVICE=sim selects the simulated port for the whole process.
#ifndef KX_PARPORT_H
#define KX_PARPORT_H

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::parport {

constexpr uint16_t kDataOffset = 0;
constexpr uint16_t kStatusOffset = 1;
constexpr uint16_t kControlOffset = 2;
// Control bit 5: data lines are inputs (bidirectional ports).
constexpr uint8_t kControlReverse = 0x20;
// What an address with no port behind it reads (an undriven bus).
constexpr uint8_t kFloatingBus = 0xFF;

class PortBus {
public:
    virtual ~PortBus() = default;

    // One byte from / to an I/O address; nullopt / false when the access did
    // not reach a port: no port there, or the port could not be claimed for
    // it, or the driver refused it.
    virtual std::optional<uint8_t> read(uint16_t address) = 0;
    virtual bool write(uint16_t address, uint8_t value) = 0;

    // The same, for callers that only need the byte: an access that reaches
    // no port reads kFloatingBus and a write goes nowhere.
    uint8_t in(uint16_t address) { return read(address).value_or(kFloatingBus); }
    void out(uint16_t address, uint8_t value) { write(address, value); }

    // Exclusive use of the port whose registers include `address`; false when
    // there is no such port or it is refused. Accesses between claim and
    // release need no claim of their own; accesses outside one claim the port
    // for their own duration.
    virtual bool claim(uint16_t address) = 0;
    virtual void release(uint16_t address) = 0;
    virtual bool claimed(uint16_t address) const = 0;

    // Base address of the n-th port (1 = first), or 0 when there is none.
    virtual uint16_t portBase(int number) const = 0;
};

// Holds the port of `address` claimed for one operation, unless a claim
// was already in place.
class ClaimScope {
public:
    ClaimScope(PortBus &bus, uint16_t address);
    ~ClaimScope();
    ClaimScope(const ClaimScope &) = delete;
    ClaimScope &operator=(const ClaimScope &) = delete;
    bool ok() const { return ok_; }

private:
    PortBus &bus_;
    uint16_t address_;
    bool ok_;
    bool mine_;
};

// Where a device puts lines of its own among the port's log lines.
class DeviceNotes {
public:
    virtual ~DeviceNotes() = default;
    // False when nobody reads the lines: a device need not format them.
    virtual bool wanted() const = 0;
    virtual void line(std::string_view text) = 0;
};

// Something wired to a simulated port: the chip on a board at the far end of
// the cable. The port calls it with its own lock held, so a device must not
// call back into the bus.
class PortDevice {
public:
    virtual ~PortDevice() = default;
    // A byte written to the data register (after its access line is logged).
    virtual void dataWritten(uint8_t value, DeviceNotes &notes) = 0;
    // A byte written to the control register.
    virtual void controlWritten(uint8_t /*value*/, DeviceNotes & /*notes*/) {}
    // The status register is being read: `lines` is what the port shows
    // without the device; the result adds the bits the device drives.
    virtual uint8_t statusRead(uint8_t lines) { return lines; }
};

// One access as the simulated port saw it.
struct Access {
    enum Kind : uint8_t { In, Out, Claim, Release } kind;
    uint16_t address;
    uint8_t value;
    bool operator==(const Access &) const = default;
};

// A simulated bank of parallel ports. The data register latches what was
// written and reads it back (in reverse mode it reads the lines driven from
// outside); the status register reads what the test says; the control
// register keeps what was written. Like ppdev, an access outside a claim
// claims the port for itself, so with claims refused nothing reaches a port;
// nor does an access to an address with no port. Every access that reached
// a port is recorded.
class SimulatedBus : public PortBus {
public:
    // Ports at the given bases (first port first); default one at 0x378.
    explicit SimulatedBus(std::vector<uint16_t> bases = {0x378});
    ~SimulatedBus() override;
    SimulatedBus(const SimulatedBus &) = delete;
    SimulatedBus &operator=(const SimulatedBus &) = delete;

    std::optional<uint8_t> read(uint16_t address) override;
    bool write(uint16_t address, uint8_t value) override;
    bool claim(uint16_t address) override;
    void release(uint16_t address) override;
    bool claimed(uint16_t address) const override;
    uint16_t portBase(int number) const override;

    void setStatus(uint16_t base, uint8_t value);
    // The data register reads `value` whatever was written (a broken or
    // unidirectional port); clearStuckData() returns to a latch.
    void setStuckData(uint16_t base, uint8_t value);
    void clearStuckData(uint16_t base);
    // What the outside world drives on the data lines in reverse mode.
    void setExternalData(uint16_t base, uint8_t value);
    void refuseClaims(bool refuse);
    // Wires `device` to the port at `base` (nullptr unwires it).
    void attach(uint16_t base, std::shared_ptr<PortDevice> device);
    std::shared_ptr<PortDevice> device(uint16_t base) const;
    // The latched registers, without recording an access.
    uint8_t dataLatch(uint16_t base) const;
    uint8_t controlRegister(uint16_t base) const;

    // The latest accesses, oldest first: the record keeps at most
    // recordLimit() of them so a long run cannot fill memory.
    std::vector<Access> accesses() const;
    void clearAccesses();
    void setRecordLimit(size_t limit);
    size_t recordLimit() const;
    static constexpr size_t kDefaultRecordLimit = 1 << 16;
    // Each access (and each line of a device) is also appended to this file
    // as one text line, written through at once. The file is opened here and
    // stays open; an empty path or a file that cannot be opened stops the
    // log. False when the file could not be opened.
    bool logTo(const std::string &path);

private:
    struct Port {
        uint16_t base = 0;
        uint8_t data = 0;
        uint8_t status = 0x7F;
        uint8_t control = 0x0C;
        bool stuck = false;
        uint8_t stuckValue = 0;
        uint8_t external = kFloatingBus;
        bool claimed = false;
        std::shared_ptr<PortDevice> device;
    };
    Port *find(uint16_t address);
    const Port *find(uint16_t address) const;
    // The port of `address` when an access reaches it, else nullptr.
    Port *reach(uint16_t address);
    void note(Access::Kind kind, uint16_t address, uint8_t value);

    // Device lines go to the log file, in order with the access lines.
    struct Notes : DeviceNotes {
        FILE *file = nullptr;
        bool wanted() const override { return file != nullptr; }
        void line(std::string_view text) override;
    };

    mutable std::mutex m_;
    std::vector<Port> ports_;
    std::deque<Access> log_;
    size_t limit_ = kDefaultRecordLimit;
    Notes notes_;
    bool refuse_ = false;
};

// Linux ppdev: every /dev/parportN whose base address under
// /proc/sys/dev/parport matches. Opened on first use, claimed while in use.
std::unique_ptr<PortBus> makePpdevBus(const std::string &procDir = "/proc/sys/dev/parport",
                                      const std::string &devDir = "/dev");

// The process's bus: the simulated one when PARPORT_DEVICE=sim (logging to
// PARPORT_SIM_LOG when set, the simulated chip wired to its first port),
// else ppdev.
PortBus &processBus();
// Replaces the process's bus (tests); returns the previous one.
std::unique_ptr<PortBus> replaceProcessBus(std::unique_ptr<PortBus> bus);

// The echo test of a port's data register. `port` 1, 2 and 3 name the
// standard bases 0x378, 0x278 and 0x3BC; any other value is the base itself.
// Returns the base when 0x55 and then 0xAA read back, else 0xFFFF. Control and
// data registers are restored in every case, control first.
uint16_t detect(PortBus &bus, uint16_t port);

}  // namespace kx::parport

#endif
