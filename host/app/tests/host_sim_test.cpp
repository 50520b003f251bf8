// KXR88xxHost end to end: the main dialog over NvrMacDll and QvUsbComms
// against the simulated mother board in this process. NvrMacDll's scheduler
// runs once per process (its loop stops for good at the first shutdown), so
// every scenario runs in a child process of its own.
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "NvrMacDll.h"
#include "QvUsbComms.h"
#include "boardsim/sim_board.h"
#include "gui_support.h"
#include "host/memory_eeprom.h"
#include "host_dlg.h"
#include "hostapp/nvrmac_link.h"
#include "hostdlg/config_dialog.h"
#include "hostdlg/eeprom_editor_dialog.h"
#include "hostdlg/per_dialog.h"
#include "hostdlg/send_data_dialog.h"
#include "kx/forms/messages.h"
#include "kx/forms/screenshot.h"
#include "kxtest/link_timing.h"
#include "sample_record.h"

using namespace hostui;
using namespace hostui::testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

using kx::forms::Answer;

// The sample record with the values the configuration dialog's range checks
// accept, so that it downloads as it is.
host::LinkConfig acceptedConfig()
{
    host::LinkConfig c = hostapp::testing::sampleConfig();
    c.max_address_value = 64;
    c.beacon_length_correction = 20;
    return c;
}

// One program run: the board, the link and the main dialog, in a child process.
class HostOnSimBoard : public ::testing::Test {
protected:
    void isolated(const std::function<void()>& body)
    {
        std::fflush(stdout);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // A fatal failure ends this process where it happens (the test main).
            run(body);
            std::fflush(stdout);
            ::_exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run failed in its process";
    }

    std::unique_ptr<CHostDlg> openDialog()
    {
        auto dlg = std::make_unique<CHostDlg>(link);
        // Whether the scheduler thread ends in time is never left to the load.
        dlg->runtime().setShutdownWait(kxtest::kHangGuard);
        if (!dlg->OnInitDialog()) return dlg;
        dlg->show();
        EXPECT_TRUE(pumpUntil([&] { return shows(*dlg, " Initialisation complete"); }));
        return dlg;
    }

    // Presses Close and waits for the dialog to end (a close that never ends
    // fails, not hangs). How long a close takes is measured by bench_host_close.
    void close(CHostDlg& dlg)
    {
        dlg.button(CHostDlg::IDC_CLOSE)->click();
        EXPECT_TRUE(pumpUntil([&] { return !dlg.isVisible(); }));
    }

    std::shared_ptr<boardsim::SimBoard> board;
    hostapp::NvrMacLink link;

private:
    void run(const std::function<void()>& body)
    {
        char dir[] = "/tmp/hostsim-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        ::setenv("XDG_RUNTIME_DIR", dir, 1);  // the transport's lock file
        ::unsetenv("QVUSB_DEVICE");
        app();
        // A send waits far longer than any load can hold up the board's answer.
        qvusb::setTiming(kxtest::linkTiming());
        const auto hook = kx::forms::messageHook();
        rpc_set_message_hook(hook.hook, hook.user);
        QvUsbSetMessageHook(hook.hook, hook.user);
        board = std::make_shared<boardsim::SimBoard>();
        boardsim::attach(board);
        body();
        boardsim::detach();
        fs::remove_all(dir);
    }
};

}  // namespace

TEST_F(HostOnSimBoard, ConnectsLogsBoardEventsAndCloses)
{
    isolated([&] {
        board->setVersion(0x00060102);
        board->setDutyCycle(6480);
        auto dlg = openDialog();
        ASSERT_TRUE(dlg->runtime().hasSchedulerThread());
        EXPECT_TRUE(shows(*dlg, "    Target software version: Velmora v6 (Target S/W build 2, RPC build 1)"));

        board->injectEvent(3, 0x05, -60, bytes("Hello, board"));
        board->injectEvent(3, 0x05, -61, bytes("PER # 3 of 10"));
        board->injectUserInterrupt();
        board->injectEvent(4, 2, 0, {});
        board->injectEvent(2, 0x07, -45, {});
        dlg->button(CHostDlg::IDC_READ_DUTY_CYCLE)->click();
        ASSERT_TRUE(pumpUntil([&] {
            return shows(*dlg, " -- User interrupt occurred (/INT1)") &&
                   shows(*dlg, " << Tx duty cycle = 6480/64800 (10.00 %)") &&
                   shows(*dlg, " -- Transmit to address 0x07 succeeded (ACK RSSI -45 dBm)");
        }));
        EXPECT_TRUE(shows(*dlg, " -- Received packet from 0x05, RSSI -60 dBm"));
        EXPECT_TRUE(shows(*dlg, " -- Hex 0000 : 48 65 6C 6C 6F 2C 20 62 6F 61 72 64" + std::string(16, ' ') +
                                    "Hello, board"));
        EXPECT_TRUE(shows(*dlg, " -- Received packet from 0x05, RSSI -61 dBm"));
        EXPECT_TRUE(shows(*dlg, " -- Slot sync state: SLOT_SYNCHRONISED"));
        EXPECT_EQ(dlg->state().per, (host::PerCounters{3, 2, 10}));

        kx::forms::screenshotIfRequested(*dlg, "KXR88xxHost");

        close(*dlg);
        const auto lines = shownLines(*dlg);
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
                  (std::vector<std::string>{" Shutting down...", "    RPC shut down",
                                            "    Scheduler thread shut down", " Shutdown complete"}));
    });
}

TEST_F(HostOnSimBoard, DownloadsAConfigurationIntoTheEepromAndReadsItBack)
{
    isolated([&] {
        auto dlg = openDialog();
        std::optional<host::LinkConfig> readBack;
        const hostapp::ReplyTo me = dlg->addReplyReceiver([&](const hostapp::HostReport& r) {
            if (auto* c = std::get_if<hostapp::ConfigReadBack>(&r)) readBack = c->config;
        });
        // The configuration dialog's sequence: stop the board's tasks, erase,
        // download, then read the record back.
        board->clearCalls();
        ASSERT_TRUE(dlg->PostCommand(hostapp::InitialiseTarget{}));
        ASSERT_TRUE(dlg->PostCommand(hostapp::EraseEepromAll{}));
        ASSERT_TRUE(dlg->PostCommand(hostapp::DownloadConfig{me, hostapp::testing::sampleConfig()}));
        ASSERT_TRUE(dlg->PostCommand(hostapp::ReadConfig{me}));
        ASSERT_TRUE(pumpUntil([&] { return readBack.has_value(); }));
        EXPECT_EQ(*readBack, hostapp::testing::sampleConfig());

        host::MemoryEeprom expected;
        host::DownloadLinkConfig(expected, hostapp::testing::sampleConfig());
        const auto image = board->eeprom();
        EXPECT_TRUE(std::equal(image.begin(), image.end(), expected.bytes.begin()));

        const auto calls = board->calls();
        ASSERT_GE(calls.size(), 2u + 60u + 60u);
        EXPECT_EQ(calls[0].id, boardsim::kInitialiseTarget);
        EXPECT_EQ(calls[1].id, boardsim::kEraseEeAll);
        const std::vector<std::string> expectedLines = {
            " >> sched_initialise_target()",
            " >> dd_erase_ee_all()",
            " >> Programming entire configuration into EEprom. Please wait...",
            "    Programming EEprom completed.",
            " >> Reading entire configuration from EEprom. Please wait...",
            "    Read config from EEprom completed."};
        auto lines = shownLines(*dlg);
        lines.erase(lines.begin(), std::find(lines.begin(), lines.end(), expectedLines.front()));
        EXPECT_EQ(lines, expectedLines);
        close(*dlg);
    });
}

TEST_F(HostOnSimBoard, NoBoardEndsTheProgramBeforeTheDialogShows)
{
    isolated([&] {
        kx::forms::MessageRecorder boxes;
        board->setPresent(false);
        CHostDlg dlg(link);
        EXPECT_FALSE(dlg.OnInitDialog());
        EXPECT_FALSE(dlg.runtime().hasSchedulerThread());
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().caption, "RPC error");
        EXPECT_TRUE(boxes.last().text.startsWith("rpc_initialise() failed:\nUSB device not found"))
            << boxes.last().text.toStdString();
    });
}

TEST_F(HostOnSimBoard, ClosingDuringADownloadEndsItAndCloses)
{
    isolated([&] {
        kx::forms::MessageRecorder boxes;
        auto dlg = openDialog();
        // No reply comes: a close that waited for the one in flight, or let the
        // download go on, would find the scheduler thread still in the download
        // when its wait ran out; one that cuts the call short lets it end.
        board->holdReplies(true);
        board->clearCalls();
        ASSERT_TRUE(dlg->PostCommand(hostapp::DownloadConfig{hostapp::kNoReply, hostapp::testing::sampleConfig()}));
        ASSERT_TRUE(board->waitForCalls(1, kxtest::kHangGuard));
        close(*dlg);
        EXPECT_LT(board->calls().size(), 60u);
        const auto lines = shownLines(*dlg);
        // The download's remaining writes return at once; it did not complete.
        EXPECT_TRUE(shows(*dlg, " !! Programming EEprom failed."));
        EXPECT_FALSE(shows(*dlg, "    Programming EEprom completed."));
        EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
                  (std::vector<std::string>{"    Scheduler thread shut down", " Shutdown complete"}));
    });
}

TEST_F(HostOnSimBoard, ReadBackThatFailsOnTheWayDeliversNoRecord)
{
    isolated([&] {
        kx::forms::MessageRecorder boxes;
        auto dlg = openDialog();
        bool delivered = false;
        const hostapp::ReplyTo me = dlg->addReplyReceiver([&](const hostapp::HostReport& r) {
            delivered = delivered || std::holds_alternative<hostapp::ConfigReadBack>(r);
        });
        board->failOutTransfers(-1);
        ASSERT_TRUE(dlg->PostCommand(hostapp::ReadConfig{me}));
        ASSERT_TRUE(pumpUntil([&] { return shows(*dlg, " !! Read config from EEprom failed."); }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(delivered);
        EXPECT_FALSE(shows(*dlg, "    Read config from EEprom completed."));
        ASSERT_GT(boxes.count(), 0u);
        EXPECT_EQ(boxes.last().caption, "RPC error");
        close(*dlg);
    });
}

TEST_F(HostOnSimBoard, DownloadWithoutEraseOverAnotherConfigurationIsNotCompleted)
{
    isolated([&] {
        // Two files: A on the board, then B downloaded over it with "Erase
        // whole EEprom?" answered No. Programming only clears bits.
        char folder[] = "/tmp/hostsim-files-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        const std::string fileA = std::string(folder) + "/a.ini", fileB = std::string(folder) + "/b.ini";
        host::LinkConfig a = acceptedConfig();
        a.chip_type = host::kChipKxr8853;
        a.baud_rate = 128;
        ASSERT_TRUE(host::WriteLinkConfigFile(fileA, a, "A").ok);
        ASSERT_TRUE(host::WriteLinkConfigFile(fileB, acceptedConfig(), "B").ok);

        kx::forms::MessageRecorder boxes;
        auto dlg = openDialog();
        ASSERT_TRUE(dlg->PostCommand(hostapp::EraseEepromAll{}));
        ASSERT_TRUE(dlg->PostCommand(hostapp::DownloadConfig{hostapp::kNoReply, host::ReadLinkConfigFile(fileA).record}));
        ASSERT_TRUE(pumpUntil([&] { return shows(*dlg, "    Programming EEprom completed."); }));

        hostapp::HostState& s = dlg->state();
        s.config = host::ReadLinkConfigFile(fileB).record;
        ASSERT_TRUE(pressForModal<hostdlg::CConfigDlg>(dlg->button(CHostDlg::IDC_EDIT_CONFIG),
                                                       [&](hostdlg::CConfigDlg& writer) {
            boxes.script({Answer::Ok, Answer::No, Answer::No});  // proceed, tasks run on, no erase
            writer.button(hostdlg::cfg::kDownload)->click();
            EXPECT_TRUE(pumpUntil([&] { return shows(*dlg, " !! Programming EEprom failed."); }));
        }));
        // The first byte B needs set that A cleared: the rx registers match,
        // the baud rate word's third byte (0x25 of 9600) does not.
        EXPECT_TRUE(shows(*dlg, " !! EEprom address 0x006E reads 0x00 where 0x25 was written"));
        const auto lines = shownLines(*dlg);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "    Programming EEprom completed."), 1);
        for (const auto& r : boxes.records()) EXPECT_NE(r.message.caption, "RPC error");
        close(*dlg);
        fs::remove_all(folder);
    });
}

TEST_F(HostOnSimBoard, OneFailedTransferStopsTheDownloadWithOneBox)
{
    isolated([&] {
        kx::forms::MessageRecorder boxes;
        auto dlg = openDialog();
        board->clearCalls();
        // The first call's reply waits until the request after it is set to
        // fail: the second call never reaches the board.
        board->holdReplies(true);
        ASSERT_TRUE(dlg->PostCommand(hostapp::DownloadConfig{hostapp::kNoReply, acceptedConfig()}));
        ASSERT_TRUE(board->waitForCalls(1, kxtest::kHangGuard));
        board->failOutTransfers(1);
        board->releaseReplies();
        ASSERT_TRUE(pumpUntil([&] { return shows(*dlg, " !! Programming EEprom failed."); }));
        EXPECT_FALSE(shows(*dlg, "    Programming EEprom completed."));

        // A later command tries the link again, on the same thread behind the
        // download: once it has ended, the download has made every call and
        // raised every box it ever will. The session's transfer error stands,
        // so its first call fails at once, with a box of its own.
        bool delivered = false;
        const hostapp::ReplyTo me = dlg->addReplyReceiver([&](const hostapp::HostReport& r) {
            delivered = delivered || std::holds_alternative<hostapp::ConfigReadBack>(r);
        });
        ASSERT_TRUE(dlg->PostCommand(hostapp::ReadConfig{me}));
        ASSERT_TRUE(pumpUntil([&] { return shows(*dlg, " !! Read config from EEprom failed."); }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(delivered);
        ASSERT_EQ(boxes.count(), 2u) << "one box for each command's one failed call";
        for (const auto& r : boxes.records()) EXPECT_EQ(r.message.caption, "RPC error");
        EXPECT_TRUE(boxes.records()[0].message.text.startsWith("dd_write_ee_word() failed:"));
        EXPECT_EQ(board->calls().size(), 1u) << "nothing sent after the failed call";
        close(*dlg);
    });
}

TEST_F(HostOnSimBoard, FailedEepromEditorReadShowsNoValue)
{
    isolated([&] {
        kx::forms::MessageRecorder boxes;
        auto dlg = openDialog();
        dlg->state().editorAddress = 0x44;
        dlg->state().editorWord = 0x12345678;
        ASSERT_TRUE(pressForModal<hostdlg::CEepromEditorDlg>(dlg->button(CHostDlg::IDC_EEPROM_EDITOR),
                                                             [&](hostdlg::CEepromEditorDlg& editor) {
            board->failOutTransfers(1);
            editor.button(1090)->click();
            EXPECT_TRUE(pumpUntil([&] { return shows(*dlg, " !! EEPROM addr 0x0044 read failed"); }));
            QCoreApplication::processEvents();
            EXPECT_EQ(editor.dataBox()->text(), "0x12345678");
        }));
        EXPECT_EQ(dlg->state().editorWord, 0x12345678u);
        for (const std::string& line : shownLines(*dlg)) EXPECT_EQ(line.find("<< EEPROM addr"), std::string::npos) << line;
        EXPECT_EQ(boxes.count(), 1u);
        close(*dlg);
    });
}

TEST_F(HostOnSimBoard, ConfigurationDialogDownloadsAndReadsTheRecordBack)
{
    isolated([&] {
        kx::forms::MessageRecorder boxes;
        auto dlg = openDialog();
        hostapp::HostState& s = dlg->state();
        s.config = acceptedConfig();
        s.configName = "bench";
        board->clearCalls();
        ASSERT_TRUE(pressForModal<hostdlg::CConfigDlg>(dlg->button(CHostDlg::IDC_EDIT_CONFIG),
                                                       [&](hostdlg::CConfigDlg& writer) {
            // Proceed, stop the board's tasks, erase first.
            boxes.script({Answer::Ok, Answer::Yes, Answer::Yes});
            writer.button(hostdlg::cfg::kDownload)->click();
            EXPECT_TRUE(pumpUntil([&] { return shows(*dlg, "    Programming EEprom completed."); }));
            kx::forms::screenshotIfRequested(writer, "CConfigDlg");
        }));
        EXPECT_EQ(s.configName, "bench") << "closed without OK";

        host::MemoryEeprom expected;
        host::DownloadLinkConfig(expected, acceptedConfig());
        const auto image = board->eeprom();
        EXPECT_TRUE(std::equal(image.begin(), image.end(), expected.bytes.begin()));
        // The tasks are stopped on the scheduler thread, ahead of the EEPROM work.
        const auto calls = board->calls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0].id, boardsim::kInitialiseTarget);
        EXPECT_EQ(calls[1].id, boardsim::kEraseEeAll);
        EXPECT_TRUE(shows(*dlg, " >> sched_initialise_target()"));

        // A fresh dialog reads the record back and OK hands it to the main dialog.
        s.config = host::LinkConfig{};
        s.configName = host::kNoConfigName;
        ASSERT_TRUE(pressForModal<hostdlg::CConfigDlg>(dlg->button(CHostDlg::IDC_EDIT_CONFIG),
                                                       [&](hostdlg::CConfigDlg& reader) {
            boxes.script({Answer::No});
            reader.button(hostdlg::cfg::kReadBack)->click();
            EXPECT_TRUE(pumpUntil([&] { return reader.record() == acceptedConfig(); }));
            EXPECT_EQ(reader.box(hostdlg::cfg::kName)->text(), "Config read back from EEPROM.");
            buttonCaptioned(reader, "OK")->click();
        }));
        EXPECT_EQ(s.config, acceptedConfig());
        EXPECT_EQ(s.configName, "Config read back from EEPROM.");
        for (const auto& r : boxes.records()) EXPECT_NE(r.message.caption, "RPC error") << r.message.text.toStdString();
        close(*dlg);
    });
}

TEST_F(HostOnSimBoard, EepromEditorWritesAndReadsAWordOfTheBoard)
{
    isolated([&] {
        auto dlg = openDialog();
        ASSERT_TRUE(pressForModal<hostdlg::CEepromEditorDlg>(dlg->button(CHostDlg::IDC_EEPROM_EDITOR),
                                                             [&](hostdlg::CEepromEditorDlg& editor) {
            editor.addressBox()->setText("0x44");
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(editor.addressBox(), &out);
            editor.dataBox()->setText("0xA5A5F00F");
            editor.button(1091)->click();
            EXPECT_TRUE(pumpUntil([&] { return board->eepromWord(0x44) == 0xA5A5F00Fu; }));
            editor.dataBox()->setText("0");
            editor.button(1090)->click();
            EXPECT_TRUE(pumpUntil([&] { return editor.dataBox()->text() == "0xA5A5F00F"; }));
            kx::forms::screenshotIfRequested(editor, "CEepromEditorDlg");
        }));
        EXPECT_EQ(dlg->state().editorAddress, 0x44);
        EXPECT_EQ(dlg->state().editorWord, 0xA5A5F00Fu);
        // A word read after the editor has closed goes nowhere.
        ASSERT_TRUE(dlg->PostCommand(hostapp::ReadEepromWord{1, 0x44}));
        ASSERT_TRUE(pumpUntil([&] { return shows(*dlg, " << EEPROM addr 0x0044 value=0xA5A5F00F"); }));
        close(*dlg);
    });
}

TEST_F(HostOnSimBoard, SendTestDataReachesTheBoard)
{
    isolated([&] {
        auto dlg = openDialog();
        dlg->state().sendText = "AB\\n";
        dlg->state().sendDestination = "0x07";
        ASSERT_TRUE(pressForModal<hostdlg::CSendDataDlg>(dlg->button(CHostDlg::IDC_SEND_TEST_DATA),
                                                         [&](hostdlg::CSendDataDlg& send) {
            send.transmitButton()->click();
            EXPECT_TRUE(pumpUntil([&] { return !board->txPackets().empty(); }));
            kx::forms::screenshotIfRequested(send, "CSendDataDlg");
        }));
        const auto sent = board->txPackets();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].destination, 7);
        EXPECT_EQ(sent[0].ackFlag, 1);
        EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{'A', 'B', '\n'}));
        close(*dlg);
    });
}

TEST_F(HostOnSimBoard, PerDialogFollowsTheBoardsTestPacketsAndForcesTheFinalCount)
{
    isolated([&] {
        auto dlg = openDialog();
        ASSERT_TRUE(pressForModal<hostdlg::CPerDlg>(dlg->button(CHostDlg::IDC_PACKET_ERROR_RATE),
                                                    [&](hostdlg::CPerDlg& per) {
            for (auto text : {"PER # 1 of 10", "PER # 2 of 10", "PER # 5 of 10", "PER # 6 of 10"})
                board->injectEvent(3, 0x05, -60, bytes(text));
            EXPECT_TRUE(pumpUntil([&] { return per.last()->text() == "6"; }));
            EXPECT_EQ(per.lost()->text(), "2");
            EXPECT_EQ(per.length()->text(), "10");
            EXPECT_EQ(per.rate()->text(), "20.0");
            EXPECT_EQ(per.progress()->value(), 6);
            kx::forms::screenshotIfRequested(per, "CPerDlg");
            // The last packets never arrive: the user forces the final count.
            per.forceFinalButton()->click();
            EXPECT_EQ(per.lost()->text(), "6");
            EXPECT_EQ(per.rate()->text(), "60.0");
        }));
        EXPECT_EQ(dlg->state().per, (host::PerCounters{10, 6, 10}));
        EXPECT_TRUE(pumpUntil([&] { return shows(*dlg, " Final PER calculation forced by user: 6 lost out of 10"); }));
        // Packets after the dialog closed are still counted, with no dialog to follow them.
        board->injectEvent(3, 0x05, -60, bytes("PER # 1 of 10"));
        EXPECT_TRUE(pumpUntil([&] { return dlg->state().per == host::PerCounters{1, 0, 10}; }));
        close(*dlg);
    });
}
