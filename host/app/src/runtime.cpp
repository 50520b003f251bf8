/*
 * Runs the host's link session. start opens the link and launches the scheduler thread, on which
 * connectTask and commandTask run until the link is closed. The window hands work over through
 * queue_, guarded by queueMutex_; commandTask takes it out and carryOut turns it into link calls
 * and log reports. Link events come in separately through macEvent. Closing the link ends the
 * scheduler loop, so every path that waits for the thread closes the link first.
 */
#include "hostapp/runtime.h"

#include <condition_variable>
#include <cstdio>
#include <optional>
#include <string>

#include "host/eeprom.h"
#include "hostapp/link_eeprom.h"
#include "hostapp/log.h"
#include "format.h"

namespace hostapp {

// While this is null the callbacks below do nothing and return 0.
std::atomic<HostRuntime*> HostRuntime::current_{nullptr};

namespace {

using detail::format;

// The scheduler calls plain functions; they reach the runtime through the
// process-wide pointer, written once before the scheduler thread starts.
std::int16_t ConnectTask()
{
    HostRuntime* host = HostRuntime::instance();
    return host ? host->connectTask() : 0;
}

std::int16_t CommandTask()
{
    HostRuntime* host = HostRuntime::instance();
    return host ? host->commandTask() : 0;
}

std::int32_t UserInterruptHandler()
{
    HostRuntime* host = HostRuntime::instance();
    return host ? host->userInterruptHandler() : 0;
}

void MacEventCallback(const MacEvent& event)
{
    if (HostRuntime* host = HostRuntime::instance()) host->macEvent(event);
}

// Null for a value outside the list, which tells the caller to log the raw number instead.
const char* txResultName(int result)
{
    switch (result) {
    case MAC_TX_ERROR: return "MAC_TX_ERROR";
    case MAC_TX_ACCEPTED: return "MAC_TX_ACCEPTED";
    case MAC_TX_BUSY: return "MAC_TX_BUSY";
    case MAC_TX_ILLEGAL_ADDRESS: return "MAC_TX_ILLEGAL_ADDRESS";
    case MAC_TX_PAYLOAD_TOO_BIG: return "MAC_TX_PAYLOAD_TOO_BIG";
    case MAC_TX_UNSYNCHRONISED: return "MAC_TX_UNSYNCHRONISED";
    default: return nullptr;
    }
}

}  // namespace

// Checks finished before the clock, so even a zero timeout tests it once. Nothing is returned
// about which of the two ended the wait; the caller has to test its condition again.
void HostRuntime::blockingWait(std::chrono::milliseconds timeout, const std::function<bool()>& finished)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!finished() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HostRuntime::HostRuntime(HostLink& link, ReportSink& sink) : link_(link), sink_(sink) {}

HostRuntime::~HostRuntime()
{
    // Joinable only if neither shutdown nor finish has joined the thread. The link is closed
    // before the join because the loop would otherwise keep running and the join would not return.
    if (thread_.joinable()) {
        link_.rpcShutdown();
        thread_.join();
    }
    HostRuntime* self = this;
    // Clears the pointer only if it still names this object, so a runtime started later keeps its
    // callbacks.
    current_.compare_exchange_strong(self, nullptr);
}

void HostRuntime::postLogLine(int kind, std::string_view text)
{
    post(LogEntry{kind, clampLogText(text)});
}

bool HostRuntime::start(void* owner)
{
    // Set before the link opens, because link events may reach MacEventCallback from then on.
    current_.store(this);
    postLogLine(LogPlain, "Please wait, initialising...");
    // Zero means failure here, unlike macPurgePacket, where zero is success.
    if (link_.rpcInitialise(owner, &MacEventCallback) == 0) return false;
    postLogLine(LogSuccess, "RPC initialised");
    link_.schedInitialise();
    link_.schedAddTask(&ConnectTask, 1);
    link_.schedAddTask(&CommandTask, 10);
    // Reset before the thread is created. Done afterwards, it could wipe out the true of a loop
    // that ended at once, and finish would wait without end.
    threadFinished_.store(false);
    thread_ = std::thread([this] { schedulerThreadProc(); });
    threadHeld_ = true;
    return true;
}

void HostRuntime::schedulerThreadProc()
{
    link_.schedEnterMainLoop();
    // The thread's last step, so a join after seeing true returns almost immediately.
    threadFinished_.store(true);
}

bool HostRuntime::postCommand(HostCommand command)
{
    // Read without the lock because threadHeld_ belongs to the window thread; commands must
    // therefore be posted from there.
    if (!threadHeld_) return false;
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(command));
    // True means queued, not carried out; results arrive later as reports.
    return true;
}

void HostRuntime::shutdown(const Waiter& wait)
{
    postLogLine(LogPlain, "Shutting down...");
    link_.rpcShutdown();
    postLogLine(LogSuccess, "RPC shut down");
    if (threadHeld_) {
        // Waits 10 seconds unless setShutdownWait changed it. The waiter also returns on timeout,
        // hence the second look at the flag before joining.
        wait(shutdownWait_, [this] { return threadFinished_.load(); });
        if (threadFinished_.load()) {
            thread_.join();
            postLogLine(LogSuccess, "Scheduler thread shut down");
        } else {
            // The thread object is kept (a running thread is never
            // destroyed); finish() waits for it when the window goes.
            postLogLine(LogError, "Scheduler thread failed to shut down in time");
        }
        // Cleared even when the thread is still running, so that postCommand refuses commands from
        // here on.
        threadHeld_ = false;
    }
    postLogLine(LogPlain, "Shutdown complete");
    post(ShutdownDone{});
}

// Unlike shutdown this has no overall limit: it calls the waiter in rounds of one second until the
// loop has ended. A thread already joined or never started needs no wait.
void HostRuntime::finish(const Waiter& wait)
{
    link_.rpcShutdown();
    threadHeld_ = false;
    if (!thread_.joinable()) return;
    while (!threadFinished_.load()) wait(std::chrono::milliseconds(1000), [this] { return threadFinished_.load(); });
    thread_.join();
}

std::int16_t HostRuntime::connectTask()
{
    postLogLine(LogPlain, "Attempting to connect to target board...");
    // One word packs three numbers: bits 16 to 23 the version, 8 to 15 the RPC build, 0 to 7 the
    // target build. For example 0x00020315 logs as v2, target build 21, RPC build 3.
    const std::uint32_t v = link_.macGetSwVersion();
    postLogLine(LogSuccess,
                format("Target software version: Velmora v%d (Target S/W build %d, RPC build %d)",
                       static_cast<int>((v >> 16) & 0xFF), static_cast<int>(v & 0xFF),
                       static_cast<int>((v >> 8) & 0xFF)));
    // Set after the version line is posted, so that no interrupt is logged ahead of it.
    link_.schedSetUserEventHandler(&UserInterruptHandler);
    postLogLine(LogPlain, "Initialisation complete");
    return 0;
}

std::int32_t HostRuntime::userInterruptHandler()
{
    postLogLine(LogEvent, "User interrupt occurred (/INT1)");
    return 0;
}

// Runs on the polling thread and touches neither the queue nor the link; it only posts. The log
// lines go first, then the test packet's numbers.
void HostRuntime::macEvent(const MacEvent& event)
{
    MacEventReport report = describeMacEvent(event);
    for (auto& line : report.lines) post(std::move(line));
    if (report.per) post(*report.per);
}

// Takes at most one command per run, oldest first, so three queued commands need three runs. The
// order matters: a queued InitialiseTarget or EraseEepromAll must run before the download posted
// after it.
std::int16_t HostRuntime::commandTask()
{
    std::optional<HostCommand> command;
    {
        // Held only while the command is moved out. A lock kept during carryOut would block the
        // window in postCommand for a whole EEPROM download.
        std::lock_guard lock(queueMutex_);
        if (!queue_.empty()) {
            command = std::move(queue_.front());
            queue_.pop_front();
        }
    }
    if (command) carryOut(*command);
    // The same figure start gives as this task's delay.
    return 10;
}

void HostRuntime::carryOut(HostCommand& command)
{
    // One overload per HostCommand alternative; a new alternative without its overload does not
    // compile. Each logs its request before the remote call, so the log shows what was under way
    // if the call takes long or fails.
    struct Visitor {
        HostRuntime& h;
        HostLink& link;

        void operator()(TxPacketParams& p)
        {
            h.postLogLine(LogRequest, format("mac_tx_packet(0x%02X, %s, 0x%02X, ...)", p.destination,
                                             p.acknowledge != 0 ? "TRUE" : "FALSE",
                                             static_cast<unsigned>(p.data.size())));
            if (p.data.size() > 0xFF) {
                // The call carries its length in one byte; a longer block
                // would go out cut short.
                h.postLogLine(LogError, format("mac_tx_packet: %u data bytes do not fit one packet",
                                               static_cast<unsigned>(p.data.size())));
                return;
            }
            // Reached with 255 bytes at most; a larger block has been logged and refused without a
            // remote call.
            const int result = link.macTxPacket(p.destination, p.acknowledge, p.data);
            if (const char* name = txResultName(result))
                h.postLogLine(LogResult, name);
            else
                h.postLogLine(LogResult, format("Unknown return value from mac_tx_packet: 0x%02X",
                                                static_cast<unsigned>(result)));
        }
        void operator()(PurgeParams& p)
        {
            h.postLogLine(LogRequest, format("mac_purge_packet(0x%02X)", p.address));
            const int result = link.macPurgePacket(p.address);
            h.postLogLine(LogResult, format(result == 0 ? "mac_purge_packet(0x%02X) succeeded"
                                                        : "mac_purge_packet(0x%02X) failed",
                                            p.address));
        }
        void operator()(DownloadConfig& p)
        {
            h.postLogLine(LogRequest, "Programming entire configuration into EEprom. Please wait...");
            // A new bus for each command, since allReached stays false after one failure and would
            // block later downloads too.
            LinkEeprom bus(link);
            host::DownloadLinkConfig(bus, p.config);
            // Programming only clears bits: without an erase first the words
            // may hold neither the old nor the new configuration, so the
            // download counts as done only when every byte reads back.
            std::optional<host::EepromMismatch> wrong;
            if (bus.allReached()) wrong = host::VerifyLinkConfig(bus, p.config);
            // Asked again after verifying, because a failed read yields 0xFF and could pass for a
            // mismatch. The address line below is therefore logged only when the bytes really came
            // from the board.
            if (bus.allReached() && !wrong) {
                h.postLogLine(LogSuccess, "Programming EEprom completed.");
                return;
            }
            if (wrong && bus.allReached())
                h.postLogLine(LogError, format("EEprom address 0x%04X reads 0x%02X where 0x%02X was written",
                                               wrong->address, wrong->read, wrong->written));
            h.postLogLine(LogError, "Programming EEprom failed.");
        }
        void operator()(ReadConfig& p)
        {
            h.postLogLine(LogRequest, "Reading entire configuration from EEprom. Please wait...");
            LinkEeprom bus(link);
            host::LinkConfig record = host::ReadBackLinkConfig(bus);
            if (!bus.allReached()) {
                // A record partly filled with the calls' defaults is no read-back.
                h.postLogLine(LogError, "Read config from EEprom failed.");
                return;
            }
            h.postLogLine(LogSuccess, "Read config from EEprom completed.");
            // Posted to the asking dialog on success alone; after a failure it gets no reply, just
            // the error in the log.
            h.post(ConfigReadBack{p.owner, record});
        }
        void operator()(ReadDutyCycle&)
        {
            h.postLogLine(LogRequest, "phy_read_duty_cycle()");
            const unsigned d = link.phyReadDutyCycle();
            // Dividing by 648 gives percent of 64800: a reading of 3240 logs as 5.00 %.
            h.postLogLine(LogResult, format("Tx duty cycle = %d/64800 (%.2f %%)", static_cast<int>(d),
                                            static_cast<double>(d) / 648.0));
        }
        void operator()(ResetTarget&)
        {
            h.postLogLine(LogRequest, "dd_reset_target()");
            link.ddResetTarget();
        }
        void operator()(ReadEepromWord& p)
        {
            h.postLogLine(LogRequest, format("dd_read_ee_word(0x%04X)", p.address));
            const std::uint32_t w = link.ddReadEeWord(p.address);
            // Asked directly after the read, on the same thread, before another remote call can
            // change the answer.
            if (!link.lastCallReachedBoard()) {
                // The call's default is no word of the EEPROM: neither logged
                // as data nor put in the editor's box.
                h.postLogLine(LogError, format("EEPROM addr 0x%04X read failed", p.address));
                return;
            }
            h.postLogLine(LogResult, format("EEPROM addr 0x%04X value=0x%08X", p.address, w));
            h.post(EepromWordRead{p.owner, w});
        }
        void operator()(WriteEepromWord& p)
        {
            h.postLogLine(LogRequest, format("dd_write_ee_word(0x%04X, 0x%08X)", p.address, p.word));
            link.ddWriteEeWord(p.address, p.word);
        }
        void operator()(EraseEepromPage& p)
        {
            h.postLogLine(LogRequest, format("dd_erase_ee_page(0x%04X)", p.address));
            link.ddEraseEePage(p.address);
        }
        void operator()(EraseEepromAll&)
        {
            h.postLogLine(LogRequest, "dd_erase_ee_all()");
            link.ddEraseEeAll();
        }
        void operator()(WriteDemoSelect& p)
        {
            h.postLogLine(LogRequest, format("Setting EE_DEMO_SELECT to %08X", p.word));
            // The host core's function of the same name works on an EepromBus, so the link is
            // wrapped first.
            LinkEeprom bus(link);
            host::WriteDemoSelect(bus, p.word);
        }
        void operator()(InitialiseTarget&)
        {
            h.postLogLine(LogRequest, "sched_initialise_target()");
            link.schedInitialiseTarget();
        }
    };
    // Returns once the command is finished, so the calling thread is busy for its whole duration.
    std::visit(Visitor{*this, link_}, command);
}

}  // namespace hostapp
