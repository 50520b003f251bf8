// kxr8879-eval offscreen: the frame and board link (recording board and the
// simulated mother board through NvrMacDll), the synthesizer, the modulation
// controls, the dialogs and the settings file through its windows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "kxevalui/typing.h"
#include "boardsim/sim_board.h"
#include "kx/forms/colours.h"
#include "kx/forms/screenshot.h"
#include "kx/forms/selector.h"
#include "kx/profile.h"
#include "kxevalui/frmClockOut.h"
#include "kxevalui/harness.h"
#include "kxevalui/muxform.h"
#include "kxevalui/sim_fixture.h"
#include "kxevalui/frmPowerdown.h"
#include "kxevalui/frmRegisters.h"
#include "kxtx/kxr8879.h"
#include "kxtxui/Kxr8879Main.h"
#include "kxtxui/Kxr8879Program.h"
#include "kxtxui/Kxr8879Windows.h"
#include "kxtxui/Windows.h"

namespace {

using F = kxtx::Kxr8879Field;
using kxtxui::Kxr8879Main;
using kxtxui::Kxr8879Program;

// One running program per test. Three views of a register are compared through it: caption() is
// the text on the panel, word() is what the fields assemble to, and p().lastWritten() is the word
// last counted as written. When no board is passed, the tests look in h.log and h.recorder for
// what reached the link.
struct Panel {
    explicit Panel(const std::string& commandLine = {}, kxeval::IBoard* board = nullptr) : h(commandLine, board) {}

    Kxr8879Main& m() { return h.program.panel(); }
    Kxr8879Program& p() { return h.program; }
    template <class W>
    W& window(const char* name)
    {
        // W has to be the class registered under this name. The lookup runs on each call, so a
        // window that was unloaded is asked for afresh.
        W* w = h.forms.template windowAs<W>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return *w;
    }
    kxtxui::synthform& synth() { return window<kxtxui::synthform>("synthform"); }
    std::string caption(int reg) { return m().hexLabel(reg)->text().toStdString(); }
    bool pending(int reg) { return h.pending(reg); }
    std::uint32_t word(int reg) { return p().fields().word(reg); }
    // Texts pile up until h.messages.clear(), so a test either reads back() for the newest one or
    // clears first and counts from zero.
    std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        for (const QString& t : h.messages.texts())
            out.push_back(t.toStdString());
        return out;
    }

    kxeval::testing::Harness<Kxr8879Program> h;
};

// ---------------------------------------------------------------- frame

TEST(Kxr8879Frame, StartsWithThePowerOnWordsPendingAndTheBoardSelected)
{
    Panel r;
    EXPECT_EQ(r.m().windowTitle(), "Main Interface Page");
    // The two low bits of each word are its register address, which ties the words to their index:
    // 0x86000 ends in 00, 0x3AE2A9 in 01, 0x85F02 in 10 and 0x55A08F in 11.
    const char* words[] = {"0x86000", "0x3AE2A9", "0x85F02", "0x55A08F"};
    for (int reg = 0; reg < 4; ++reg) {
        EXPECT_EQ(r.caption(reg), words[reg]);
        EXPECT_TRUE(r.pending(reg)) << reg;
        EXPECT_EQ(r.m().registerCaption(reg)->backgroundColour(), kx::forms::vbColour(kx::forms::colour::LightGreen));
    }
    EXPECT_EQ(r.m().lblvcofreq->text(), "868.30000MHz");
    EXPECT_EQ(r.m().lblpfd_freq->text(), "3.68640MHz");
    EXPECT_EQ(r.m().lblcrystal->text(), "11.05920MHz");
    // The deviation moves in steps of PFD / 16384, here 3.6864 MHz / 16384 = 225 Hz. An entry of
    // 60 kHz is 266.67 steps, rounded to 267, and 267 x 225 Hz is 60.075 kHz.
    EXPECT_EQ(r.m().Lblfskdev->text(), "60.075 kHz");
    EXPECT_EQ(r.m().LblClockout->text(), "Off");
    EXPECT_EQ(r.m().LblMuxOut->text(), "Digital Lock Detect");
    EXPECT_EQ(r.m().cmdUpdateAll->text(), "Program Registers");
    EXPECT_EQ(r.m().ConnectUSB->text(), "Connect USB");
    EXPECT_TRUE(r.m().Toggle4->value());
    EXPECT_TRUE(r.h.messages.texts().empty());
    // Nothing is written at start-up.
    for (const std::string& line : r.h.log)
        EXPECT_EQ(line.rfind("write", 0), std::string::npos) << line;
}

// Takes register 0 through its states in turn: a click without a link, a click with one, a field
// changed and put back, then the chip enable switch. Each step starts from the state the one
// before left.
TEST(Kxr8879Frame, AWriteCountsOnlyWhenTheBoardTookIt)
{
    Panel r;
    // No link: the label stays pending and nothing becomes the last-written word.
    r.m().cmdR->click();
    EXPECT_TRUE(r.pending(0));
    EXPECT_EQ(r.p().lastWritten(0), 0u);

    // The connection's log is compared as a whole below, so earlier entries have to go first.
    r.h.log.clear();
    r.m().ConnectUSB->click();
    EXPECT_EQ(r.m().ConnectUSB->text(), "Disconnect USB");
    // Chip enable is on already: the chip is selected once, after the target.
    EXPECT_EQ(r.h.log, (std::vector<std::string>{"open", "pause 500", "target", "pause 200", "chipsel 1"}));
    r.m().cmdR->click();
    EXPECT_FALSE(r.pending(0));
    EXPECT_EQ(r.m().registerCaption(0)->backgroundColour(), kx::forms::vbColour(kx::forms::colour::ButtonFace));
    EXPECT_EQ(r.p().lastWritten(0), 0x86000u);
    // The colour follows the comparison with the written word, not the history.
    r.synth();
    r.synth().optDoubler->setChecked(true);
    // The doubler box stores its field without reassembling, so the test asks for the reassembly
    // itself; until then the label would keep its old word and colour.
    r.p().assembleRegisters();
    EXPECT_TRUE(r.pending(0));
    r.synth().optDoubler->setChecked(false);
    // With the doubler off the word is 0x86000 again, equal to the last written one, so the
    // pending colour goes without a second write.
    r.p().assembleRegisters();
    EXPECT_FALSE(r.pending(0));
    // Chip enable marks all four pending until the next reassembly.
    r.m().Toggle4->setValue(false);
    // The switch is on at start-up, so it goes off first to make the return to on a real change.
    r.m().Toggle4->setValue(true);
    EXPECT_TRUE(r.pending(0));
    // Moving HScroll2 serves to trigger the reassembly. Register 0 still equals its written word
    // and loses the mark; register 2 was not written in this test and stays pending.
    r.m().HScroll2->setValue(50);
    EXPECT_FALSE(r.pending(0));
    EXPECT_TRUE(r.pending(2));
}

// The recorder refuses to open. One message appears, the button keeps its connect caption, the
// program is not ended, and the typed deviation survives.
TEST(Kxr8879Frame, AFailedConnectKeepsTheProgramAndItsEntries)
{
    Panel r;
    r.h.recorder.openSucceeds = false;
    r.m().TxtFSKdev->setText("50");
    r.m().ConnectUSB->click();
    EXPECT_EQ(r.texts(), std::vector<std::string>{"Failed to initialise RPC link to target board. Check USB connection."});
    EXPECT_EQ(r.h.ended, 0);
    EXPECT_EQ(r.m().ConnectUSB->text(), "Connect USB");
    EXPECT_EQ(r.m().TxtFSKdev->text(), "50");
}

TEST(Kxr8879Frame, BoardListClosesAnOpenLinkAndExitDeselects)
{
    Panel r;
    r.m().ConnectUSB->click();
    r.h.log.clear();
    // Choosing a board while the link is open must close that link before anything else, hence the
    // check on the first log entry.
    r.p().boardChosen(0);
    EXPECT_EQ(r.m().ConnectUSB->text(), "Connect USB");
    // isVisibleTo() asks whether the button would show inside the panel, so the answer does not
    // depend on the panel being on screen.
    EXPECT_TRUE(r.m().ConnectUSB->isVisibleTo(&r.m()));
    ASSERT_FALSE(r.h.log.empty());
    EXPECT_EQ(r.h.log.front(), "close");
    // Cleared again so that the "close" checked next is the one Exit makes, after it has
    // deselected the chip.
    r.h.log.clear();
    EXPECT_EQ(r.m().Exitmenu->text(), "&Exit");
    r.m().Exitmenu->trigger();
    EXPECT_EQ(r.h.log, (std::vector<std::string>{"chipsel 0", "close"}));
    EXPECT_EQ(r.h.ended, 1);
}

using SimulatedBoard = kxeval::testing::SimulatedBoard;

TEST_F(SimulatedBoard, Kxr8879ProgramRegistersReachTheBoardInOrder)
{
    // The simulator needs the width of the address to file a word under its register: with 2 bits,
    // 0x3AE2A9 ends in 01 and lands in chipRegister(1).
    sim_->setRegisterAddressBits(2);
    Panel r({}, board_.get());
    r.m().cmdR->click();  // no link yet: nothing sent, still pending
    EXPECT_TRUE(r.pending(0));
    r.m().ConnectUSB->click();
    ASSERT_EQ(r.m().ConnectUSB->text(), "Disconnect USB");
    r.m().cmdUpdateAll->click();
    const std::string log = simLog();
    // Each word travels as four bytes, highest first: 0x3AE2A9 becomes 00 3A E2 A9.
    const char* lines[] = {"0x11 args=[00 08 60 00]", "0x11 args=[00 3A E2 A9]", "0x11 args=[00 08 5F 02]",
                           "0x11 args=[00 55 A0 8F]"};
    // Each search starts at the previous match, so the right words sent in the wrong order fail as
    // well.
    std::size_t at = 0;
    for (const char* line : lines) {
        const std::size_t next = log.find(line, at);
        ASSERT_NE(next, std::string::npos) << line << "\n" << log;
        at = next;
    }
    const std::uint32_t words[] = {0x86000, 0x3AE2A9, 0x85F02, 0x55A08F};
    for (int reg = 0; reg < 4; ++reg) {
        EXPECT_FALSE(r.pending(reg)) << reg;
        EXPECT_EQ(sim_->chipRegister(static_cast<unsigned>(reg)), words[reg]) << reg;
    }
    EXPECT_TRUE(r.h.messages.texts().empty());
}

// ---------------------------------------------------------------- synthesizer

TEST(Kxr8879Synth, CalculateStepAndRefusals)
{
    Panel r;
    kxtxui::synthform& s = r.synth();
    EXPECT_EQ(s.txtVCOout1->text(), "868.300000");
    EXPECT_EQ(s.Lblprescaler1->text(), "4/5");
    // R is 11.0592 / 3.6864 = 3. 868.3 / 3.6864 is 235 and a remainder of 0.54145, and 0.54145 x
    // 4096 = 2217.8 rounds to F 2218.
    s.CmdCalculate->click();
    EXPECT_EQ(r.p().rawR(), 3);
    EXPECT_EQ(r.p().rawN(), 235);
    EXPECT_EQ(r.p().rawF(), 2218);
    EXPECT_EQ(s.LblF->text(), "2218");
    // F sits from bit 2 and N from bit 14, above the address: (235 << 14) + (2218 << 2) + 1 =
    // 0x3AE2A9.
    EXPECT_EQ(r.word(1), 0x3AE2A9u);

    // F past 4095 carries into N, in the word and on the labels.
    s.txtVCOout1->setText(QString::fromStdString(kxtx::mhzText(kxtx::rfChannel(235, 4095, 3.6864f))));
    // The channel typed above belongs to N 235 and F 4095, the top of the 12-bit field. One step
    // up makes 4096, which is stored as N 236 and F 0.
    s.CmdFup->click();
    EXPECT_EQ(s.LblN->text(), "236");
    EXPECT_EQ(s.LblF->text(), "0");
    EXPECT_EQ(r.p().fields().value(F::N), 236u);
    EXPECT_EQ(r.p().fields().value(F::F), 0u);

    // A PFD of 0 is refused with the box's message; F buttons stop there too.
    const std::uint32_t n = r.word(1);
    // The refusal empties the box and leaves register 1 as it was, so the word is taken beforehand
    // for comparison.
    s.txtpfd1->setText("0");
    s.cmdfdown->click();
    EXPECT_EQ(r.texts(), std::vector<std::string>{"Invalid entry in PFD Comparison Frequency. (Fmax = 40MHz)"});
    EXPECT_EQ(s.txtpfd1->text(), "");
    EXPECT_EQ(r.word(1), n);

    // Doubler: 11.0592 x 2 / 7.3728 is R 3.
    r.h.messages.clear();
    s.optDoubler->setChecked(true);
    // The refusal above left this box empty, so it needs a new entry before Calculate can succeed.
    s.txtpfd1->setText("7.3728");
    s.TxtCrystal1->setText("11.0592");
    s.txtVCOout1->setText("868.3");
    s.CmdCalculate->click();
    EXPECT_EQ(r.p().rawR(), 3);
    EXPECT_EQ(r.p().fields().value(F::Doubler), 1u);
    // The prescaler toggle changes N by 2^22 and the window shows 8/9 next time.
    const std::uint32_t before = r.word(1);
    r.window<kxtxui::frmOtherFeatures>("frmOtherFeatures").togprescaler->setValue(true);
    EXPECT_EQ(r.word(1), before + (1u << 22));
    // The prescaler label is brought up to date when the window loads, so the window is unloaded,
    // the events settled and the window opened again. From here on the test uses r.synth() and no
    // longer s.
    s.unload();
    kxeval::testing::Harness<Kxr8879Program>::settle();
    EXPECT_EQ(r.synth().Lblprescaler1->text(), "8/9");
    EXPECT_TRUE(r.synth().optDoubler->isChecked());
}

TEST(Kxr8879Synth, DividesBeyondTheirFieldsChangeNothing)
{
    Panel r;
    kxtxui::synthform& s = r.synth();
    const std::uint32_t n = r.word(1);
    // 999 MHz over a 1 MHz PFD asks for N 999, while the N field, bits 14 to 21, ends at 255. The
    // calculation must stop with a message naming the field and leave the word alone.
    s.txtVCOout1->setText("999");
    s.txtpfd1->setText("1");
    s.TxtCrystal1->setText("1");
    s.CmdCalculate->click();
    ASSERT_FALSE(r.texts().empty());
    EXPECT_NE(r.texts().back().find("N field"), std::string::npos);
    EXPECT_EQ(r.word(1), n);
}

// ---------------------------------------------------------------- modulation

TEST(Kxr8879Modulation, SchemesAndGaussian)
{
    Panel r;
    Kxr8879Main& m = r.m();
    m.cmbModulation->setCurrentIndex(1);  // GFSK
    EXPECT_EQ(m.FrFSK->title(), "GFSK");
    // With divider 64 and modulation control 0 the deviation is 3.6864 MHz / 4096 = 0.9 kHz, and
    // the data rate is 3.6864 MHz / (64 x 16) = 3.6 kbps.
    EXPECT_EQ(m.Lblfskdev->text(), "0.900 kHz");
    EXPECT_EQ(m.lblDatarate->text(), "3.600 kbps");
    EXPECT_EQ(r.p().fields().value(F::Deviation), 64u);
    EXPECT_EQ(r.p().fields().value(F::ModControl), 0u);
    EXPECT_EQ(r.p().fields().value(F::IndexCounter), 0u);
    // In GFSK the Deviation field carries the divider factor, so the FSK deviation box is locked.
    EXPECT_FALSE(m.TxtFSKdev->isEnabled());

    // The divider is held between 1 and 127 and the box is rewritten with the value in force: 0
    // and -3 become 1, 200 becomes 127.
    for (auto [typed, shown] : {std::pair{"0", "1"}, std::pair{"-3", "1"}, std::pair{"200", "127"}}) {
        m.txtDivider->setText(typed);
        EXPECT_EQ(m.txtDivider->text(), shown) << typed;
    }
    m.txtDivider->setText("12x");  // ignored until it is a number
    EXPECT_EQ(r.p().fields().value(F::Deviation), 127u);
    EXPECT_TRUE(r.h.messages.texts().empty());

    m.cmbModulation->setCurrentIndex(4);  // GOOK
    // GOOK takes no modulation control: choosing entry 5 must leave the field at 0 and the
    // deviation label as it reads now.
    const QString deviation = m.Lblfskdev->text();
    m.txtDivider->setText("64");
    m.cmbModCtrl->setCurrentIndex(5);
    EXPECT_EQ(r.p().fields().value(F::ModControl), 0u);
    EXPECT_EQ(m.Lblfskdev->text(), deviation);
    EXPECT_EQ(m.lblDatarate->text(), "3.600 kbps");
    // The field holds the chip's code for the scheme and not the list position: GOOK is entry 4
    // but code 7.
    EXPECT_EQ(r.p().fields().value(F::ModulationScheme), 7u);

    m.cmbModulation->setCurrentIndex(2);  // ASK
    // ASK reuses the Deviation field for its fine level, so the value 64 left by the divider must
    // give way to the scroll bar's 1.
    EXPECT_EQ(m.HScrollASKFine1->value(), 1);
    EXPECT_EQ(r.p().fields().value(F::Deviation), 1u);
    EXPECT_EQ(m.Lbldata0->text(), "Data = 1");
    // Inverting the data swaps the two captions, since each power level now belongs to the
    // opposite bit.
    r.window<kxtxui::frmOtherFeatures>("frmOtherFeatures").TogDataInvert->setValue(true);
    EXPECT_EQ(m.Lbldata0->text(), "Data = 0");
    EXPECT_EQ(m.Lbldata1->text(), "Data = 1");
    m.HScrollASKFine1->setValue(33);
    EXPECT_EQ(m.Lblpower1->text(), "Setting  33");
    EXPECT_EQ(r.p().fields().value(F::Deviation), 33u);

    m.cmbModulation->setCurrentIndex(0);  // FSK from the box again
    m.TxtFSKdev->setText("60");
    EXPECT_EQ(r.word(2), 0x85F02u);
    // Kept to show that a refused entry raises no message while the box still has the focus; until
    // then the tool tip alone carries the reason.
    const std::size_t shown = r.texts().size();
    // 120 kHz in steps of 225 Hz is 533.3, so code 533, and the field ends at 511.
    m.TxtFSKdev->setText("120");  // code 533 does not fit: refused, nothing changes
    EXPECT_EQ(r.word(2), 0x85F02u);
    EXPECT_EQ(r.texts().size(), shown) << "the refusal waits until the box is left";
    EXPECT_NE(m.TxtFSKdev->toolTip().indexOf("533"), -1);
    // Leaving the box brings the held-back message and puts back the last accepted entry, 60.
    kxeval::testing::leaveBox(m.TxtFSKdev);
    EXPECT_EQ(m.TxtFSKdev->text(), "60");
    ASSERT_FALSE(r.texts().empty());
    EXPECT_NE(r.texts().back().find("533"), std::string::npos);
}

// ---------------------------------------------------------------- dialogs

// What came up besides the front panel: each shown window by the name the
// program registers it under, with how it was shown, and a print dialog by the
// window it prints.
std::vector<std::string> opened(Panel& r, const std::vector<std::string>& printed)
{
    std::vector<std::string> out = printed;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != &r.m())
            out.push_back(w->objectName().toStdString() +
                          (w->windowModality() == Qt::NonModal ? ", modeless" : ", modal"));
    return out;
}

// Starts each launcher on a program of its own and compares what opened with the one window, or
// print, the table names for it.
TEST(Kxr8879Dialogs, EachLauncherOpensItsWindow)
{
    using M = Kxr8879Main;
    // These three helpers turn a pointer to a member of the panel into an action that runs later
    // on whatever panel it is given. The table can therefore be built before a panel exists.
    const auto click = [](kx::forms::ClickLabel* M::*label) {
        return [label](M& m) { QTest::mouseClick(m.*label, Qt::LeftButton); };
    };
    const auto press = [](QPushButton* M::*button) { return [button](M& m) { (m.*button)->click(); }; };
    const auto choose = [](QAction* M::*entry) { return [entry](M& m) { (m.*entry)->trigger(); }; };
    struct Case {
        const char* launcher;
        std::function<void(M&)> launch;
        const char* window;
    };
    const Case cases[] = {
        {"Synth Settings...", press(&M::Command2), "synthform, modal"},
        {"RF channel label", click(&M::lblvcofreq), "synthform, modal"},
        {"PFD label", click(&M::lblpfd_freq), "synthform, modal"},
        {"crystal label", click(&M::lblcrystal), "synthform, modal"},
        {"&Synthesizer Settings", choose(&M::mnuSynth), "synthform, modal"},
        {"clock out label", click(&M::LblClockout), "frmClockOut, modal"},
        {"&Clock Out Divide", choose(&M::mnuClockOut), "frmClockOut, modal"},
        {"MUXOUT label", click(&M::LblMuxOut), "muxform, modal"},
        {"&Muxout", choose(&M::mnuMuxout), "muxform, modal"},
        {"Manual Register Edit", press(&M::Command1), "frmRegisters, modal"},
        {"&Registers", choose(&M::mnuRegisters), "frmRegisters, modal"},
        {"Test Modes", press(&M::cmdTestMod), "frmTestModes, modeless"},
        {"&Test Modes", choose(&M::mnuTestModes), "frmTestModes, modal"},
        {"Other Features", press(&M::Command3), "frmOtherFeatures, modeless"},
        {"Bias Currents VCO, PA...", press(&M::cmdBias), "frmPowerdown, modal"},
        {"&Bias Currents", choose(&M::mnuPowerDown), "frmPowerdown, modal"},
        {"&About this Rev (Rev 4.0)", choose(&M::mnuAbout), "aboutform, modal"},
        {"&Revision History", choose(&M::mnuRev), "revform, modal"},
        {"&IBM Think Pad Help", choose(&M::mnuIBM), "IBMhelpform, modal"},
        {"&Print This Form", choose(&M::mnuPrint), "print Main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.launcher);
        std::vector<std::string> printed;
        // Takes the place of the real print dialog and notes the window to be printed. It is
        // declared before the panel and so outlives it, and printed outlives both.
        kxeval::testing::PrintHooksGuard printer({[] { return true; }, [&printed](QPrinter&, QWidget* w) {
                                                      printed.push_back("print " + w->objectName().toStdString());
                                                      return false;
                                                  }});
        // A new program for each case, so a window left open by one launcher cannot count for the
        // next.
        Panel r;
        ASSERT_EQ(opened(r, printed), std::vector<std::string>{});
        c.launch(r.m());
        // The list is compared whole, so a second window fails the case too. The modality is part
        // of the text because the Test Modes button opens its window modeless and the menu entry
        // opens it modal.
        EXPECT_EQ(opened(r, printed), std::vector<std::string>{c.window});
        EXPECT_TRUE(r.h.messages.texts().empty());
    }
}

TEST(Kxr8879Dialogs, BiasClockOutMuxAndTestModes)
{
    Panel r;
    auto& bias = r.window<kxeval::frmPowerdown>("frmPowerdown");
    EXPECT_EQ(bias.lblVCOAdjust->text(), "Setting 0");
    EXPECT_EQ(bias.lblVCObias->text(), "Setting 5");
    EXPECT_EQ(bias.lblPABias->text(), "Setting 5   10 uA");
    EXPECT_EQ(bias.HScrPABias->maximum(), 7);
    bias.HScrPABias->setValue(7);
    EXPECT_EQ(bias.lblPABias->text(), "Setting 7   12 uA");
    // shifted() gives the value at its place in the register word, so this checks the field's
    // position as well: 7 from bit 20.
    EXPECT_EQ(r.p().fields().shifted(F::PaBias), 7u << 20);

    auto& clock = r.window<kxeval::frmClockOut>("frmClockOut");
    EXPECT_EQ(clock.SelClockoutDivide->value(), 0);
    EXPECT_EQ(clock.lblclkoutfrequency->text(), "Off");
    clock.SelClockoutDivide->setValue(2);
    // One selector feeds two fields: a setting of 2 goes into the divide and also sets the enable
    // bit.
    EXPECT_EQ(r.p().fields().shifted(F::ClockOutDivide), 2u << 19);
    EXPECT_EQ(r.p().fields().shifted(F::ClockOutEnable), 1u << 4);
    // Setting 2 divides the crystal by 4: 11.0592 / 4 = 2.7648 MHz, shown as 2.76. The front panel
    // label has to follow.
    EXPECT_EQ(clock.lblclkoutfrequency->text(), "2.76 MHz");
    EXPECT_EQ(r.m().LblClockout->text(), "2.76 MHz");

    auto& mux = r.window<kxeval::muxform>("muxform");
    EXPECT_TRUE(mux.option(4)->isChecked());
    EXPECT_FALSE(mux.option(2)->isVisibleTo(&mux));
    EXPECT_EQ(mux.lblmux.size(), 16u);
    mux.option(9)->setChecked(true);
    // The choice is confirmed with this button before the field and the front panel label are
    // checked.
    mux.Command1->click();
    EXPECT_EQ(r.p().fields().shifted(F::Muxout), 9u << 11);
    EXPECT_EQ(r.m().LblMuxOut->text(), "Data Rate");
}

TEST(Kxr8879Dialogs, TestModeWriteOnlyMakesFunctionPending)
{
    Panel r;
    r.m().ConnectUSB->click();
    r.m().cmdfunction->click();
    ASSERT_FALSE(r.pending(3));
    // Counted after the function register went out, so that any further write shows as a
    // difference.
    const std::size_t writes = r.h.recorder.reached.size();
    r.window<kxtxui::frmTestModes>("frmTestModes").cmdWriteTest->click();
    // The test word is 0x55A08F with bit 30 set. It differs from the last written word, so the
    // label turns pending although nothing was sent.
    EXPECT_EQ(r.caption(3), "0x4055A08F");
    EXPECT_TRUE(r.pending(3));
    EXPECT_EQ(r.h.recorder.reached.size(), writes);
    // Normal mode restores 0x55A08F, which the board already has, so the colour clears without a
    // write.
    r.window<kxtxui::frmTestModes>("frmTestModes").cmdNormTest->click();
    EXPECT_FALSE(r.pending(3));
}

TEST(Kxr8879Dialogs, DirectRegisterBoxes)
{
    Panel r;
    r.m().ConnectUSB->click();
    auto& w = r.window<kxeval::frmRegisters>("frmRegisters");
    EXPECT_EQ(w.Text[3]->text(), "0x55A08F");
    // The program has four registers, so the window has no box at index 4 and the entry is null.
    EXPECT_EQ(w.Text[4], nullptr);
    struct Case {
        const char* box;
        std::optional<std::uint32_t> sent;
    };
    // The first two characters are dropped unread and the rest is taken as hex: "123456" sends
    // 0x3456, and "0x" sends 0. "x" is too short for that and gets a message instead of a write.
    for (const Case& c : {Case{"0x55A08F", 0x55A08Fu}, Case{"123456", 0x3456u}, Case{"0x", 0u},
                          Case{"0x8000", 0x8000u}, Case{"0x80000003", 0x80000003u}, Case{"x", std::nullopt}}) {
        r.h.recorder.reached.clear();
        r.h.messages.clear();
        w.Text[1]->setText(c.box);
        // The button sends the box's word whatever register its address bits name: 0x8000 ends in
        // 00 although it stands in box 1.
        w.cmd[1]->click();
        if (c.sent) {
            EXPECT_EQ(r.h.recorder.reached, std::vector<std::uint32_t>{*c.sent}) << c.box;
        } else {
            EXPECT_TRUE(r.h.recorder.reached.empty()) << c.box;
            EXPECT_EQ(r.h.messages.count(), 1u);
        }
    }
    // The front panel is not touched.
    EXPECT_EQ(r.caption(1), "0x3AE2A9");
    r.h.recorder.reached.clear();
    // The last case left "x" in this box, so a valid word goes back before all four are sent, in
    // the order 0 to 3.
    w.Text[1]->setText("0x3AE2A9");
    w.cmdUpdateAll->click();
    EXPECT_EQ(r.h.recorder.reached,
              (std::vector<std::uint32_t>{0x86000, 0x3AE2A9, 0x85F02, 0x55A08F}));
}

// ---------------------------------------------------------------- settings file

class Kxr8879Files : public testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the path, so tests of this class do not share a file.
        path_ = testing::TempDir() + "kxr8879_ui_" + testing::UnitTest::GetInstance()->current_test_info()->name() +
                ".txt";
        std::remove(path_.c_str());
    }
    void TearDown() override { std::remove(path_.c_str()); }
    void write(const std::string& text)
    {
        // Binary mode keeps the \r\n in the texts as typed. Opening also empties the file, so a
        // second write() replaces the first.
        std::ofstream out(path_, std::ios::binary);
        out << text;
    }
    std::string path_;
};

TEST_F(Kxr8879Files, PowerOnRoundTripThroughTheMenu)
{
    Panel r;
    // The same answer serves both menu entries, so Open reads back the file that Save wrote.
    r.h.forms.fileDialog().setChooser([this](const kx::forms::CommonDialog::Request& q) {
        EXPECT_EQ(q.nameFilters.size(), 1);
        return std::optional<kx::forms::CommonDialog::Choice>({QString::fromStdString(path_), 1});
    });
    r.m().mnuSave->trigger();
    EXPECT_EQ(kx::GetProfileString(path_, "Tx", "INT", ""), "47");  // the window's load values
    EXPECT_EQ(kx::GetProfileString(path_, "Tx", "FRAC", ""), "2752");
    EXPECT_EQ(kx::GetProfileString(path_, "Phy", "Chip", ""), "KXR8879");
    // Taken before the edits below, as the words the import has to restore.
    const std::array<std::uint32_t, 4> words = {r.word(0), r.word(1), r.word(2), r.word(3)};

    // Change the frequencies, scheme and dialogs, then open the file.
    r.synth().txtVCOout1->setText("433.92");
    r.synth().CmdCalculate->click();
    r.m().cmbModulation->setCurrentIndex(1);
    r.m().cmbIcp->setCurrentIndex(0);
    r.window<kxeval::frmPowerdown>("frmPowerdown").HScrVCObias->setValue(9);
    r.window<kxeval::frmClockOut>("frmClockOut").SelClockoutDivide->setValue(3);
    r.window<kxtxui::frmOtherFeatures>("frmOtherFeatures").TogLDP->setValue(false);
    r.m().mnuOpen->trigger();
    EXPECT_TRUE(r.h.messages.texts().empty()) << r.h.messages.last().text.toStdString();
    for (int reg = 0; reg < 4; ++reg)
        EXPECT_EQ(r.word(reg), words[static_cast<std::size_t>(reg)]) << reg;
    // The calculation shows the channel the divides give.
    EXPECT_EQ(r.m().lblvcofreq->text(), "868.30020MHz");
    // A save after the import writes the calculated divides.
    r.m().mnuSave->trigger();
    // The first save wrote INT 47, which the window was loaded with. The import ran the
    // calculation, so the divides saved now are those of 868.3 MHz: 235 and no longer 47.
    EXPECT_EQ(kx::GetProfileString(path_, "Tx", "INT", ""), "235");
}

TEST_F(Kxr8879Files, GfskAndGookFilesAndTheDoubler)
{
    Panel r;
    write("[File]\r\nVersion=1\r\n[Phy]\r\nModulation=GFSK\r\nINDEX_COUNTER=2\r\nDIVIDER_FACTOR=32\r\n"
          "GFSK_MOD_CONTROL=1\r\n[Tx]\r\nFrequency=868.3\r\nPALevel=20\r\n[PLL]\r\nCrystalFreq=11.0592\r\n"
          "RefDivider=3\r\nRefDoubler=1\r\nIcpIndex=1\r\nPrescaler=4\r\n");
    r.p().importSettings(path_);
    EXPECT_TRUE(r.h.messages.texts().empty()) << r.h.messages.last().text.toStdString();
    // The file stores the counter's code and the list shows its count: code 2 is 64.
    EXPECT_EQ(r.m().cmbIndexCount->currentText(), "64");
    EXPECT_EQ(r.p().fields().value(F::IndexCounter), 2u);
    EXPECT_EQ(r.p().fields().value(F::ModControl), 1u);
    EXPECT_EQ(r.p().fields().value(F::Deviation), 32u);
    // Saved with the doubler on: R comes back as saved, the PFD doubled.
    EXPECT_EQ(r.p().rawR(), 3);
    EXPECT_EQ(r.p().fields().value(F::Doubler), 1u);
    // 11.0592 x 2 / 3 = 7.3728 MHz. Were the doubler ignored on import, this would read
    // 3.68640MHz.
    EXPECT_EQ(r.m().lblpfd_freq->text(), "7.37280MHz");
    EXPECT_EQ(r.m().HScroll2->value(), 20);

    write("[File]\r\nVersion=1\r\n[Phy]\r\nModulation=GOOK\r\nINDEX_COUNTER=2\r\nDIVIDER_FACTOR=10\r\n");
    // Imported into the same program, so whatever this file does not change is still there from
    // the GFSK file.
    r.p().importSettings(path_);
    EXPECT_EQ(r.m().cmbModulation->currentText(), "GOOK");
    EXPECT_EQ(r.m().cmbIndexCount->currentText(), "64");  // 2 is not a GOOK counter: the list stays
}

TEST_F(Kxr8879Files, RefusedKeyStopsWithItsNameAndTheWordsAreStillShown)
{
    for (const bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "File menu" : "command line");
        // IcpIndex 7 is the key to be refused, and the frequency is a good value that is applied
        // before it. The file must exist before the panel is built, because the command line case
        // reads it at start-up.
        write("[File]\r\nVersion=1\r\n[Tx]\r\nFrequency=433.92\r\n[PLL]\r\nCrystalFreq=11.0592\r\nIcpIndex=7\r\n");
        // The path goes in quotes on the command line; the menu case starts with an empty one and
        // opens the file afterwards.
        Panel r(menu ? std::string() : "\"" + path_ + "\"");
        if (menu) {
            r.h.forms.fileDialog().setChooser(kx::forms::CommonDialog::answering(QString::fromStdString(path_)));
            r.m().mnuOpen->trigger();
        }
        ASSERT_EQ(r.h.messages.count(), 1u);
        EXPECT_NE(r.texts()[0].find("PLL/IcpIndex"), std::string::npos) << r.texts()[0];
        EXPECT_EQ(r.synth().txtVCOout1->text(), "433.92");  // applied before the stop
        EXPECT_EQ(r.m().cmbIcp->currentIndex(), 2);
        // Stopping half way must not leave an old label: the caption has to match the word the
        // fields now assemble.
        EXPECT_EQ(r.caption(1), kxtx::kxr8879Caption(r.word(1)));

        write("[File]\r\nVersion=2\r\n[Tx]\r\nFrequency=433.92\r\n");
        r.h.messages.clear();
        r.p().importSettings(path_);
        ASSERT_EQ(r.h.messages.count(), 1u);
        // A result of 0 from rfind() with start 0 means the message begins with this text; what
        // follows it is left open.
        EXPECT_EQ(r.texts()[0].rfind("Error: Import file incompatible with this version of software.", 0), 0u);
    }
}

TEST(Kxr8879Windows, RenderOffscreen)
{
    Panel r;
    kx::forms::screenshotIfRequested(r.m(), QStringLiteral("kxr8879-eval-Main"));
    kx::forms::screenshotIfRequested(r.synth(), QStringLiteral("kxr8879-eval-synthform"));
    const QImage picture = kx::forms::renderWidget(r.m());
    EXPECT_FALSE(picture.isNull());
    // The picture has the size the program's panel opens at.
    Panel opened;
    // The second panel is shown in the ordinary way to get the size to compare with, as the first
    // was drawn by renderWidget().
    opened.m().show();
    EXPECT_EQ(picture.size(), opened.m().size());
    EXPECT_GE(opened.m().width(), opened.m().sizeHint().width());
}

}  // namespace
