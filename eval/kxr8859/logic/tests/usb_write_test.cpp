#include <gtest/gtest.h>

#include <string>

#include "kxevalui/sim_fixture.h"
#include "kxr8859/write_register.h"

namespace {

using SimulatedBoard = kxeval::testing::SimulatedBoard;

// The USB road reaches the simulated mother board; once the link is down a
// write stays pending and a readback is reported as not reached.
TEST_F(SimulatedBoard, Kxr8859WordReachesTheUsbBoardAndALinkDownReadsNothing)
{
    ASSERT_TRUE(board_->openLink());
    board_->initialiseTarget();
    kxeval::ParallelPortBoard port(kx::parport::kKxr8859Board);
    kxr8853::Model model;
    kxr8859::Boards boards{kxr8859::kUsbEntry, board_.get(), &port};
    kxr8859::PortState state;

    model.display.captions[0] = {"0x7273F740", true};
    model.selector = 0;
    EXPECT_TRUE(kxr8859::writeRegister(model, boards, state).reached);
    EXPECT_FALSE(model.display.captions[0].pending);
    EXPECT_NE(simLog().find("0x11 args=[72 73 F7 40]"), std::string::npos) << simLog();
    // Nothing went to the port.
    EXPECT_TRUE(port_->chip().words().empty());

    sim_->disconnect();
    model.display.captions[0].pending = true;
    EXPECT_FALSE(kxr8859::writeRegister(model, boards, state).reached);
    EXPECT_TRUE(model.display.captions[0].pending);

    model.selector = kxeval::kSelectReadback;
    model.readbackWord = 77;
    const kxeval::WriteResult r = kxr8859::writeRegister(model, boards, state);
    EXPECT_TRUE(r.acted);
    EXPECT_FALSE(r.reached);
    EXPECT_FALSE(model.readbackReached);
    EXPECT_EQ(model.readbackWord, 0u);
}

}  // namespace
