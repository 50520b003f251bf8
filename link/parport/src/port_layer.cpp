#include "kx/port_layer.h"

#include <atomic>

namespace kx::parport {

namespace {
// Held as a plain integer so reading it needs no lock; kNoInjection means
// the default.
constexpr int32_t kNoInjection = INT32_MIN;
std::atomic<int32_t> injectedOs{kNoInjection};
}  // namespace

int16_t GetOSVersion() {
    const int32_t v = injectedOs.load(std::memory_order_relaxed);
    // The Windows query the programs made means nothing here; what matters
    // is whether they claim, and ppdev needs a claim.
    return v == kNoInjection ? kOsNt5 : static_cast<int16_t>(v);
}

void injectOSVersion(std::optional<int16_t> code) {
    injectedOs.store(code ? int32_t{*code} : kNoInjection, std::memory_order_relaxed);
}

ClaimOutcome claimingRule(int16_t osCode, const std::function<bool()> &claim) {
    switch (osCode) {
    case kOsNt351:
    case kOsNt4:
    case kOsNt5:
        if (!claim)
            return {true, false, {}, false};
        if (!claim())
            return {false, false, kClaimRefusedMessage, false};
        return {true, true, {}, false};
    case kOsWin95:
    case kOsWin98:
    case kOsOtherVersion:
        return {true, false, {}, false};
    default:
        return {false, false, kNoOsMessage, true};
    }
}

ClaimOutcome claimForBoard(PortLayer &port, uint16_t address) {
    return claimingRule(GetOSVersion(), [&] { return port.ClaimPort(address); });
}

}  // namespace kx::parport
