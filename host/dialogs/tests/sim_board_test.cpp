// The dialogs' board commands carried out over NvrMacDll and QvUsbComms
// against the simulated mother board in this process: what the configuration
// dialog downloads is what a later read-back shows, and the EEPROM editor's
// words are the board's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "NvrMacDll.h"
#include "QvUsbComms.h"
#include "boardsim/sim_board.h"
#include "host/eeprom.h"
#include "host/nvrmac_eeprom.h"
#include "hostdlg/config_dialog.h"
#include "hostdlg/eeprom_editor_dialog.h"
#include "hostdlg/send_data_dialog.h"
#include <QFocusEvent>

#include "kx/forms/messages.h"
#include "reply_queue.h"
#include "qtapp.h"
#include "valid_record.h"

namespace hostdlg {
namespace {

using kx::forms::Answer;

// The program's side in one thread: each command runs at once on the board,
// its reply is delivered later, to the dialog whose token it carries.
class BoardCommands : public HostCommands {
public:
    // Every command in this class acts on the board before it returns, so a test can look at the
    // board right after the click; only the two reads leave something for deliver().
    void stopTargetTasks() override { sched_initialise_target(); }
    bool downloadConfig(ReplyTo, const host::LinkConfig& record) override
    {
        host::DownloadLinkConfig(eeprom, record);
        return true;
    }
    bool readBackConfig(ReplyTo owner) override
    {
        // The record is read now and captured by value, so the reply shows the board as it was
        // when the button was clicked, whatever is written before deliver(). The pointer configDlg
        // is looked up only when the reply runs, so a test has to set it before delivering, and
        // the dialog must still exist then.
        const host::LinkConfig record = host::ReadBackLinkConfig(eeprom);
        replies.push([this, owner, record] {
            if (configDlg && configDlg->replyTo() == owner) configDlg->configReadBack(record);
        });
        return true;
    }
    bool writeDemoSelect(std::uint32_t word) override
    {
        host::WriteDemoSelect(eeprom, word);
        return true;
    }
    bool eraseEepromAll() override
    {
        eeprom.EraseAll();
        return true;
    }
    bool sendTestData(ReplyTo, std::uint8_t destination, bool acknowledge,
                      const std::vector<std::uint8_t>& data) override
    {
        mac_tx_packet(destination, acknowledge ? 1 : 0, static_cast<std::int32_t>(data.size()), data.data());
        return true;
    }
    bool purgePacket(ReplyTo, std::uint8_t address) override
    {
        mac_purge_packet(address);
        return true;
    }
    bool readEepromWord(ReplyTo owner, std::uint16_t address) override
    {
        // Same split as readBackConfig: the word is taken from the board at once and shown later.
        // A reply whose token differs from the current editor's, or that finds no editor, is
        // dropped silently.
        const std::uint32_t word = eeprom.ReadWord(address);
        replies.push([this, owner, word] {
            if (editorDlg && editorDlg->replyTo() == owner) editorDlg->eepromWord(word);
        });
        return true;
    }
    bool writeEepromWord(std::uint16_t address, std::uint32_t word) override
    {
        eeprom.WriteWord(address, word);
        return true;
    }
    bool eraseEepromWord(ReplyTo, std::uint16_t address) override
    {
        eeprom.ErasePage(address);
        return true;
    }

    // The replies the scheduler thread would have posted, delivered now.
    void deliver() { replies.deliver(); }

    host::NvrMacEeprom eeprom;
    // Both pointers are borrowed from the test, which owns the dialogs on its stack. While they
    // are null, replies are discarded.
    CConfigDlg* configDlg = nullptr;
    CEepromEditorDlg* editorDlg = nullptr;

private:
    test::ReplyQueue replies;
};

class DialogsOnSimBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty name means MakeDir() failed. The assertion then leaves SetUp and the test body
        // is skipped, but TearDown still runs, which is why it tests dir again.
        ASSERT_FALSE(dir.empty());
        ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);  // the transport's lock file
        ::unsetenv("QVUSB_DEVICE");
        kx::forms::test::app();
        // Messages from both libraries go through the forms' hook, which is what lets a test
        // search the recorded boxes for an "RPC error".
        const auto hook = kx::forms::messageHook();
        rpc_set_message_hook(hook.hook, hook.user);
        QvUsbSetMessageHook(hook.hook, hook.user);
        // The board has to be attached before rpc_initialise, which is expected to come up with 1
        // on this simulated board.
        board = std::make_shared<boardsim::SimBoard>();
        boardsim::attach(board);
        ASSERT_EQ(rpc_initialise(nullptr, nullptr), 1);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the link is shut down while the board is still
        // attached, and the directory with the lock file goes last.
        rpc_shutdown();
        boardsim::detach();
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    static std::string MakeDir()
    {
        // mkdtemp replaces the X's in place, so the name has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/hostdlg-sim-XXXXXX";
        return ::mkdtemp(name) ? std::string(name) : std::string();
    }

    std::string dir = MakeDir();
    kx::forms::MessageRecorder boxes;
    std::shared_ptr<boardsim::SimBoard> board;
    BoardCommands commands;
};

TEST_F(DialogsOnSimBoard, ADownloadedConfigurationReadsBackIntoTheDialog)
{
    // The values set here differ from the valid record's starting point in known places, so they
    // can be recognised both in the EEPROM and in the reader's boxes.
    host::LinkConfig stored = test::ValidRecord(host::kChipKxr8857);
    stored.rx_regs[3] = 0x2B16F3u;
    stored.DemoSelect = 0x001F0A05;
    kx::forms::CommonDialog files;
    {
        CConfigDlg writer(stored, "bench", "KXR88xxHost.ini", commands, files);
        writer.box(cfg::kMaxPayload)->setText("100");
        // The download raises three boxes, and the script answers them in this order.
        boxes.script({Answer::Ok, Answer::Yes, Answer::Yes});
        writer.button(cfg::kDownload)->click();
        // The payload was typed into the dialog, so the same value is put into the expected record
        // by hand before the whole-record comparison below.
        stored.max_payload = 100;
    }
    // EEPROM addresses count bytes and each register takes a four-byte word, so register 3 lies 12
    // bytes past the base.
    EXPECT_EQ(board->eepromWord(host::kEeRxRegs + 3 * 4), 0x2B16F3u);
    EXPECT_EQ(board->eepromWord(host::kEeDemoSelect), 0x001F0A05u);

    // The reader starts from an empty configuration, so whatever matches afterwards can only have
    // come from the board.
    CConfigDlg reader(host::LinkConfig{}, "No config loaded", "KXR88xxHost.ini", commands, files);
    commands.configDlg = &reader;
    boxes.script({Answer::No});
    reader.button(cfg::kReadBack)->click();
    commands.deliver();
    EXPECT_EQ(reader.record(), stored);
    EXPECT_EQ(reader.box(1103)->text(), "0x002B16F3");
    EXPECT_EQ(reader.box(cfg::kMaxPayload)->text(), "100");
    EXPECT_EQ(reader.demoSelectList()->currentText(), "0x001F0A05 PER test source every 10s");
    for (const auto& r : boxes.records()) EXPECT_NE(r.message.caption, "RPC error") << r.message.text.toStdString();

    // The demonstration select word alone.
    reader.demoSelectList()->setEditText("0x00B00500");
    // This dialog is never shown and has no real focus to lose, so the focus-out that ends the
    // edit is sent by hand.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(reader.demoSelectList(), &out);
    boxes.script({Answer::Ok});
    reader.button(cfg::kDemoWrite)->click();
    EXPECT_EQ(board->eepromWord(host::kEeDemoSelect), 0x00B00500u);
}

TEST_F(DialogsOnSimBoard, EepromEditorWorksTheBoardsWords)
{
    CEepromEditorDlg dlg(EepromEditorState{}, commands);
    commands.editorDlg = &dlg;
    dlg.addressBox()->setText("0x44");
    dlg.dataBox()->setText("0xA5A5F00F");
    dlg.button(1091)->click();
    EXPECT_EQ(board->eepromWord(0x44), 0xA5A5F00Fu);
    // The box is overwritten first, so the word seen after the read must be the board's and not
    // the text typed earlier.
    dlg.dataBox()->setText("0");
    dlg.button(1090)->click();
    commands.deliver();
    EXPECT_EQ(dlg.dataBox()->text(), "0xA5A5F00F");
    dlg.button(1092)->click();
    // An erased word has all its bits set. The read that follows shows the same value by way of
    // the dialog.
    EXPECT_EQ(board->eepromWord(0x44), 0xFFFFFFFFu);
    dlg.button(1090)->click();
    commands.deliver();
    EXPECT_EQ(dlg.dataBox()->text(), "0xFFFFFFFF");
}

TEST_F(DialogsOnSimBoard, TransmitSendsThePacketToTheBoard)
{
    SendDataState state;
    // The text is four characters, with a backslash and an n at its end. The dialog turns that
    // pair into one line feed, so three bytes are sent.
    state.data = "AB\\n";
    state.destination = "0x07";
    CSendDataDlg dlg(state, commands);
    dlg.transmitButton()->click();
    const auto sent = board->txPackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].destination, 7);
    // The state does not set the acknowledge option, so this also pins its default: on.
    EXPECT_EQ(sent[0].ackFlag, 1);
    EXPECT_EQ(sent[0].data, (std::vector<std::uint8_t>{'A', 'B', '\n'}));
}

}  // namespace
}  // namespace hostdlg
