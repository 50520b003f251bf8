// The KXR8853 front panel's own handlers and the shared windows as this
// program shows them, driven offscreen on a recording board.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>

#include <functional>

#include "harness.h"
#include "kxevalui/Editing.h"
#include "kxevalui/typing.h"
#include "kx/forms/screenshot.h"
#include "kx/forms/selector.h"
#include "kx/forms/toggle.h"
#include "kxtrxui/frmAFC.h"
#include "kxtrxui/frmAGC.h"
#include "kxevalui/frmClockOut.h"
#include "kxtrxui/frmDemod.h"
#include "kxr8853ui/frmGFSK.h"
#include "kxevalui/frmPowerdown.h"
#include "kxevalui/frmRegisters.h"
#include "kxtrxui/frmSWD.h"
#include "kxevalui/muxform.h"

namespace {

using kxr8853::F;
using kxtest53::Log;
using kxtest53::Program;

// A register's hex caption as its word.
std::uint32_t word(const std::string& caption)
{
    // Drops the two characters of the "0x" prefix and parses the rest as hex, so "0x72741C50"
    // gives 0x72741C50. std::stoul throws on a text without hex digits, which fails the test
    // instead of letting it compare a made-up number.
    return static_cast<std::uint32_t>(std::stoul(caption.substr(2), nullptr, 16));
}

// Each way out gets a Program of its own, since leaving ends the run. The recorder logs board
// calls as text, so comparing the whole list checks the order, the pauses and the absence of extra
// calls at once.
TEST(Kxr8853Panel, ConnectDisconnectAndBothWaysOut)
{
    {
        Program p;
        kxr8853ui::Kxr8853Main& m = p.panel();
        p.log.clear();
        m.ConnectUSB->click();
        EXPECT_EQ(p.log, (Log{"open", "pause 500", "macclose", "target", "pause 200", "chipsel 1"}));
        EXPECT_EQ(m.ConnectUSB->text(), "Disconnect USB");
        m.ConnectUSB->click();
        // The log is not cleared between the clicks, so the expected list runs on: the first
        // connect, one "close" for the disconnect, then the second connect.
        m.ConnectUSB->click();  // the whole sequence again, mac_close included
        EXPECT_EQ(p.log, (Log{"open", "pause 500", "macclose", "target", "pause 200", "chipsel 1", "close", "open",
                              "pause 500", "macclose", "target", "pause 200", "chipsel 1"}));
        p.log.clear();
        // The chip must be deselected while the link is still open, so "chipsel 0" comes before
        // "close".
        m.Exitmenu->trigger();
        EXPECT_EQ(p.log, (Log{"chipsel 0", "close"}));
        EXPECT_EQ(p.ended, 1);
    }
    {
        Program p;
        p.log.clear();
        // No connect came before this, yet closing the window still deselects the chip and closes
        // the link, just as the menu does after a connect.
        p.panel().close();
        EXPECT_EQ(p.log, (Log{"chipsel 0", "close"}));
    }
}

// A failed open leaves the user where they were: the button still offers to connect, the program
// has not ended, and the reason arrives as a message.
TEST(Kxr8853Panel, ConnectThatFailsKeepsTheProgram)
{
    Program p;
    p.recorder.openSucceeds = false;
    p.panel().ConnectUSB->click();
    EXPECT_EQ(p.ended, 0);
    EXPECT_EQ(p.panel().ConnectUSB->text(), "Connect USB");
    EXPECT_EQ(p.messages.last().text, "Failed to initialise RPC link to target board. Check USB connection.");
}

TEST(Kxr8853Panel, TestDataListWritesRegister12AtOnce)
{
    Program p;
    // Marks the link as up without running the connect sequence, so that register writes reach the
    // log.
    p.recorder.linkUp = true;
    kxr8853ui::Kxr8853Main& m = p.panel();
    const std::string r12 = p.caption(12);
    p.log.clear();
    m.cmbTestdata->setCurrentIndex(1);
    // Index 1 writes 0x80C; index 2 writes 0x00C and flips the invert bit in R2 from 0 to 1. The
    // last digit, C, is the register number 12. R2 itself is not sent, so it stays pending.
    m.cmbTestdata->setCurrentIndex(2);
    EXPECT_EQ(p.field(F::R2TxDataInvert), 1u);
    EXPECT_TRUE(p.pending(2));
    // Going through index 0 is needed because a Qt combo box signals no change when its current
    // index is set again. Without it the second choice of 2 would not flip the bit. This step
    // writes too, hence four log entries.
    m.cmbTestdata->setCurrentIndex(0);
    m.cmbTestdata->setCurrentIndex(2);  // chosen again: the bit flips back
    EXPECT_EQ(p.field(F::R2TxDataInvert), 0u);
    EXPECT_EQ(p.log, (Log{"write 0000080C", "write 0000000C", "write 0000000C", "write 0000000C"}));
    // The words sent by the list bypass the model, so the caption of R12 keeps its old word and
    // nothing is marked as waiting to be written.
    EXPECT_EQ(p.caption(12), r12);
    EXPECT_FALSE(p.pending(12));
}

TEST(Kxr8853Panel, InductorBoxRecalculatesAndRefusesOutsideItsRange)
{
    Program p;
    kxr8853ui::Kxr8853Main& m = p.panel();
    // Read before the box is ticked, so that the comparison below can show that the refused
    // calculation left both values alone.
    const auto n = p.field(F::R0N);
    const auto frac = p.field(F::R0Frac);
    m.chkInductor->setChecked(true);
    EXPECT_EQ(p.field(F::R1VcoInductor), 1u);
    EXPECT_EQ(p.field(F::R1VcoBias), 3u);
    // 868.3 MHz is beyond the external inductor's range: N and FRAC stay.
    EXPECT_EQ(p.messages.last().text, "Frequency outside of VCO Range for KXR8853-1 External VCO Inductor!");
    EXPECT_EQ(p.field(F::R0N), n);
    EXPECT_EQ(p.field(F::R0Frac), frac);
    // The recalculation must not leave the synthesizer window loaded behind the user's back.
    EXPECT_FALSE(p.forms.synthLoaded());
    // Unticking brings the bias code back from 3 to 10, so the box sets the bias in both
    // directions.
    m.chkInductor->setChecked(false);
    EXPECT_EQ(p.field(F::R1VcoBias), 10u);
}

// Most of this runs without a link: the controls change model fields first, and a word goes to the
// board when an Update button is pressed.
TEST(Kxr8853Panel, ListsTogglesAndSlidersSetTheirFields)
{
    Program p;
    kxr8853ui::Kxr8853Main& m = p.panel();
    m.Chgpumpvalue->setCurrentIndex(3);
    EXPECT_EQ(p.field(F::R1ChargePump), 3u);
    m.cmbIFBW->setCurrentIndex(2);
    EXPECT_EQ(p.field(F::R1IfBandwidth), 2u);
    m.OSC_EN->setValue(false);
    EXPECT_EQ(p.field(F::R1XoscEnable), 0u);
    m.PA_EN->setValue(false);
    EXPECT_EQ(p.field(F::R2PaEnable), 0u);
    m.HScroll2->setValue(20);
    EXPECT_EQ(p.field(F::R2PaLevel), 20u);
    // The slider's handler writes two spaces before the number. Texts set by a change of
    // modulation have one, as the ASK test shows, so the spacing matters in these comparisons.
    EXPECT_EQ(m.LblFSKpower->text(), "Setting  20");
    // One choice in the list reaches two registers: the demodulator type in R4 and the parity
    // field in R6.
    m.cmbDemod->setCurrentIndex(0);
    EXPECT_EQ(p.field(F::R4Demodulator), 0u);
    EXPECT_EQ(p.field(F::R6KHalfParity), 0u);
    // The Update buttons write what their captions show.
    p.recorder.linkUp = true;
    // Drops what was logged before, so that the single write expected below can come from the
    // button alone.
    p.log.clear();
    m.cmdOsc->click();
    EXPECT_EQ(p.log, (Log{"write " + kxeval::testing::hex8(m.lblOSChex->text().mid(2).toUInt(nullptr, 16))}));
    EXPECT_FALSE(p.pending(1));
}

TEST(Kxr8853Panel, ChipEnableSelectsTheChipAtOnceAndReassembles)
{
    Program p;
    p.recorder.linkUp = true;
    kxr8853ui::Kxr8853Main& m = p.panel();
    EXPECT_EQ(m.Label35->text(), "Chip Enable");
    // Writing R1 clears its pending mark. Only then does a pending mark further down prove that
    // the toggle reassembled the word.
    m.cmdOsc->click();
    ASSERT_FALSE(p.pending(1));
    const std::string r1 = p.caption(1);
    // A field changed without reassembly shows only once the toggle reassembles.
    p.program.model().fields.set(F::R1ChargePump, (p.field(F::R1ChargePump) + 1) % 4);
    // The new charge pump value differs from the old one whatever that was, because adding 1
    // modulo 4 cannot give the same code. The caption must therefore change once R1 is assembled
    // again.
    p.log.clear();
    m.Synth_EN->setValue(false);
    EXPECT_EQ(p.log, (Log{"chipsel 0"}));
    EXPECT_NE(p.caption(1), r1);
    EXPECT_TRUE(p.pending(1));
    // The log still holds the first entry, so the expected list shows both chip selects in order.
    // They go out at once, without an Update button.
    m.Synth_EN->setValue(true);
    EXPECT_EQ(p.log, (Log{"chipsel 0", "chipsel 1"}));
}

TEST(Kxr8853Panel, AskAndGookSwitchTheFrames)
{
    Program p;
    kxr8853ui::Kxr8853Main& m = p.panel();
    // Index 2 swaps the FSK power frame for the ASK one, renames the deviation frame, and makes
    // the demodulator list follow to "ASK".
    m.cmbModulation->setCurrentIndex(2);
    EXPECT_EQ(p.field(F::R2Modulation), 2u);
    EXPECT_FALSE(m.FrASK->isHidden());
    EXPECT_TRUE(m.FrFSKpower->isHidden());
    EXPECT_FALSE(m.HScrollOOKfine1->isHidden());
    EXPECT_EQ(m.FrFSK->title(), "ASK");
    EXPECT_EQ(m.cmbDemod->currentText(), "ASK");
    // The FSK deviation code 30 becomes the low level (its low six bits).
    EXPECT_EQ(m.HScrollOOKfine1->value(), 30);
    EXPECT_EQ(m.Lblpower0->text(), "Setting 30");
    EXPECT_EQ(m.Lblpower1->text(), "Setting 48");
    // The upper level slider drives the same PA level field that the FSK power slider drives in
    // the other mode.
    m.HScrollASKFine1->setValue(10);
    EXPECT_EQ(p.field(F::R2PaLevel), 10u);
    EXPECT_EQ(m.Lblpower1->text(), "Setting  10");
    // Index 3 keeps the ASK frame but hides the slider for the low level; the upper level stays
    // adjustable.
    m.cmbModulation->setCurrentIndex(3);
    EXPECT_TRUE(m.HScrollOOKfine1->isHidden());
    EXPECT_FALSE(m.FrASK->isHidden());
    // Index 4 hides both power frames, locks the data rate box and loads the frmGFSK window, which
    // computes the data rate itself.
    m.cmbModulation->setCurrentIndex(4);
    EXPECT_TRUE(m.FrASK->isHidden());
    EXPECT_TRUE(m.FrFSKpower->isHidden());
    EXPECT_FALSE(m.txtDatarate->isEnabled());
    EXPECT_TRUE(p.forms.windowLoaded(QStringLiteral("frmGFSK")));
}

TEST(Kxr8853Panel, GfskShowsTheGaussianCalculator)
{
    Program p;
    kxr8853ui::Kxr8853Main& m = p.panel();
    // Choosing the modulation opens the calculator on its own; no button is pressed for it.
    m.cmbModulation->setCurrentIndex(1);
    auto& g = p.window<kxr8853ui::frmGFSK>("frmGFSK");
    EXPECT_TRUE(g.isVisible());
    EXPECT_EQ(g.txtDivider->text(), "30");
    EXPECT_EQ(g.cmbIndexCount->currentText(), "16");
    EXPECT_EQ(g.cmbModCtrl->currentText(), "0");
    EXPECT_TRUE(g.LabelGOOK->isHidden());
    // With a PFD of 11.0592 MHz, divider 30 and index count 16, the data rate is 11.0592 MHz / (30
    // × 16) = 23.040 kbits/s. Calculate also carries both results to the front panel, where the
    // rate loses its trailing zero.
    g.cmdCalculate->click();
    EXPECT_EQ(g.lblFdev->text(), "2.700 kHz");
    EXPECT_EQ(g.lblDatarate->text(), "23.040 kbits/s");
    EXPECT_EQ(m.txtDatarate->text(), "23.04");
    EXPECT_EQ(m.Lblfskdev->text(), "2.700");
    // A divider above the limit is not refused but cut to 127 on Calculate. The box then shows the
    // number with a leading space.
    g.txtDivider->setText("200");
    g.cmdCalculate->click();
    EXPECT_EQ(g.txtDivider->text(), " 127");
    g.cmdUpdate->click();
    // Lets the closing of the window finish before the test asks whether it is still loaded.
    p.settle();
    EXPECT_FALSE(p.forms.windowLoaded(QStringLiteral("frmGFSK")));
    EXPECT_EQ(p.field(F::R2GaussModCtrl), 0u);
}

TEST(Kxr8853Panel, SynthesizerWindowIsThisProgramsVariant)
{
    Program p;
    auto& s = p.synth();
    // The pointer is checked first because the box is read through it further down; a null here
    // stops the test instead of crashing it.
    ASSERT_NE(s.Text1, nullptr);
    EXPECT_TRUE(s.CmdFup->isHidden());
    EXPECT_TRUE(s.cmdfdown->isHidden());
    EXPECT_TRUE(s.Label9->isHidden());
    EXPECT_EQ(s.lblHeading->text(), "RF Output Frequency (MHz)");
    // The divide-by-2 toggle is disabled for the user, yet the calculation below switches it on,
    // so it serves as a display here.
    EXPECT_FALSE(s.lblVCOdiv2->isEnabled());
    s.txtVCOout1->setText("433.92");
    // 433.92 MHz is reached by halving the VCO: the divide-by-2 field becomes 1 and the VCO runs
    // at 2 × 433.92 = 867.840 MHz.
    s.CmdCalculate->click();
    EXPECT_EQ(p.field(F::R1RfDivideBy2), 1u);
    EXPECT_TRUE(s.lblVCOdiv2->value());
    EXPECT_EQ(s.Text1->text(), "867.840 MHz");
    EXPECT_EQ(s.lblRxLO->text(), "433.920 MHz");
    s.Command1->click();
    EXPECT_FALSE(p.forms.synthLoaded());
}

TEST(Kxr8853Panel, SynthesizerClosedByItsCloseBoxLeavesAsReturnDoes)
{
    // A calculation at half the PFD: the deviation code follows the PFD on
    // the way out, however the window goes.
    std::vector<std::vector<std::string>> shown;
    // The first pass leaves by Return and gives the reference in shown[0]; the second uses the
    // close box and fills shown[1]. A new Program in each pass keeps the first calculation from
    // leaking into the second.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Return");
        Program p;
        p.panel().cmdSynthform->click();
        auto& s = p.synth();
        s.txtpfd1->setText("5.5296");
        s.CmdCalculate->click();
        if (closeBox)
            s.close();
        else
            s.Command1->click();
        // Both ways out may finish in the event loop, so pending events are handled before the
        // window state and captions are read.
        Program::settle();
        EXPECT_FALSE(p.forms.synthLoaded());
        std::vector<std::string> words;
        // Goes through the program's own register table, so a register added there is compared as
        // well. Each text starts with its number, which makes a mismatch easy to place.
        for (const kxeval::RegisterRow& row : p.program.constants().registers)
            words.push_back("R" + std::to_string(row.reg) + " " + p.caption(row.reg));
        shown.push_back(words);
    }
    EXPECT_EQ(shown[1], shown[0]);
}

TEST(Kxr8853Windows, Command10OpensAfcWithTheIfCalSwitch)
{
    Program p;
    kxr8853ui::Kxr8853Main& m = p.panel();
    m.Command10->click();
    ASSERT_TRUE(p.forms.windowLoaded(QStringLiteral("frmAFC")));
    // Command10 leads to frmAFC in this program. The calibration switch sits there as Toggle2, so
    // no frmIFCal window may appear.
    EXPECT_FALSE(p.forms.windowLoaded(QStringLiteral("frmIFCal")));
    auto& a = p.window<kxtrxui::frmAFC>("frmAFC");
    ASSERT_NE(a.Toggle2, nullptr);
    EXPECT_TRUE(a.txtAFCRange->isHidden());
    a.Toggle2->setValue(true);
    a.cmbKi->setCurrentIndex(15);
    a.cmbKp->setCurrentIndex(7);
    // Return applies all three choices. In the caption of R13, F and 7 match the chosen list
    // positions 15 and 7, and D is the register number 13.
    a.Command2->click();
    EXPECT_EQ(p.field(F::R6IfCalEnable), 1u);
    EXPECT_EQ(m.Command8->text(), "OFF");
    EXPECT_EQ(m.Command10->text(), "On");
    EXPECT_EQ(p.caption(13), "0x00F7D");
    EXPECT_TRUE(p.pending(13));
}

TEST(Kxr8853Windows, MuxoutChoiceSetsItsR0FieldOnReturn)
{
    Program p;
    kxr8853ui::Kxr8853Main& m = p.panel();
    struct Road {
        const char* name;
        std::function<void()> open;
        std::uint32_t code;
        const char* caption;
    };
    // Both roads run on one Program, so the second starts from the code 5 that the first one left.
    // The label has no click of its own to simulate, so its signal is emitted directly.
    const Road roads[] = {{"menu", [&m] { m.muxmenu->trigger(); }, 5, "Logic Zero"},
                          {"label", [&m] { emit m.LblMuxOut->clicked(); }, 2, "Digital Lock Detect"}};
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        const std::uint32_t before = p.field(F::R0Muxout);
        const std::uint32_t r0 = word(p.caption(0));
        r.open();
        ASSERT_TRUE(p.forms.windowLoaded(QStringLiteral("muxform")));
        auto& mux = p.window<kxeval::muxform>("muxform");
        // The dialog must open on the code the model holds now, not on a fixed default.
        EXPECT_TRUE(mux.option(static_cast<int>(before))->isChecked());
        mux.option(static_cast<int>(r.code))->setChecked(true);
        EXPECT_EQ(p.field(F::R0Muxout), before) << "the options have no handlers of their own";
        mux.Command1->click();
        p.settle();
        EXPECT_FALSE(p.forms.windowLoaded(QStringLiteral("muxform")));
        EXPECT_EQ(p.field(F::R0Muxout), r.code);
        // The code sits in the top three bits of R0 and the other 29 must not move. From
        // 0x72741C50, code 5 gives 0xB2741C50, and code 2 after it gives 0x52741C50.
        EXPECT_EQ(word(p.caption(0)) >> 29, r.code);
        EXPECT_EQ(word(p.caption(0)) & 0x1FFFFFFFu, r0 & 0x1FFFFFFFu);
        EXPECT_TRUE(p.pending(0));
        EXPECT_EQ(m.LblMuxOut->text(), r.caption);
    }
}

TEST(Kxr8853Windows, AgcAndSyncWordDialogs)
{
    Program p;
    kxr8853ui::Kxr8853Main& m = p.panel();
    auto& agc = p.window<kxtrxui::frmAGC>("frmAGC");
    EXPECT_EQ(agc.Combo1->itemText(1), "Freeze");
    // Freezing makes the second list pointless, so it is disabled at once, before Return is
    // pressed.
    agc.Combo1->setCurrentIndex(1);
    EXPECT_FALSE(agc.Combo2->isEnabled());
    agc.Command2->click();
    EXPECT_EQ(m.Command9->text(), "Frozen");

    auto& swd = p.window<kxtrxui::frmSWD>("frmSWD");
    EXPECT_EQ(swd.txtPreamble->text(), "0x2AA");
    EXPECT_TRUE(swd.txtDPL->isHidden());
    swd.cmbInterupt->setCurrentIndex(2);
    swd.cmbPreamble->setCurrentIndex(3);
    swd.txtErrors->setText("2");
    swd.txtPreamble->setText("0x123456");
    // Return assembles R5 with the pattern 0x123456 in its upper 24 bits and the register number 5
    // as the last digit. It also sets the lock mode in R4 and the text of the panel's button.
    swd.cmdReturn->click();
    EXPECT_EQ(p.caption(5), "0x123456B5");
    EXPECT_EQ(p.field(F::R4LockMode), 3u);
    EXPECT_EQ(m.Command11->text(), "SWD On - Lock");
    // A pattern beyond 24 bits is refused and changes nothing.
    auto& again = p.window<kxtrxui::frmSWD>("frmSWD");
    // 0x1234567 needs 25 bits. The refusal comes from the text change itself, without Return, and
    // the field keeps the earlier pattern.
    again.txtPreamble->setText("0x1234567");
    EXPECT_EQ(p.field(F::R5SyncWord), 0x123456u);
    EXPECT_FALSE(p.messages.texts().empty());
}

TEST(Kxr8853Windows, DemodulatorClockOutAndBias)
{
    Program p;
    auto& d = p.window<kxtrxui::frmDemod>("frmDemod");
    EXPECT_TRUE(d.Frame6->isHidden());
    ASSERT_NE(d.txtT4delay, nullptr);
    EXPECT_EQ(d.txtIFFilter->text(), "221");
    EXPECT_EQ(d.txtBBOffset->text(), "8");
    EXPECT_EQ(d.txtDemod->text(), "1");
    EXPECT_EQ(d.txtCDR->text(), "35");
    EXPECT_EQ(d.txtSeq->text(), "111");
    EXPECT_EQ(d.txtT4delay->text(), "138");
    EXPECT_EQ(d.lblDemodBW_disp->text(), "R4_DB(6:15) = 5");
    // A value above 600 brings up a message, but the field still takes 601: the limit is a warning
    // here, not a clamp like the divider's 127 in the GFSK window.
    d.txtT4delay->setText("601");
    EXPECT_EQ(p.field(F::R6Discriminator), 601u);
    EXPECT_TRUE(p.messages.last().text.startsWith("Largest Discrim B/W setting is 600."));
    d.cmbLockmode->setCurrentIndex(3);
    EXPECT_EQ(p.field(F::R4LockMode), 3u);

    kxr8853ui::Kxr8853Main& m = p.panel();
    auto& c = p.forms.clockOut();
    // 1.84 MHz is 11.0592 MHz divided by 6, twice the slider value. The panel's label follows in
    // step, and 0 reads "OFF" instead of a division by zero.
    c.SelClockoutDivide->setValue(3);
    EXPECT_EQ(c.lblclkoutfrequency->text(), "1.84 MHz");
    EXPECT_EQ(m.LblClockout->text(), "1.84 MHz");
    c.SelClockoutDivide->setValue(0);
    EXPECT_EQ(m.LblClockout->text(), "OFF");

    auto& b = p.forms.bias();
    // The crystal bias slider is checked through its parent, because hiding the frame is what
    // removes it from this program's window.
    EXPECT_TRUE(b.HScrXtalBias->parentWidget()->isHidden());
    EXPECT_EQ(b.lblVCObias->text(), "2.75 mA");
    b.cmbMixerLinearity->setCurrentIndex(1);
    EXPECT_EQ(p.field(F::R6MixerLinearity), 1u);
}

// The texts of a window's labels and frames.
QStringList textsOf(QWidget& w)
{
    // findChildren searches the whole tree, so texts in nested frames and of hidden widgets are
    // included. Buttons and check boxes are not collected.
    QStringList out;
    for (QLabel* l : w.findChildren<QLabel*>())
        out << l->text();
    for (QGroupBox* g : w.findChildren<QGroupBox*>())
        out << g->title();
    return out;
}

TEST(Kxr8853Windows, SharedWindowsCarryThisProgramsTexts)
{
    Program p;
    struct Case {
        QWidget* window;
        std::vector<const char*> shown;
        std::vector<const char*> notShown;
    };
    const Case cases[] = {
        {&p.window<kxtrxui::frmDemod>("frmDemod"),
         {"IF Filter Divider", "BB Offset Divider", "Demod Divider", "CDR Divider", "Seq Divider", "Actual BW"},
         {"IF Filter Divide", "SEQ Divide", "Actual Post Demod BW  ="}},
        {&p.synth(),
         {"Calculate values first. Then once Return to Front Panel is clicked, the register values will update. "
          "The user must then program these register settings to the part."},
         {"Calculate updates the register values in the Main Panel"}},
        {&p.panel(), {"Advanced Features"}, {"Advanced Receive Features"}},
    };
    // The synthesizer's longer note shows all its lines.
    p.panel().cmdSynthform->click();
    // Delivers the layout requests still waiting in the queue, so that the sizes measured next are
    // final.
    QCoreApplication::sendPostedEvents();
    QLabel* note = p.synth().Label4;
    ASSERT_TRUE(note->isVisible());
    // For a word-wrapped label, heightForWidth gives the height its text needs at this width; a
    // smaller label would cut off lines.
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    for (const Case& c : cases) {
        const QStringList texts = textsOf(*c.window);
        // The list is searched for whole texts, not parts. That is why "IF Filter Divide" can be
        // required to be absent while "IF Filter Divider" is present.
        for (const char* t : c.shown)
            EXPECT_TRUE(texts.contains(QString::fromLatin1(t))) << c.window->objectName().toStdString() << ": " << t;
        for (const char* t : c.notShown)
            EXPECT_FALSE(texts.contains(QString::fromLatin1(t))) << c.window->objectName().toStdString() << ": " << t;
    }
}

TEST(Kxr8853Windows, BiasButtonOpensBiasSettings)
{
    Program p;
    QPushButton* bias = p.panel().cmdAdvanced;
    // isVisibleTo asks whether the button would show once the panel does, so the check does not
    // depend on the panel being on screen.
    ASSERT_TRUE(bias->isVisibleTo(&p.panel()));
    EXPECT_EQ(bias->text(), "  Bias Currents     VCO, LNA, Mixer");
    bias->click();
    auto& b = p.window<kxeval::frmPowerdown>("frmPowerdown");
    EXPECT_TRUE(b.isVisible());
    EXPECT_EQ(b.windowTitle(), "Bias Settings");
    // The slider sets its field at once; the window has no confirming step for it.
    b.HScrVCOAdjust->setValue(2);
    EXPECT_EQ(p.field(F::R1VcoAdjust), 2u);
}

TEST(Kxr8853Windows, DirectRegisterPresets)
{
    Program p;
    p.recorder.linkUp = true;
    auto& r = p.window<kxeval::frmRegisters>("frmRegisters");
    EXPECT_EQ(r.Text[0]->text().toStdString(), p.caption(0));
    EXPECT_EQ(r.Text[12]->text().toStdString(), p.caption(12));
    // Rows 7, 8, 14 and 15 start with just their register number, written in hex without the "0x"
    // prefix.
    EXPECT_EQ(r.Text[7]->text(), "007");
    EXPECT_EQ(r.Text[8]->text(), "00008");
    EXPECT_EQ(r.Text[14]->text(), "0000E");
    EXPECT_EQ(r.Text[15]->text(), "0000F");
    p.log.clear();
    // Row 7 is sent with its short text "007", row 8 with a prefixed one. Both must come out as
    // full 32-bit words.
    r.cmd[7]->click();
    r.Text[8]->setText("0x00008");
    r.cmd[8]->click();
    EXPECT_EQ(p.log, (Log{"write 00000007", "write 00000008"}));
}

}  // namespace

namespace {

// What the README's pictures show: each window under its own title, holding
// the start-up values. The pictures are written when KX_SCREENSHOT_DIR is set.
TEST(Kxr8853Screens, FrontPanelAndWindows)
{
    Program p;
    kxr8853ui::Kxr8853Main& m = p.panel();
    EXPECT_EQ(m.windowTitle(), "KXR8853-X Config SW");
    // The start-up word holds the values checked below: bits 19 to 26 are N = 78 and bits 4 to 18
    // are FRAC = 16837. With an 11.0592 MHz PFD, 11.0592 × (78 + 16837 / 32768) is about 868.3001
    // MHz.
    EXPECT_EQ(m.registerCaption(0)->text(), "0x72741C50");
    EXPECT_EQ(m.lblvcofreq->text(), "868.30010MHz");
    kx::forms::screenshotIfRequested(m, QStringLiteral("kxr8853-Main"));
    auto& s = p.synth();
    EXPECT_EQ(s.windowTitle(), "RF Output Frequency");
    s.CmdCalculate->click();
    EXPECT_EQ(s.LblR->text(), "1");
    EXPECT_EQ(s.LblN->text(), "78");
    EXPECT_EQ(s.LblF->text(), "16837");
    kx::forms::screenshotIfRequested(s, QStringLiteral("kxr8853-synthform"));
    s.Command1->click();
    const struct {
        const char* name;
        const char* picture;
        const char* title;  // nullptr: a title of its own, not checked here
    } windows[] = {
        {"frmDemod", "kxr8853-frmDemod", "Advanced Demod Settings"},
        {"frmAFC", "kxr8853-frmAFC", nullptr},
        {"frmAGC", "kxr8853-frmAGC", nullptr},
        {"frmSWD", "kxr8853-frmSWD", nullptr},
        {"frmReadback", "kxr8853-frmReadback", "Readback Function"},
        {"frmPowerdown", "kxr8853-frmPowerdown", nullptr},
        {"frmRegisters", "kxr8853-frmRegisters", nullptr},
        {"frmClockOut", "kxr8853-frmClockOut", "Set Clock Out Frequency"},
    };
    for (const auto& w : windows) {
        auto& window = p.forms.window(QString::fromLatin1(w.name), QString::fromLatin1(w.name));
        // Windows without a title in the table must still have one of some kind; an empty title
        // fails.
        if (w.title)
            EXPECT_EQ(window.windowTitle().toStdString(), w.title);
        else
            EXPECT_FALSE(window.windowTitle().isEmpty()) << w.name;
        kx::forms::screenshotIfRequested(window, QString::fromLatin1(w.picture));
    }
    // GFSK comes last because it changes the front panel, whose picture and start-up values were
    // taken above.
    m.cmbModulation->setCurrentIndex(1);
    EXPECT_EQ(m.FrFSK->title(), "GFSK");
    EXPECT_TRUE(m.TxtFSKdev->isHidden());
    kx::forms::screenshotIfRequested(p.window<kxr8853ui::frmGFSK>("frmGFSK"), QStringLiteral("kxr8853-frmGFSK"));
}

TEST(Kxr8853Typing, PartialEntriesNeverStopTheUser)
{
    // Typed key by key into an emptied box: no box interrupts, and the fields
    // end as the whole entry set from code leaves them.
    struct Case {
        // A pointer to member names the box without tying it to an object, so the same case can be
        // applied to two separate Programs.
        QLineEdit* kxr8853ui::Kxr8853Main::*box;
        const char* typed;
    };
    const Case cases[] = {
        {&kxr8853ui::Kxr8853Main::txtDatarate, "10"},  {&kxr8853ui::Kxr8853Main::txtDatarate, "12"},
        {&kxr8853ui::Kxr8853Main::txtDatarate, "19.2"}, {&kxr8853ui::Kxr8853Main::TxtFSKdev, "10"},
        {&kxr8853ui::Kxr8853Main::TxtFSKdev, "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::vector<std::string> captions;
        {
            // The inner scope ends this Program before the reference one is built; the captions
            // are all that is carried over.
            Program typed;
            QLineEdit* box = typed.panel().*c.box;
            kxeval::testing::emptyBox(box);
            kxeval::testing::typeInto(box, QString::fromLatin1(c.typed));
            // Each key passes through a partial number, such as "1", "19" and "19." on the way to
            // "19.2". A handler that reformatted the box in between would break the text here.
            EXPECT_EQ(box->text(), c.typed);
            // The streamed part is evaluated only when the check fails, so front() is never called
            // on an empty list.
            EXPECT_TRUE(typed.messages.texts().empty()) << typed.messages.texts().front().toStdString();
            EXPECT_FALSE(kxeval::entryMarked(box));
            // Leaving the box is a separate step, since a handler could still rewrite the entry
            // when the focus goes.
            kxeval::testing::leaveBox(box);
            EXPECT_EQ(box->text(), c.typed);
            for (int reg : {2, 3, 4, 6})
                captions.push_back(typed.caption(reg));
        }
        // The reference gets the same text in one setText call, with no partial values in between,
        // so a field left behind by a half-typed number shows up as a difference.
        Program set;
        (set.panel().*c.box)->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(captions, (std::vector<std::string>{set.caption(2), set.caption(3), set.caption(4), set.caption(6)}));
    }
}

}  // namespace
