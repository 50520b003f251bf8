// A random user's run of a program: a folder of the run's own as the working
// directory (for the files the user saves and loads), the simulated mother
// board behind NvrMacDll with transfer time-outs shortened so that injected
// failures end in milliseconds, and printing that never opens a dialog.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "boardsim/sim_board.h"
#include "kxeval/nvrmac_board.h"
#include "kxevalui/PrintThisForm.h"

namespace kxeval::testing {

class MonkeyRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace std::chrono_literals;
        char dir[] = "/tmp/kxeval-monkey-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        dir_ = dir;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        boardsim::attach(sim_);
        saved_ = qvusb::timing();
        qvusb::Timing fast = saved_;
        fast.sendStep = 2ms;
        fast.pollInterval = 2ms;
        fast.endpointTimeout = 20ms;
        qvusb::setTiming(fast);
        setPrintHooks({[] { return false; }, {}});
    }
    void TearDown() override
    {
        setPrintHooks({});
        boardsim::detach();
        qvusb::setTiming(saved_);
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    std::shared_ptr<boardsim::SimBoard> sim_ = std::make_shared<boardsim::SimBoard>();
    std::unique_ptr<IBoard> board_ = makeNvrMacBoard();
    qvusb::Timing saved_;
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

}  // namespace kxeval::testing
