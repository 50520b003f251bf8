// The process's scheduler as the host drives it: the loop on a thread of its
// own, tasks that make remote calls, a user interrupt from the board, and
// rpc_shutdown ending the loop for good.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "scheduler.h"
#include "sim_fixture.h"

using namespace std::chrono_literals;

namespace {

std::atomic<uint32_t> versionSeen{0};
std::atomic<int> handlerRuns{0};
std::atomic<int> commandRuns{0};

int32_t onUserInterrupt() {
    ++handlerRuns;
    return 0;
}
int16_t connectTask() {
    versionSeen = mac_get_sw_version();
    sched_set_user_event_handler(&onUserInterrupt);
    return 0;
}
int16_t commandTask() {
    ++commandRuns;
    return 10;
}

template <class Pred>
bool waitFor(Pred pred) {
    for (auto end = std::chrono::steady_clock::now() + kxtest::kHangGuard; std::chrono::steady_clock::now() < end;) {
        if (pred())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

std::atomic<int> idleRuns{0};
int16_t idleTask() {
    ++idleRuns;
    return 1;
}

// A client that starts the loop although rpc_initialise failed (no board) must
// still be able to end it with rpc_shutdown. The scenario runs in a process of
// its own: stopping the loop stops the process's scheduler for good. Defined
// ahead of the test below, which stops this process's scheduler.
TEST_F(OnSimBoard, ShutdownEndsALoopStartedAfterAFailedInitialise) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        board->setPresent(false);
        bool ok = rpc_initialise_vb() == 0;
        sched_initialise();
        ok = ok && sched_add_task(&idleTask, 1) == 0;
        std::atomic<bool> ended{false};
        std::thread loop([&] {
            sched_enter_main_loop();
            ended = true;
        });
        ok = ok && waitFor([] { return idleRuns.load() > 0; });
        ok = ok && rpc_shutdown() == 1;
        ok = ok && waitFor([&] { return ended.load(); });
        if (!ended) _exit(2);  // the loop is stuck; the thread cannot be joined
        loop.join();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    // Past the child's own two waits, so that a stuck loop is told as such.
    for (auto end = std::chrono::steady_clock::now() + 3 * kxtest::kHangGuard;
         waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(5ms);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFEXITED(status) && WEXITSTATUS(status) == 2 ? "the loop did not end" : "the scenario failed");
}

TEST_F(OnSimBoard, HostLoopServesTasksAndInterruptsUntilShutdown) {
    // A shutdown of a link that is not up leaves the scheduler alone.
    EXPECT_EQ(rpc_shutdown(), 1);
    EXPECT_TRUE(nvrmac::processScheduler().running());

    connect();
    board->setVersion(0x00020105);
    sched_initialise();
    ASSERT_EQ(sched_add_task(&connectTask, 1), 0);
    ASSERT_EQ(sched_add_task(&commandTask, 10), 0);
    std::thread loop(sched_enter_main_loop);

    ASSERT_TRUE(waitFor([] { return versionSeen.load() != 0; }));
    EXPECT_EQ(versionSeen, 0x00020105u);
    ASSERT_TRUE(waitFor([] { return commandRuns.load() >= 2; }));
    board->injectUserInterrupt();
    ASSERT_TRUE(waitFor([] { return handlerRuns.load() == 1; }));

    EXPECT_EQ(rpc_shutdown(), 1);
    loop.join();
    EXPECT_FALSE(nvrmac::processScheduler().running());
    EXPECT_TRUE(boxes().empty());

    // Reopened, remote calls work again, but the loop never runs again.
    connect();
    EXPECT_EQ(mac_get_sw_version(), 0x00020105u);
    const int before = commandRuns;
    sched_enter_main_loop();
    EXPECT_EQ(commandRuns, before);
}

}  // namespace
