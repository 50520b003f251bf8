// A scripted HostLink: records every call as text, answers with scripted
// values, and runs a small scheduler loop of its own (1-ms ticks) until
// rpcShutdown, so the runtime's threads can be exercised without a board.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/memory_eeprom.h"
#include "hostapp/link.h"
#include "hostapp/messages.h"
#include "kxtest/hang_guard.h"

namespace hostapp::testing {

// Looks at condition every millisecond until it holds; false only when it
// has not held for the hang guard, which no load uses up.
inline bool waitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = kxtest::kHangGuard)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class FakeLink : public HostLink {
public:
    // Scripted answers.
    int initialiseResult = 1;
    std::uint32_t version = 0x00030201;
    int txResult = MAC_TX_ACCEPTED;
    int purgeResult = 0;
    std::uint16_t dutyCycle = 6480;
    // The board's EEPROM; its calls are also recorded below.
    host::MemoryEeprom eeprom;
    // Remote calls from this one on do not reach the board (-1: all do).
    int unreachableFrom = -1;
    // Runs on the scheduler thread once the loop has stopped.
    std::function<void()> onLoopEnd;

    // Keeps the scheduler thread from ending after the loop has stopped, as a
    // task stuck in a call would, until releaseLoopEnd(). A test that never
    // lets it go fails, and the thread ends after the hang guard.
    void holdLoopEnd()
    {
        std::lock_guard lock(m_);
        holdEnd_ = true;
    }
    void releaseLoopEnd()
    {
        {
            std::lock_guard lock(m_);
            holdEnd_ = false;
        }
        cv_.notify_all();
    }

    std::vector<std::string> calls() const
    {
        std::lock_guard lock(m_);
        return calls_;
    }
    MacEventFn eventHandler() const { return onEvent_; }
    UserEventFn userHandler() const { return userHandler_; }

    int rpcInitialise(void* owner, MacEventFn onEvent) override
    {
        record("rpc_initialise(%s)", owner ? "owner" : "none");
        onEvent_ = onEvent;
        if (initialiseResult) linkUp_ = true;
        return initialiseResult;
    }
    int rpcShutdown() override
    {
        record("rpc_shutdown()");
        {
            std::lock_guard lock(m_);
            linkUp_ = false;
            running_ = false;
        }
        cv_.notify_all();
        return 1;
    }
    void schedInitialise() override { record("sched_initialise()"); }
    int schedAddTask(TaskFn task, std::int16_t delay) override
    {
        record("sched_add_task(%d)", delay);
        std::lock_guard lock(m_);
        tasks_.push_back({task, delay});
        return 0;
    }
    void schedEnterMainLoop() override
    {
        std::unique_lock lock(m_);
        while (running_) {
            for (auto& t : tasks_) {
                if (t.task && t.countdown <= 0 && running_) {
                    lock.unlock();
                    const std::int16_t next = t.task();
                    lock.lock();
                    if (next == 0) t.task = nullptr; else t.countdown = next;
                }
            }
            if (interrupt_ && userHandler_) {
                interrupt_ = false;
                lock.unlock();
                userHandler_();
                lock.lock();
            }
            if (!running_) break;
            cv_.wait_for(lock, std::chrono::milliseconds(1));
            for (auto& t : tasks_) --t.countdown;
        }
        if (!cv_.wait_for(lock, kxtest::kHangGuard, [this] { return !holdEnd_; }))
            ADD_FAILURE() << "the scheduler thread was held and never let go";
        lock.unlock();
        if (onLoopEnd) onLoopEnd();
    }
    void schedSetUserEventHandler(UserEventFn handler) override
    {
        record("sched_set_user_event_handler()");
        userHandler_ = handler;
    }
    void raiseUserInterrupt()
    {
        std::lock_guard lock(m_);
        interrupt_ = true;
    }

    void schedInitialiseTarget() override { record("sched_initialise_target()"); }
    std::uint32_t macGetSwVersion() override
    {
        record("mac_get_sw_version()");
        return version;
    }
    int macTxPacket(std::uint8_t destination, std::uint32_t acknowledge,
                    std::span<const std::uint8_t> data) override
    {
        record("mac_tx_packet(%u, %u, %u)", destination, acknowledge, static_cast<unsigned>(data.size()));
        return txResult;
    }
    int macPurgePacket(std::uint8_t address) override
    {
        record("mac_purge_packet(%u)", address);
        return purgeResult;
    }
    std::uint16_t phyReadDutyCycle() override
    {
        record("phy_read_duty_cycle()");
        return dutyCycle;
    }
    void ddResetTarget() override { record("dd_reset_target()"); }
    std::uint32_t ddReadEeWord(std::uint16_t address) override
    {
        record("dd_read_ee_word(0x%02X)", address);
        return eeprom.ReadWord(address);
    }
    std::uint8_t ddReadEeByte(std::uint16_t address) override
    {
        record("dd_read_ee_byte(0x%02X)", address);
        return eeprom.ReadByte(address);
    }
    void ddWriteEeWord(std::uint16_t address, std::uint32_t word) override
    {
        record("dd_write_ee_word(0x%02X, 0x%08X)", address, word);
        eeprom.WriteWord(address, word);
    }
    void ddWriteEeByte(std::uint16_t address, std::uint8_t value) override
    {
        record("dd_write_ee_byte(0x%02X, 0x%02X)", address, value);
        eeprom.WriteByte(address, value);
    }
    void ddEraseEePage(std::uint16_t address) override
    {
        record("dd_erase_ee_page(0x%02X)", address);
        eeprom.ErasePage(address);
    }
    void ddEraseEeAll() override
    {
        record("dd_erase_ee_all()");
        eeprom.EraseAll();
    }
    bool lastCallReachedBoard() override
    {
        std::lock_guard lock(m_);
        return unreachableFrom < 0 || static_cast<int>(calls_.size()) <= unreachableFrom;
    }

private:
    struct Slot {
        TaskFn task;
        int countdown;
    };

    template <typename... Args>
    void record(const char* fmt, Args... args)
    {
        char buf[128];
        std::snprintf(buf, sizeof buf, fmt, args...);
        std::lock_guard lock(m_);
        calls_.emplace_back(buf);
    }

    mutable std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::string> calls_;
    std::vector<Slot> tasks_;
    bool running_ = true;
    bool holdEnd_ = false;
    bool interrupt_ = false;
    std::atomic<bool> linkUp_{false};
    MacEventFn onEvent_ = nullptr;
    std::atomic<UserEventFn> userHandler_{nullptr};
};

// Collects reports as the window would receive them.
class ReportLog : public ReportSink {
public:
    void post(HostReport report) override
    {
        std::lock_guard lock(m_);
        reports_.push_back(std::move(report));
    }
    std::vector<HostReport> reports() const
    {
        std::lock_guard lock(m_);
        return reports_;
    }
    std::vector<LogEntry> lines() const
    {
        std::vector<LogEntry> out;
        for (const auto& r : reports())
            if (auto* l = std::get_if<LogEntry>(&r)) out.push_back(*l);
        return out;
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& l : lines()) out.push_back(l.text);
        return out;
    }
    void clear()
    {
        std::lock_guard lock(m_);
        reports_.clear();
    }

private:
    mutable std::mutex m_;
    std::vector<HostReport> reports_;
};

}  // namespace hostapp::testing
