/*
 * Tests whether a parallel port echoes what is written to it, and keeps the one bus the process
 * shares. The test holds a ClaimScope while it writes patterns and reads them back through the
 * bus. The shared bus is made on first use, simulated or ppdev as the environment says, and can be
 * swapped out; one mutex guards both steps.
 */
#include "kx/parport.h"

#include "kx/sim_chip.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kx::parport {

ClaimScope::ClaimScope(PortBus &bus, uint16_t address)
    : bus_(bus), address_(address), ok_(false), mine_(false) {
    // A port claimed before this scope stays claimed after it: ok_ is set but mine_ stays false,
    // so the destructor leaves that claim alone.
    if (bus_.claimed(address_)) {
        ok_ = true;
        return;
    }
    ok_ = mine_ = bus_.claim(address_);
}

ClaimScope::~ClaimScope() {
    if (mine_)
        bus_.release(address_);
}

uint16_t detect(PortBus &bus, uint16_t port) {
    static constexpr uint16_t kStandardBases[] = {0x378, 0x278, 0x3BC};
    // 1 to 3 pick a standard base, so 2 gives 0x278; any other value is taken as the address
    // itself.
    const uint16_t base = (port >= 1 && port <= 3) ? kStandardBases[port - 1] : port;
    const auto data = base;
    const auto control = static_cast<uint16_t>(base + kControlOffset);

    // One claim for the whole test, so no one else drives the port between
    // the pattern and its read-back.
    ClaimScope scope(bus, base);
    if (!scope.ok())
        return 0xFFFF;
    const uint8_t keptControl = bus.in(control);
    // The direction bit is cleared before the data is saved, so that keptData is the port's own
    // latch and not what a device drives onto the lines.
    bus.out(control, static_cast<uint8_t>(keptControl & ~kControlReverse));
    bus.in(data);
    const uint8_t keptData = bus.in(data);

    // Each pattern is read twice and the second read counts: the first may
    // still see the bus settling.
    bool echoed = true;
    for (uint8_t pattern : {uint8_t{0x55}, uint8_t{0xAA}}) {
        bus.out(data, pattern);
        bus.in(data);
        if (bus.in(data) != pattern) {
            echoed = false;
            break;
        }
    }

    bus.out(control, keptControl);
    bus.out(data, keptData);
    return echoed ? base : 0xFFFF;
}

namespace {

std::mutex busM;
std::unique_ptr<PortBus> &busSlot() {
    static std::unique_ptr<PortBus> bus;
    return bus;
}

std::unique_ptr<PortBus> busFromEnvironment() {
    const char *device = std::getenv("PARPORT_DEVICE");
    if (device && std::strcmp(device, "sim") == 0) {
        auto sim = std::make_unique<SimulatedBus>();
        if (const char *log = std::getenv("PARPORT_SIM_LOG"); log && *log && !sim->logTo(log))
            std::fprintf(stderr, "PARPORT_SIM_LOG: cannot open %s\n", log);
        sim->attach(sim->portBase(1), std::make_shared<SimulatedChip>());
        return sim;
    }
    return makePpdevBus();
}

}  // namespace

PortBus &processBus() {
    std::lock_guard lock(busM);
    auto &bus = busSlot();
    if (!bus)
        bus = busFromEnvironment();
    return *bus;
}

// Passing null makes the next processBus() build from the environment again. References to the old
// bus last only as long as the returned pointer keeps it.
std::unique_ptr<PortBus> replaceProcessBus(std::unique_ptr<PortBus> bus) {
    std::lock_guard lock(busM);
    std::swap(busSlot(), bus);
    return bus;
}

}  // namespace kx::parport
