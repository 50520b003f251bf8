// The simulated mother board in this process, behind NvrMacDll and QvUsbComms,
// with transfer time-outs shortened so that failures end in milliseconds.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "boardsim/sim_board.h"
#include "kxeval/nvrmac_board.h"

namespace kxeval::testing {

class SimulatedBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        logPath_ = ::testing::TempDir() + "kxeval_sim_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
        std::remove(logPath_.c_str());
        sim_->setLogFile(logPath_);
        boardsim::attach(sim_);
        routeLinkMessages();
        saved_ = qvusb::timing();
        qvusb::Timing fast = saved_;
        fast.sendStep = std::chrono::milliseconds(2);
        fast.pollInterval = std::chrono::milliseconds(2);
        fast.endpointTimeout = std::chrono::milliseconds(20);
        qvusb::setTiming(fast);
    }
    void TearDown() override
    {
        boardsim::detach();
        qvusb::setTiming(saved_);
        std::remove(logPath_.c_str());
    }
    // What the simulated board logged (QVUSB_SIM_LOG's lines).
    std::string simLog() const
    {
        std::ifstream in(logPath_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::shared_ptr<boardsim::SimBoard> sim_ = std::make_shared<boardsim::SimBoard>();
    std::unique_ptr<IBoard> board_ = makeNvrMacBoard();
    std::string logPath_;
    qvusb::Timing saved_;
};

}  // namespace kxeval::testing
