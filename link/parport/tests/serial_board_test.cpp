// The board serial protocols on the simulated port, with the simulated chip
// decoding what they send; built again for the ppdev road (port_road.h).
#include <gtest/gtest.h>

#include <string>

#include "kx/serial_board.h"
#include "kx/sim_chip.h"
#include "port_road.h"

using namespace kx::parport;

namespace {

// The data-register bytes of one word, built from its bits as text so the
// expectation does not share the code under test: groups of three per bit.
std::vector<uint8_t> groups(const std::string &bits, uint8_t idle) {
    std::vector<uint8_t> v;
    for (char c : bits) {
        if (c == ' ')
            continue;
        const auto d = static_cast<uint8_t>(idle + (c == '1' ? 2 : 0));
        v.insert(v.end(), {d, static_cast<uint8_t>(d + 1), d});
    }
    return v;
}

struct OnSimulatedPort : ::testing::Test {
    OnSimulatedPort() { bus.attach(0x378, chip); }
    void SetUp() override {
        std::string why;
        if (!kxtest::PortRoad::available(&why))
            GTEST_SKIP() << why;
    }

    std::vector<uint8_t> dataWrites(uint16_t base = 0x378) const {
        std::vector<uint8_t> v;
        for (const Access &a : bus.accesses())
            if (a.kind == Access::Out && a.address == base)
                v.push_back(a.value);
        return v;
    }
    size_t count(Access::Kind kind) const {
        size_t n = 0;
        for (const Access &a : bus.accesses())
            n += a.kind == kind;
        return n;
    }

    // The ports and what reached them; the code under test reaches them by
    // the road's bus.
    SimulatedBus bus{{0x378, 0x278}};
    std::shared_ptr<SimulatedChip> chip = std::make_shared<SimulatedChip>();
    kxtest::PortRoad road{bus};
    PortLayer port{road.bus()};
    SerialBoard kxr8859{port, 0x378, kKxr8859Board};
    SerialBoard transmitter{port, 0x378, kTransmitterBoard};
};

TEST_F(OnSimulatedPort, Kxr8859WordGoesOutMostSignificantBitFirstAndIsLatched) {
    ASSERT_TRUE(kxr8859.writeWord(0x7273F740));

    std::vector<uint8_t> expected{0x08};
    const auto bits = groups("0111 0010 0111 0011 1111 0111 0100 0000", 0x08);
    expected.insert(expected.end(), bits.begin(), bits.end());
    expected.insert(expected.end(), {0x08, 0x0C, 0x08, 0x08});
    EXPECT_EQ(dataWrites(), expected);
    EXPECT_EQ(expected.size(), 101u);
    EXPECT_EQ(chip->words(), (std::vector<ChipWord>{{32, 0x7273F740}}));
    EXPECT_EQ(chip->transceiverRegister(0), 0x7273F740u);
    EXPECT_TRUE(chip->errors().empty());
    EXPECT_EQ(portCaption(0x7273F740), "0x7273F740");
}

TEST_F(OnSimulatedPort, EveryWordReachesItsRegisterWhole) {
    // Consecutive transfers of both widths, with readbacks between them: the
    // chip must see each word on its own.
    const struct {
        uint32_t word;
        const char *caption;
    } cases[] = {
        {0x7273F740, "0x7273F740"}, {12, "0x0000C"}, {0x8000000D, "0x8000000D"},
        {0xFFFFFFF9, "0xFFFFFFF9"}, {0x0000AA2A, "0x0AA2A"}, {0x00010001, "0x10001"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(kxr8859.writeWord(c.word)) << c.caption;
        EXPECT_EQ(chip->transceiverRegister(static_cast<int>(c.word & 0xF)), c.word) << c.caption;
        EXPECT_EQ(portCaption(c.word), c.caption);
        EXPECT_EQ(kxr8859.readback(0x01C7).word, 0x2506) << "after " << c.caption;
    }
    ASSERT_TRUE(transmitter.writeWord(0x0020CF));
    ASSERT_TRUE(transmitter.writeWord(0xAB123456));  // bits 24-31 are not sent
    EXPECT_EQ(chip->transmitterRegister(3), 0x0020CFu);
    EXPECT_EQ(chip->transmitterRegister(2), 0x123456u);
    EXPECT_TRUE(chip->errors().empty());
}

TEST_F(OnSimulatedPort, ReadbackRequestIsAnsweredBitByBitAndEndsIdle) {
    bus.setStatus(0x378, 0x6F);  // the chip owns bit 4; the other lines stay
    const ReadbackResult r = kxr8859.readback(0x01C7);
    EXPECT_TRUE(r.reached);
    EXPECT_EQ(r.word, 0x2506);

    const auto writes = dataWrites();
    // The slices below need the whole sequence: a short one fails here.
    ASSERT_EQ(writes.size(), 106u);
    EXPECT_EQ(count(Access::In), 32u);
    // The request's 16 bits, then the latch with latch enable left high.
    std::vector<uint8_t> head{0x08};
    const auto bits = groups("0000 0001 1100 0111", 0x08);
    head.insert(head.end(), bits.begin(), bits.end());
    head.insert(head.end(), {0x08, 0x0C, 0x0C, 0x0D, 0x0C});
    EXPECT_EQ(std::vector<uint8_t>(writes.begin(), writes.begin() + 54), head);
    EXPECT_EQ(std::vector<uint8_t>(writes.end() - 4, writes.end()), (std::vector<uint8_t>{0x0C, 0x0D, 0x0C, 0x08}));
    EXPECT_EQ(bus.dataLatch(0x378), 0x08);  // latch enable low again
    ASSERT_FALSE(chip->words().empty()) << "the chip saw no word";
    EXPECT_EQ(chip->words().back(), (ChipWord{16, 0x01C7}));
    EXPECT_EQ(bus.in(0x379), 0x6F);

    // Any answer the model holds comes back exactly, every bit position.
    for (uint16_t answer : {uint16_t{0xFFFF}, uint16_t{0x0001}, uint16_t{0x8000}, uint16_t{0xA55A}}) {
        chip->model().set(ReadbackModel::kRssiRequest, answer);
        EXPECT_EQ(kxr8859.readback(0x0147).word, answer);
    }
    EXPECT_TRUE(chip->errors().empty());
}

TEST_F(OnSimulatedPort, TransmitterWordIsTwentyFourBitsWithItsOwnIdleAndTail) {
    ASSERT_TRUE(transmitter.writeWord(0x0020CF));
    std::vector<uint8_t> expected{0x18};
    const auto bits = groups("0000 0000 0010 0000 1100 1111", 0x18);
    expected.insert(expected.end(), bits.begin(), bits.end());
    expected.insert(expected.end(), {0x18, 0x1C, 0x18});
    EXPECT_EQ(dataWrites(), expected);
    EXPECT_EQ(expected.size(), 76u);
    EXPECT_EQ(chip->words(), (std::vector<ChipWord>{{24, 0x0020CF}}));
}

TEST_F(OnSimulatedPort, WithClaimsRefusedNothingReachesThePortOrTheChip) {
    bus.out(0x378, 0x08);
    bus.clearAccesses();
    bus.refuseClaims(true);
    EXPECT_FALSE(kxr8859.writeWord(0x7273F740));
    EXPECT_FALSE(transmitter.writeWord(0x0020CF));
    const ReadbackResult r = kxr8859.readback(0x01C7);
    EXPECT_FALSE(r.reached);
    EXPECT_EQ(r.word, 0);
    EXPECT_FALSE(kxr8859.setUpControlRegister());
    EXPECT_TRUE(bus.accesses().empty());
    EXPECT_TRUE(chip->words().empty());
    EXPECT_EQ(bus.dataLatch(0x378), 0x08);

    // A claim made before the refusal still holds.
    bus.refuseClaims(false);
    ASSERT_TRUE(port.ClaimPort(0x378));
    bus.refuseClaims(true);
    EXPECT_TRUE(kxr8859.writeWord(0x7273F740));
    EXPECT_EQ(chip->transceiverRegister(0), 0x7273F740u);
}

TEST_F(OnSimulatedPort, TransferStopsAtTheFirstByteThatDidNotArrive) {
    // 97 shift writes, then 0x08 and the latch-enable byte: up to 98 the
    // chip must not latch anything.
    for (int budget : {0, 1, 50, 97, 98}) {
        PortLayer layer(road.failingAfter(budget));
        SerialBoard board(layer, 0x378, kKxr8859Board);
        auto fresh = std::make_shared<SimulatedChip>();
        bus.attach(0x378, fresh);
        bus.clearAccesses();
        EXPECT_FALSE(board.writeWord(0x7273F740)) << budget;
        EXPECT_EQ(dataWrites().size(), static_cast<size_t>(budget));
        EXPECT_TRUE(fresh->words().empty()) << "no latch after a partial word, budget " << budget;
    }
    for (int budget : {10, 51, 60, 105}) {
        PortLayer layer(road.failingAfter(budget));
        SerialBoard board(layer, 0x378, kKxr8859Board);
        const ReadbackResult r = board.readback(0x01C7);
        EXPECT_FALSE(r.reached) << budget;
        EXPECT_EQ(r.word, 0) << budget;
    }
}

TEST_F(OnSimulatedPort, ControlSetUpClearsStrobeAutoFeedSelectInAndDirection) {
    for (auto [before, after] : {std::pair{0xFF, 0xD4}, std::pair{0x2C, 0x04}, std::pair{0x0C, 0x04},
                                 std::pair{0x00, 0x00}, std::pair{0xD4, 0xD4}}) {
        bus.out(0x37A, static_cast<uint8_t>(before));
        bus.clearAccesses();
        EXPECT_TRUE(kxr8859.setUpControlRegister());
        EXPECT_EQ(bus.controlRegister(0x378), after) << before;
        std::vector<Access> seen;
        for (const Access &a : bus.accesses())
            if (a.kind == Access::In || a.kind == Access::Out)
                seen.push_back(a);
        if (!kxtest::kPpdevRoad) {
            EXPECT_EQ(seen, (std::vector<Access>{{Access::In, 0x37A, static_cast<uint8_t>(before)},
                                                      {Access::Out, 0x37A, static_cast<uint8_t>(after)}}));
            continue;
        }
        // ppdev sets the four lines and the direction by requests of their
        // own, and a request that changes nothing does not reach the wire:
        // the register is read once and only written.
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), (Access{Access::In, 0x37A, static_cast<uint8_t>(before)}));
        for (size_t i = 1; i < seen.size(); ++i)
            EXPECT_EQ(seen[i].kind, Access::Out) << before;
        EXPECT_EQ(seen.size() > 1, before != after) << before;
    }
}

TEST_F(OnSimulatedPort, BoardOnAnotherPortIsClaimedAndWrittenThere) {
    auto second = std::make_shared<SimulatedChip>();
    bus.attach(0x278, second);
    transmitter.setDataAddress(0x278);
    const ClaimOutcome c = claimForBoard(port, transmitter.dataAddress());
    EXPECT_TRUE(c.claimed);
    EXPECT_TRUE(bus.claimed(0x278));
    EXPECT_FALSE(bus.claimed(0x378));
    ASSERT_TRUE(transmitter.writeWord(0x0020CF));
    EXPECT_EQ(second->transmitterRegister(3), 0x0020CFu);
    EXPECT_TRUE(chip->words().empty());
    port.ReleaseParallelPort(0x278);
    EXPECT_FALSE(bus.claimed(0x278));
}

}  // namespace
