// The procedures the parallel-port programs reach their board through, on a
// port bus (the process's by default). Every access says whether it reached
// the port; the claim names the port that holds the address the program
// writes, and the claiming rule says what a board choice does next.
#ifndef KX_PORT_LAYER_H
#define KX_PORT_LAYER_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "kx/parport.h"

namespace kx::parport {

// The data register the programs write at start: the first standard port.
constexpr uint16_t kFirstPortData = 0x378;

struct PortRead {
    uint8_t value;  // kFloatingBus when the read did not reach the port
    bool reached;
};

class PortLayer {
public:
    explicit PortLayer(PortBus &bus) : bus_(&bus) {}
    // On the process's bus, looked up at each call, so a bus replaced later
    // (tests) is the one used.
    PortLayer() = default;

    // Exclusive use of the port holding `address`; false when refused or
    // there is no port there.
    bool ClaimPort(uint16_t address) { return bus().claim(address); }
    // Gives the port holding `address` up; harmless when nothing is claimed.
    void ReleaseParallelPort(uint16_t address) { bus().release(address); }
    PortRead ReadPort(uint16_t address) {
        const auto v = bus().read(address);
        return {v.value_or(kFloatingBus), v.has_value()};
    }
    bool WritePort(uint16_t address, uint8_t value) { return bus().write(address, value); }

    PortBus &bus() const { return bus_ ? *bus_ : processBus(); }

private:
    PortBus *bus_ = nullptr;
};

// Operating-system codes: the Windows 95 family (95, 98), the NT family
// (351, 400, 2000), 0 for another version of either, -1 for another platform.
constexpr int16_t kOsOtherPlatform = -1;
constexpr int16_t kOsOtherVersion = 0;
constexpr int16_t kOsWin95 = 95;
constexpr int16_t kOsWin98 = 98;
constexpr int16_t kOsNt351 = 351;
constexpr int16_t kOsNt4 = 400;
constexpr int16_t kOsNt5 = 2000;

// The family whose programs claim the port before using it, which is what
// ppdev needs: kOsNt5, unless a test injected another code.
int16_t GetOSVersion();
// Makes GetOSVersion answer `code` for the whole process (nullopt: back to
// the default), so every branch of the claiming rule can be reached.
void injectOSVersion(std::optional<int16_t> code);

struct ClaimOutcome {
    bool setUp;    // the port set-up (and the board's use) follows
    bool claimed;  // a claim was made and granted
    // Empty when nothing is shown. A critical message is shown with the
    // critical icon and an empty title, any other in a plain box with an OK
    // button and the program's title.
    std::string_view message;
    bool critical;
};

inline constexpr std::string_view kNoOsMessage = "Failed to determine operating system";
inline constexpr std::string_view kClaimRefusedMessage = "Failed to claim Parallel Port";

// The claiming rule for an operating-system code. `claim` is called only for
// the NT family; a program that only checks the system passes none. A code
// outside the known ones counts as not determined.
ClaimOutcome claimingRule(int16_t osCode, const std::function<bool()> &claim);
// GetOSVersion, then the rule, claiming the port that holds `address`.
ClaimOutcome claimForBoard(PortLayer &port, uint16_t address);

}  // namespace kx::parport

#endif
