// KXR88xxHost end to end: the main dialog over NvrMacDll and QvUsbComms
// against the simulated mother board in this process. NvrMacDll's scheduler
// runs once per process (its loop stops for good at the first shutdown), so
// every scenario runs in a child process of its own.
#include <gtest/gtest.h>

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
#include "kx/forms/messages.h"
#include "kx/forms/screenshot.h"
#include "sample_record.h"

using namespace hostui;
using namespace hostui::testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// One program run: the board, the link and the main dialog, in a child process.
class HostOnSimBoard : public ::testing::Test {
protected:
    void isolated(const std::function<void()>& body)
    {
        std::fflush(stdout);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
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
        if (!dlg->OnInitDialog()) return dlg;
        dlg->show();
        EXPECT_TRUE(pumpUntil([&] { return shows(*dlg, " Initialisation complete"); }));
        return dlg;
    }

    // Presses Close and returns how long the dialog took to end.
    std::chrono::milliseconds close(CHostDlg& dlg)
    {
        const auto start = std::chrono::steady_clock::now();
        dlg.button(CHostDlg::IDC_CLOSE)->click();
        EXPECT_TRUE(pumpUntil([&] { return !dlg.isVisible(); }, 5s));
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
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

TEST_F(HostOnSimBoard, ConnectsLogsBoardEventsAndClosesWithinASecond)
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

        EXPECT_LT(close(*dlg), 1000ms);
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
        ASSERT_TRUE(pumpUntil([&] { return readBack.has_value(); }, 10s));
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
        board->delayReplies(20ms);
        board->clearCalls();
        ASSERT_TRUE(dlg->PostCommand(hostapp::DownloadConfig{hostapp::kNoReply, hostapp::testing::sampleConfig()}));
        ASSERT_TRUE(board->waitForCalls(5, 5s));
        EXPECT_LT(close(*dlg), 1000ms);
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
        ASSERT_TRUE(pumpUntil([&] { return shows(*dlg, " !! Read config from EEprom failed."); }, 10s));
        QCoreApplication::processEvents();
        EXPECT_FALSE(delivered);
        EXPECT_FALSE(shows(*dlg, "    Read config from EEprom completed."));
        ASSERT_GT(boxes.count(), 0u);
        EXPECT_EQ(boxes.last().caption, "RPC error");
        EXPECT_LT(close(*dlg), 1000ms);
    });
}
