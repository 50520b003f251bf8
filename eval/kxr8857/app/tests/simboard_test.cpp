// The whole road of a change, through NvrMacDll and QvUsbComms to the
// simulated mother board in this process.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "boardsim/sim_board.h"
#include "kxevalui/sim_fixture.h"
#include "harness.h"
#include "kxeval/nvrmac_board.h"
#include "kxr8857ui/frmPARamp.h"

namespace {

using kxtest::Program;

std::uint32_t captionWord(const QString& caption) { return caption.mid(2).toUInt(nullptr, 16); }

using SimulatedBoard = kxeval::testing::SimulatedBoard;

TEST_F(SimulatedBoard, SynthesizerChangeReachesTheChipThroughTheUpdateButtons)
{
    Program p({}, board_.get());
    kxr8857ui::Kxr8857Main& m = p.main();
    // Start-up writes reach NvrMacDll with no link: nothing arrives.
    EXPECT_TRUE(sim_->calls().empty());

    m.cmdSynthform->click();
    p.synth().txtVCOout1->setText("433.92");
    p.synth().CmdCalculate->click();
    p.synth().Command1->click();
    EXPECT_TRUE(m.lblNhex->isPending());

    m.ConnectUSB->click();
    ASSERT_EQ(m.ConnectUSB->text(), "Disconnect USB");
    EXPECT_TRUE(sim_->chipSelected());
    const auto connect = sim_->calls();
    ASSERT_EQ(connect.size(), 2u);
    EXPECT_EQ(connect[0].id, boardsim::kInitialiseTarget);
    EXPECT_EQ(connect[1].id, boardsim::kChipSel);

    m.cmdUpdateAll->click();
    for (int reg : {0, 1, 2, 3, 4}) {
        EXPECT_EQ(sim_->chipRegister(static_cast<unsigned>(reg)), captionWord(m.registerCaption(reg)->text()))
            << "R" << reg;
        EXPECT_FALSE(m.registerCaption(reg)->isPending()) << "R" << reg;
    }
    EXPECT_EQ(sim_->chipRegister(0), 0x0960B300u);
    EXPECT_NE(simLog().find("0x11 args=[09 60 B3 00]"), std::string::npos) << simLog();

    for (int reg : {5, 6, 9, 10, 11, 12, 13}) {
        m.updateButton(reg)->click();
        EXPECT_EQ(sim_->chipRegister(static_cast<unsigned>(reg)), captionWord(m.registerCaption(reg)->text()))
            << "R" << reg;
    }
    EXPECT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();

    m.Exitmenu->trigger();
    EXPECT_FALSE(sim_->chipSelected());
    EXPECT_EQ(p.ended, 1);
    // The link is down: a further write is dropped and not counted as written.
    const std::size_t calls = sim_->calls().size();
    EXPECT_FALSE(board_->writeRegister(0x1234));
    EXPECT_EQ(sim_->calls().size(), calls);
}

// The words of the register writes the board received, in order.
std::vector<std::uint32_t> writtenWords(const boardsim::SimBoard& sim)
{
    std::vector<std::uint32_t> words;
    for (const boardsim::CallRecord& c : sim.calls()) {
        if (c.id != boardsim::kWriteReg || c.args.size() != 4)
            continue;
        words.push_back(std::uint32_t{c.args[0]} << 24 | std::uint32_t{c.args[1]} << 16 |
                        std::uint32_t{c.args[2]} << 8 | c.args[3]);
    }
    return words;
}

struct PaSequence {
    const char* name;
    QPushButton* kxr8857ui::frmPARamp::*button;
    std::vector<int> enables;  // PA enable bit of each R2 word, in order
};

TEST_F(SimulatedBoard, PaTestsSendTheirR2WordsToTheChip)
{
    using W = kxr8857ui::frmPARamp;
    constexpr std::uint32_t kPaEnableBit = 1u << 7;
    const PaSequence cases[] = {
        {"PA On then Off", &W::cmdPAMulti1, {0, 1, 0}},
        {"PA On/Off 5 times", &W::cmdPAMulti2, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
        {"PA Off", &W::cmdRampDown, {0}},
        {"PA On", &W::cmdRampUp, {1}},
    };
    Program p({}, board_.get());
    kxeval::routeLinkMessages();
    p.main().ConnectUSB->click();
    ASSERT_EQ(p.main().ConnectUSB->text(), "Disconnect USB");
    p.main().cmdPARamp->click();
    W& w = p.forms.paRamp();
    for (const PaSequence& c : cases) {
        SCOPED_TRACE(c.name);
        sim_->clearCalls();
        (w.*c.button)->click();
        const std::vector<std::uint32_t> words = writtenWords(*sim_);
        ASSERT_EQ(words.size(), c.enables.size());
        for (std::size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(words[i] & 0xF, 2u) << i;
            EXPECT_EQ((words[i] & kPaEnableBit) != 0, c.enables[i] == 1) << i;
            EXPECT_EQ(words[i] & ~kPaEnableBit, words[0] & ~kPaEnableBit) << "only the PA bit moves";
        }
        EXPECT_EQ(sim_->chipRegister(2), words.back());
        EXPECT_FALSE(p.pending(2)) << "the board took the last word";
    }
    EXPECT_EQ(p.messages.count(), 0u);
    p.main().Exitmenu->trigger();
}

TEST_F(SimulatedBoard, NoBoardMeansNoLinkAndTheProgramStays)
{
    sim_->setPresent(false);
    Program p({}, board_.get());
    kxeval::routeLinkMessages();
    kxr8857ui::Kxr8857Main& m = p.main();
    m.ConnectUSB->click();
    EXPECT_EQ(m.ConnectUSB->text(), "Connect USB");
    EXPECT_EQ(p.ended, 0);
    ASSERT_FALSE(p.messages.texts().empty());
    EXPECT_EQ(p.messages.texts().back(),
              "Failed to initialise RPC link to target board. Check USB connection.");
    m.cmdN->click();
    EXPECT_TRUE(m.lblNhex->isPending());
}

}  // namespace

namespace {

// What a user gets with QVUSB_DEVICE=sim: the library's own simulated board,
// whose QVUSB_SIM_LOG shows every word the Update buttons wrote.
TEST(EnvironmentBoard, QvusbDeviceSimLogsTheWrittenWords)
{
    const std::string log = ::testing::TempDir() + "kxr8857_env_sim.log";
    std::remove(log.c_str());
    ::setenv("QVUSB_DEVICE", "sim", 1);
    ::setenv("QVUSB_SIM_LOG", log.c_str(), 1);
    boardsim::detach();
    const auto board = kxeval::makeNvrMacBoard();
    {
        Program p({}, board.get());
        kxr8857ui::Kxr8857Main& m = p.main();
        m.ConnectUSB->click();
        ASSERT_EQ(m.ConnectUSB->text(), "Disconnect USB") << p.messages.last().text.toStdString();
        m.cmdUpdateAll->click();
        m.Exitmenu->trigger();
    }
    ::unsetenv("QVUSB_DEVICE");
    ::unsetenv("QVUSB_SIM_LOG");
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    std::remove(log.c_str());
    // R0 after start-up, 0x09616A20, big-endian behind the write identifier,
    // then chip select 0 on the way out.
    EXPECT_NE(text.find("0x11 args=[09 61 6A 20]"), std::string::npos) << text;
    EXPECT_NE(text.find("0x12 args=[00]"), std::string::npos) << text;
}

}  // namespace

namespace {

// Last of the file, in a suite of its own: a transport error stays posted for as long as QvUsbComms
// is loaded, so every later call in this process fails the same way.
using AfterTransportError = SimulatedBoard;

TEST_F(AfterTransportError, FailedWriteLeavesTheCaptionPendingAndShowsTheRpcBox)
{
    Program p({}, board_.get());
    kxeval::routeLinkMessages();
    kxr8857ui::Kxr8857Main& m = p.main();
    m.ConnectUSB->click();
    ASSERT_EQ(m.ConnectUSB->text(), "Disconnect USB");
    sim_->failOutTransfers(1);
    m.cmdN->click();
    EXPECT_TRUE(m.lblNhex->isPending());
    ASSERT_GE(p.messages.count(), 1u);
    EXPECT_EQ(p.messages.records().front().message.caption, "RPC error");
    EXPECT_TRUE(p.messages.records().front().message.text.startsWith("dd_write_8853_reg() failed:"));
    EXPECT_NE(sim_->chipRegister(0), captionWord(m.lblNhex->text()));
    m.Exitmenu->trigger();
}

}  // namespace
