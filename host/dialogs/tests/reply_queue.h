// Replies the scheduler thread would post to the window, delivered when a
// test says so, in the order they were queued.
#pragma once

#include <deque>
#include <functional>
#include <utility>

namespace hostdlg::test {

class ReplyQueue {
public:
    void push(std::function<void()> reply) { replies_.push_back(std::move(reply)); }
    void deliver()
    {
        while (!replies_.empty()) {
            auto reply = std::move(replies_.front());
            replies_.pop_front();
            reply();
        }
    }

private:
    std::deque<std::function<void()>> replies_;
};

}  // namespace hostdlg::test
