// A simulated board attached in-process, fast transport timing, and a
// recorder for the library's boxes.
#ifndef NVRMAC_TEST_SIM_FIXTURE_H
#define NVRMAC_TEST_SIM_FIXTURE_H

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "NvrMacDll.h"
#include "boardsim/sim_board.h"
#include "kxtest/link_timing.h"
#include "qvusb/backend.h"

// Tests derive from OnSimBoard, which sets up timing, board and message hook before the test body
// and undoes them afterwards; boxes raised in between collect in the recorder.
struct Box {
    std::string text;
    std::string caption;
    unsigned style;
};

class BoxRecorder {
public:
    // Static, so `user` has to carry the recorder; each box is answered with OK.
    static int hook(void *user, const char *text, const char *caption, unsigned style) {
        auto *self = static_cast<BoxRecorder *>(user);
        std::lock_guard lock(self->m_);
        self->boxes_.push_back(Box{text, caption, style});
        return KX_IDOK;
    }
    // Copies under the lock, so the result stays valid while hook() appends more.
    std::vector<Box> boxes() const {
        std::lock_guard lock(m_);
        return boxes_;
    }

private:
    mutable std::mutex m_;
    std::vector<Box> boxes_;
};

struct OnSimBoard : ::testing::Test {
    OnSimBoard() {
        qvusb::setTiming(kxtest::linkTiming());
        boardsim::attach(board);
        rpc_set_message_hook(&BoxRecorder::hook, &recorder);
    }
    // Shutdown runs while board and hook are still in place; the hook must be cleared before
    // `recorder` is destroyed, or its pointer would dangle.
    ~OnSimBoard() override {
        rpc_shutdown();
        boardsim::detach();
        rpc_set_message_hook(nullptr, nullptr);
        qvusb::setTiming(qvusb::Timing{});
    }
    // A failed ASSERT leaves only connect(); the calling test carries on.
    void connect() { ASSERT_EQ(rpc_initialise_vb(), 1); }
    std::vector<Box> boxes() const { return recorder.boxes(); }

    std::shared_ptr<boardsim::SimBoard> board = std::make_shared<boardsim::SimBoard>();
    BoxRecorder recorder;
};

#endif
