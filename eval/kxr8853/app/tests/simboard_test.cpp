// The KXR8853 program against the simulated mother board behind NvrMacDll:
// connect, the Update buttons and "Program Registers 0 - 6", the test-data
// list, the direct register window's bypass word, a silicon readback, exit.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "harness.h"
#include "kxeval/nvrmac_board.h"
#include "kxevalui/sim_fixture.h"
#include "kxtrxui/frmReadback.h"
#include "kxevalui/frmRegisters.h"

namespace {

using kxeval::testing::SimulatedBoard;
using kxtest53::Program;

// Skips the "0x" prefix and reads the rest as hex. QString::toUInt gives 0 on unreadable text and
// does not throw, so a broken caption would show up as a wrong word.
std::uint32_t captionWord(const QString& caption) { return caption.mid(2).toUInt(nullptr, 16); }

// The identifiers of the remote calls the board received, in order.
std::vector<int> callIds(const boardsim::SimBoard& sim)
{
    // Arguments are left out: the connect test compares which calls came and in what order, not
    // their contents.
    std::vector<int> ids;
    for (const auto& c : sim.calls())
        ids.push_back(c.id);
    return ids;
}

TEST_F(SimulatedBoard, Kxr8853ConnectsAndProgramsRegisters0To6InItsOrder)
{
    Program p({}, board_.get());
    kxeval::routeLinkMessages();
    kxr8853ui::Kxr8853Main& m = p.panel();
    EXPECT_TRUE(sim_->calls().empty()) << "no link yet: start-up reaches nothing";
    m.ConnectUSB->click();
    // An ASSERT, because without a link the register checks below would add nothing but follow-up
    // failures.
    ASSERT_EQ(m.ConnectUSB->text(), "Disconnect USB") << p.messages.last().text.toStdString();
    EXPECT_TRUE(sim_->chipSelected());
    EXPECT_FALSE(sim_->macRunning());
    // mac_close, sched_initialise_target, chip select 1.
    EXPECT_EQ(callIds(*sim_), (std::vector<int>{0x05, 0x40, 0x12}));
    // Forgets the connect sequence, so that the loop below can insist that each call it sees is a
    // register write.
    sim_->clearCalls();

    m.cmdUpdateAll->click();
    std::vector<std::uint32_t> written;
    for (const auto& c : sim_->calls()) {
        ASSERT_EQ(c.id, 0x11);
        ASSERT_EQ(c.args.size(), 4u);
        // A word travels as four bytes, highest first: 0x72741C50 arrives as 72 74 1C 50 and is
        // put together again here.
        written.push_back(std::uint32_t(c.args[0]) << 24 | std::uint32_t(c.args[1]) << 16 |
                          std::uint32_t(c.args[2]) << 8 | c.args[3]);
    }
    std::vector<std::uint32_t> expected;
    // R6 goes out before R5, unlike the numeric order. The list must keep this order, since the
    // vectors are compared element by element.
    for (int reg : {0, 1, 2, 3, 4, 6, 5})
        expected.push_back(captionWord(m.registerCaption(reg)->text()));
    EXPECT_EQ(written, expected);
    for (int reg : {0, 1, 2, 3, 4, 5, 6}) {
        // Looks at the chip's side as well: each word must have landed in the register it was
        // meant for, and its caption must no longer be pending.
        EXPECT_EQ(sim_->chipRegister(static_cast<unsigned>(reg)), captionWord(m.registerCaption(reg)->text()));
        EXPECT_FALSE(m.registerCaption(reg)->isPending()) << "R" << reg;
    }
    EXPECT_NE(simLog().find("0x11 args=[" ), std::string::npos);
    EXPECT_EQ(p.messages.count(), 0u);

    m.Exitmenu->trigger();
    EXPECT_FALSE(sim_->chipSelected());
    EXPECT_EQ(p.ended, 1);
}

TEST_F(SimulatedBoard, Kxr8853TestDataAndBypassWordsGoStraightToRegister12)
{
    Program p({}, board_.get());
    kxeval::routeLinkMessages();
    kxr8853ui::Kxr8853Main& m = p.panel();
    m.ConnectUSB->click();
    ASSERT_EQ(m.ConnectUSB->text(), "Disconnect USB");
    // Kept to show that neither the test-data list nor the bypass button changes the caption of
    // R12.
    const QString r12 = m.lbltest12hex->text();

    m.cmbTestdata->setCurrentIndex(1);
    EXPECT_EQ(sim_->chipRegister(12), 0x0000080Cu);
    m.cmbTestdata->setCurrentIndex(0);
    EXPECT_EQ(sim_->chipRegister(12), 12u);

    auto& regs = p.window<kxeval::frmRegisters>("frmRegisters");
    ASSERT_NE(regs.Command1, nullptr);
    EXPECT_EQ(regs.Command1->text(), "Linear Demod         CDR bypass");
    // The button sends 0xC00C straight to the chip, so chip and caption now differ on purpose
    // while nothing is marked as pending.
    regs.Command1->click();
    EXPECT_EQ(sim_->chipRegister(12), 0x0000C00Cu);
    EXPECT_EQ(m.lbltest12hex->text(), r12);
    EXPECT_FALSE(m.lbltest12hex->isPending());
    // The next R12 Update writes the caption's own word again.
    m.Command4->click();
    EXPECT_EQ(sim_->chipRegister(12), captionWord(r12));
    m.Exitmenu->trigger();
}

TEST_F(SimulatedBoard, Kxr8853SiliconReadbackNamesTheChipOnTheFrontPanel)
{
    Program p({}, board_.get());
    kxeval::routeLinkMessages();
    kxr8853ui::Kxr8853Main& m = p.panel();
    m.ConnectUSB->click();
    ASSERT_EQ(m.ConnectUSB->text(), "Disconnect USB");
    // Returns the same value for any readback request, so the choice in the list decides how it is
    // interpreted.
    sim_->setReadback([](std::uint8_t) { return 0x2017u; });
    auto& w = p.window<kxtrxui::frmReadback>("frmReadback");
    EXPECT_EQ(w.windowTitle(), "Readback Function");
    w.cmbReadback->setCurrentIndex(6);
    w.cmdReadback->click();
    // One value is shown in two forms: 0x2017 is 8215 in decimal, and the specific line gives it
    // in hex. The front panel takes the chip name and the revision from the same code.
    EXPECT_EQ(w.lblReadbackDisplay->text(), "8215");
    EXPECT_EQ(w.lblReadbackSpecificDisplay->text(), "Silicon Code is 2017h");
    EXPECT_EQ(m.devinuse->text(), "KXR8853-1");
    EXPECT_EQ(m.Labelrev->text(), "2017");
    EXPECT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();
    m.Exitmenu->trigger();
}

TEST_F(SimulatedBoard, Kxr8853FailedConnectKeepsTheProgramAndItsEntries)
{
    // The board is taken away before the program starts, so the link never comes up at any point
    // in this test.
    sim_->setPresent(false);
    Program p({}, board_.get());
    kxeval::routeLinkMessages();
    kxr8853ui::Kxr8853Main& m = p.panel();
    // Typed before the failed connect, to show that the failure does not reset the user's entries.
    m.txtDatarate->setText("9.6");
    m.ConnectUSB->click();
    EXPECT_EQ(m.ConnectUSB->text(), "Connect USB");
    EXPECT_EQ(p.ended, 0);
    ASSERT_FALSE(p.messages.texts().empty());
    EXPECT_EQ(p.messages.texts().back(), "Failed to initialise RPC link to target board. Check USB connection.");
    EXPECT_EQ(m.txtDatarate->text(), "9.6");
    // An Update without a link leaves its caption pending.
    m.cmdN->click();
    EXPECT_TRUE(m.lblNhex->isPending());
}

}  // namespace

namespace {

// What a user gets with QVUSB_DEVICE=sim: the library's own simulated board,
// whose QVUSB_SIM_LOG shows the connect sequence and the written words.
TEST(Kxr8853EnvironmentBoard, QvusbDeviceSimLogsConnectAndWrites)
{
    const std::string log = ::testing::TempDir() + "kxr8853_env_sim.log";
    // A log left by an earlier run would be mixed into the text compared at the end.
    std::remove(log.c_str());
    ::setenv("QVUSB_DEVICE", "sim", 1);
    ::setenv("QVUSB_SIM_LOG", log.c_str(), 1);
    boardsim::detach();
    // The board is made after both variables are set and the previous simulated board is detached.
    // It is declared outside the block below, so it outlives the Program that uses it.
    const auto board = kxeval::makeNvrMacBoard();
    std::string words;
    {
        Program p({}, board.get());
        kxr8853ui::Kxr8853Main& m = p.panel();
        m.ConnectUSB->click();
        ASSERT_EQ(m.ConnectUSB->text(), "Disconnect USB") << p.messages.last().text.toStdString();
        m.cmdUpdateAll->click();
        for (int reg : {0, 1, 2, 3, 4, 6, 5}) {
            // Builds the log line expected for each register from its caption: 0x72741C50 becomes
            // "0x11 args=[72 74 1C 50] reply=[]".
            const std::uint32_t w = captionWord(m.registerCaption(reg)->text());
            char line[64];
            std::snprintf(line, sizeof line, "0x11 args=[%02X %02X %02X %02X] reply=[]\n", w >> 24, (w >> 16) & 0xFF,
                          (w >> 8) & 0xFF, w & 0xFF);
            words += line;
        }
        m.Exitmenu->trigger();
    }
    ::unsetenv("QVUSB_DEVICE");
    ::unsetenv("QVUSB_SIM_LOG");
    // Read only after the block has ended and the Program is gone, so the entry from the exit is
    // part of the text.
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    std::remove(log.c_str());
    // The connect sequence, the seven words in the button's order, then chip
    // select 0 on the way out.
    const std::string expected = "0x05 args=[] reply=[]\n0x40 args=[] reply=[]\n0x12 args=[01] reply=[]\n" +
                                 words + "0x12 args=[00] reply=[]\n";
    // Compares the whole log, so an additional, missing or reordered call fails the test.
    EXPECT_EQ(text, expected);
}

}  // namespace
