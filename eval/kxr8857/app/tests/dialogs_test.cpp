// The MUXOUT, clock-out, bias and PA ramp windows and Print This Form, driven
// through the KXR8857 program offscreen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <functional>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "harness.h"
#include "kx/forms/screenshot.h"
#include "kx/forms/selector.h"
#include "kxevalui/PrintThisForm.h"
#include "kxevalui/frmClockOut.h"
#include "kxr8857ui/frmPARamp.h"
#include "kxevalui/frmPowerdown.h"
#include "kxevalui/muxform.h"

namespace {

using kxtest::Program;
using kxr8857::F;
using Log = std::vector<std::string>;

// Reads the field from the model, not from the register's caption. The tests need both, because a
// field can change while the caption still shows the word assembled earlier.
std::uint32_t field(const Program& p, F f) { return p.program.model().fields.value(f); }
// The word a register's caption shows ("0x" and hex digits).
std::uint32_t captionWord(const Program& p, int reg)
{
    // substr(2) drops the "0x", so "0x1617490" is read as 1617490 in base 16. A caption without a
    // hex digit makes stoul throw, which fails the test instead of giving a zero.
    return static_cast<std::uint32_t>(std::stoul(p.caption(reg).substr(2), nullptr, 16));
}

// ---------------------------------------------------------------- opening

struct OpenCase {
    // Names the row in the failure trace. The window is opened by the function in the next member.
    const char* opener;
    std::function<void(kxr8857ui::Kxr8857Main&)> open;
    const char* window;
    const char* title;
    Qt::WindowModality modality;
    const char* defaultButton;  // the button Enter presses; nullptr: none named
};

TEST(Dialogs, EachOpenerShowsItsWindowModalOrModeless)
{
    using M = kxr8857ui::Kxr8857Main;
    // The MUXOUT and clock-out windows appear twice because a panel label and a menu entry both
    // lead to them, and both ways must give the same modality. The bias window is the one modeless
    // row, so the panel stays usable beside it.
    const OpenCase cases[] = {
        {"LblMuxOut", [](M& m) { m.LblMuxOut->clicked(); }, "muxform", "Muxout Options", Qt::ApplicationModal,
         "Command1"},
        {"muxmenu", [](M& m) { m.muxmenu->trigger(); }, "muxform", "Muxout Options", Qt::ApplicationModal,
         "Command1"},
        {"LblClockout", [](M& m) { m.LblClockout->clicked(); }, "frmClockOut", "Set Clock Out Frequency",
         Qt::ApplicationModal, nullptr},
        {"mnuClockOut", [](M& m) { m.mnuClockOut->trigger(); }, "frmClockOut", "Set Clock Out Frequency",
         Qt::ApplicationModal, nullptr},
        {"cmdAdvanced", [](M& m) { m.cmdAdvanced->click(); }, "frmPowerdown", "Bias Settings", Qt::NonModal,
         "Command1"},
        {"cmdPARamp", [](M& m) { m.cmdPARamp->click(); }, "frmPARamp", "PA Ramp Settings and Testing",
         Qt::ApplicationModal, "Command2"},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.opener);
        // A new program for each row, so a window left open by the row before cannot satisfy the
        // check.
        Program p;
        c.open(p.main());
        const QString name = QString::fromLatin1(c.window);
        // Stops here if the opener loaded nothing, so the lookup below is made just for a window
        // that is already there.
        ASSERT_TRUE(p.forms.windowLoaded(name));
        kx::forms::Form& w = p.forms.window(name, {});
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.windowTitle(), c.title);
        EXPECT_EQ(w.windowModality(), c.modality);
        // The clock-out rows carry nullptr and end here. The test then says nothing about a
        // default button in that window.
        if (!c.defaultButton)
            continue;
        const auto* button = w.findChild<QPushButton*>(QString::fromLatin1(c.defaultButton));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isDefault());
        EXPECT_EQ(button->text(), "Return to Front Panel");
    }
}

// ---------------------------------------------------------------- MUXOUT

TEST(Muxout, OpensOnTheFieldsCodeAndReturnStoresTheChosenOne)
{
    const auto& options = kxtrx::muxOptions();
    // Each code gets its own program, so each run starts from the power-on code 0 and no run
    // depends on what the last one stored.
    for (int code = 0; code < kxtrx::kMuxCodes; ++code) {
        SCOPED_TRACE(code);
        Program p;
        kxr8857ui::Kxr8857Main& m = p.main();
        m.LblMuxOut->clicked();
        kxeval::muxform& w = p.forms.mux();
        ASSERT_TRUE(w.isVisible());
        EXPECT_TRUE(w.lblmux[0]->isChecked()) << "power-on MUXOUT is Regulator Ready";
        // For code 0 this option is already checked, so that pass shows that Return without a
        // change keeps the field at 0.
        w.lblmux[static_cast<std::size_t>(code)]->setChecked(true);
        EXPECT_EQ(field(p, F::R0Muxout), 0u) << "an option alone changes nothing";
        w.Command1->click();
        // The window counts as gone after the program has settled, so the unloaded check follows
        // settle() here and in the other closing tests.
        Program::settle();
        EXPECT_FALSE(p.forms.muxLoaded());
        EXPECT_EQ(field(p, F::R0Muxout), static_cast<std::uint32_t>(code));
        EXPECT_EQ(m.LblMuxOut->text().toStdString(), std::string(options[static_cast<std::size_t>(code)].caption));
        // MUXOUT takes the top three bits of R0, so shifting the word right by 29 leaves the code.
        // Code 7 is a word of 0xE0000000 or more.
        EXPECT_EQ(captionWord(p, 0) >> 29, static_cast<std::uint32_t>(code));

        // Reopened from the menu it shows the stored code.
        m.muxmenu->trigger();
        // Goes through all the options, not just the stored one, so that a second checked option
        // would also fail.
        for (int other = 0; other < kxtrx::kMuxCodes; ++other)
            EXPECT_EQ(p.forms.mux().lblmux[static_cast<std::size_t>(other)]->isChecked(), other == code);
    }
}

TEST(Muxout, LogicOneTurnsTheR0CaptionPendingWithTopBitsSet)
{
    Program p;
    // Empties the call log first, so that the check for an empty log at the end covers this
    // window's work alone.
    p.log.clear();
    p.main().LblMuxOut->clicked();
    // Code 7 puts 111 in bits 31 to 29. Bit 28 belongs to the rest of the word, so the first hex
    // digit is 1110 or 1111, that is E or F.
    p.forms.mux().lblmux[7]->setChecked(true);
    kx::forms::screenshotIfRequested(p.forms.mux(), QStringLiteral("muxform"));
    p.forms.mux().Command1->click();
    const std::string caption = p.caption(0);
    // Guards the index below: caption[2] is the first digit after "0x".
    ASSERT_GT(caption.size(), 2u);
    EXPECT_TRUE(caption[2] == 'E' || caption[2] == 'F') << caption;
    EXPECT_TRUE(p.pending(0));
    // The model's pending mark and the panel label's own state are checked apart, since the label
    // has to be brought up to date after the model.
    EXPECT_TRUE(p.main().lblNhex->isPending());
    EXPECT_EQ(p.main().LblMuxOut->text(), "Logic One");
    EXPECT_TRUE(p.log.empty()) << "nothing is written until R0's Update button";
}

TEST(Muxout, CloseBoxKeepsTheField)
{
    Program p;
    p.main().LblMuxOut->clicked();
    // Option 2 is chosen but not confirmed. The MUXOUT window stores its choice on Return, so
    // closing it must leave code 0 and its text on the panel.
    p.forms.mux().lblmux[2]->setChecked(true);
    p.forms.mux().close();
    Program::settle();
    EXPECT_FALSE(p.forms.muxLoaded());
    EXPECT_EQ(field(p, F::R0Muxout), 0u);
    EXPECT_EQ(p.main().LblMuxOut->text(), "Regulator Ready");
}

// ---------------------------------------------------------------- clock out

TEST(ClockOut, PowerOnOpensOffWithDivideCaptions)
{
    Program p;
    p.main().LblClockout->clicked();
    kxeval::frmClockOut& w = p.forms.clockOut();
    ASSERT_TRUE(w.isVisible());
    kx::forms::screenshotIfRequested(w, QStringLiteral("frmClockOut"));
    // The selector position is the field value and the divisor is twice that: position 1 divides
    // by 2 and position 15 by 30. Position 0 has no divisor and reads OFF.
    EXPECT_EQ(w.SelClockoutDivide->value(), 0);
    EXPECT_EQ(w.SelClockoutDivide->caption(0), "OFF");
    EXPECT_EQ(w.SelClockoutDivide->caption(1), "2");
    EXPECT_EQ(w.SelClockoutDivide->caption(15), "30");
    EXPECT_EQ(w.lblclkoutfrequency->text(), "OFF");
    EXPECT_EQ(w.lblcrystalfreq->text(), "19.680 MHz");
}

// The expected text is the 19.680 MHz crystal divided by twice the position, to two decimals.
// Position 4 gives 19.68 / 8 = 2.46 and position 15 gives 19.68 / 30 = 0.656, shown as 0.66.
struct TurnCase {
    int position;
    const char* text;
};

TEST(ClockOut, TurningSetsFieldAndBothLabels)
{
    // All turns are made in one window, and the last goes back to 0, so the labels must also
    // return from a frequency to OFF.
    const TurnCase cases[] = {{1, "9.84 MHz"}, {15, "0.66 MHz"}, {4, "2.46 MHz"}, {0, "OFF"}};
    Program p;
    p.main().mnuClockOut->trigger();
    kxeval::frmClockOut& w = p.forms.clockOut();
    // Taken after the window is open, so the comparison at the end measures the turns and not the
    // opening.
    const std::string r1Before = p.caption(1);
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.position);
        w.SelClockoutDivide->setValue(c.position);
        EXPECT_EQ(field(p, F::R1ClkoutDivide), static_cast<std::uint32_t>(c.position));
        EXPECT_EQ(w.lblclkoutfrequency->text(), c.text);
        EXPECT_EQ(p.main().LblClockout->text(), c.text);
    }
    // The field runs ahead of the R1 caption until the window is left. Code that needs the new
    // divisor before then has to read the field.
    EXPECT_EQ(p.caption(1), r1Before) << "a turn does not reassemble";
}

TEST(ClockOut, ReturnAssemblesAndReopeningShowsTheUnspacedForm)
{
    Program p;
    p.main().LblClockout->clicked();
    p.forms.clockOut().SelClockoutDivide->setValue(1);
    // Return is the step that assembles R1 from the field set by the turn, which is why R1 becomes
    // pending here.
    p.forms.clockOut().cmdokclock->click();
    Program::settle();
    EXPECT_FALSE(p.forms.clockOutLoaded());
    EXPECT_TRUE(p.pending(1));
    // The divide field is four bits wide and starts at bit 7 of R1, so position 1 adds 0x80 to the
    // word.
    EXPECT_EQ((captionWord(p, 1) >> 7) & 0xF, 1u);

    p.main().LblClockout->clicked();
    kxeval::frmClockOut& w = p.forms.clockOut();
    EXPECT_EQ(w.SelClockoutDivide->value(), 1);
    // Opening and turning fill this label in two formats: without a space on opening, with one
    // after a turn. The panel's label keeps the spaced text. The turn to 2 below divides by 4 and
    // brings the space back.
    EXPECT_EQ(w.lblclkoutfrequency->text(), "9.84MHz");
    EXPECT_EQ(p.main().LblClockout->text(), "9.84 MHz");
    w.SelClockoutDivide->setValue(2);
    EXPECT_EQ(w.lblclkoutfrequency->text(), "4.92 MHz");
}

TEST(ClockOut, CloseBoxKeepsWhatTheTurnSet)
{
    Program p;
    p.main().LblClockout->clicked();
    // A turn stores the field at once, unlike a MUXOUT option, so the close box has nothing to
    // discard. Position 3 divides by 6: 19.68 / 6 = 3.28.
    p.forms.clockOut().SelClockoutDivide->setValue(3);
    p.forms.clockOut().close();
    Program::settle();
    EXPECT_EQ(field(p, F::R1ClkoutDivide), 3u);
    EXPECT_EQ(p.main().LblClockout->text(), "3.28 MHz");
}

// ---------------------------------------------------------------- bias

TEST(Bias, OpensModelessWithThePowerOnSettings)
{
    Program p;
    // These three registers hold the fields the window shows: VCO adjust, VCO bias and crystal
    // bias in R1, PA bias in R2, mixer linearity in R9. Filling the controls on opening can run
    // their handlers, so the words are kept for comparison.
    const std::string r1 = p.caption(1), r2 = p.caption(2), r9 = p.caption(9);
    p.main().cmdAdvanced->click();
    kxeval::frmPowerdown& w = p.forms.bias();
    ASSERT_TRUE(w.isVisible());
    kx::forms::screenshotIfRequested(w, QStringLiteral("frmPowerdown"));
    EXPECT_EQ(w.windowModality(), Qt::NonModal);
    EXPECT_EQ(w.lblVCOAdjust->text(), "Setting 0");
    EXPECT_EQ(w.HScrVCObias->value(), 10);
    // The VCO current rises by 0.25 mA a step from 0.25 mA: setting 10 is 0.25 + 10 x 0.25 = 2.75
    // mA.
    EXPECT_EQ(w.lblVCObias->text(), "2.75 mA");
    EXPECT_EQ(w.lblVCOB->text(), "Setting 10");
    EXPECT_EQ(w.cmbMixerLinearity->currentText(), "Normal");
    EXPECT_EQ(w.HScrPABias->value(), 2);
    EXPECT_EQ(w.lblPABias->text(), " 9uA");
    EXPECT_EQ(w.HScrXtalBias->value(), 2);
    EXPECT_EQ(w.lblXtalBias->text(), " 30uA");
    EXPECT_EQ(p.caption(1), r1) << "opening sets no field to a new value";
    EXPECT_EQ(p.caption(2), r2);
    EXPECT_EQ(p.caption(9), r9);
}

// Holds the bar and the label as pointers to members, so one table serves the new window that each
// run opens.
struct SliderCase {
    const char* name;
    QScrollBar* kxeval::frmPowerdown::*bar;
    QLabel* kxeval::frmPowerdown::*label;
    F field;
    int reg;
    int to;
    const char* text;
};

// By mouse (the bar set, the Return button clicked) or keyboard alone (arrow
// keys step the focused bar, one handler run per step; Escape returns).
TEST(Bias, EachSliderSetsItsFieldAndLabelWithoutAssembling)
{
    using W = kxeval::frmPowerdown;
    // Each target differs from the power-on position (0 for VCO adjust, 10 for VCO bias, 2 for the
    // others). With an equal target the caption would not change and the last comparison would
    // fail. VCO bias has two rows because its bar drives two labels, the current and the setting.
    const SliderCase cases[] = {
        {"VCO adjust", &W::HScrVCOAdjust, &W::lblVCOAdjust, F::R1VcoAdjust, 1, 3, "Setting  3"},
        {"VCO bias", &W::HScrVCObias, &W::lblVCObias, F::R1VcoBias, 1, 4, "1.25 mA"},
        {"VCO bias setting", &W::HScrVCObias, &W::lblVCOB, F::R1VcoBias, 1, 15, "Setting 15"},
        {"XTAL bias", &W::HScrXtalBias, &W::lblXtalBias, F::R1XtalBias, 1, 0, " 20uA"},
        {"PA bias", &W::HScrPABias, &W::lblPABias, F::R2PaBias, 2, 3, " 11uA"},
    };
    for (const bool keyboard : {false, true})
        for (const SliderCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (keyboard ? ", keyboard" : ", mouse"));
            Program p;
            p.main().cmdAdvanced->click();
            W& w = p.forms.bias();
            QScrollBar* bar = w.*c.bar;
            const std::string before = p.caption(c.reg);
            if (keyboard) {
                // The bar must be reachable with the Tab key, or the keyboard run would prove
                // nothing about working without a mouse.
                ASSERT_TRUE(bar->focusPolicy() & Qt::TabFocus);
                bar->setFocus(Qt::TabFocusReason);
                // One key press moves the bar by one, so VCO bias going from 10 to 4 takes six
                // Left presses. The assertion inside also ends the loop: a key that moves nothing
                // fails at once instead of repeating for ever.
                while (bar->value() != c.to) {
                    const int step = bar->value() < c.to ? 1 : -1;
                    const int from = bar->value();
                    QTest::keyClick(bar, step > 0 ? Qt::Key_Right : Qt::Key_Left);
                    ASSERT_EQ(field(p, c.field), static_cast<std::uint32_t>(from + step));
                }
            } else {
                // Jumps to the target in one change, so the handler must be right for a move of
                // several steps as well as for single ones.
                bar->setValue(c.to);
            }
            EXPECT_EQ(field(p, c.field), static_cast<std::uint32_t>(c.to));
            EXPECT_EQ((w.*c.label)->text(), c.text);
            // The register word is still the old one although the field has moved. Leaving the
            // window assembles it, as the checks after settle() show.
            EXPECT_EQ(p.caption(c.reg), before);
            // The key goes to the focused bar, not to the window, so it has to pass through the
            // scroll bar to reach the form.
            if (keyboard)
                QTest::keyClick(bar, Qt::Key_Escape);
            else
                w.Command1->click();
            Program::settle();
            EXPECT_FALSE(p.forms.biasLoaded());
            EXPECT_NE(p.caption(c.reg), before) << "Return reassembles";
            EXPECT_TRUE(p.pending(c.reg));
        }
}

TEST(Bias, VcoBiasCurrentReadsTheSameOpenedAndMoved)
{
    Program p;
    p.main().cmdAdvanced->click();
    kxeval::frmPowerdown& w = p.forms.bias();
    // Moves away from 10 first, because a scroll bar set to the value it already has reports no
    // change and the handler would not run. The text after coming back can then be compared with
    // the one shown on opening.
    w.HScrVCObias->setValue(9);
    EXPECT_EQ(w.lblVCObias->text(), "2.5 mA");
    w.HScrVCObias->setValue(10);
    EXPECT_EQ(w.lblVCObias->text(), "2.75 mA");
    EXPECT_EQ(w.lblVCOB->text(), "Setting 10");
}

TEST(Bias, CloseBoxKeepsSliderFieldsAndTheCaptionsShowThem)
{
    Program p;
    p.main().cmdAdvanced->click();
    const std::string r1 = p.caption(1);
    // The slider stores 5 in the field at once, but the R1 caption is still the old word when the
    // window closes. The close box must therefore assemble R1, or the panel would show a word that
    // differs from the fields.
    p.forms.bias().HScrVCObias->setValue(5);
    p.forms.bias().close();
    Program::settle();
    EXPECT_FALSE(p.forms.biasLoaded());
    EXPECT_EQ(field(p, F::R1VcoBias), 5u);
    // What Update would write, not the word before the window.
    EXPECT_NE(p.caption(1), r1);
    EXPECT_EQ(captionWord(p, 1), p.program.model().fields.word(1));
    p.main().cmdAdvanced->click();
    EXPECT_EQ(p.forms.bias().lblVCOB->text(), "Setting 5");
}

TEST(Bias, MixerLinearityAppliesWhenChosenAndSurvivesTheCloseBox)
{
    Program p;
    p.main().cmdAdvanced->click();
    kxeval::frmPowerdown& w = p.forms.bias();
    const std::string r9 = p.caption(9);
    // The list works unlike the sliders: a choice assembles R9 at once, without waiting for
    // Return, so its caption and pending mark are checked while the window is still open.
    w.cmbMixerLinearity->setCurrentIndex(1);
    EXPECT_EQ(field(p, F::R9MixerLinearity), 1u);
    EXPECT_NE(p.caption(9), r9) << "choosing reassembles at once";
    EXPECT_TRUE(p.pending(9));
    w.close();
    Program::settle();
    EXPECT_EQ(field(p, F::R9MixerLinearity), 1u);
    p.main().cmdAdvanced->click();
    EXPECT_EQ(p.forms.bias().cmbMixerLinearity->currentText(), "High");
    p.forms.bias().cmbMixerLinearity->setCurrentIndex(0);
    EXPECT_EQ(field(p, F::R9MixerLinearity), 0u);
    // Going back to the first entry gives the very same R9 word, which shows that the choice
    // touched no other field of that register.
    EXPECT_EQ(p.caption(9), r9);
}

// ---------------------------------------------------------------- PA ramp

constexpr std::uint32_t kPaEnableBit = 1u << 7;
// The ramp takes bits 8 to 10 of R2, directly above the enable bit at bit 7. Ramp 4 with the PA on
// is 0x400 + 0x80 = 0x480.
constexpr std::uint32_t kPaRampMask = 7u << 8;

// The R2 words written, from the call log; pauses as "pause".
Log r2Writes(const Log& log)
{
    // Log lines that are neither a pause nor a write are left out, so the sequence does not depend
    // on what else the program logs.
    Log out;
    for (const std::string& line : log) {
        // rfind with position 0 asks whether the line begins with the text. The length of a pause
        // is dropped, so the tests fix the order and not the timing.
        if (line.rfind("pause ", 0) == 0) {
            out.push_back("pause");
        } else if (line.rfind("write ", 0) == 0) {
            const auto word = static_cast<std::uint32_t>(std::stoul(line.substr(6), nullptr, 16));
            // The low four bits of a word are its register number. A word ending in 0x482 is R2
            // with the enable bit set and gives "on"; a word for another register is kept with its
            // text, so that it spoils the comparison instead of going unseen.
            out.push_back((word & 0xF) != 2 ? "not R2: " + line : (word & kPaEnableBit) ? "on" : "off");
        }
    }
    return out;
}

TEST(PaRamp, OpensAtNoRampAndTheListSetsTheField)
{
    Program p;
    p.main().cmdPARamp->click();
    kxr8857ui::frmPARamp& w = p.forms.paRamp();
    ASSERT_TRUE(w.isVisible());
    kx::forms::screenshotIfRequested(w, QStringLiteral("frmPARamp"));
    EXPECT_EQ(w.cmbPARamp->currentText(), "No Ramp");
    EXPECT_EQ(field(p, F::R2PaRamp), 0u);
    // The list stores the field and assembles R2 in one step, so caption and pending mark follow
    // without Return. Entry 5 shows as 0x500 under the ramp mask.
    w.cmbPARamp->setCurrentIndex(5);
    EXPECT_EQ(field(p, F::R2PaRamp), 5u);
    EXPECT_EQ((captionWord(p, 2) & kPaRampMask) >> 8, 5u);
    EXPECT_TRUE(p.pending(2));
}

struct PaCase {
    const char* name;
    QPushButton* kxr8857ui::frmPARamp::*button;
    // The expected sequence in the words r2Writes() gives.
    Log writes;
};

TEST(PaRamp, TestButtonsWriteR2InSequence)
{
    using W = kxr8857ui::frmPARamp;
    // The two sequences end differently. On then Off finishes with the PA off and no pause after
    // it. The five-times button repeats off, pause, on, pause five times, so it makes 20 entries
    // and leaves the PA on.
    const PaCase cases[] = {
        {"PA On", &W::cmdRampUp, {"on"}},
        {"PA Off", &W::cmdRampDown, {"off"}},
        {"PA On then Off", &W::cmdPAMulti1, {"off", "pause", "on", "pause", "off"}},
        {"PA On/Off 5 times", &W::cmdPAMulti2,
         {"off", "pause", "on", "pause", "off", "pause", "on", "pause", "off", "pause", "on", "pause",
          "off", "pause", "on", "pause", "off", "pause", "on", "pause"}},
    };
    for (const PaCase& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        p.main().cmdPARamp->click();
        W& w = p.forms.paRamp();
        w.cmbPARamp->setCurrentIndex(4);
        // The link is marked up after the ramp is chosen, and the log is cleared after both, so
        // what is compared comes from the button alone.
        p.recorder.linkUp = true;
        p.log.clear();
        (w.*c.button)->click();
        EXPECT_EQ(r2Writes(p.log), c.writes);
        EXPECT_FALSE(p.pending(2)) << "the last word written is the caption's";
        // Every word carries the chosen ramp.
        for (const std::string& line : p.log) {
            // Pauses and other lines carry no register word, and stoul would throw on them.
            if (line.rfind("write ", 0) == 0) {
                EXPECT_EQ((std::stoul(line.substr(6), nullptr, 16) & kPaRampMask) >> 8, 4u) << line;
            }
        }
    }
}

TEST(PaRamp, ReturnTurnsThePaOnAndRampOffWithoutWriting)
{
    Program p;
    p.main().cmdPARamp->click();
    kxr8857ui::frmPARamp& w = p.forms.paRamp();
    // A ramp other than 0 is needed here, or the check that Return clears it would pass without
    // any work being done.
    w.cmbPARamp->setCurrentIndex(2);
    w.cmdRampDown->click();
    EXPECT_EQ(field(p, F::R2PaEnable), 0u);
    p.log.clear();
    // Return sets the PA enable to 1 and the ramp to 0 in the fields but sends nothing. R2 is
    // therefore left pending, and the board keeps its old word until R2 is written.
    w.Command2->click();
    Program::settle();
    EXPECT_FALSE(p.forms.paRampLoaded());
    EXPECT_TRUE(p.log.empty());
    EXPECT_EQ(field(p, F::R2PaEnable), 1u);
    EXPECT_EQ(field(p, F::R2PaRamp), 0u);
    EXPECT_TRUE(p.pending(2));
    EXPECT_TRUE(p.main().lblMODhex->isPending());
}

// ---------------------------------------------------------------- keyboard

// Without a mouse: Escape returns as the Return button does.
TEST(Keyboard, EscapeInPaRampTurnsThePaOnAsReturnDoes)
{
    Program p;
    p.main().cmdPARamp->click();
    kxr8857ui::frmPARamp& w = p.forms.paRamp();
    w.cmdRampDown->click();
    // Makes sure the PA is off before Escape is pressed. It would otherwise be on already, and the
    // check below would show nothing.
    ASSERT_EQ(field(p, F::R2PaEnable), 0u);
    // The key is sent to the list, so the test also covers Escape travelling from a focused
    // control up to the form.
    w.cmbPARamp->setFocus();
    QTest::keyClick(w.cmbPARamp, Qt::Key_Escape);
    Program::settle();
    EXPECT_FALSE(p.forms.paRampLoaded());
    EXPECT_EQ(field(p, F::R2PaEnable), 1u);
    EXPECT_TRUE(p.pending(2));
}

// ---------------------------------------------------------------- printing

using kxeval::testing::PrintHooksGuard;

// A printer is installed; the dialog picks a PDF file and is accepted or cancelled.
kxeval::PrintHooks pdfPrinter(const QString& pdf, bool accept)
{
    // The first hook answers whether a printer exists, the second takes the place of the print
    // dialog. Both the path and the answer are captured by value, so the hooks do not depend on
    // the caller's variables.
    return {[] { return true; },
            [pdf, accept](QPrinter& printer, QWidget*) {
                // The PDF output is set even when the dialog is to be cancelled. A program that
                // printed in spite of the cancel would then leave a file, which is what the cancel
                // test looks for.
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                return accept;
            }};
}

TEST(PrintThisForm, NoPrinterIsToldAndNothingIsAsked)
{
    Program p;
    bool asked = false;
    // The second hook records that it was called and would accept. The flag staying false shows
    // that the dialog is not reached when there is no printer.
    PrintHooksGuard hooks({[] { return false; }, [&asked](QPrinter&, QWidget*) { return asked = true; }});
    p.main().mnuPrint->trigger();
    EXPECT_FALSE(asked);
    // Asserted, not just expected, because the next line reads the last message.
    ASSERT_EQ(p.messages.count(), 1u);
    EXPECT_TRUE(p.messages.last().text.contains("No printer")) << p.messages.last().text.toStdString();
}

TEST(PrintThisForm, PrintsThePanelOnThePrinterChosen)
{
    Program p;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("panel.pdf"));
    PrintHooksGuard hooks(pdfPrinter(pdf, true));
    p.main().mnuPrint->trigger();
    EXPECT_EQ(p.messages.count(), 0u);
    // Made after the trigger, since QFileInfo can keep what it has once read about a file.
    const QFileInfo file(pdf);
    ASSERT_TRUE(file.exists());
    EXPECT_GT(file.size(), 1000) << "a page with the panel's picture";
}

struct PrintedRectCase {
    const char* name;
    double pixelRatio;  // screen pixels per window unit (2 on a high-density screen)
    // In printer dots, the same unit as the expected size.
    int printableWidth;
    QSize expected;
};

TEST(PrintThisForm, PanelKeepsItsScreenSizeOnPaperWhateverThePixelDensity)
{
    // A 192 x 96 window on a 96 dpi screen is 2 x 1 inches: 1200 x 600 dots at 600 dpi.
    const PrintedRectCase cases[] = {
        {"fits, plain screen", 1.0, 4800, {1200, 600}},
        {"fits, double-density screen", 2.0, 4800, {1200, 600}},
        {"wider than the page, plain screen", 1.0, 900, {900, 450}},
        {"wider than the page, double-density screen", 2.0, 900, {900, 450}},
    };
    for (const PrintedRectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The double-density picture has 384 x 192 pixels for the same 192 x 96 window.
        QImage picture(int(192 * c.pixelRatio), int(96 * c.pixelRatio), QImage::Format_RGB32);
        // Without the ratio the larger picture would count as 384 units wide and come out at 384 /
        // 96 x 600 = 2400 dots, twice the right width.
        picture.setDevicePixelRatio(c.pixelRatio);
        picture.fill(Qt::white);
        // The width limits the size and the height follows it: 1200 x 600 dots on a page 900 wide
        // become 900 x 450.
        const QRect r = kxeval::printedRect(picture, 96, 96, 600, c.printableWidth);
        EXPECT_EQ(r.topLeft(), QPoint(0, 0));
        EXPECT_EQ(r.size(), c.expected);
    }
    // A null picture has no width to scale by, and the result must be an empty rectangle.
    EXPECT_TRUE(kxeval::printedRect(QImage(), 96, 96, 600, 4800).isEmpty());
}

TEST(PrintThisForm, CancelledDialogPrintsNothing)
{
    Program p;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("panel.pdf"));
    PrintHooksGuard hooks(pdfPrinter(pdf, false));
    p.main().mnuPrint->trigger();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    // Cancelling is a normal end, so the user is told nothing, unlike when no printer exists.
    EXPECT_EQ(p.messages.count(), 0u);
}

}  // namespace
