/*
 * Drives HostRuntime with a fake link that records calls and a report log that collects what the
 * host posts. The CommandTask and ConnectTask tests call carryOut and connectTask directly,
 * without start, so the results can be compared as soon as the call returns. The lifecycle tests
 * start the scheduler thread, and there the test must wait for a text or a call to appear before
 * it goes on. Failures are set up on the fake before the call that should meet them. Log lines and
 * typed replies share one ordered report list, so positions in it also show what was posted first.
 */
#include "hostapp/runtime.h"

#include <gtest/gtest.h>

#include <string_view>

#include "fake_link.h"
#include "sample_record.h"
#include "hostapp/log.h"

using namespace hostapp;
using hostapp::testing::FakeLink;
using hostapp::testing::ReportLog;
using hostapp::testing::sampleConfig;
using hostapp::testing::waitFor;
using namespace std::chrono_literals;

namespace {

std::vector<std::uint8_t> bytes(std::string_view s)
{
    return {s.begin(), s.end()};
}

}  // namespace

TEST(CommandTask, EachCommandLogsItsLinesAndMakesItsCalls)
{
    // One command with the complete log lines and link calls it should cause. Both lists are
    // compared whole, so an extra line or call fails the case just as a missing one does.
    struct Case {
        const char* name;
        // Prepares the fake before the command runs. Empty means that the fake keeps its defaults.
        std::function<void(FakeLink&)> script;
        HostCommand command;
        std::vector<LogEntry> lines;
        std::vector<std::string> calls;
    };
    // Log lines show the arguments in hex, while some recorded calls have them in decimal: purging
    // 0x21 is recorded as 33. The 300-byte transmit is logged with its length 0x12C but refused
    // before the link is called, hence its empty call list. A duty cycle of 0xFFFF gets no special
    // treatment: 65535/64800 is shown as 101.13 %. The demo select makes two calls, and the erase
    // must come before the write.
    const Case cases[] = {
        {"transmit", {}, TxPacketParams{kNoReply, 0x05, 1, bytes("abc")},
         {{LogRequest, "mac_tx_packet(0x05, TRUE, 0x03, ...)"}, {LogResult, "MAC_TX_ACCEPTED"}},
         {"mac_tx_packet(5, 1, 3)"}},
        {"transmit nothing, no ack", [](FakeLink& l) { l.txResult = MAC_TX_UNSYNCHRONISED; },
         TxPacketParams{kNoReply, 0xFF, 0, {}},
         {{LogRequest, "mac_tx_packet(0xFF, FALSE, 0x00, ...)"}, {LogResult, "MAC_TX_UNSYNCHRONISED"}},
         {"mac_tx_packet(255, 0, 0)"}},
        {"transmit unknown result", [](FakeLink& l) { l.txResult = 7; },
         TxPacketParams{kNoReply, 6, 1, bytes("x")},
         {{LogRequest, "mac_tx_packet(0x06, TRUE, 0x01, ...)"},
          {LogResult, "Unknown return value from mac_tx_packet: 0x07"}},
         {"mac_tx_packet(6, 1, 1)"}},
        {"transmit too long for one length byte", {},
         TxPacketParams{kNoReply, 6, 1, std::vector<std::uint8_t>(300, 0x41)},
         {{LogRequest, "mac_tx_packet(0x06, TRUE, 0x12C, ...)"},
          {LogError, "mac_tx_packet: 300 data bytes do not fit one packet"}},
         {}},
        {"purge succeeded", {}, PurgeParams{kNoReply, 0x21},
         {{LogRequest, "mac_purge_packet(0x21)"}, {LogResult, "mac_purge_packet(0x21) succeeded"}},
         {"mac_purge_packet(33)"}},
        {"purge failed", [](FakeLink& l) { l.purgeResult = -1; }, PurgeParams{kNoReply, 0x21},
         {{LogRequest, "mac_purge_packet(0x21)"}, {LogResult, "mac_purge_packet(0x21) failed"}},
         {"mac_purge_packet(33)"}},
        {"duty cycle", {}, ReadDutyCycle{},
         {{LogRequest, "phy_read_duty_cycle()"}, {LogResult, "Tx duty cycle = 6480/64800 (10.00 %)"}},
         {"phy_read_duty_cycle()"}},
        {"duty cycle default", [](FakeLink& l) { l.dutyCycle = 0xFFFF; }, ReadDutyCycle{},
         {{LogRequest, "phy_read_duty_cycle()"}, {LogResult, "Tx duty cycle = 65535/64800 (101.13 %)"}},
         {"phy_read_duty_cycle()"}},
        {"reset", {}, ResetTarget{}, {{LogRequest, "dd_reset_target()"}}, {"dd_reset_target()"}},
        {"read word", [](FakeLink& l) { l.eeprom.WriteWord(0x10, 0x12345678); }, ReadEepromWord{7, 0x0010},
         {{LogRequest, "dd_read_ee_word(0x0010)"}, {LogResult, "EEPROM addr 0x0010 value=0x12345678"}},
         {"dd_read_ee_word(0x10)"}},
        {"write word", {}, WriteEepromWord{0x00FC, 0xAABBCCDD},
         {{LogRequest, "dd_write_ee_word(0x00FC, 0xAABBCCDD)"}}, {"dd_write_ee_word(0xFC, 0xAABBCCDD)"}},
        {"erase word", {}, EraseEepromPage{7, 0x0004}, {{LogRequest, "dd_erase_ee_page(0x0004)"}},
         {"dd_erase_ee_page(0x04)"}},
        {"erase all", {}, EraseEepromAll{}, {{LogRequest, "dd_erase_ee_all()"}}, {"dd_erase_ee_all()"}},
        {"demo select", {}, WriteDemoSelect{0x001F0505},
         {{LogRequest, "Setting EE_DEMO_SELECT to 001F0505"}},
         {"dd_erase_ee_page(0x00)", "dd_write_ee_word(0x00, 0x001F0505)"}},
        {"initialise target", {}, InitialiseTarget{}, {{LogRequest, "sched_initialise_target()"}},
         {"sched_initialise_target()"}},
    };
    for (const auto& c : cases) {
        // A fresh link, log and host for each case, so no calls, EEPROM contents or forced results
        // carry over. The host is declared last and so destroyed before the link and log it uses.
        FakeLink link;
        ReportLog reports;
        HostRuntime host(link, reports);
        // Calling an empty std::function would throw.
        if (c.script) c.script(link);
        HostCommand command = c.command;
        host.carryOut(command);
        EXPECT_EQ(reports.lines(), c.lines) << c.name;
        EXPECT_EQ(link.calls(), c.calls) << c.name;
    }
}

TEST(CommandTask, ReadWordRepliesToTheWindowThatAsked)
{
    FakeLink link;
    ReportLog reports;
    HostRuntime host(link, reports);
    // Written straight into the fake's memory, which leaves no entry in its call list.
    link.eeprom.WriteWord(0x20, 0xCAFEF00D);
    HostCommand command = ReadEepromWord{42, 0x0020};
    host.carryOut(command);
    const auto all = reports.reports();
    // The request line, the result line and then the typed reply. The owner number 42 comes back
    // unchanged, which is how the reply finds the window that asked.
    ASSERT_EQ(all.size(), 3u);
    const auto* reply = std::get_if<EepromWordRead>(&all[2]);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->owner, 42u);
    EXPECT_EQ(reply->word, 0xCAFEF00Du);
}

TEST(CommandTask, DownloadThenReadBackGivesTheSameRecord)
{
    FakeLink link;
    ReportLog reports;
    HostRuntime host(link, reports);
    HostCommand download = DownloadConfig{3, sampleConfig()};
    host.carryOut(download);

    // The expected image is made by running the same download routine on a plain memory EEPROM.
    // Comparing the whole memory also catches a write to a wrong address.
    host::MemoryEeprom expected;
    host::DownloadLinkConfig(expected, sampleConfig());
    EXPECT_EQ(link.eeprom.bytes, expected.bytes);
    EXPECT_EQ(link.calls().size(), 120u) << "60 writes, then one read of each to verify it";

    HostCommand read = ReadConfig{9};
    host.carryOut(read);
    const auto all = reports.reports();
    // Two log lines for the download, two for the read-back, and last the record itself. The
    // download posts no typed reply.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(reports.lines(),
              (std::vector<LogEntry>{
                  {LogRequest, "Programming entire configuration into EEprom. Please wait..."},
                  {LogSuccess, "Programming EEprom completed."},
                  {LogRequest, "Reading entire configuration from EEprom. Please wait..."},
                  {LogSuccess, "Read config from EEprom completed."}}));
    const auto* back = std::get_if<ConfigReadBack>(&all[4]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->owner, 9u);
    EXPECT_EQ(back->config, sampleConfig());
}

TEST(CommandTask, DownloadOrReadBackStopsAtItsFirstFailedCall)
{
    // A link that failed once usually stays down: each further call would
    // only raise another error box. The command stops, says it failed, and
    // the next command tries the link again.
    for (int from : {0, 19, 59, 60, 119}) {
        // The values of from pick out the first write, one in the middle, the last write (59), the
        // first verifying read (60) and the last one (119).
        FakeLink link;
        ReportLog reports;
        HostRuntime host(link, reports);
        // Counts calls from zero: the call with this index fails, and so do the later ones. The
        // failed call is still recorded, so from = 19 leaves 20 calls.
        link.unreachableFrom = from;
        HostCommand download = DownloadConfig{3, sampleConfig()};
        host.carryOut(download);
        ASSERT_FALSE(reports.lines().empty());
        EXPECT_EQ(reports.lines().back(), (LogEntry{LogError, "Programming EEprom failed."})) << from;
        EXPECT_EQ(link.calls().size(), static_cast<std::size_t>(from) + 1u) << "nothing after the failed call";

        // Clears only the reports. The link's call list goes on growing, so the read-back's single
        // try brings the count to from + 2.
        reports.clear();
        HostCommand read = ReadConfig{9};
        host.carryOut(read);
        ASSERT_FALSE(reports.lines().empty());
        EXPECT_EQ(reports.lines().back(), (LogEntry{LogError, "Read config from EEprom failed."}));
        EXPECT_EQ(link.calls().size(), static_cast<std::size_t>(from) + 2u) << "one new try, then nothing";
        // A read-back that failed must not hand the window a partly filled record.
        for (const auto& r : reports.reports()) EXPECT_FALSE(std::holds_alternative<ConfigReadBack>(r));
    }
}

TEST(CommandTask, DownloadOverAnotherConfigurationIsCheckedByReadingBack)
{
    FakeLink link;
    ReportLog reports;
    HostRuntime host(link, reports);
    host::LinkConfig a = sampleConfig();
    a.chip_type = 1;
    // The two baud rates are chosen to collide: 128 is 0x0080 and 9600 is 0x2580. The low bytes
    // agree, but the high byte 0x00 has no bits left for 0x25, and writing without an erase can't
    // set them again.
    a.baud_rate = 128;
    HostCommand first = DownloadConfig{3, a};
    host.carryOut(first);
    ASSERT_FALSE(reports.lines().empty());
    EXPECT_EQ(reports.lines().back(), (LogEntry{LogSuccess, "Programming EEprom completed."}));

    // The user answered No to the erase: B's bits that A cleared stay clear.
    reports.clear();
    host::LinkConfig b = sampleConfig();
    b.chip_type = host::kChipKxr8857;
    b.baud_rate = 9600;
    // Carried out twice below, so carryOut must leave the command's configuration intact.
    HostCommand second = DownloadConfig{3, b};
    host.carryOut(second);
    // The writes themselves succeed and only the verifying read shows the difference. The download
    // stops at the first mismatch, so one address is named before the failure line.
    EXPECT_EQ(reports.lines(),
              (std::vector<LogEntry>{
                  {LogRequest, "Programming entire configuration into EEprom. Please wait..."},
                  {LogError, "EEprom address 0x006E reads 0x00 where 0x25 was written"},
                  {LogError, "Programming EEprom failed."}}));

    // Erased first, the same download completes.
    reports.clear();
    HostCommand erase = EraseEepromAll{};
    host.carryOut(erase);
    host.carryOut(second);
    ASSERT_FALSE(reports.lines().empty());
    EXPECT_EQ(reports.lines().back(), (LogEntry{LogSuccess, "Programming EEprom completed."}));
}

TEST(CommandTask, FailedWordReadIsLoggedAsAFailureAndNotDelivered)
{
    FakeLink link;
    ReportLog reports;
    HostRuntime host(link, reports);
    link.unreachableFrom = 0;
    HostCommand command = ReadEepromWord{42, 0x0044};
    host.carryOut(command);
    EXPECT_EQ(reports.lines(), (std::vector<LogEntry>{{LogRequest, "dd_read_ee_word(0x0044)"},
                                                      {LogError, "EEPROM addr 0x0044 read failed"}}));
    // The log line is the only sign of the failure: the owner 42 gets no reply, rather than one
    // with a made-up word.
    for (const auto& r : reports.reports()) EXPECT_FALSE(std::holds_alternative<EepromWordRead>(r));
}

TEST(ConnectTask, LogsTheVersionFieldsAndInstallsTheInterruptHandler)
{
    // The version word is taken apart by bytes: bits 16 to 23 are the number after the v, bits 8
    // to 15 the RPC build and bits 0 to 7 the target build. In 0xFF2A0C07 these are 0x2A = 42,
    // 0x0C = 12 and 0x07 = 7. The top byte isn't shown. A word of all ones is logged like any
    // other version and doesn't stop the connection.
    struct Case {
        std::uint32_t version;
        const char* line;
    } cases[] = {
        {0x00030201, "Target software version: Velmora v3 (Target S/W build 1, RPC build 2)"},
        {0xFF2A0C07, "Target software version: Velmora v42 (Target S/W build 7, RPC build 12)"},
        {0xFFFFFFFF, "Target software version: Velmora v255 (Target S/W build 255, RPC build 255)"},
    };
    for (const auto& c : cases) {
        FakeLink link;
        ReportLog reports;
        HostRuntime host(link, reports);
        link.version = c.version;
        // Called on the test's own thread. The calls checked below are in order: the version is
        // read before the interrupt handler is installed.
        EXPECT_EQ(host.connectTask(), 0);
        const std::vector<LogEntry> expected = {{LogPlain, "Attempting to connect to target board..."},
                                                {LogSuccess, c.line},
                                                {LogPlain, "Initialisation complete"}};
        EXPECT_EQ(reports.lines(), expected);
        EXPECT_EQ(link.calls(),
                  (std::vector<std::string>{"mac_get_sw_version()", "sched_set_user_event_handler()"}));
        EXPECT_NE(link.userHandler(), nullptr);
    }
}

TEST(HostRuntimeLifecycle, LinkThatDoesNotOpenStartsNoThread)
{
    FakeLink link;
    ReportLog reports;
    HostRuntime host(link, reports);
    // Zero makes rpc_initialise fail. start must then give up at once: the scheduler isn't
    // initialised, no task is added, and postCommand refuses commands by returning false.
    link.initialiseResult = 0;
    EXPECT_FALSE(host.start(nullptr));
    EXPECT_FALSE(host.hasSchedulerThread());
    EXPECT_FALSE(host.postCommand(ResetTarget{}));
    EXPECT_EQ(reports.texts(), std::vector<std::string>{"Please wait, initialising..."});
    EXPECT_EQ(link.calls(), std::vector<std::string>{"rpc_initialise(none)"});
}

TEST(HostRuntimeLifecycle, StartsConnectsRunsCommandsInOrderAndShutsDown)
{
    FakeLink link;
    ReportLog reports;
    HostRuntime host(link, reports);
    // Whether the scheduler thread ends in time is never left to the load.
    host.setShutdownWait(kxtest::kHangGuard);
    int owner = 0;
    // The pointer is handed on to the link: the call list shows rpc_initialise(owner) here, but
    // rpc_initialise(none) when start is given null.
    ASSERT_TRUE(host.start(&owner));
    ASSERT_TRUE(host.hasSchedulerThread());
    ASSERT_TRUE(waitFor([&] {
        // One copy per try: begin and end must come from the same vector, while the scheduler
        // thread may still be adding reports.
        const auto t = reports.texts();
        return std::find(t.begin(), t.end(), "Initialisation complete") != t.end();
    }));
    // postCommand only queues. The wait below looks for the second command, and the comparison of
    // positions further down shows that the first ran before it.
    EXPECT_TRUE(host.postCommand(ReadDutyCycle{}));
    EXPECT_TRUE(host.postCommand(ResetTarget{}));
    ASSERT_TRUE(waitFor([&] {
        const auto c = link.calls();
        return std::find(c.begin(), c.end(), "dd_reset_target()") != c.end();
    }));

    // A user interrupt reaches the handler the connect task installed, and a
    // link event on another thread is logged with its data.
    link.raiseUserInterrupt();
    // The test's thread plays the link's event thread here. The data has the form of a packet
    // error test, so besides its log line it must yield a PerPacket with 3 and 10, looked for
    // after the shutdown.
    link.eventHandler()(MacEvent{3, 0x06, -50, bytes("PER # 3 of 10")});
    ASSERT_TRUE(waitFor([&] {
        const auto t = reports.texts();
        return std::find(t.begin(), t.end(), "User interrupt occurred (/INT1)") != t.end();
    }));

    // The caller chooses how to wait for the scheduler thread: shutdown takes a function that gets
    // a timeout and a check for the end. blockingWait simply holds up the calling thread.
    host.shutdown(&HostRuntime::blockingWait);
    EXPECT_FALSE(host.hasSchedulerThread());
    EXPECT_FALSE(host.postCommand(ResetTarget{}));

    const std::vector<std::string> calls = link.calls();
    // Only the start of the list has a fixed content to compare: the link is opened before the
    // scheduler is set up, and both tasks are added before the first call to the board.
    const std::vector<std::string> startCalls(calls.begin(), calls.begin() + 5);
    EXPECT_EQ(startCalls, (std::vector<std::string>{"rpc_initialise(owner)", "sched_initialise()",
                                                    "sched_add_task(1)", "sched_add_task(10)",
                                                    "mac_get_sw_version()"}));
    const auto duty = std::find(calls.begin(), calls.end(), "phy_read_duty_cycle()");
    const auto reset = std::find(calls.begin(), calls.end(), "dd_reset_target()");
    // This also fails if the duty cycle was never read, because find then gives end(), which is
    // not before any position.
    EXPECT_LT(duty, reset);

    const auto all = reports.reports();
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(std::holds_alternative<ShutdownDone>(all.back()));
    bool per = false;
    for (const auto& r : all)
        if (auto* p = std::get_if<PerPacket>(&r)) per = *p == PerPacket{3, 10};
    EXPECT_TRUE(per);
    const auto lines = reports.lines();
    ASSERT_GE(lines.size(), 4u);
    // Commands and events put their own lines in between, so only the two ends of the log are
    // compared. The link goes down before the scheduler thread is reported as ended, and
    // ShutdownDone follows as the very last report.
    const std::vector<LogEntry> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, (std::vector<LogEntry>{{LogPlain, "Shutting down..."},
                                           {LogSuccess, "RPC shut down"},
                                           {LogSuccess, "Scheduler thread shut down"},
                                           {LogPlain, "Shutdown complete"}}));
    EXPECT_EQ(lines.front(), (LogEntry{LogPlain, "Please wait, initialising..."}));
    EXPECT_EQ(lines[1], (LogEntry{LogSuccess, "RPC initialised"}));
}

TEST(HostRuntimeLifecycle, ThreadOutlivingTheWaitIsReportedAndJoinedLater)
{
    FakeLink link;
    ReportLog reports;
    HostRuntime host(link, reports);
    // The thread cannot end until the test lets it: the wait runs out, however short or long.
    host.setShutdownWait(20ms);
    // Must come before start, so that the loop can't end early.
    link.holdLoopEnd();
    ASSERT_TRUE(host.start(nullptr));
    host.shutdown(&HostRuntime::blockingWait);
    const auto lines = reports.lines();
    ASSERT_GE(lines.size(), 2u);
    // Running out of time is logged as an error, but the shutdown still completes and posts
    // ShutdownDone, so a window waiting for that report isn't left hanging.
    const std::vector<LogEntry> tail(lines.end() - 2, lines.end());
    EXPECT_EQ(tail, (std::vector<LogEntry>{{LogError, "Scheduler thread failed to shut down in time"},
                                           {LogPlain, "Shutdown complete"}}));
    ASSERT_FALSE(reports.reports().empty());
    EXPECT_TRUE(std::holds_alternative<ShutdownDone>(reports.reports().back()));
    // False although the thread is still held in its loop: after the shutdown this no longer tells
    // whether the thread has ended. Only finish below waits for that.
    EXPECT_FALSE(host.hasSchedulerThread());
    EXPECT_FALSE(host.postCommand(ResetTarget{}));
    // The window going away waits for the thread instead of destroying it
    // while it runs: the thread is let go only once that wait has begun.
    int waits = 0;
    host.finish([&](std::chrono::milliseconds timeout, const std::function<bool()>& finished) {
        // finish may call the wait function more than once, so the check and the release belong to
        // the first call alone. Later calls may find the thread already ended.
        if (waits++ == 0) {
            EXPECT_FALSE(finished());
            link.releaseLoopEnd();
        }
        HostRuntime::blockingWait(timeout, finished);
    });
    // How many rounds are needed depends on timing, but at least one must happen, or the thread
    // would never have been released.
    EXPECT_GE(waits, 1);
}

TEST(HostRuntimeLifecycle, LogTextsAreCutAtTheLineLimit)
{
    FakeLink link;
    ReportLog reports;
    HostRuntime host(link, reports);
    // Posting a line needs no start. The cut is made on the text in the report itself, which
    // carries no timestamp yet.
    host.postLogLine(LogError, std::string(2000, 'e'));
    ASSERT_EQ(reports.lines().size(), 1u);
    EXPECT_EQ(reports.lines()[0].text.size(), kMaxLogLine);
}
