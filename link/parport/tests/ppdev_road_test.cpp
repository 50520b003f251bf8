// What only the ppdev road has: the ports found through /proc, a port another
// driver holds, a claim the kernel refuses, a port that goes away and comes
// back, requests that fail below the protocol. The protocol cases run on this
// road from serial_board_test.cpp and port_layer_test.cpp.
#include <gtest/gtest.h>

#include <fstream>

#include "kx/serial_board.h"
#include "kx/sim_chip.h"
#include "port_road.h"

using namespace kx::parport;

namespace {

struct PpdevRoad : ::testing::Test {
    PpdevRoad() {
        bus.attach(0x378, chip);
        bus.attach(0x278, second);
    }
    void SetUp() override {
        std::string why;
        if (!kxtest::PortRoad::available(&why))
            GTEST_SKIP() << why;
    }
    void TearDown() override { injectOSVersion(std::nullopt); }

    // What /proc shows holding port `number`.
    static std::string holder(int number) {
        std::ifstream f("/proc/sys/dev/parport/parport" + std::to_string(number - 1) + "/devices/active");
        std::string h;
        f >> h;
        return h;
    }

    SimulatedBus bus{{0x378, 0x278}};
    std::shared_ptr<SimulatedChip> chip = std::make_shared<SimulatedChip>();
    std::shared_ptr<SimulatedChip> second = std::make_shared<SimulatedChip>();
    kxtest::PortRoad road{bus};
    PortLayer port{road.bus()};
    SerialBoard kxr8859{port, 0x378, kKxr8859Board};
};

TEST_F(PpdevRoad, PortsAreFoundByBaseAndTheClaimIsTheKernelsForItsDuration) {
    EXPECT_EQ(road.bus().portBase(1), 0x378);
    EXPECT_EQ(road.bus().portBase(2), 0x278);
    EXPECT_EQ(road.bus().portBase(3), 0);
    EXPECT_EQ(holder(1), "none");

    const ClaimOutcome c = claimForBoard(port, 0x378);
    ASSERT_TRUE(c.claimed);
    EXPECT_EQ(holder(1), "ppdev0");
    EXPECT_EQ(holder(2), "none");
    ASSERT_TRUE(kxr8859.writeWord(0x7273F740));
    EXPECT_EQ(chip->words(), (std::vector<ChipWord>{{32, 0x7273F740}}));
    // One claim for the whole word: 101 data writes and nothing else.
    EXPECT_EQ(road.emulated().requests(1, PPCLAIM), 1);
    EXPECT_EQ(road.emulated().requests(1, PPWDATA), 101);
    port.ReleaseParallelPort(0x378);
    EXPECT_EQ(holder(1), "none");
    EXPECT_FALSE(bus.claimed(0x378));

    // Unclaimed, each access claims and releases the port for itself.
    EXPECT_TRUE(port.WritePort(0x378, 0x08));
    EXPECT_EQ(road.emulated().requests(1, PPCLAIM), 2);
    EXPECT_EQ(road.emulated().requests(1, PPRELEASE), 2);
    EXPECT_EQ(holder(1), "none");
}

TEST_F(PpdevRoad, ABusyPortIsRefusedWithTheClaimMessageAndNothingReachesTheChip) {
    const struct {
        const char *name;
        const char *holder;   // another driver named in /proc
        bool kernelRefuses;   // the claim itself answers EBUSY
        const char *stderrText;
    } cases[] = {
        {"held by lp", "lp", false, "in use by lp"},
        {"claim answers EBUSY", "", true, "cannot claim: Device or resource busy"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        road.emulated().heldBy(1, c.holder);
        bus.refuseClaims(c.kernelRefuses);
        const int claimsBefore = road.emulated().requests(1, PPCLAIM);
        const int writesBefore = road.emulated().requests(1, PPWDATA);
        bus.clearAccesses();
        chip->clearRecord();

        testing::internal::CaptureStderr();
        const ClaimOutcome o = claimForBoard(port, 0x378);
        EXPECT_FALSE(o.setUp);
        EXPECT_FALSE(o.claimed);
        EXPECT_EQ(o.message, kClaimRefusedMessage);
        EXPECT_FALSE(kxr8859.writeWord(0x7273F740));
        const ReadbackResult rb = kxr8859.readback(0x01C7);
        EXPECT_FALSE(rb.reached);
        EXPECT_EQ(rb.word, 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.stderrText), std::string::npos) << err;
        EXPECT_EQ(road.emulated().requests(1, PPCLAIM) > claimsBefore, c.kernelRefuses);
        EXPECT_EQ(road.emulated().requests(1, PPWDATA), writesBefore);
        EXPECT_TRUE(bus.accesses().empty());
        EXPECT_TRUE(chip->words().empty());

        // Once the holder is gone the port is ours; a later refusal is
        // reported again.
        road.emulated().heldBy(1, "");
        bus.refuseClaims(false);
        EXPECT_TRUE(claimForBoard(port, 0x378).claimed);
        EXPECT_TRUE(kxr8859.writeWord(0x7273F740));
        EXPECT_EQ(chip->transceiverRegister(0), 0x7273F740u);
        port.ReleaseParallelPort(0x378);
    }
}

TEST_F(PpdevRoad, APortThatVanishesTakesNothingAndIsUsedAgainWhenItIsBack) {
    ASSERT_TRUE(claimForBoard(port, 0x378).claimed);
    ASSERT_TRUE(kxr8859.writeWord(0x00A3C231));

    testing::internal::CaptureStderr();
    road.emulated().vanish(1);
    EXPECT_FALSE(kxr8859.writeWord(0x7273F740));
    EXPECT_FALSE(kxr8859.readback(0x01C7).reached);
    EXPECT_FALSE(port.ReadPort(0x379).reached);
    EXPECT_EQ(port.ReadPort(0x379).value, kFloatingBus);
    // A program that claims again is told the port cannot be claimed.
    port.ReleaseParallelPort(0x378);
    EXPECT_EQ(claimForBoard(port, 0x378).message, kClaimRefusedMessage);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("/dev/parport0"), std::string::npos) << err;
    EXPECT_EQ(chip->words(), (std::vector<ChipWord>{{32, 0x00A3C231}}));
    EXPECT_EQ(chip->transceiverRegister(0), 0u);

    // The port is back (an adapter plugged in again): the next claim opens
    // it afresh and the word reaches the chip.
    road.emulated().reappear(1);
    ASSERT_TRUE(claimForBoard(port, 0x378).claimed);
    ASSERT_TRUE(kxr8859.writeWord(0x7273F740));
    EXPECT_EQ(chip->transceiverRegister(0), 0x7273F740u);
    EXPECT_EQ(kxr8859.readback(0x01C7).word, 0x2506);
    port.ReleaseParallelPort(0x378);
    // The unclaimed road (Bytegate's) recovers the same way.
    road.emulated().vanish(1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(port.WritePort(0x378, 0x08));
    testing::internal::GetCapturedStderr();
    road.emulated().reappear(1);
    EXPECT_TRUE(port.WritePort(0x378, 0x0A));
    EXPECT_EQ(bus.dataLatch(0x378), 0x0A);
}

// A release is the first request to meet the vanished port: it is asked
// once, the dead file is closed without asking again, and the port is
// claimed afresh when it is back.
TEST_F(PpdevRoad, AReleaseThatFindsThePortGoneIsAskedOnceAndTheNextClaimOpensItAfresh) {
    ASSERT_TRUE(claimForBoard(port, 0x378).claimed);
    const int releases = road.emulated().requests(1, PPRELEASE);
    road.emulated().vanish(1);
    testing::internal::CaptureStderr();
    port.ReleaseParallelPort(0x378);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(road.emulated().requests(1, PPRELEASE), releases + 1);

    road.emulated().reappear(1);
    ASSERT_TRUE(claimForBoard(port, 0x378).claimed);
    ASSERT_TRUE(kxr8859.writeWord(0x7273F740));
    EXPECT_EQ(chip->transceiverRegister(0), 0x7273F740u);
    port.ReleaseParallelPort(0x378);
}

TEST_F(PpdevRoad, ARequestThatFailsIsAnAccessThatDidNotReachThePort) {
    ASSERT_TRUE(claimForBoard(port, 0x278).claimed);
    SerialBoard transmitter{port, 0x278, kTransmitterBoard};
    // A data write in the middle of a word: the transfer stops there and the
    // chip latches nothing.
    road.emulated().failAfter(2, PPWDATA, 40, EIO);
    EXPECT_FALSE(transmitter.writeWord(0x0020CF));
    EXPECT_EQ(road.emulated().requests(2, PPWDATA), 41);
    EXPECT_TRUE(second->words().empty());
    road.emulated().failAfter(2, PPWDATA, -1, 0);
    // The port is still ours: the next word goes out whole. (The simulated
    // chip counts the bits since its last latch, so it drops this first word
    // after a broken one as a protocol error; the second is taken.)
    ASSERT_TRUE(transmitter.writeWord(0x0020CF));
    EXPECT_EQ(road.emulated().requests(2, PPWDATA), 41 + 76);
    ASSERT_TRUE(transmitter.writeWord(0x0020CF));
    EXPECT_EQ(second->transmitterRegister(3), 0x0020CFu);

    // The data direction is a request of its own: a control write whose
    // direction did not change did not reach the port either.
    road.emulated().failAfter(2, PPDATADIR, 0, EIO);
    EXPECT_FALSE(port.WritePort(0x27A, 0x2C));
    EXPECT_EQ(bus.controlRegister(0x278) & kControlReverse, 0);
    // Reads report their own failures.
    road.emulated().failAfter(2, PPRSTATUS, 0, EIO);
    EXPECT_FALSE(port.ReadPort(0x279).reached);
    EXPECT_TRUE(port.ReadPort(0x278).reached);
    port.ReleaseParallelPort(0x278);
}

TEST_F(PpdevRoad, APortAnotherFileHoldsIsRefusedUntilThatFileLetsGo) {
    auto other = makePpdevBus();
    ASSERT_TRUE(other->claim(0x378));
    EXPECT_EQ(holder(1), "ppdev0");
    // The kernel would keep this claim waiting; the backend sees the holder
    // and does not wait.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(port.ClaimPort(0x378));
    EXPECT_FALSE(port.WritePort(0x378, 0x08));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("in use by ppdev0"), std::string::npos);
    EXPECT_EQ(road.emulated().requests(1, PPWDATA), 0);
    // Closing the other bus gives the port back.
    other.reset();
    EXPECT_FALSE(bus.claimed(0x378));
    EXPECT_EQ(holder(1), "none");
    EXPECT_TRUE(port.ClaimPort(0x378));
    EXPECT_TRUE(port.WritePort(0x378, 0x08));
    port.ReleaseParallelPort(0x378);
}

}  // namespace
