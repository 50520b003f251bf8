// The host program without its windows: start-up and shutdown of the link and
// the scheduler thread, the commands the window queues for that thread, and
// the procedures the scheduler runs there (the connect task, the command task,
// the user-interrupt handler) plus the link event callback of the transport's
// polling thread. Everything it reports goes to a ReportSink as values.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

#include "hostapp/link.h"
#include "hostapp/messages.h"

namespace hostapp {

class HostRuntime {
public:
    // Returns once finished() holds or timeout has passed. A window waits
    // with its event loop running, so that a message box raised by the
    // scheduler thread meanwhile is shown and answered, not deadlocked.
    using Waiter =
        std::function<void(std::chrono::milliseconds timeout, const std::function<bool()>& finished)>;

    // Plain blocking waiter, for callers without windows.
    static void blockingWait(std::chrono::milliseconds timeout, const std::function<bool()>& finished);

    HostRuntime(HostLink& link, ReportSink& sink);
    // Waits for a scheduler thread that outlived the shutdown wait; call
    // finish() first to wait with a window's waiter.
    ~HostRuntime();
    HostRuntime(const HostRuntime&) = delete;
    HostRuntime& operator=(const HostRuntime&) = delete;

    // The process-wide runtime the scheduler's and transport's callbacks
    // reach; set by start() before any other thread exists.
    static HostRuntime* instance() noexcept { return current_.load(); }

    // Start-up from its first log line: opens the link with owner as the
    // owner of the library's message boxes, initialises the scheduler, adds
    // the connect and command tasks and starts the scheduler thread. False
    // when the link could not be opened (the library has said why); no thread
    // is started then.
    bool start(void* owner);

    bool hasSchedulerThread() const noexcept { return threadHeld_; }

    // Queues a command for the scheduler thread. False, and nothing queued,
    // when there is no scheduler thread (start failed or shutdown has run).
    bool postCommand(HostCommand command);

    // Copies the text (cut to 1023 characters) into a log report. Any thread.
    void postLogLine(int kind, std::string_view text);

    // The Close sequence: closes the link (which stops the scheduler loop),
    // waits for the scheduler thread up to shutdownWait, logs each step, and
    // posts ShutdownDone last.
    void shutdown(const Waiter& wait);

    // The window is going away: closes the link again (harmless when down)
    // and waits for a scheduler thread that is still running.
    void finish(const Waiter& wait);

    void setShutdownWait(std::chrono::milliseconds wait) { shutdownWait_ = wait; }

    // The procedures the scheduler thread runs, and the link event callback.
    std::int16_t connectTask();
    std::int16_t commandTask();
    std::int32_t userInterruptHandler();
    void macEvent(const MacEvent& event);

    // Carries out one command on the calling thread (the command task's work).
    void carryOut(HostCommand& command);

private:
    void post(HostReport report) { sink_.post(std::move(report)); }
    void schedulerThreadProc();

    static std::atomic<HostRuntime*> current_;

    HostLink& link_;
    ReportSink& sink_;
    std::chrono::milliseconds shutdownWait_{10000};

    std::mutex queueMutex_;
    std::deque<HostCommand> queue_;

    std::thread thread_;
    bool threadHeld_ = false;  // window thread only
    std::atomic<bool> threadFinished_{false};
};

}  // namespace hostapp
