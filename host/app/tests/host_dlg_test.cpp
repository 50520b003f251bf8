// The main dialog over a scripted link: log window, log file, buttons, and the
// start-up and shutdown sequences as the window runs them.
#include "host_dlg.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolTip>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fake_link.h"
#include "gui_support.h"
#include "info_box.h"
#include "hostdlg/config_dialog.h"
#include "hostdlg/eeprom_editor_dialog.h"
#include "hostdlg/per_dialog.h"
#include "hostdlg/send_data_dialog.h"
#include "hostdlg/tooltips.h"
#include "kx/forms/messages.h"

using namespace hostui;
using namespace hostui::testing;
using namespace std::chrono_literals;
using hostapp::testing::FakeLink;
namespace fs = std::filesystem;

namespace {

// Gives each test a scripted link and a directory of its own. Dialogs are locals of the test
// bodies, so they are destroyed, and their scheduler thread with them, before the link_ that
// thread calls into.
class HostDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Widgets need the application object to exist first; the first call creates it and later
        // tests share it.
        app();
        // Time stamps below are of this zone.
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // mkdtemp replaces the six X in place, so it needs a writable string and not a literal.
        std::string templ = (fs::temp_directory_path() / "hostdlgXXXXXX").string();
        dir_ = ::mkdtemp(templ.data());
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Opens the dialog as the program would, but with a fixed clock and a long shutdown wait. It
    // returns with the RPC link up, while the connection to the board may still be in progress;
    // tests that need it wait for " Initialisation complete".
    std::unique_ptr<CHostDlg> openDialog()
    {
        auto dlg = std::make_unique<CHostDlg>(link_);
        // This is 14 March 2007, 09:05:31 UTC. It is set before OnInitDialog so that the first
        // start-up line already carries the fixed stamp.
        dlg->setClock([] { return std::time_t{1173863131}; });
        // Whether the scheduler thread ends in time is never left to the load.
        dlg->runtime().setShutdownWait(kxtest::kHangGuard);
        // An ASSERT macro returns void and would not compile in a function that returns a pointer,
        // hence EXPECT.
        EXPECT_TRUE(dlg->OnInitDialog());
        dlg->show();
        return dlg;
    }

    // Answers the next log file dialogs with this file instead of opening one, and checks the name
    // and the two filters proposed to the user. The path is captured by value because the chooser
    // runs later, when the button is clicked.
    void chooseLogFile(CHostDlg& dlg, const fs::path& file)
    {
        dlg.logFileDialog().setChooser([file](const kx::forms::CommonDialog::Request& r) {
            EXPECT_EQ(r.fileName, "KXR88xxHost");
            EXPECT_EQ(r.nameFilters.size(), 2);
            return std::optional<kx::forms::CommonDialog::Choice>({QString::fromStdString(file.string()), 1});
        });
    }

    static std::string readAll(const fs::path& p)
    {
        // Binary mode keeps the \r\n line ends as they were written, so the tests can compare
        // them.
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    FakeLink link_;
    fs::path dir_;
};

}  // namespace

TEST_F(HostDialog, StartsConnectsAndClosesAfterEveryShutdownLine)
{
    auto dlg = openDialog();
    ASSERT_TRUE(pumpUntil([&] { return shows(*dlg, " Initialisation complete"); }));
    // Escape closes as the Close button does; a second one while the first
    // shutdown runs changes nothing.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers at once instead of queueing, so both key presses are handled before the
    // pump below lets the shutdown's lines arrive.
    QCoreApplication::sendEvent(dlg.get(), &escape);
    QCoreApplication::sendEvent(dlg.get(), &escape);
    ASSERT_TRUE(pumpUntil([&] { return !dlg->isVisible(); }));
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    const auto lines = shownLines(*dlg);
    // The whole log is compared, so a second shutdown started by the second Escape would show up
    // as extra lines. The version line comes from the link's 0x00030201: 3 is the version, 02 the
    // RPC build and 01 the target software build.
    const std::vector<std::string> expected = {
        " Please wait, initialising...",
        "    RPC initialised",
        " Attempting to connect to target board...",
        "    Target software version: Velmora v3 (Target S/W build 1, RPC build 2)",
        " Initialisation complete",
        " Shutting down...",
        "    RPC shut down",
        "    Scheduler thread shut down",
        " Shutdown complete"};
    ASSERT_EQ(lines, expected);
    ASSERT_FALSE(dlg->logWindow().lines().lines().empty());
    EXPECT_EQ(dlg->logWindow().lines().lines().front().substr(0, 17), "14/03/07 09:05:31");
}

TEST_F(HostDialog, LinkThatDoesNotOpenEndsTheDialogAndCommandsAreRefused)
{
    // The fake's rpcInitialise returns this value, and 0 means the link did not open. The dialog
    // is built directly here because openDialog expects OnInitDialog to succeed.
    link_.initialiseResult = 0;
    kx::forms::MessageRecorder boxes;
    CHostDlg dlg(link_);
    EXPECT_FALSE(dlg.OnInitDialog());
    EXPECT_FALSE(dlg.runtime().hasSchedulerThread());
    dlg.button(CHostDlg::IDC_RESET_TARGET)->click();
    // One box in all covers the failed start and the refused click.
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, "RPC failed to initialise, please shut down the program and try again.");
    EXPECT_EQ(boxes.last().caption, "Error");
    EXPECT_EQ(boxes.last().icon, kx::forms::Icon::Stop);
    EXPECT_FALSE(dlg.PostCommand(hostapp::ResetTarget{}));
}

TEST_F(HostDialog, ButtonsQueueTheirCommandsInOrder)
{
    auto dlg = openDialog();
    ASSERT_TRUE(pumpUntil([&] { return shows(*dlg, " Initialisation complete"); }));
    // All three clicks happen before events are pumped, so the commands wait in the queue
    // together. The reset comes last, so its line shows that both reads have been dealt with.
    dlg->button(CHostDlg::IDC_READ_DUTY_CYCLE)->click();
    dlg->button(CHostDlg::IDC_READ_DUTY_CYCLE)->click();
    dlg->button(CHostDlg::IDC_RESET_TARGET)->click();
    ASSERT_TRUE(pumpUntil([&] { return shows(*dlg, " >> dd_reset_target()"); }));
    std::vector<std::string> requests;
    for (const auto& l : shownLines(*dlg))
        if (l.rfind(" >> ", 0) == 0 || l.rfind(" << ", 0) == 0) requests.push_back(l);
    // Each reply stands directly after its own request: a command is finished before the next one
    // starts. 6480 of 64800 is the 10.00 % shown.
    EXPECT_EQ(requests, (std::vector<std::string>{" >> phy_read_duty_cycle()",
                                                  " << Tx duty cycle = 6480/64800 (10.00 %)",
                                                  " >> phy_read_duty_cycle()",
                                                  " << Tx duty cycle = 6480/64800 (10.00 %)",
                                                  " >> dd_reset_target()"}));
    // The window's close box runs the same shutdown; the window stays until
    // the shutdown lines have been shown.
    dlg->close();
    // close() has returned but the window is still up; it goes only when the shutdown has
    // finished.
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return !dlg->isVisible(); }));
    EXPECT_TRUE(shows(*dlg, " Shutdown complete"));
}

TEST_F(HostDialog, RepliesReachTheDialogThatAskedWhileItIsOpen)
{
    auto dlg = openDialog();
    // Written straight into the fake board's memory, so no dd_write_ee_word call is recorded.
    link_.eeprom.WriteWord(0x40, 0x01020304);
    std::vector<std::uint32_t> words;
    // The returned value identifies this receiver. A command carries it along, and the reply to
    // that command comes back to the receiver as well as to the log window.
    const hostapp::ReplyTo editor = dlg->addReplyReceiver([&](const hostapp::HostReport& r) {
        if (auto* w = std::get_if<hostapp::EepromWordRead>(&r)) words.push_back(w->word);
    });
    ASSERT_TRUE(dlg->PostCommand(hostapp::ReadEepromWord{editor, 0x40}));
    ASSERT_TRUE(pumpUntil([&] { return !words.empty(); }));
    EXPECT_EQ(words, std::vector<std::uint32_t>{0x01020304});

    // A dialog that has closed gets nothing.
    dlg->removeReplyReceiver(editor);
    ASSERT_TRUE(dlg->PostCommand(hostapp::ReadEepromWord{editor, 0x40}));
    // The first read left one such line, so the second line proves that the second reply has
    // arrived. Only then does an unchanged words mean that it was not delivered to the removed
    // receiver.
    ASSERT_TRUE(pumpUntil([&] {
        int n = 0;
        for (const auto& l : shownLines(*dlg)) n += l == " << EEPROM addr 0x0040 value=0x01020304";
        return n == 2;
    }));
    // One more round of events gives a stray delivery the chance to show itself before the count
    // is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(words.size(), 1u);
    dlg->OnCancel();
}

TEST_F(HostDialog, PerPacketsAreCountedAndRestartsLogged)
{
    auto dlg = openDialog();
    int refreshed = 0;
    dlg->setPerListener([&] { ++refreshed; });
    // Plays the board: it calls the handler that the dialog handed to rpcInitialise, which has run
    // by the time openDialog returns. The bytes live only until send returns, so the handler must
    // take what it needs during the call.
    auto send = [&](std::string_view text) {
        const std::vector<std::uint8_t> data(text.begin(), text.end());
        link_.eventHandler()(hostapp::MacEvent{3, 0x06, -60, data});
    };
    // From 2 to 5 packets 3 and 4 are missing, which gives the 2 lost out of 6 reported below.
    // Going back from 6 to 1 counts as a restart.
    for (auto t : {"PER # 1 of 10", "PER # 2 of 10", "PER # 5 of 10", "PER # 6 of 10", "PER # 1 of 10"}) send(t);
    ASSERT_TRUE(pumpUntil([&] { return refreshed == 5; }));
    // Only the first packet of the new test is counted; the two losses went with the old one.
    EXPECT_EQ(dlg->state().per, (host::PerCounters{1, 0, 10}));
    ASSERT_TRUE(pumpUntil([&] { return shows(*dlg, " PER test has restarted. Previous test: 2 lost out of 6"); }));
    EXPECT_TRUE(shows(*dlg, " -- Received packet from 0x06, RSSI -60 dBm"));
    dlg->OnCancel();
}

TEST_F(HostDialog, LogWindowKeepsTheNewestLinesAndShowsBoardBytes)
{
    CInfoBox box;
    box.resize(400, 200);
    for (int i = 1; i <= 250; ++i) box.AddLine(std::to_string(i));
    const QStringList shown = box.toPlainText().split('\n');
    // Of 250 lines the window keeps the newest 201, which are 50 to 250.
    ASSERT_EQ(shown.size(), 201);
    EXPECT_EQ(shown.front(), "50");
    EXPECT_EQ(shown.back(), "250");
    // The literal is split because \x95c would be read as one hex escape. Byte 0x95 is the bullet
    // of Windows-1252, U+2022, and must not be taken as Latin-1 or UTF-8.
    box.AddLine("ab\x95" "c");
    EXPECT_EQ(box.document()->lastBlock().text(), QString::fromUtf8("ab\u2022c"));
}

TEST_F(HostDialog, LogWindowAdvancesOneLinePerLineEvenWhenScrolledBack)
{
    CInfoBox box;
    box.resize(400, 200);
    box.show();
    for (int i = 1; i <= 50; ++i) box.AddLine(std::to_string(i));
    QScrollBar* bar = box.verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum()) << "following the newest line";
    // Scrolls back, away from the newest line. Adding a line must then move the view by one, from
    // 3 to 4, and not jump to the end.
    bar->setValue(3);
    box.AddLine("51");
    EXPECT_EQ(bar->value(), 4);
    // Fills the window to exactly 201 lines, so the next line is the first one to push an old line
    // out.
    for (int i = 52; i <= 201; ++i) box.AddLine(std::to_string(i));
    bar->setValue(10);
    box.AddLine("202");  // the oldest line goes; the view still moves on by one line
    EXPECT_EQ(bar->value(), 10);
}

TEST_F(HostDialog, LogFileGetsEveryLineUntilTheDialogCloses)
{
    auto dlg = openDialog();
    ASSERT_TRUE(pumpUntil([&] { return shows(*dlg, " Initialisation complete"); }));
    const fs::path file = dir_ / "run";
    { std::ofstream(dir_ / "run.log", std::ios::binary) << "earlier\r\n"; }
    // The chosen name has no extension; the dialog is expected to add .log and so to append to the
    // file prepared above.
    chooseLogFile(*dlg, file);
    dlg->button(CHostDlg::IDC_LOG_BUTTON)->click();
    const QString path = QString::fromStdString((dir_ / "run.log").string());
    EXPECT_TRUE(dlg->isLogging());
    EXPECT_EQ(dlg->logPath(), path);
    EXPECT_EQ(dlg->button(CHostDlg::IDC_LOG_BUTTON)->text(), "Stop Logging");
    EXPECT_EQ(dlg->logStatus().text(), "Log file: " + path);
    dlg->button(CHostDlg::IDC_CLOSE)->click();
    ASSERT_TRUE(pumpUntil([&] { return !dlg->isVisible(); }));
    const std::string stamp = "14/03/07 09:05:31";
    // Lines shown before logging was switched on are not in the file. The earlier content stays,
    // and each new line has its stamp and ends in \r\n, down to the last line of the shutdown.
    EXPECT_EQ(readAll(dir_ / "run.log"),
              "earlier\r\n" + stamp + " Started log file " + path.toStdString() + "\r\n" + stamp +
                  " Shutting down...\r\n" + stamp + "    RPC shut down\r\n" + stamp +
                  "    Scheduler thread shut down\r\n" + stamp + " Shutdown complete\r\n");
}

TEST_F(HostDialog, LogFileStopsCancelsAndReportsAFileItCannotOpen)
{
    auto dlg = openDialog();
    ASSERT_TRUE(pumpUntil([&] { return shows(*dlg, " Initialisation complete"); }));
    // An empty answer stands for a cancelled file dialog: logging does not start and the status
    // reads as after a stop.
    dlg->logFileDialog().setChooser([](const auto&) { return std::nullopt; });
    dlg->button(CHostDlg::IDC_LOG_BUTTON)->click();
    EXPECT_FALSE(dlg->isLogging());
    EXPECT_EQ(dlg->logStatus().text(), "Log to file stopped");
    EXPECT_EQ(dlg->button(CHostDlg::IDC_LOG_BUTTON)->text(), "Log to file...");

    const fs::path gone = dir_ / "gone";
    fs::create_directory(gone);
    chooseLogFile(*dlg, gone / "x.log");
    dlg->button(CHostDlg::IDC_LOG_BUTTON)->click();
    // With the directory gone, later attempts to open x.log fail. fs::remove throws on a directory
    // that is not empty, so this step also relies on the click not having created the file yet.
    fs::remove(gone);
    dlg->button(CHostDlg::IDC_RESET_TARGET)->click();
    ASSERT_TRUE(pumpUntil([&] { return shows(*dlg, " >> dd_reset_target()"); }));
    // Every line is followed by its own failure line while logging stays on.
    const auto lines = dlg->logWindow().lines().lines();
    // The raw lines are searched, not shownLines, because the failure line has no time stamp and
    // would lose its first 17 characters there.
    int failures = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "Couldn't open log file: No such file or directory") {
            ++failures;
            EXPECT_GT(i, 0u);
        }
    // A failure line is not itself sent to the file; otherwise each one would cause another and
    // the count would not stop at 2.
    EXPECT_EQ(failures, 2) << "Started log file and the request line";
    EXPECT_TRUE(dlg->isLogging());

    // The same button stops logging while it is on, even though the file could never be opened.
    dlg->button(CHostDlg::IDC_LOG_BUTTON)->click();
    EXPECT_FALSE(dlg->isLogging());
    EXPECT_EQ(dlg->logStatus().text(), "Log to file stopped");
    dlg->OnCancel();
}

TEST_F(HostDialog, UserGuideAndDialogButtonsUseTheirServices)
{
    auto dlg = openDialog();
    QStringList opened;
    dlg->setDocumentOpener([&](const QString& name) { opened << name; });
    std::vector<std::string> dialogs;
    auto record = [&](const char* name) { return [&dialogs, name](CHostDlg&) { dialogs.push_back(name); }; };
    // The order is configuration, EEPROM editor, packet error rate, send data, and the buttons
    // below are clicked in that order. A swapped entry would therefore show up in the recorded
    // list.
    dlg->setDialogs({record("config"), record("editor"), record("per"), record("send")});
    for (int id : {CHostDlg::IDC_USER_GUIDE, CHostDlg::IDC_EDIT_CONFIG, CHostDlg::IDC_EEPROM_EDITOR,
                   CHostDlg::IDC_PACKET_ERROR_RATE, CHostDlg::IDC_SEND_TEST_DATA})
        dlg->button(id)->click();
    EXPECT_EQ(opened, QStringList{"Velmora_v2_ug.pdf"});
    EXPECT_EQ(dialogs, (std::vector<std::string>{"config", "editor", "per", "send"}));
    dlg->OnCancel();
}

TEST_F(HostDialog, BoxFromTheSchedulerThreadDuringShutdownIsAnswered)
{
    // The scheduler thread raises a failure box while the window waits for it
    // to end; the window serves the box instead of deadlocking. A window that
    // did not would find the thread still held by its box when the wait ran out.
    kx::forms::MessageRecorder boxes(true);
    // Set before the dialog starts the scheduler thread, which runs this callback after its loop
    // has stopped.
    link_.onLoopEnd = [] { kx::forms::showMessage("late failure", kx::forms::Icon::Exclamation, "RPC error"); };
    auto dlg = openDialog();
    ASSERT_TRUE(pumpUntil([&] { return shows(*dlg, " Initialisation complete"); }));
    dlg->button(CHostDlg::IDC_CLOSE)->click();
    ASSERT_TRUE(pumpUntil([&] { return !dlg->isVisible(); }));
    ASSERT_EQ(boxes.count(), 1u);
    // The box was raised on the scheduler thread but shown on the window's own thread, where Qt
    // requires widgets to be used.
    EXPECT_TRUE(boxes.records()[0].onGuiThread);
    EXPECT_TRUE(shows(*dlg, "    Scheduler thread shut down"));
}

TEST_F(HostDialog, SchedulerThreadThatOutlivesTheWaitIsReportedNotDestroyed)
{
    // The thread cannot end until the test lets it: the wait runs out, however short or long.
    link_.holdLoopEnd();
    auto dlg = openDialog();
    // Replaces the long wait set by openDialog, so the test does not sit through the hang guard.
    dlg->runtime().setShutdownWait(50ms);
    dlg->button(CHostDlg::IDC_CLOSE)->click();
    ASSERT_TRUE(pumpUntil([&] { return !dlg->isVisible(); }));
    EXPECT_TRUE(shows(*dlg, " !! Scheduler thread failed to shut down in time"));
    EXPECT_TRUE(shows(*dlg, " Shutdown complete"));
    // Must come before the reset: destroying the dialog waits for the thread, which would
    // otherwise stay held until the hang guard ran out and failed the test.
    link_.releaseLoopEnd();
    dlg.reset();  // waits for the thread
}

TEST_F(HostDialog, EachDialogButtonOpensItsDialogOverTheMainDialog)
{
    auto dlg = openDialog();
    const struct {
        int button;
        const char* type;
        const char* caption;
    } cases[] = {
        {CHostDlg::IDC_EDIT_CONFIG, "hostdlg::CConfigDlg", "Velmora Configuration"},
        {CHostDlg::IDC_EEPROM_EDITOR, "hostdlg::CEepromEditorDlg", "Target EEPROM Editor"},
        {CHostDlg::IDC_PACKET_ERROR_RATE, "hostdlg::CPerDlg", "Received Packet Error Rate"},
        {CHostDlg::IDC_SEND_TEST_DATA, "hostdlg::CSendDataDlg", "Send Test Data"},
    };
    for (const auto& c : cases) {
        QString type, caption;
        QWidget* parent = nullptr;
        // Asking for a plain QDialog accepts whatever dialog opens, so a wrong one is caught by
        // its class name. The details are copied out while it is open, since the reference must
        // not be used after it closes.
        EXPECT_TRUE(pressForModal<QDialog>(dlg->button(c.button), [&](QDialog& opened) {
            type = opened.metaObject()->className();
            caption = opened.windowTitle();
            parent = opened.parentWidget();
        })) << c.caption;
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(parent, dlg.get());
    }
    dlg->OnCancel();
}

TEST_F(HostDialog, DialogEntriesComeBackAsEachDialogPromises)
{
    auto dlg = openDialog();
    hostapp::HostState& s = dlg->state();

    // The configuration dialog hands its copy back on OK alone.
    for (const bool ok : {false, true}) {
        // In the first pass the body leaves the dialog open, so pressForModal rejects it and the
        // edits are dropped. In the second pass OK closes it and both values arrive in the state.
        pressForModal<hostdlg::CConfigDlg>(dlg->button(CHostDlg::IDC_EDIT_CONFIG), [&](hostdlg::CConfigDlg& c) {
            c.box(hostdlg::cfg::kName)->setText(ok ? "kept" : "dropped");
            c.box(hostdlg::cfg::kMaxPayload)->setText("100");
            if (ok) buttonCaptioned(c, "OK")->click();
        });
        EXPECT_EQ(s.configName, ok ? "kept" : "No config loaded");
        EXPECT_EQ(s.config.max_payload, ok ? 100 : 0);
        EXPECT_EQ(s.configPath, "KXR88xxHost.ini");
    }

    // Send Test Data and the EEPROM editor keep their entries however they
    // were closed, and offer them again.
    for (const bool escape : {true, false}) {
        // Covers two ways to leave without OK: the Escape key and the window's close box.
        auto close = [escape](QDialog& d) {
            if (escape) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(&d, &key);
            } else {
                d.close();
            }
        };
        const QString typed = escape ? "first" : "second";
        QString closedWith;
        // Sent by hand because the test never really moves the focus. Leaving a box is what makes
        // the dialog take over and reformat its entry: the typed 33 becomes 0x21.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        pressForModal<hostdlg::CSendDataDlg>(dlg->button(CHostDlg::IDC_SEND_TEST_DATA),
                                             [&](hostdlg::CSendDataDlg& d) {
                                                 d.dataBox()->setText(typed);
                                                 d.destinationBox()->setText("33");
                                                 QCoreApplication::sendEvent(d.destinationBox(), &out);
                                                 // The acknowledge box starts checked, so one click
                                                 // clears it, and 0 is expected in the state.
                                                 d.acknowledgeBox()->click();
                                                 d.hexButton()->click();
                                                 // Read after the switch to hex, which may rewrite
                                                 // the text, so the comparison uses what the dialog
                                                 // really showed last.
                                                 closedWith = d.dataBox()->text();
                                                 close(d);
                                             });
        EXPECT_EQ(s.sendText, closedWith.toStdString());
        EXPECT_EQ(s.sendDestination, "0x21");
        EXPECT_EQ(s.sendAcknowledge, 0);
        EXPECT_EQ(s.sendMode, host::kHexMode);
        QString shown;
        // Opens the dialog again without touching it; it must offer the stored entries.
        // pressForModal then rejects it.
        pressForModal<hostdlg::CSendDataDlg>(dlg->button(CHostDlg::IDC_SEND_TEST_DATA),
                                             [&](hostdlg::CSendDataDlg& d) {
                                                 shown = d.dataBox()->text() + "|" + d.destinationBox()->text();
                                                 EXPECT_FALSE(d.acknowledgeBox()->isChecked());
                                                 EXPECT_TRUE(d.hexButton()->isChecked());
                                             });
        EXPECT_EQ(shown, closedWith + "|0x21");
        // Back to defaults through the reference into the dialog's state. Without this the next
        // pass would start with acknowledge off, and its click would switch it on.
        s = hostapp::HostState{};

        pressForModal<hostdlg::CEepromEditorDlg>(dlg->button(CHostDlg::IDC_EEPROM_EDITOR),
                                                 [&](hostdlg::CEepromEditorDlg& d) {
                                                     d.addressBox()->setText("0x48");
                                                     d.dataBox()->setText("0x12345678");
                                                     // Both boxes get their focus-out before closing, so
                                                     // that the address and the word are taken over as
                                                     // typed.
                                                     QCoreApplication::sendEvent(d.addressBox(), &out);
                                                     QCoreApplication::sendEvent(d.dataBox(), &out);
                                                     closedWith = d.addressBox()->text() + "|" + d.dataBox()->text();
                                                     close(d);
                                                 });
        EXPECT_EQ(s.editorAddress, 0x48);
        EXPECT_EQ(s.editorWord, 0x12345678u);
        pressForModal<hostdlg::CEepromEditorDlg>(
            dlg->button(CHostDlg::IDC_EEPROM_EDITOR),
            [&](hostdlg::CEepromEditorDlg& d) { shown = d.addressBox()->text() + "|" + d.dataBox()->text(); });
        EXPECT_EQ(shown, closedWith);
        s = hostapp::HostState{};
    }
    dlg->OnCancel();
}

TEST_F(HostDialog, MainDialogControlsShowTheirHelpTexts)
{
    auto dlg = openDialog();
    // The tip may be broken into lines for display, so line breaks count as spaces on both sides
    // of the comparison.
    auto flat = [](QString t) { return t.replace('\n', ' '); };
    for (int id : {CHostDlg::IDC_EDIT_CONFIG, CHostDlg::IDC_LOG_BUTTON, CHostDlg::IDC_READ_DUTY_CYCLE,
                   CHostDlg::IDC_RESET_TARGET, CHostDlg::IDC_EEPROM_EDITOR, CHostDlg::IDC_USER_GUIDE,
                   CHostDlg::IDC_PACKET_ERROR_RATE, CHostDlg::IDC_SEND_TEST_DATA}) {
        QPushButton* b = dlg->button(id);
        const std::string_view help = hostdlg::ToolTipText(id);
        ASSERT_FALSE(help.empty()) << id;
        // Stands in for the mouse resting on the button; the position is given both within the
        // button and on the screen.
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), b->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(b, &event);
        // The help text is a string_view, so its length is passed along instead of relying on a
        // terminating zero.
        EXPECT_EQ(flat(QToolTip::text()), flat(QString::fromLatin1(help.data(), static_cast<qsizetype>(help.size()))))
            << id;
        // The time grows with the text, by 35 ms per character on top of 2 seconds: 40 characters
        // give 3400 ms.
        EXPECT_EQ(hostdlg::toolTipFor(b).delayMs, 2000 + 35 * static_cast<int>(help.size())) << id;
        // Qt has one tooltip for the whole application, so it is dismissed before the next button
        // is tried.
        QToolTip::hideText();
    }
    // The Close button is left out of the list above because it has no help text.
    EXPECT_TRUE(hostdlg::toolTipFor(dlg->button(CHostDlg::IDC_CLOSE)).text.isEmpty());
    dlg->OnCancel();
}
