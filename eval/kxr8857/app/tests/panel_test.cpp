// The front panel after start-up: synthesizer window, connection, Update
// buttons, exit, the controls that write at once and the modulation list.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <functional>

#include "harness.h"
#include "kx/forms/screenshot.h"

namespace {

using kxtest::Program;
using Log = std::vector<std::string>;
using kxr8857::F;

// Drops the leading "0x" and reads the rest as hex, so "0x960B300" gives 0x0960B300. Text that is
// no hex number gives 0 rather than an error, because toUInt gets no ok flag.
std::uint32_t captionWord(const QString& caption) { return caption.mid(2).toUInt(nullptr, 16); }

TEST(Synthesizer, ChannelAt433MHzSwitchesDivideBy2AndTurnsWordsGreen)
{
    Program p;
    // Start-up has already put entries into the log, so it is emptied here for the later check
    // that the synthesizer wrote nothing.
    p.log.clear();
    kxr8857ui::Kxr8857Main& m = p.main();
    m.cmdSynthform->click();
    kxtrxui::synthform& s = p.synth();
    ASSERT_TRUE(s.isVisible());
    EXPECT_EQ(s.txtVCOout1->text(), "869.500000");
    EXPECT_TRUE(s.LblN->text().isEmpty());

    s.txtVCOout1->setText("433.92");
    s.CmdCalculate->click();
    EXPECT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();
    EXPECT_EQ(s.LblR->text(), "1");
    EXPECT_EQ(s.LblN->text(), "44");
    EXPECT_EQ(s.LblF->text(), "2864");
    EXPECT_TRUE(s.lblVCOdiv2->value());
    EXPECT_EQ(s.LblActualChnFreq->text(), "433.920039 MHz");
    EXPECT_EQ(s.lblRxLO->text(), "433.820039 MHz");
    EXPECT_EQ(s.Label9->text(), "Fstep = 300.29 Hz");
    EXPECT_EQ(m.lblvcofreq->text(), "433.920000MHz");
    // Calculate already shows the new N and FRAC on the front panel.
    EXPECT_EQ(m.lblNhex->text(), "0x960B300");
    EXPECT_TRUE(m.lblNhex->isPending());

    // Kept by value before Return, because R2 is expected to change when the window goes: its
    // deviation code depends on the divide-by-2 setting that the calculation has just switched.
    const QString r2Before = m.lblMODhex->text();
    s.Command1->click();
    EXPECT_FALSE(p.forms.synthLoaded());
    EXPECT_TRUE(p.log.empty()) << "the synthesizer writes nothing";
    // Divide-by-2 is bit 18 of R1; the deviation code doubles with it.
    EXPECT_NE(captionWord(m.lblOSChex->text()) & (1u << 18), 0u);
    EXPECT_NE(m.lblMODhex->text(), r2Before);
    // R0, R1 and R2 all carry part of the new channel, so all three have to be shown as not yet
    // written until their Update buttons are pressed.
    for (int reg : {0, 1, 2})
        EXPECT_TRUE(m.registerCaption(reg)->isPending()) << "R" << reg;
}

// A refused entry has to end in one message, an emptied box and unchanged registers. R0 is copied
// before the bad text is typed, so a calculation that went on with a partly read entry would show
// up in the comparison.
TEST(Synthesizer, BadEntriesAreRefusedAndTheBoxCleared)
{
    Program p;
    p.main().cmdSynthform->click();
    kxtrxui::synthform& s = p.synth();
    const std::string r0 = p.caption(0);
    s.txtpfd1->setText("abc");
    s.CmdCalculate->click();
    ASSERT_EQ(p.messages.count(), 1u);
    EXPECT_EQ(p.messages.last().text, "Invalid entry in PFD Comparison Frequency. (Fmax = 40MHz)");
    EXPECT_TRUE(p.messages.last().beep);
    EXPECT_TRUE(s.txtpfd1->text().isEmpty());
    EXPECT_EQ(p.caption(0), r0);
}

// The F buttons step the FRAC value that a calculation left in LblF. While that label is empty, a
// press must change neither the label nor the channel frequency, since there is no N and FRAC to
// step from.
TEST(Synthesizer, FracStepsNeedACalculationFirst)
{
    Program p;
    p.main().cmdSynthform->click();
    kxtrxui::synthform& s = p.synth();
    const std::string rf = s.txtVCOout1->text().toStdString();
    s.CmdFup->click();
    EXPECT_EQ(s.txtVCOout1->text().toStdString(), rf);
    EXPECT_TRUE(s.LblF->text().isEmpty());

    // The start-up channel of 869.5 MHz gives FRAC 5794, so one step up makes 5795 and two steps
    // down from there make 5793. The assertion on 5794 comes first because the later numbers count
    // from it.
    s.CmdCalculate->click();
    ASSERT_EQ(s.LblF->text(), "5794");
    s.CmdFup->click();
    EXPECT_EQ(s.LblF->text(), "5795");
    EXPECT_NE(s.txtVCOout1->text().toStdString(), rf);
    s.cmdfdown->click();
    s.cmdfdown->click();
    EXPECT_EQ(s.LblF->text(), "5793");
}

// Return in a box must not calculate twice, for instance once for the box and once for a button of
// the window. The test measures one run by its messages and then expects the key to produce
// exactly the same list; a second run would double it.
TEST(Synthesizer, EnterInABoxCalculatesOnce)
{
    Program p;
    p.main().cmdSynthform->click();
    kxtrxui::synthform& s = p.synth();
    // A PFD this low warns on every calculation: each run leaves its boxes.
    s.txtpfd1->setText("2.3");
    s.CmdCalculate->click();
    const std::vector<QString> oneRun = p.messages.texts();
    // Without at least one message the final comparison would be empty against empty and would
    // pass even if the key did nothing.
    ASSERT_FALSE(oneRun.empty());
    p.messages.clear();
    // The window is activated and the box given the focus before the key is sent, so that Return
    // arrives as it would from a user typing there.
    s.activateWindow();
    s.txtpfd1->setFocus();
    QTest::keyClick(s.txtpfd1, Qt::Key_Return);
    EXPECT_EQ(p.messages.texts(), oneRun);
}

// What the front panel shows of the words and of the synthesizer's results.
std::vector<std::string> panelShows(Program& p)
{
    // Collects the texts as plain strings, each with its own label, so that two program runs can
    // be compared as lists after both programs are gone and a difference names the register or
    // label it comes from.
    std::vector<std::string> out;
    for (int reg : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13})
        out.push_back("R" + std::to_string(reg) + " " + p.caption(reg));
    kxr8857ui::Kxr8857Main& m = p.main();
    for (const QLabel* l : std::initializer_list<const QLabel*>{m.lblvcofreq, m.lblpfd_freq, m.lblcrystal, m.Lblfskdev})
        out.push_back(l->objectName().toStdString() + " " + l->text().toStdString());
    out.push_back("txtDatarate " + m.txtDatarate->text().toStdString());
    return out;
}

// Runs the same edits twice, leaving once by Return and once by the close box, and requires the
// front panel to end up identical. F steps are included because they change the fields without
// assembling R0, so leaving the window has to bring the caption up to date.
TEST(Synthesizer, TheCloseBoxLeavesTheWindowAsReturnDoes)
{
    // A calculation at another PFD (the deviation code and the clock dividers
    // follow it), then F steps, which change N and FRAC without assembling.
    struct Way {
        const char* what;
        std::function<void(kxtrxui::synthform&)> leave;
    };
    // The order fixes the meaning of the final comparison: shown[0] is the panel after Return and
    // serves as the reference for shown[1], the panel after the close box.
    const Way ways[] = {{"Return", [](kxtrxui::synthform& s) { s.Command1->click(); }},
                        {"close box", [](kxtrxui::synthform& s) { s.close(); }}};
    std::vector<std::vector<std::string>> shown;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // A new program for each way of leaving, so the second run starts from the same start-up
        // state and cannot inherit fields or captions from the first.
        Program p;
        p.main().cmdSynthform->click();
        kxtrxui::synthform& s = p.synth();
        s.txtpfd1->setText("9.84");
        s.CmdCalculate->click();
        s.CmdFup->click();
        s.CmdFup->click();
        // Read while the window is still open, since leaving unloads it and s must not be used
        // afterwards.
        const std::uint32_t frac = s.LblF->text().toUInt();
        way.leave(s);
        Program::settle();
        EXPECT_FALSE(p.forms.synthLoaded());
        EXPECT_EQ(p.program.model().fields.value(F::R0Frac), frac);
        // The shift binds tighter than the mask, so this takes bits 4 to 18, the 15 bits of FRAC
        // above the register number. For example 0x09616A20 >> 4 is 0x9616A2, and its low 15 bits
        // are 0x16A2, which is 5794.
        EXPECT_EQ(captionWord(p.main().lblNhex->text()) >> 4 & 0x7FFFu, frac) << "R0 shows the stepped FRAC";
        shown.push_back(panelShows(p));
    }
    // Both entries exist even after a failed check, because the loop uses EXPECT and not ASSERT.
    // Keep it so, or this indexing could run past the end.
    EXPECT_EQ(shown[1], shown[0]);
}

// Typed text takes effect through Calculate. Closing the window with text that was never
// calculated must therefore leave R0 alone, in contrast to calculated or stepped values, which
// survive the close box.
TEST(Synthesizer, CloseBoxForgetsUncalculatedText)
{
    Program p;
    p.main().cmdSynthform->click();
    p.synth().txtVCOout1->setText("433.92");
    const std::string r0 = p.caption(0);
    p.synth().close();
    EXPECT_FALSE(p.forms.synthLoaded());
    EXPECT_EQ(p.caption(0), r0);
    // The next opening starts from the shared frequencies, not the typed text.
    p.main().cmdSynthform->click();
    EXPECT_EQ(p.synth().txtVCOout1->text(), "869.500000");
    EXPECT_TRUE(p.synth().LblN->text().isEmpty());
}

// Pins the order of the calls to the board: open, wait, find the target, wait again, then select
// the chip. Disconnecting sends nothing but the close, and a second connection has to repeat the
// whole sequence rather than rely on what the first one left.
TEST(Connection, ConnectSequenceThenDisconnect)
{
    Program p;
    p.log.clear();
    kxr8857ui::Kxr8857Main& m = p.main();
    m.ConnectUSB->click();
    EXPECT_EQ(p.log, (Log{"open", "pause 500", "target", "pause 200", "chipsel 1"}));
    EXPECT_EQ(m.ConnectUSB->text(), "Disconnect USB");
    p.log.clear();
    m.ConnectUSB->click();
    EXPECT_EQ(p.log, (Log{"close"}));
    EXPECT_EQ(m.ConnectUSB->text(), "Connect USB");
    p.log.clear();
    m.ConnectUSB->click();
    EXPECT_EQ(p.log, (Log{"open", "pause 500", "target", "pause 200", "chipsel 1"}));
}

// A failed open must stop the sequence at once: no pause, target or chip select may follow it in
// the log. The program keeps running with the typed data rate and R3 intact, and the button still
// offers to connect.
TEST(Connection, FailedConnectKeepsTheProgramAndItsEntries)
{
    Program p;
    kxr8857ui::Kxr8857Main& m = p.main();
    m.txtDatarate->setText("9.6");
    const std::string r3 = p.caption(3);
    // The recording board refuses the next open. Setting it back to true further down stands for
    // the board being plugged in, after which the same button must work without a restart.
    p.recorder.openSucceeds = false;
    p.log.clear();
    m.ConnectUSB->click();
    EXPECT_EQ(p.log, (Log{"open"}));
    ASSERT_EQ(p.messages.count(), 1u);
    EXPECT_EQ(p.messages.last().text,
              "Failed to initialise RPC link to target board. Check USB connection.");
    EXPECT_EQ(p.ended, 0);
    EXPECT_EQ(m.ConnectUSB->text(), "Connect USB");
    EXPECT_EQ(m.txtDatarate->text(), "9.6");
    EXPECT_EQ(p.caption(3), r3);
    // The user can try again once the board is plugged in.
    p.recorder.openSucceeds = true;
    m.ConnectUSB->click();
    EXPECT_EQ(m.ConnectUSB->text(), "Disconnect USB");
}

// Covers both halves of the pending mark. Without a link the word is still handed to the board and
// logged, but the caption stays pending; with a link a press sends exactly the word shown and
// clears the mark.
TEST(UpdateButtons, WriteTheCaptionAndMarkItWrittenOnlyWhenItReachedTheBoard)
{
    Program p;
    kxr8857ui::Kxr8857Main& m = p.main();
    p.log.clear();
    m.cmdN->click();
    // The word is the start-up R0: its low four bits are 0, the register number, and the bits
    // above hold FRAC 5794 and N 44.
    EXPECT_EQ(p.log, (Log{"write 09616A20"}));
    EXPECT_TRUE(m.lblNhex->isPending()) << "no link: the word did not reach the board";

    m.ConnectUSB->click();
    p.log.clear();
    for (int reg : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13}) {
        m.updateButton(reg)->click();
        // Stops the test if a button logged nothing, since back() on an empty log is undefined.
        ASSERT_FALSE(p.log.empty());
        EXPECT_EQ(p.log.back(), "write " + kxtest::hex8(captionWord(m.registerCaption(reg)->text())));
        EXPECT_FALSE(m.registerCaption(reg)->isPending()) << "R" << reg;
    }
    // Twelve buttons and twelve entries: one press sends one word, with no extra write hidden
    // behind the last entry that the loop looks at.
    EXPECT_EQ(p.log.size(), 12u);
}

// The order R1, R3, R0, R4, R2 is part of what the button promises, so the whole log is compared
// as a list and not as a set. The expected words come from the captions, so the test holds
// whatever values start-up gives the registers.
TEST(UpdateButtons, ProgramRegisters0To4WritesR1R3R0R4R2)
{
    Program p;
    kxr8857ui::Kxr8857Main& m = p.main();
    m.ConnectUSB->click();
    p.log.clear();
    m.cmdUpdateAll->click();
    Log expected;
    for (int reg : {1, 3, 0, 4, 2})
        expected.push_back("write " + kxtest::hex8(captionWord(m.registerCaption(reg)->text())));
    EXPECT_EQ(p.log, expected);
    for (int reg : {0, 1, 2, 3, 4})
        EXPECT_FALSE(m.registerCaption(reg)->isPending());
    // R4's caption has bit 31 set and is sent as it stands.
    EXPECT_EQ(captionWord(m.lblDEMODhex->text()) >> 31, 1u);
}

// Exit deselects the chip before it closes the link, as the chip select could not reach the board
// afterwards. Closing the window after the menu entry must not run the shutdown a second time: the
// log stays at two entries and the end count at one.
TEST(Exit, DeselectsTheChipAndShutsTheLinkOnce)
{
    Program p;
    p.main().ConnectUSB->click();
    p.log.clear();
    p.main().Exitmenu->trigger();
    EXPECT_EQ(p.log, (Log{"chipsel 0", "close"}));
    EXPECT_EQ(p.ended, 1);
    p.main().close();
    EXPECT_EQ(p.log.size(), 2u);
    EXPECT_EQ(p.ended, 1);
}

// The close box takes the same path as the menu entry. No connection is made here, so the test
// also fixes that both calls are issued when the link was never opened.
TEST(Exit, ClosingTheWindowExitsToo)
{
    Program p;
    p.log.clear();
    p.main().show();
    p.main().close();
    EXPECT_EQ(p.log, (Log{"chipsel 0", "close"}));
    EXPECT_EQ(p.ended, 1);
}

// These controls write to the chip without an Update press, so the checks are on the log and not
// on captions. The log is emptied before each control to tie the words to the one that caused
// them.
TEST(ImmediateWrites, InterfaceTestDataSynthAndChipEnable)
{
    Program p;
    kxr8857ui::Kxr8857Main& m = p.main();
    p.log.clear();
    m.cmbInterface->setCurrentIndex(1);  // SPI
    ASSERT_EQ(p.log.size(), 2u);
    // 7 << 17 is 0xE0000, and the low four bits name R15, which together make 0x000E000F.
    EXPECT_EQ(p.log[0], "write 000E000F");  // SPI test field 7 in bits 17-19
    // substr(6) skips the word "write" and its blank, leaving the eight hex digits. Bit 28 is the
    // one bit of this second word that the test fixes.
    EXPECT_EQ(std::stoul(p.log[1].substr(6), nullptr, 16) & (1u << 28), 1u << 28);
    p.log.clear();
    m.cmbInterface->setCurrentIndex(2);  // UART: R15 without the SPI test field
    EXPECT_EQ(p.log.front(), "write 0000000F");

    p.log.clear();
    // The list row goes into the word from bit 8 upwards: 5 << 8 is 0x500, plus the register
    // number 15 gives 0x50F.
    m.cmbTestdata->setCurrentIndex(5);
    EXPECT_EQ(p.log, (Log{"write 0000050F"}));
    // Written without an assembly: the test modes window keeps the old word.
    EXPECT_EQ(p.testModes().Label2->text(), "0x0000F");

    p.log.clear();
    m.Toggle1->setValue(false);
    m.Toggle1->setValue(true);
    // Off keeps the receive enables; on adds the synthesizer bit again.
    EXPECT_EQ(p.log, (Log{"write 000007C8", "write 000007D8"}));

    p.log.clear();
    // The second call changes nothing, so it must send nothing: the toggle acts on a change of its
    // value and not on every assignment.
    m.Toggle4->setValue(false);
    m.Toggle4->setValue(false);
    EXPECT_EQ(p.log, (Log{"chipsel 0"}));
}

// The power-down word depends on the direction. In receive the toggle sent 0x7C8, with bits 6 to
// 10 set; in transmit bit 8 alone is left of these, giving 0x108. Bit 4 is the synthesizer bit
// that the toggle adds, giving 0x118.
TEST(ImmediateWrites, TransmitChangesThePowerDownWord)
{
    Program p;
    kxr8857ui::Kxr8857Main& m = p.main();
    m.optTx->setChecked(true);
    EXPECT_EQ(p.program.model().fields.value(F::R0Rx), 0u);
    EXPECT_FALSE(p.forms.synthLoaded());
    p.log.clear();
    m.Toggle1->setValue(false);
    m.Toggle1->setValue(true);
    // Transmit clears the receive enables; the ADC bit stays from receive.
    EXPECT_EQ(p.log, (Log{"write 00000108", "write 00000118"}));
    m.optRx->setChecked(true);
    EXPECT_EQ(p.program.model().fields.value(F::R0Rx), 1u);
}

// One row of the modulation list with everything it must set. index is both the list row and the
// value of the R2 modulation field, and demod is both the demodulator row and its R4 field, so a
// change to either list's order breaks the pairing.
struct ModulationCase {
    int index;
    const char* frame;
    const char* rate;
    const char* unit;
    const char* deviation;
    int demod;
    bool alpha;
    bool threeFsk;
};

// Fixture for the table of cases below. The plain TEST named Modulation further down shares the
// name but does not use this class and takes no parameter.
class Modulation : public ::testing::TestWithParam<ModulationCase> {};

// Picks one list row in a new program and checks all that follows from it. Selecting the
// modulation also moves the demodulator list, for example row 2 (3FSK) sets demodulator 2 and
// shows the three 3FSK controls.
TEST_P(Modulation, ListEntrySetsFrameLabelsDemodulatorAndControls)
{
    const ModulationCase& c = GetParam();
    Program p;
    kxr8857ui::Kxr8857Main& m = p.main();
    m.cmbModulation->setCurrentIndex(c.index);
    EXPECT_EQ(m.FrFSK->title(), c.frame);
    EXPECT_EQ(m.Label23->text(), c.rate);
    EXPECT_EQ(m.Label36_2->text(), c.unit);
    EXPECT_EQ(m.Label26->text(), c.deviation);
    EXPECT_EQ(m.cmbDemod->currentIndex(), c.demod);
    EXPECT_EQ(p.program.model().fields.value(F::R4Demodulator), static_cast<std::uint32_t>(c.demod));
    EXPECT_EQ(p.program.model().fields.value(F::R2Modulation), static_cast<std::uint32_t>(c.index));
    EXPECT_EQ(m.Combo1->isEnabled(), c.alpha);
    // isHidden tells whether the control itself was hidden. isVisible would not do, since it is
    // also false for a control whose window has not been shown.
    EXPECT_EQ(!m.cmb3FSKDetect->isHidden(), c.threeFsk);
    EXPECT_EQ(!m.cmbVPathMem->isHidden(), c.threeFsk);
    EXPECT_EQ(!m.lbl3FSKDetect->isHidden(), c.threeFsk);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, Modulation,
    ::testing::Values(
        ModulationCase{1, "Gaussian 2FSK", "Data Rate", "kbps", "Desired Deviation", 1, false, false},
        ModulationCase{2, "3FSK", "Symbol Rate", "kbps", "Desired Deviation", 2, false, true},
        ModulationCase{3, "4FSK", "Symbol Rate", "ksym/s", "Desired Deviation (inner)", 3, false, false},
        ModulationCase{5, "Raised Cosine 2FSK", "Data Rate", "kbps", "Desired Deviation", 1, true, false},
        ModulationCase{6, "Raised Cosine 3FSK", "Data Rate", "kbps", "Desired Deviation", 2, true, true},
        ModulationCase{7, "Raised Cosine 4FSK", "Symbol Rate", "ksym/s", "Desired Deviation (inner)", 3,
                       true, false}));

// Disabling the alpha list must not reset the field behind it. Row 5 enables the list and sets the
// bit to 1; going on to row 3 greys the list out, and the bit has to stay 1.
TEST(Modulation, DisabledAlphaListKeepsItsBit)
{
    Program p;
    kxr8857ui::Kxr8857Main& m = p.main();
    m.cmbModulation->setCurrentIndex(5);
    m.Combo1->setCurrentIndex(1);
    ASSERT_EQ(p.program.model().fields.value(F::R2RcAlpha), 1u);
    m.cmbModulation->setCurrentIndex(3);
    EXPECT_FALSE(m.Combo1->isEnabled());
    EXPECT_EQ(p.program.model().fields.value(F::R2RcAlpha), 1u);
}

// Starts from a nonzero discriminator, otherwise the later zeros would prove nothing. Choosing the
// linear demodulator clears the K-dependent fields of R4, and choosing 3FSK afterwards moves the
// demodulator list away from linear and fills the 3FSK fields of R13.
TEST(FieldControls, LinearDemodulatorClearsTheCorrelatorFields)
{
    Program p;
    kxr8857ui::Kxr8857Main& m = p.main();
    ASSERT_NE(p.program.model().fields.value(F::R4Discriminator), 0u);
    m.cmbDemod->setCurrentIndex(0);
    // The list handler reruns the data-rate calculation, which drops K.
    EXPECT_EQ(p.program.model().fields.value(F::R4Demodulator), 0u);
    EXPECT_EQ(p.program.model().fields.value(F::R4Discriminator), 0u);
    EXPECT_EQ(p.program.model().fields.value(F::R4KHalfParity), 0u);
    EXPECT_TRUE(m.lblDEMODhex->isPending());
    // The modulation list leaves the demodulator list to follow it.
    m.cmbModulation->setCurrentIndex(2);
    EXPECT_EQ(m.cmbDemod->currentIndex(), 2);
    EXPECT_EQ(p.program.model().fields.value(F::R13ThreeFsk), 1u);
    EXPECT_EQ(p.program.model().fields.value(F::R13ThreeFskPreamble), 15u);
}

TEST(FieldControls, PaSliderCaptionAndFieldAgreeAfterTheFirstChange)
{
    Program p;
    kxr8857ui::Kxr8857Main& m = p.main();
    m.HScroll2->setValue(47);
    EXPECT_EQ(m.LblFSKpower->text(), "Setting  47");
    EXPECT_EQ(p.program.model().fields.value(F::R2PaLevel), 47u);
    EXPECT_TRUE(m.lblMODhex->isPending());
}

// The VCO list also acts on the synthesizer window: it unlocks the divide-by-2 toggle and swaps
// Label1 for Label5. The window is reached here through the program's forms, without a press of
// its button on the front panel.
TEST(FieldControls, ExternalInductorEnablesTheDivideBy2Toggle)
{
    Program p;
    kxr8857ui::Kxr8857Main& m = p.main();
    m.cmbVCO->setCurrentIndex(1);
    EXPECT_EQ(p.program.model().fields.value(F::R1ExternalInductor), 1u);
    EXPECT_EQ(p.program.model().fields.value(F::R1VcoBias), 3u);
    EXPECT_TRUE(p.synth().lblVCOdiv2->isEnabled());
    EXPECT_FALSE(p.synth().Label5->isHidden());
    EXPECT_TRUE(p.synth().Label1->isHidden());
}

TEST(Windows, LaterWindowsOpenAPlainWindowSayingSo)
{
    // Every window the front panel opens is built now; a name nobody provided
    // still opens the placeholder rather than nothing.
    Program p;
    // The name has no window behind it, which is the point: the call must produce the placeholder
    // with its explaining label.
    p.forms.showWindow("frmNotProvided", "Not Provided", true);
    kx::forms::Form& w = p.forms.window("frmNotProvided", "Not Provided");
    EXPECT_TRUE(w.isVisible());
    auto* text = w.findChild<QLabel*>("NotBuiltText");
    // An assertion, because the next line dereferences the label.
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().contains("not built yet"));
    // The log was not emptied in this test, so the six entries are those of start-up itself.
    EXPECT_TRUE(p.log.size() == 6u) << "opening it writes nothing";
}

// Provides the real window after the placeholder of the same name has been loaded. The opener must
// then show the new window, so provide has to displace a loaded placeholder and not just serve
// names that are still unused.
TEST(Windows, AProvidedWindowReplacesThePlaceholder)
{
    Program p;
    p.forms.window("frmPowerdown", "Bias Currents");  // the placeholder, loaded
    p.forms.provide("frmPowerdown", [] {
        auto w = std::make_unique<kx::forms::Form>();
        // The object name is the mark by which the test tells the provided window from the
        // placeholder.
        w->setObjectName("RealPowerdown");
        return w;
    });
    p.main().cmdAdvanced->click();
    kx::forms::Form& w = p.forms.window("frmPowerdown", "Bias Currents");
    EXPECT_EQ(w.objectName(), "RealPowerdown");
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.findChild<QLabel*>("NotBuiltText"), nullptr);
}

}  // namespace

namespace {

// Renders the front panel after start-up, the synthesizer window after a
// 433.92 MHz calculation and the test modes window; with KX_SCREENSHOT_DIR set
// the PNGs are kept for review.
TEST(Windows, FrontPanelAndSynthesizerRenderOffscreen)
{
    Program p;
    kxr8857ui::Kxr8857Main& m = p.main();
    m.show();
    // The size limits are deliberately loose: they catch an empty or collapsed image without tying
    // the test to fonts or exact layout.
    const QImage panel = kx::forms::renderWidget(m);
    EXPECT_GT(panel.width(), 400);
    EXPECT_GT(panel.height(), 300);
    kx::forms::screenshotIfRequested(m, "Main");

    m.cmdSynthform->click();
    p.synth().txtVCOout1->setText("433.92");
    p.synth().CmdCalculate->click();
    const QImage synth = kx::forms::renderWidget(p.synth());
    EXPECT_GT(synth.width(), 200);
    kx::forms::screenshotIfRequested(p.synth(), "synthform");

    // Return closes the synthesizer window before the test modes window is opened from the front
    // panel.
    p.synth().Command1->click();
    m.Command5->click();
    p.testModes().cmbTestList->setCurrentIndex(1);
    EXPECT_GT(kx::forms::renderWidget(p.testModes()).width(), 100);
    kx::forms::screenshotIfRequested(p.testModes(), "frmTestModes");
}

}  // namespace

namespace {

// Whatever the user types into the boxes, the program answers with a message
// or ignores it; it never throws out of a handler.
TEST(Entries, HostileTextsNeverEscapeAHandler)
{
    Program p;
    kxr8857ui::Kxr8857Main& m = p.main();
    // Chosen for the edges of number parsing: empty and half-typed numbers, zero and negatives,
    // 1e39, which fits a double but not a float, an integer beyond 64 bits, a hex literal and a
    // decimal comma.
    const char* texts[] = {"", "-", ".", "0", "-5", "1e308", "1e39", "NaN", "inf", "&HFFFFFFFF",
                           "99999999999999999999", "0.0000001", "12,5", "abc"};
    for (const char* t : texts) {
        EXPECT_NO_THROW(m.TxtFSKdev->setText(t)) << t;
        EXPECT_NO_THROW(m.txtDatarate->setText(t)) << t;
    }
    // Puts ordinary values back into the front panel, so that the synthesizer part is tested
    // against its own bad texts and not against leftovers of the first loop.
    m.TxtFSKdev->setText("2");
    m.txtDatarate->setText("4");
    m.cmdSynthform->click();
    for (const char* t : texts) {
        for (QLineEdit* box : {p.synth().txtVCOout1, p.synth().txtpfd1, p.synth().TxtCrystal1}) {
            // One box at a time gets the bad text while the others keep usable values. The old
            // text is saved first because a refused calculation may empty the box; if it was
            // already empty, 19.68 is put in so that the next round has a number there.
            const QString keep = box->text();
            box->setText(t);
            EXPECT_NO_THROW(p.synth().CmdCalculate->click()) << t;
            EXPECT_NO_THROW(p.synth().CmdFup->click()) << t;
            box->setText(keep.isEmpty() ? QStringLiteral("19.68") : keep);
        }
    }
    EXPECT_NO_THROW(p.synth().Command1->click());
    // Every caption is still a well-formed word.
    for (int reg : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13})
        EXPECT_TRUE(m.registerCaption(reg)->text().startsWith("0x")) << reg;
}

}  // namespace
