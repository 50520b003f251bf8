// The road a port test drives, so that one set of cases covers both. Built
// plainly, the code under test works on the simulated bus itself. Built with
// KXTEST_PPDEV_ROAD, it works on the ppdev backend, whose /dev/parportN are
// emulated devices answering from that same simulated bus: whatever is wired
// to the bus sees exactly the bytes ppdev put on the wire, so the cases check
// the same record and the same chip on either road.
#pragma once

#include <sys/ioctl.h>
#include <linux/ppdev.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "kx/parport.h"
#ifdef KXTEST_PPDEV_ROAD
#include "emulated_ports.h"
#endif

namespace kxtest {

#ifdef KXTEST_PPDEV_ROAD
inline constexpr bool kPpdevRoad = true;
#else
inline constexpr bool kPpdevRoad = false;
#endif

// Passes accesses on to another bus until `writes` writes have gone through,
// then fails every one, as a port taken away in mid-transfer would; a
// negative budget never runs out.
struct ForwardingBus : kx::parport::PortBus {
    explicit ForwardingBus(kx::parport::PortBus &bus, int writes = -1) : inner(bus), budget(writes) {}
    std::optional<uint8_t> read(uint16_t a) override { return budget != 0 ? inner.read(a) : std::nullopt; }
    bool write(uint16_t a, uint8_t v) override {
        if (budget == 0) return false;
        if (budget > 0) --budget;
        return inner.write(a, v);
    }
    bool claim(uint16_t a) override { return inner.claim(a); }
    void release(uint16_t a) override { inner.release(a); }
    bool claimed(uint16_t a) const override { return inner.claimed(a); }
    uint16_t portBase(int n) const override { return inner.portBase(n); }
    kx::parport::PortBus &inner;
    int budget;
};

class PortRoad {
public:
    explicit PortRoad(kx::parport::SimulatedBus &sim) : sim_(sim) {
#ifdef KXTEST_PPDEV_ROAD
        if (EmulatedPorts::available(nullptr)) {
            emulated_ = std::make_unique<EmulatedPorts>(sim);
            // The backend as the programs make it: /dev and /proc are the
            // testbed's.
            ppdev_ = kx::parport::makePpdevBus();
        }
#endif
    }

    // Whether the road can run in this process; if not, why (a fixture's
    // SetUp skips with it).
    static bool available(std::string *why) {
#ifdef KXTEST_PPDEV_ROAD
        return EmulatedPorts::available(why);
#else
        static_cast<void>(why);
        return true;
#endif
    }

    // The bus the code under test uses.
    kx::parport::PortBus &bus() { return ppdev_ ? *ppdev_ : static_cast<kx::parport::PortBus &>(sim_); }

    // The same road, but after `writes` more data writes every write fails:
    // on ppdev the emulated device answers them with an I/O error.
    kx::parport::PortBus &failingAfter(int writes) {
#ifdef KXTEST_PPDEV_ROAD
        if (emulated_) {
            for (int n = 1; sim_.portBase(n); ++n)
                emulated_->failAfter(n, PPWDATA, writes, EIO);
            return bus();
        }
#endif
        failing_.emplace(sim_, writes);
        return *failing_;
    }

#ifdef KXTEST_PPDEV_ROAD
    EmulatedPorts &emulated() { return *emulated_; }
#endif

private:
    kx::parport::SimulatedBus &sim_;
#ifdef KXTEST_PPDEV_ROAD
    std::unique_ptr<EmulatedPorts> emulated_;
#endif
    std::unique_ptr<kx::parport::PortBus> ppdev_;  // closed before the ports go
    std::optional<ForwardingBus> failing_;
};

} // namespace kxtest
