/*
 * Runs the parallel-port board against a simulated bus with two ports and a chip on each. Words go
 * from board_ over the road's bus to the chips, which record what they received, while bus_
 * records each access. The tests compare both records, so they see which port a word reached and
 * which claims were made or given up on the way.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kx/sim_chip.h"
#include "kxeval/parport_board.h"
#include "port_road.h"

namespace {

using kx::parport::Access;
using kx::parport::ChipWord;
using kx::parport::SimulatedBus;
using kx::parport::SimulatedChip;

class ParallelPortBoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        // Without a usable road the test is skipped before the chips are attached.
        if (!kxtest::PortRoad::available(&why))
            GTEST_SKIP() << why;
        // Both ports get a chip, so a word sent to the wrong port is seen and not lost.
        bus_.attach(0x378, chip1_);
        bus_.attach(0x278, chip2_);
    }
    // The injected system version is not part of the fixture and would carry over into the next
    // test.
    void TearDown() override { kx::parport::injectOSVersion(std::nullopt); }

    // Keeps the order of the accesses, so a test can tell a claim before a release from the
    // reverse.
    std::vector<Access> claimsAndReleases() const
    {
        std::vector<Access> out;
        for (const Access& a : bus_.accesses())
            if (a.kind == Access::Claim || a.kind == Access::Release)
                out.push_back(a);
        return out;
    }

    // The ports and what reached them; the board reaches them by the road's
    // bus (built again for the ppdev road: link/parport/tests/port_road.h).
    SimulatedBus bus_{{0x378, 0x278}};
    std::shared_ptr<SimulatedChip> chip1_ = std::make_shared<SimulatedChip>();
    std::shared_ptr<SimulatedChip> chip2_ = std::make_shared<SimulatedChip>();
    // The road is built on bus_ and the board on the road's bus, so these members have to stay in
    // this order.
    kxtest::PortRoad road_{bus_};
    kxeval::ParallelPortBoard board_{kx::parport::kTransmitterBoard, 0x378, kx::parport::PortLayer(road_.bus())};
};

TEST_F(ParallelPortBoardTest, WordsReachTheChipOnThePortInUse)
{
    EXPECT_TRUE(board_.writeRegister(0x0020CF));
    EXPECT_TRUE(board_.writeRegister(0x81BD92));
    // Each record holds the number of bits shifted in and the word, so a lost or extra clock would
    // show as well.
    EXPECT_EQ(chip1_->words(), (std::vector<ChipWord>{{24, 0x0020CF}, {24, 0x81BD92}}));
    EXPECT_TRUE(chip1_->errors().empty());
    EXPECT_TRUE(chip2_->words().empty());
    // Nothing but the data register is touched.
    for (const Access& a : bus_.accesses()) {
        if (a.kind == Access::Out) {
            EXPECT_EQ(a.address, 0x378);
        }
    }
}

TEST_F(ParallelPortBoardTest, ClaimFollowsTheRuleAndAWriteThatDidNotReachSaysSo)
{
    // While the bus refuses, the claim fails with its message, and a write returns false with no
    // word at the chip.
    bus_.refuseClaims(true);
    const kx::parport::ClaimOutcome refused = board_.claim();
    EXPECT_FALSE(refused.setUp);
    EXPECT_EQ(refused.message, kx::parport::kClaimRefusedMessage);
    EXPECT_FALSE(board_.claimed());
    EXPECT_FALSE(board_.writeRegister(0x0020CF));
    EXPECT_TRUE(chip1_->words().empty());

    bus_.refuseClaims(false);
    EXPECT_TRUE(board_.openLink());
    EXPECT_TRUE(board_.claimed());
    EXPECT_TRUE(bus_.claimed(0x378));
    board_.closeLink();
    EXPECT_FALSE(bus_.claimed(0x378));
    // The refused attempt is not in the record: there is one claim and one release.
    EXPECT_EQ(claimsAndReleases(), (std::vector<Access>{{Access::Claim, 0x378, 0}, {Access::Release, 0x378, 0}}));

    // A system family that does not claim leaves the port as it is.
    bus_.clearAccesses();
    kx::parport::injectOSVersion(kx::parport::kOsWin98);
    // The board may be used although nothing was claimed, so claimed() stays false and the release
    // below does nothing.
    EXPECT_TRUE(board_.claim().setUp);
    EXPECT_FALSE(board_.claimed());
    board_.release();
    EXPECT_TRUE(claimsAndReleases().empty());
}

TEST_F(ParallelPortBoardTest, AMoveTakesTheClaimAlongOrChangesNothing)
{
    ASSERT_TRUE(board_.claim().claimed);
    bus_.clearAccesses();
    // No port at 0x3BC on this bus: the move is refused and the claim stays.
    EXPECT_FALSE(board_.moveTo(0x3BC));
    // A refused move must leave the address alone too, or later writes would go to a port that is
    // not there.
    EXPECT_EQ(board_.dataAddress(), 0x378);
    EXPECT_TRUE(bus_.claimed(0x378));

    EXPECT_TRUE(board_.moveTo(0x278));
    EXPECT_EQ(board_.dataAddress(), 0x278);
    EXPECT_TRUE(bus_.claimed(0x278));
    EXPECT_FALSE(bus_.claimed(0x378));
    // Writes follow the move at once: the word reaches the second chip alone.
    ASSERT_TRUE(board_.writeRegister(0x102000));
    EXPECT_EQ(chip2_->words(), (std::vector<ChipWord>{{24, 0x102000}}));
    EXPECT_TRUE(chip1_->words().empty());
    // The release applies to the port now in use, 0x278, not to the one first claimed.
    board_.release();
    EXPECT_FALSE(bus_.claimed(0x278));
}

TEST_F(ParallelPortBoardTest, AnUnclaimedBoardMovesWithoutClaiming)
{
    EXPECT_TRUE(board_.moveTo(0x278));
    // Without a claim to take along, the move only changes the address for later writes.
    EXPECT_TRUE(claimsAndReleases().empty());
    ASSERT_TRUE(board_.writeRegister(0x0020CF));
    EXPECT_EQ(chip2_->words(), (std::vector<ChipWord>{{24, 0x0020CF}}));
}

}  // namespace
