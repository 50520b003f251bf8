// The port procedures: what reaches the port, the operating-system code and
// the claiming rule; built again for the ppdev road (port_road.h).
#include <gtest/gtest.h>

#include "kx/port_layer.h"
#include "port_road.h"

using namespace kx::parport;

namespace {

TEST(ClaimingRule, EveryCodeGivesItsOutcomeAndMessage) {
    enum Claim { NotAsked, Granted, Refused };
    const struct {
        int16_t code;
        Claim claim;
        bool setUp, claimed;
        std::string_view message;
        bool critical;
    } cases[] = {
        {-1, NotAsked, false, false, "Failed to determine operating system", true},
        {0, NotAsked, true, false, "", false},
        {95, NotAsked, true, false, "", false},
        {98, NotAsked, true, false, "", false},
        {351, Granted, true, true, "", false},
        {400, Granted, true, true, "", false},
        {2000, Granted, true, true, "", false},
        {351, Refused, false, false, "Failed to claim Parallel Port", false},
        {400, Refused, false, false, "Failed to claim Parallel Port", false},
        {2000, Refused, false, false, "Failed to claim Parallel Port", false},
        // Codes no system gives: not determined rather than a guess.
        {7, NotAsked, false, false, "Failed to determine operating system", true},
        {-2, NotAsked, false, false, "Failed to determine operating system", true},
    };
    for (const auto &c : cases) {
        int asked = 0;
        const ClaimOutcome o = claimingRule(c.code, [&] {
            ++asked;
            return c.claim == Granted;
        });
        EXPECT_EQ(asked, c.claim == NotAsked ? 0 : 1) << c.code;
        EXPECT_EQ(o.setUp, c.setUp) << c.code;
        EXPECT_EQ(o.claimed, c.claimed) << c.code;
        EXPECT_EQ(o.message, c.message) << c.code;
        EXPECT_EQ(o.critical, c.critical) << c.code;
    }
    // A program that only checks the system: no claim, only the first message.
    EXPECT_TRUE(claimingRule(2000, nullptr).setUp);
    EXPECT_FALSE(claimingRule(2000, nullptr).claimed);
    EXPECT_EQ(claimingRule(-1, nullptr).message, kNoOsMessage);
}

// A simulated bus, reached by the road under test.
struct OnRoad : ::testing::Test {
    void SetUp() override {
        std::string why;
        if (!kxtest::PortRoad::available(&why))
            GTEST_SKIP() << why;
    }
    SimulatedBus bus{{0x378}};
    kxtest::PortRoad road{bus};
    PortLayer port{road.bus()};
};

struct Injected : OnRoad {
    ~Injected() override { injectOSVersion(std::nullopt); }
};

TEST_F(Injected, TheDefaultSystemClaimsAndInjectionReachesEveryBranch) {
    EXPECT_EQ(GetOSVersion(), kOsNt5);
    ClaimOutcome o = claimForBoard(port, kFirstPortData);
    EXPECT_TRUE(o.claimed);
    EXPECT_TRUE(bus.claimed(0x37A));

    port.ReleaseParallelPort(0x378);
    bus.refuseClaims(true);
    o = claimForBoard(port, kFirstPortData);
    EXPECT_FALSE(o.setUp);
    EXPECT_EQ(o.message, kClaimRefusedMessage);

    injectOSVersion(kOsWin98);
    EXPECT_EQ(GetOSVersion(), 98);
    o = claimForBoard(port, kFirstPortData);
    EXPECT_TRUE(o.setUp);
    EXPECT_FALSE(bus.claimed(0x378));

    injectOSVersion(kOsOtherPlatform);
    EXPECT_EQ(claimForBoard(port, kFirstPortData).message, kNoOsMessage);
    injectOSVersion(std::nullopt);
    EXPECT_EQ(GetOSVersion(), kOsNt5);
}

using PortLayerOnRoad = OnRoad;

TEST_F(PortLayerOnRoad, EveryAccessSaysWhetherItReachedThePort) {
    bus.setStatus(0x378, 0x47);

    // Outside a claim each access claims for itself, as on ppdev.
    EXPECT_TRUE(port.WritePort(0x378, 0x5A));
    EXPECT_EQ(port.ReadPort(0x378).value, 0x5A);
    EXPECT_TRUE(port.ReadPort(0x379).reached);
    EXPECT_EQ(port.ReadPort(0x379).value, 0x47);

    // No port there.
    EXPECT_FALSE(port.WritePort(0x278, 1));
    EXPECT_FALSE(port.ReadPort(0x379 + 0x100).reached);
    EXPECT_EQ(port.ReadPort(0x379 + 0x100).value, kFloatingBus);

    // Refused: nothing reaches the port, and the read is not a byte.
    bus.refuseClaims(true);
    EXPECT_FALSE(port.WritePort(0x378, 0xA5));
    const PortRead r = port.ReadPort(0x379);
    EXPECT_FALSE(r.reached);
    EXPECT_EQ(r.value, kFloatingBus);
    EXPECT_EQ(bus.dataLatch(0x378), 0x5A);

    // Releasing with nothing claimed is harmless, twice over.
    port.ReleaseParallelPort(0x378);
    port.ReleaseParallelPort(0x378);
    EXPECT_FALSE(bus.claimed(0x378));
    EXPECT_FALSE(port.ClaimPort(0x378));
}

}  // namespace
