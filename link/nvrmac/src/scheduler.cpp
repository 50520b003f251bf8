/*
 * Runs a small table of cooperative tasks on the thread that enters the main loop, while other
 * threads reach it through two flags with their own mutex and condition variable. Each pass runs
 * the due tasks, serves a pending interrupt, sleeps for the smallest countdown and subtracts the
 * ticks slept. Tasks and the event handler run with no lock held, so they may call back into the
 * scheduler. To stop the loop, clear the running flag before raising the wake-up, or the loop may
 * go back to sleep.
 */
#include "scheduler.h"

namespace nvrmac {

void LoopSignals::setWakeUp() {
    {
        std::lock_guard lock(m_);
        wakeUp_ = true;
    }
    cv_.notify_all();
}

void LoopSignals::setInterrupt() {
    {
        std::lock_guard lock(m_);
        interrupt_ = true;
    }
    cv_.notify_all();
}

bool LoopSignals::interruptPending() const {
    std::lock_guard lock(m_);
    return interrupt_;
}

void LoopSignals::resetInterrupt() {
    std::lock_guard lock(m_);
    interrupt_ = false;
}

void LoopSignals::clear() {
    std::lock_guard lock(m_);
    wakeUp_ = false;
    interrupt_ = false;
}

// A flag set before the wait ends it at once. The wake-up is consumed here, but the interrupt
// stays set because the main loop still has to find it pending.
LoopSignals::Woken LoopSignals::waitTick(std::chrono::nanoseconds tick) {
    std::unique_lock lock(m_);
    if (!cv_.wait_for(lock, tick, [this] { return wakeUp_ || interrupt_; }))
        return Woken::Timeout;
    if (wakeUp_) {
        wakeUp_ = false;
        return Woken::WakeUp;
    }
    return Woken::Interrupt;
}

Scheduler::Scheduler(std::chrono::nanoseconds tick, InterruptListener listener)
    : tick_(tick), listener_(std::move(listener)) {}

int Scheduler::findSlot(sched_task_t task) const {
    for (int i = 0; i < kSlots; ++i)
        if (slots_[static_cast<size_t>(i)].task == task)
            return i;
    return -1;
}

void Scheduler::storeCountdown(int slot, sched_task_t task, int16_t countdown) {
    std::lock_guard lock(tableM_);
    // The task may have purged itself (or been replaced) while it ran.
    Slot &s = slots_[static_cast<size_t>(slot)];
    if (s.task == task)
        s.countdown = countdown;
}

int32_t Scheduler::addTask(sched_task_t task, int16_t delay) {
    // A null task would match an empty slot and then be called.
    if (!task)
        return 1;
    int slot;
    bool found;
    {
        std::lock_guard lock(tableM_);
        slot = findSlot(task);
        found = slot >= 0;
        if (!found) {
            slot = findSlot(nullptr);
            if (slot < 0)
                return 1;
            // The slot is taken before the first run, so that the task can purge itself and its
            // returned countdown has a place to go.
            slots_[static_cast<size_t>(slot)] = Slot{task, 0};
        }
        if (delay != 0)
            slots_[static_cast<size_t>(slot)].countdown = delay;
    }
    if (delay != 0)
        return 0;
    // Runs on the caller's thread, outside the table lock: the task may add
    // or purge tasks itself.
    const int16_t countdown = task();
    storeCountdown(slot, task, countdown);
    // A task already in the table stays even when its immediate run returns
    // 0; it runs again at the next pass.
    if (!found && countdown == 0)
        purgeTask(task);
    return 0;
}

void Scheduler::purgeTask(sched_task_t task) {
    std::lock_guard lock(tableM_);
    for (Slot &s : slots_)
        if (s.task == task)
            s = Slot{};
}

bool Scheduler::holds(sched_task_t task) const {
    std::lock_guard lock(tableM_);
    // A null task would otherwise match an empty slot.
    return task && findSlot(task) >= 0;
}

int16_t Scheduler::countdownOf(sched_task_t task) const {
    std::lock_guard lock(tableM_);
    const int slot = findSlot(task);
    // 0 means either absent or due; holds() tells them apart.
    return slot < 0 ? int16_t{0} : slots_[static_cast<size_t>(slot)].countdown;
}

void Scheduler::initialise() {
    {
        std::lock_guard lock(tableM_);
        slots_.fill(Slot{});
    }
    signals_.clear();
}

void Scheduler::setUserEventHandler(sched_user_event_handler_t handler) {
    if (listener_)
        listener_(false);
    if (!handler)
        return;
    // Stored before listening starts, so that the first interrupt finds the new handler.
    handler_.store(handler);
    if (listener_)
        listener_(true);
}

// Counts only full ticks: if a signal arrives during the third of 5, the result is 2. Zero or
// negative ticks return 0 without waiting.
int16_t Scheduler::sleepForNTicks(int16_t ticks) {
    int16_t slept = 0;
    while (slept < ticks) {
        if (signals_.waitTick(tick_) != LoopSignals::Woken::Timeout)
            break;
        ++slept;
        ticks_.fetch_add(1);
    }
    return slept;
}

void Scheduler::enterMainLoop() {
    struct Looping {
        std::atomic<int> &n;
        explicit Looping(std::atomic<int> &count) : n(count) { ++n; }
        ~Looping() { --n; }
    } looping(loopers_);
    while (running_.load()) {
        // The running flag is checked before each slot, so a task that shuts the link down is the
        // last one to run.
        for (int i = 0; i < kSlots && running_.load(); ++i) {
            Slot due;
            {
                std::lock_guard lock(tableM_);
                due = slots_[static_cast<size_t>(i)];
            }
            if (!due.task || due.countdown > 0)
                continue;
            const int16_t next = due.task();
            if (next == 0)
                purgeTask(due.task);
            else
                storeCountdown(i, due.task, next);
        }

        if (signals_.interruptPending()) {
            // Reset before the handler runs, so that an interrupt raised
            // while it runs is served at the next pass instead of being lost.
            signals_.resetInterrupt();
            const sched_user_event_handler_t handler = handler_.load();
            if (handler && handler() != 0)
                signals_.setInterrupt();
        }

        // Countdowns of 3 and 7 give a sleep of 3 and become 0 and 4, so the first task is due at
        // the next pass. A negative countdown gives no sleep at all.
        int16_t smallest = kIdleTicks;
        {
            std::lock_guard lock(tableM_);
            for (const Slot &s : slots_)
                if (s.task && s.countdown < smallest)
                    smallest = s.countdown;
        }
        const int16_t slept = running_.load() ? sleepForNTicks(smallest) : int16_t{0};
        {
            std::lock_guard lock(tableM_);
            for (Slot &s : slots_)
                if (s.task)
                    s.countdown = static_cast<int16_t>(s.countdown - slept);
        }
    }
}

}  // namespace nvrmac
