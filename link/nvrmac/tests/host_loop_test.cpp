// The process's scheduler as the host drives it: the loop on a thread of its
// own, tasks that make remote calls, a user interrupt from the board, and
// rpc_shutdown ending the loop for good.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "scheduler.h"
#include "sim_fixture.h"

namespace {

// Each task and handler below tells the test what it did through this.
kxtest::Notice progress;
std::atomic<uint32_t> versionSeen{0};
std::atomic<int> handlerRuns{0};
std::atomic<int> commandRuns{0};

int32_t onUserInterrupt() {
    ++handlerRuns;
    progress.notify();
    return 0;
}
int16_t connectTask() {
    versionSeen = mac_get_sw_version();
    sched_set_user_event_handler(&onUserInterrupt);
    progress.notify();
    return 0;
}
int16_t commandTask() {
    ++commandRuns;
    progress.notify();
    return 10;
}

std::atomic<int> idleRuns{0};
int16_t idleTask() {
    ++idleRuns;
    progress.notify();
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
        // The scenario's hang guard: a loop that does not end, or anything
        // else that hangs, ends the process.
        alarm(static_cast<unsigned>(std::chrono::duration_cast<std::chrono::seconds>(kxtest::kHangGuard).count()));
        const auto step = [](bool ok, const char *what) {
            if (!ok) {
                std::fprintf(stderr, "scenario: %s\n", what);
                _exit(1);
            }
        };
        board->setPresent(false);
        step(rpc_initialise_vb() == 0, "rpc_initialise_vb() opened a link with no board");
        sched_initialise();
        step(sched_add_task(&idleTask, 1) == 0, "sched_add_task() refused the task");
        std::thread loop(sched_enter_main_loop);
        step(progress.waitFor([] { return idleRuns.load() > 0; }), "the loop ran no task");
        step(rpc_shutdown() == 1, "rpc_shutdown() did not return 1");
        loop.join();  // the hang guard ends a loop that does not end
        _exit(0);
    }
    int status = 0;
    pid_t waited;
    while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    ASSERT_EQ(waited, pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? "the scenario hung: the loop did not end"
                                                                : "the scenario failed");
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
    // However the test ends, the loop ends before its thread goes.
    struct EndLoop {
        std::thread &thread;
        ~EndLoop() {
            rpc_shutdown();
            if (thread.joinable())
                thread.join();
        }
    } endLoop{loop};

    ASSERT_TRUE(progress.waitFor([] { return versionSeen.load() != 0; }));
    EXPECT_EQ(versionSeen, 0x00020105u);
    ASSERT_TRUE(progress.waitFor([] { return commandRuns.load() >= 2; }));
    board->injectUserInterrupt();
    ASSERT_TRUE(progress.waitFor([] { return handlerRuns.load() == 1; }));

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
