// Waiting in tests: for what another thread does, never for a length of time.
// The one limit a wait has is the hang guard, which turns a hang into a failure.
// For every test program (kx_test_main puts this folder on its include path),
// with or without the link.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kxtest {

// How long a test waits for what must happen before it gives up. Never reached
// unless the code is at fault, whatever the load: no test passes or fails by
// what the clock read.
inline constexpr std::chrono::milliseconds kHangGuard = std::chrono::seconds(30);

// What other threads change and a test waits for. A thread that changes the
// state either does it inside with() or calls notify() after it; each wait
// looks at its condition again at every notice.
class Notice {
public:
    void notify() {
        // Taking the lock orders the notice after a waiter's look at its
        // condition: the waiter either saw the change or is already waiting.
        { std::lock_guard lock(m_); }
        cv_.notify_all();
    }
    // Runs f under the lock (to change or read state that the lock guards),
    // then wakes the waiters; returns what f returns.
    template <class F>
    auto with(F f) {
        struct Wake {
            std::condition_variable &cv;
            ~Wake() { cv.notify_all(); }
        } wake{cv_};
        std::lock_guard lock(m_);
        return f();
    }
    // Whether cond came true before the hang guard ran out.
    template <class Cond>
    bool waitFor(Cond cond, std::chrono::milliseconds guard = kHangGuard) {
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, guard, cond);
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
};

// Polls cond every millisecond until it holds, or until the hang guard ran
// out: for a state that nothing announces (a count kept by the code under
// test). Never a window for something to happen in.
template <class Cond>
bool eventually(Cond cond, std::chrono::milliseconds guard = kHangGuard) {
    const auto end = std::chrono::steady_clock::now() + guard;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace kxtest
