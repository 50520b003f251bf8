// The host-side scheduler, driven through its own instances with a fast tick
// (a tick is a wait time-out, counted, not measured).
#include "scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "kxtest/hang_guard.h"

using namespace std::chrono_literals;
using nvrmac::Scheduler;

namespace {

// Tasks are plain C function pointers, so they reach the test through these.
Scheduler *g = nullptr;
std::vector<std::pair<char, uint64_t>> runs;  // task name, tick count at its run
int stopAfterRuns = 0;

void record(char name) {
    runs.emplace_back(name, g->ticksCounted());
    if (stopAfterRuns > 0 && static_cast<int>(runs.size()) >= stopAfterRuns)
        g->clearRunning();
}

int16_t every10() { record('A'); return 10; }
int16_t every3() { record('B'); return 3; }
int16_t always() { record('N'); return -1; }
int16_t once() { record('O'); return 0; }
int16_t five() { record('F'); return 5; }
int16_t selfPurging() { record('P'); g->purgeTask(&selfPurging); return 7; }
int16_t stopper() { record('S'); g->clearRunning(); return 1; }
int16_t spare1() { return 1; }
int16_t spare2() { return 1; }
int16_t spare3() { return 1; }
int16_t spare4() { return 1; }

std::atomic<int> handlerCalls{0};
std::atomic<int> handlerResult{0};
int32_t handler() {
    ++handlerCalls;
    if (stopAfterRuns < 0 && handlerCalls >= -stopAfterRuns)
        g->clearRunning();
    return handlerResult;
}

struct SchedulerTest : ::testing::Test {
    explicit SchedulerTest(std::chrono::nanoseconds tick = 0ns)
        : sched(tick, [this](bool listen) { listens.push_back(listen); }) {
        g = &sched;
        runs.clear();
        stopAfterRuns = 0;
        handlerCalls = 0;
        handlerResult = 0;
        sched.initialise();
    }
    std::string names() const {
        std::string s;
        for (auto &r : runs)
            s += r.first;
        return s;
    }
    std::vector<uint64_t> ticksOf(char name) const {
        std::vector<uint64_t> t;
        for (auto &r : runs)
            if (r.first == name)
                t.push_back(r.second);
        return t;
    }
    std::vector<bool> listens;
    Scheduler sched;
};

TEST_F(SchedulerTest, TasksRunWhenTheirCountdownOfTicksRunsOut) {
    ASSERT_EQ(sched.addTask(&every10, 1), 0);
    ASSERT_EQ(sched.addTask(&every3, 2), 0);
    stopAfterRuns = 12;
    sched.enterMainLoop();
    EXPECT_EQ(ticksOf('A'), (std::vector<uint64_t>{1, 11, 21}));
    EXPECT_EQ(ticksOf('B'), (std::vector<uint64_t>{2, 5, 8, 11, 14, 17, 20, 23, 26}));
    // Slots run in table order within one pass: at tick 11 A before B.
    EXPECT_EQ(names().substr(0, 6), "ABBBAB");
}

TEST_F(SchedulerTest, NegativeResultRunsAtEveryPassWithoutSleeping) {
    ASSERT_EQ(sched.addTask(&always, 3), 0);
    stopAfterRuns = 5;
    sched.enterMainLoop();
    EXPECT_EQ(ticksOf('N'), (std::vector<uint64_t>{3, 3, 3, 3, 3}));
}

TEST_F(SchedulerTest, FullTableRefusesAFifthTaskAndStillUpdatesAKnownOne) {
    for (sched_task_t t : {&spare1, &spare2, &spare3, &spare4})
        ASSERT_EQ(sched.addTask(t, 4), 0);
    EXPECT_EQ(sched.addTask(&every10, 4), 1);
    EXPECT_FALSE(sched.holds(&every10));
    EXPECT_EQ(sched.addTask(&spare3, 9), 0);
    EXPECT_EQ(sched.countdownOf(&spare3), 9);
    EXPECT_EQ(sched.addTask(nullptr, 0), 1);
    sched.purgeTask(&spare2);
    EXPECT_EQ(sched.addTask(&every10, 4), 0);
    EXPECT_TRUE(sched.holds(&every10));
}

struct DelayZeroCase {
    const char *what;
    bool alreadyInTable;
    sched_task_t task;
    bool keptAfterAdd;
    int16_t countdownAfterAdd;
};

class DelayZero : public SchedulerTest, public ::testing::WithParamInterface<DelayZeroCase> {};

TEST_P(DelayZero, RunsAtOnceOnTheCallersThread) {
    const DelayZeroCase &c = GetParam();
    if (c.alreadyInTable) {
        ASSERT_EQ(sched.addTask(c.task, 50), 0);
    }
    ASSERT_EQ(sched.addTask(c.task, 0), 0);
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_EQ(sched.holds(c.task), c.keptAfterAdd);
    if (c.keptAfterAdd) {
        EXPECT_EQ(sched.countdownOf(c.task), c.countdownAfterAdd);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DelayZero,
    ::testing::Values(DelayZeroCase{"new task returning 0 is not kept", false, &once, false, 0},
                      DelayZeroCase{"new task returning 5 is kept", false, &five, true, 5},
                      DelayZeroCase{"known task returning 0 stays", true, &once, true, 0},
                      DelayZeroCase{"known task returning 5 counts 5", true, &five, true, 5}),
    [](const auto &param) { return std::to_string(param.index); });

TEST_F(SchedulerTest, KnownTaskKeptByDelayZeroRunsOnceMoreThenGoes) {
    ASSERT_EQ(sched.addTask(&once, 50), 0);
    ASSERT_EQ(sched.addTask(&once, 0), 0);
    ASSERT_EQ(sched.addTask(&every10, 25), 0);
    stopAfterRuns = 3;
    sched.enterMainLoop();
    // Second run of O at the first pass (no tick), then only A remains.
    EXPECT_EQ(names(), "OOA");
    EXPECT_EQ(ticksOf('O'), (std::vector<uint64_t>{0, 0}));
    EXPECT_FALSE(sched.holds(&once));
}

TEST_F(SchedulerTest, PurgedTasksStayPurged) {
    ASSERT_EQ(sched.addTask(&selfPurging, 1), 0);
    ASSERT_EQ(sched.addTask(&once, 2), 0);
    ASSERT_EQ(sched.addTask(&every10, 4), 0);
    stopAfterRuns = 4;
    sched.enterMainLoop();
    // A task that purges itself and returns nonzero is not brought back, and
    // one that returns 0 is removed.
    EXPECT_EQ(names(), "POAA");
    EXPECT_FALSE(sched.holds(&selfPurging));
    EXPECT_FALSE(sched.holds(&once));
    sched.purgeTask(&spare1);  // not in the table: harmless
    EXPECT_TRUE(sched.holds(&every10));
}

int16_t stopWithInterrupt() {
    record('S');
    g->signalUserInterrupt();
    g->clearRunning();
    return 1;
}

TEST_F(SchedulerTest, StopInsideATaskSkipsTheRestAndDoesNotSleep) {
    ASSERT_EQ(sched.addTask(&stopWithInterrupt, 1), 0);
    ASSERT_EQ(sched.addTask(&every3, 1), 0);
    sched.setUserEventHandler(&handler);
    sched.enterMainLoop();
    EXPECT_EQ(names(), "S");
    EXPECT_EQ(handlerCalls, 1);  // a pending interrupt is served once more
    EXPECT_EQ(sched.ticksCounted(), 1u);
    // The running flag stays clear: the loop never runs again.
    sched.enterMainLoop();
    EXPECT_EQ(names(), "S");
}

int16_t raisesInterrupt() {
    record('I');
    g->signalUserInterrupt();
    return 2;
}

TEST_F(SchedulerTest, InterruptDuringATaskIsServedOnceInThatPass) {
    sched.setUserEventHandler(&handler);
    ASSERT_EQ(sched.addTask(&raisesInterrupt, 1), 0);
    ASSERT_EQ(sched.addTask(&every10, 1), 0);
    stopAfterRuns = 4;
    sched.enterMainLoop();
    // I and A at tick 1, the handler once in that pass after both tasks,
    // then I again at ticks 3 and 5: each interrupt is served once and does
    // not cut the next sleep short.
    EXPECT_EQ(names(), "IAII");
    EXPECT_EQ(ticksOf('I'), (std::vector<uint64_t>{1, 3, 5}));
    EXPECT_EQ(handlerCalls, 3);
}

TEST_F(SchedulerTest, NonzeroHandlerResultKeepsTheInterruptPending) {
    sched.setUserEventHandler(&handler);
    handlerResult = 1;
    stopAfterRuns = -4;  // the handler stops the loop at its fourth call
    sched.signalUserInterrupt();
    sched.enterMainLoop();
    EXPECT_EQ(handlerCalls, 4);
    EXPECT_EQ(sched.ticksCounted(), 0u);  // passes without sleeping
}

TEST_F(SchedulerTest, HandlerChangesListenAroundTheSwap) {
    sched.setUserEventHandler(&handler);
    EXPECT_EQ(listens, (std::vector<bool>{false, true}));
    sched.setUserEventHandler(nullptr);
    EXPECT_EQ(listens, (std::vector<bool>{false, true, false}));
    // The stored handler still serves an interrupt that is already pending.
    sched.signalUserInterrupt();
    ASSERT_EQ(sched.addTask(&stopper, 1), 0);
    sched.enterMainLoop();
    EXPECT_EQ(handlerCalls, 1);
}

TEST_F(SchedulerTest, InterruptWithNoHandlerIsDropped) {
    sched.signalUserInterrupt();
    ASSERT_EQ(sched.addTask(&every3, 1), 0);
    stopAfterRuns = 2;
    sched.enterMainLoop();
    EXPECT_EQ(ticksOf('B'), (std::vector<uint64_t>{1, 4}));  // no pass cut short
}

TEST_F(SchedulerTest, SleepOfNothingReturnsAtOnce) {
    EXPECT_EQ(sched.sleepForNTicks(0), 0);
    EXPECT_EQ(sched.sleepForNTicks(-5), 0);
    EXPECT_EQ(sched.sleepForNTicks(3), 3);
    EXPECT_EQ(sched.ticksCounted(), 3u);
}

// Real 10-ms ticks: the loop must be woken, not reach the end of its 32767.
struct SchedulerWakeTest : SchedulerTest {
    SchedulerWakeTest() : SchedulerTest(10ms) {}
    void runLoopAndWake(const std::function<void()> &wake) {
        kxtest::Notice loopEnd;
        std::atomic<bool> returned{false};
        std::thread loop([&] {
            sched.enterMainLoop();
            returned = true;
            loopEnd.notify();
        });
        // Asleep once it has counted wait time-outs; nothing announces a tick.
        EXPECT_TRUE(kxtest::eventually([&] { return sched.ticksCounted() >= 2; }));
        wake();
        // A tick whose time-out came just before the wake may still be
        // counted after this; a loop that heeds the wake counts no other.
        const uint64_t atWake = sched.ticksCounted();
        const bool ended = loopEnd.waitFor([&] { return returned.load(); });
        EXPECT_TRUE(ended) << "the loop slept on";
        if (!ended) {
            // Any way out of the sleep, so that the thread can be joined.
            sched.clearRunning();
            sched.wakeUp();
            sched.signalUserInterrupt();
        }
        loop.join();
        EXPECT_LE(sched.ticksCounted() - atWake, 1u) << "the loop slept on after the wake";
    }
};

TEST_F(SchedulerWakeTest, ShutdownWakesAnIdleLoopWithinOneWait) {
    runLoopAndWake([&] {
        sched.clearRunning();
        sched.wakeUp();
    });
    EXPECT_FALSE(sched.running());
}

TEST_F(SchedulerWakeTest, UserInterruptWakesAnIdleLoop) {
    sched.setUserEventHandler(&handler);
    stopAfterRuns = -1;  // the handler ends the loop
    runLoopAndWake([&] { sched.signalUserInterrupt(); });
    EXPECT_EQ(handlerCalls, 1);
}

}  // namespace
