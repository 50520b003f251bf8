// The host-side cooperative scheduler behind the sched_* exports.
#ifndef NVRMAC_SCHEDULER_H
#define NVRMAC_SCHEDULER_H

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "NvrMacDll.h"

namespace nvrmac {

// The loop's wake-up (auto-reset) and interrupt (manual-reset) signals. They
// live in this process only: named kernel events let one process wake
// another's loop.
class LoopSignals {
public:
    enum class Woken { Timeout, WakeUp, Interrupt };

    void setWakeUp();
    void setInterrupt();
    bool interruptPending() const;
    void resetInterrupt();
    void clear();
    // Waits at most one tick for either signal; a wake-up is consumed by the
    // wait, an interrupt stays pending.
    Woken waitTick(std::chrono::nanoseconds tick);

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool wakeUp_ = false;
    bool interrupt_ = false;
};

class Scheduler {
public:
    static constexpr int kSlots = 4;
    static constexpr int16_t kIdleTicks = 0x7FFF;

    // listen(true) asks the transport to deliver user interrupts to this
    // scheduler, listen(false) to stop; called with false before the handler
    // changes so that no interrupt is signalled half way.
    using InterruptListener = std::function<void(bool listen)>;

    explicit Scheduler(std::chrono::nanoseconds tick = std::chrono::milliseconds(10),
                       InterruptListener listener = {});

    int32_t addTask(sched_task_t task, int16_t delay);
    void purgeTask(sched_task_t task);
    void enterMainLoop();
    void initialise();
    void setUserEventHandler(sched_user_event_handler_t handler);

    // From the transport's polling thread.
    void signalUserInterrupt() { signals_.setInterrupt(); }
    // Clears the running flag for good; the loop ends at its next check.
    void clearRunning() { running_.store(false); }
    // Wakes a sleeping loop.
    void wakeUp() { signals_.setWakeUp(); }

    int16_t sleepForNTicks(int16_t ticks);

    bool running() const { return running_.load(); }
    // Whether a thread is inside enterMainLoop now.
    bool looping() const { return loopers_.load() > 0; }
    // Wait time-outs counted since construction: the scheduler's clock.
    uint64_t ticksCounted() const { return ticks_.load(); }
    bool holds(sched_task_t task) const;
    int16_t countdownOf(sched_task_t task) const;

private:
    struct Slot {
        sched_task_t task = nullptr;
        int16_t countdown = 0;
    };
    int findSlot(sched_task_t task) const;  // caller holds tableM_
    void storeCountdown(int slot, sched_task_t task, int16_t countdown);

    const std::chrono::nanoseconds tick_;
    InterruptListener listener_;
    LoopSignals signals_;
    std::atomic<bool> running_{true};
    std::atomic<int> loopers_{0};
    std::atomic<uint64_t> ticks_{0};
    std::atomic<sched_user_event_handler_t> handler_{nullptr};
    mutable std::mutex tableM_;
    std::array<Slot, kSlots> slots_{};
};

// The one scheduler of the process, which the exports drive.
Scheduler &processScheduler();

}  // namespace nvrmac

#endif
