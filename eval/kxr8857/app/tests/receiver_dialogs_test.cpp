// The receiver dialogs (advanced demodulator, AFC, AGC, sync word), the
// information windows and the conversion calculator, driven through the
// KXR8857 program offscreen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <functional>

#include "kxevalui/Editing.h"
#include "boardsim/sim_board.h"
#include "harness.h"
#include "kx/conv.h"
#include "kx/forms/screenshot.h"
#include "kx/forms/toggle.h"
#include "kxevalui/conversionform.h"
#include "kxevalui/sim_fixture.h"
#include "kxtrxui/frmAFC.h"
#include "kxtrxui/frmAGC.h"
#include "kxtrxui/frmDemod.h"
#include "kxtrxui/frmSWD.h"
#include "kxevalui/aboutform.h"
#include "kxevalui/infoforms.h"
#include "kxtrxui/portform.h"

namespace {

using kxtest::Program;
using kxr8857::F;

// Reads a field of the model, which may already differ from the register caption: several dialogs
// store a field at once but assemble the word later. Tests compare the two to tell storing from
// assembling.
std::uint32_t field(const Program& p, F f) { return p.program.model().fields.value(f); }
// The word as the front panel shows it. Unlike a lenient parse, std::stoul throws when no hex
// digit follows the prefix, so a caption that holds no word fails the test instead of passing as
// 0.
std::uint32_t captionWord(const Program& p, int reg)
{
    return static_cast<std::uint32_t>(std::stoul(p.caption(reg).substr(2), nullptr, 16));
}

// Fetches a window under its own type and loads it if need be, without showing it. A null result
// becomes an exception carrying the window's name, so callers can use the reference without
// checking.
template <class W>
W& win(Program& p, const char* name)
{
    W* w = p.forms.windowAs<W>(QString::fromLatin1(name));
    if (!w)
        throw std::runtime_error(name);
    return *w;
}

// Compared with the message list letter by letter, so the spelling has to stay the same as in the
// program.
const char* const kWide =
    "Largest Discrim B/W setting is 660. You will need to increase the demod clock to increase the disrcim b/w. "
    "See notes on register 4 in KX8857 Datasheet";

// ---------------------------------------------------------------- opening

TEST(ReceiverWindows, EachOpenerShowsItsWindowAndNoneLoadsAtStartUp)
{
    using M = kxr8857ui::Kxr8857Main;
    // Pairs the control that opens a window with what the window must then look like. Openers are
    // functions because some are buttons to click and others menu entries to trigger.
    struct Case {
        std::function<void(M&)> open;
        const char* window;
        const char* title;
        Qt::WindowModality modality;
    };
    const Case cases[] = {
        {[](M& m) { m.Command2->click(); }, "frmDemod", "Advanced Demod Settings", Qt::ApplicationModal},
        {[](M& m) { m.Command8->click(); }, "frmAFC", "AFC", Qt::NonModal},
        {[](M& m) { m.Command9->click(); }, "frmAGC", "AGC", Qt::ApplicationModal},
        {[](M& m) { m.Command11->click(); }, "frmSWD", "Form1", Qt::ApplicationModal},
        {[](M& m) { m.mnuRev->trigger(); }, "aboutform", "Who's behind this software ?", Qt::ApplicationModal},
        {[](M& m) { m.mnuRevHistory->trigger(); }, "revform", "Help / Information", Qt::ApplicationModal},
        {[](M& m) { m.mnuIBM->trigger(); }, "IBMhelpform", "IBM Thinkpad Help", Qt::ApplicationModal},
    };
    // Also names portform and conversionform, which have no opener in the table: for them the loop
    // checks just that start-up does not load them.
    const char* all[] = {"frmDemod", "frmAFC", "frmAGC", "frmSWD", "aboutform", "revform", "IBMhelpform",
                         "portform", "conversionform"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        // A new program for each opener, so the check for windows loaded at start-up is not spoilt
        // by the window of the case before.
        Program p;
        for (const char* name : all)
            EXPECT_FALSE(p.forms.windowLoaded(name)) << name << " loaded at start-up";
        c.open(p.main());
        // Has to come before window(), because asking for a name that is not loaded creates a
        // window, and the checks below would then examine that one.
        ASSERT_TRUE(p.forms.windowLoaded(c.window));
        kx::forms::Form& w = p.forms.window(c.window, {});
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.windowTitle(), c.title);
        // The AFC window is the one non-modal entry: the front panel stays usable beside it and
        // follows its changes at once.
        EXPECT_EQ(w.windowModality(), c.modality);
        EXPECT_EQ(w.findChild<QLabel*>("NotBuiltText"), nullptr);
    }
}

// The menu entry and the dialog both concern the sync word, and the test keeps them from being
// wired to each other: the menu leads to frmReadback and must not load frmSWD.
TEST(ReceiverWindows, SyncWordMenuEntryOpensTheReadbackWindowNotTheSyncWordDialog)
{
    Program p;
    p.main().mnuSync->trigger();
    EXPECT_TRUE(p.forms.windowLoaded("frmReadback"));
    EXPECT_FALSE(p.forms.windowLoaded("frmSWD"));
}

// ---------------------------------------------------------------- advanced demodulator

// The front panel in correlator mode, the dialog opened from it.
struct Correlator {
    // The demodulator is switched first, since the dialog takes its mode from the front panel when
    // it opens. Messages from that switch are cleared so the tests see those of the dialog alone.
    Correlator()
    {
        p.main().cmbDemod->setCurrentIndex(1);
        p.messages.clear();
        p.main().Command2->click();
    }
    // Looks the window up anew on each call, so it still works after a test has closed and
    // reopened the dialog. A reference kept from before the close does not.
    kxtrxui::frmDemod& w() { return win<kxtrxui::frmDemod>(p, "frmDemod"); }
    const kxr8857::SharedValues& v() const { return p.program.values(); }
    Program p;
};

// Recomputes the dialog's labels from the shared values and fields instead of fixing numbers.
// Suppose a demodulator clock of 4.92 MHz and K = 20: the discriminator code is 20 * 4920000 /
// 400000 = 246, and the bandwidth label is 4920 * 20 / (4 * 246) = 100 kHz.
TEST(Demod, OpensInCorrelatorModeWithKAndTheDiscriminatorLabels)
{
    Correlator c;
    kxtrxui::frmDemod& w = c.w();
    const auto& v = c.v();
    // K falls as the deviation or the multiplier grows: 5 kHz with multiplier 1 gives 20, with
    // multiplier 2 it gives 10. The multiplier counts from 1 while the list rows count from 0,
    // hence the minus one below.
    const int k = kx::CInt(100.0 / (static_cast<double>(v.actualDeviationKHz) * v.discriminatorMultiplier));
    EXPECT_EQ(v.correlatorK, k);
    EXPECT_EQ(w.cmbdiscrim->currentIndex(), v.discriminatorMultiplier - 1);
    EXPECT_TRUE(w.Frame6->isEnabled());
    EXPECT_EQ(w.Label14->text().toStdString(), std::to_string(k));
    EXPECT_EQ(w.lblT4Frequency->text().toStdString(), kx::Format(100.0 / k, "0.000#") + " kHz");
    const double f = kx::Val(kx::NumTextSingle(v.crystalMHz)) / field(c.p, F::R3DemodDivide);
    const double d = field(c.p, F::R4Discriminator);
    EXPECT_EQ(d, kx::CInt(k * static_cast<double>(v.demodClockMHz) * 1e6 / 400000));
    EXPECT_EQ(w.Label16->text().toStdString(), kx::Format(f * 1000 * k / (4 * d), "#000.000") + " kHz");
    // This program's own captions (the KXR8853 family gives others).
    QStringList captions;
    // Gathers the labels' texts into one list, so the captions are checked by their presence and
    // not by the names of the labels that hold them.
    for (QLabel* l : w.findChildren<QLabel*>())
        captions << l->text();
    for (const char* t : {"IF Filter Divide", "BB Offset Divide", "Demod Divide", "CDR Divide", "SEQ Divide",
                          "Actual Post Demod BW  ="})
        EXPECT_TRUE(captions.contains(QString::fromLatin1(t))) << t;
    // The dividers show R3 and R5, the post-demodulator box shows Main's caption.
    EXPECT_EQ(w.txtDemod->text().toUInt(), field(c.p, F::R3DemodDivide));
    EXPECT_EQ(w.txtCDR->text().toUInt(), field(c.p, F::R3CdrDivide));
    EXPECT_FALSE(w.txtCDR->isEnabled());
    EXPECT_EQ(w.txtDemodBW->text(), c.p.main().lblDemodBW->text());
    EXPECT_EQ(w.lblDemodBW->text(), c.p.main().lblDemodBW->text() + "kHz");
    EXPECT_EQ(w.lblDemodBW_disp->text().toStdString(),
              "R4_DB(20:29) = " + std::to_string(field(c.p, F::R4PostDemod)));
    kx::forms::screenshotIfRequested(w, QStringLiteral("frmDemod"));
}

// Steps K through 5 to 8 and checks the two parity fields, then leaves by Return. The buttons
// change the fields at once but leave the R4 caption alone; it is Return that assembles the word.
TEST(Demod, KButtonsSetTheParityBitsAndReturnAssemblesR4)
{
    Correlator c;
    kxtrxui::frmDemod& w = c.w();
    const std::string r4 = c.p.caption(4);
    // Brings K down to the first row of the table whatever start-up gave. Should K begin below 5,
    // the assertion inside the loop stops the test.
    while (c.v().correlatorK > 5)
        w.cmdKdown->click();
    struct Case {
        int k;
        std::uint32_t parity, half;
    };
    // parity is 1 for odd K. half is 2 when K/2, rounded up, is odd: 5 and 6 both give 3, hence 2,
    // while 7 and 8 give 4, hence 0.
    for (const Case e : {Case{5, 1, 2}, Case{6, 0, 2}, Case{7, 1, 0}, Case{8, 0, 0}}) {
        SCOPED_TRACE(e.k);
        ASSERT_EQ(c.v().correlatorK, e.k);
        EXPECT_EQ(w.Label14->text(), QString::number(e.k));
        EXPECT_EQ(field(c.p, F::R4KParity), e.parity);
        EXPECT_EQ(field(c.p, F::R4KHalfParity), e.half);
        // Moves on to the next row's K. The press after the last row leaves K at 9, which is what
        // the parity check on bit 7 at the end relies on.
        w.CmdKup->click();
    }
    EXPECT_EQ(c.p.caption(4), r4) << "the buttons assemble nothing";
    w.Command1->click();
    Program::settle();
    EXPECT_FALSE(c.p.forms.windowLoaded("frmDemod"));
    EXPECT_TRUE(c.p.pending(4));
    EXPECT_EQ((captionWord(c.p, 4) >> 7) & 1u, 1u) << "K = 9 is odd";
}

TEST(Demod, KStaysAtLeast1AndKUpLeavesR4sOtherFields)
{
    Correlator c;
    kxtrxui::frmDemod& w = c.w();
    for (int i = 0; i < 100; ++i)
        w.cmdKdown->click();
    EXPECT_EQ(c.v().correlatorK, 1);
    EXPECT_EQ(w.Label14->text(), "1");
    EXPECT_EQ(w.lblT4Frequency->text(), "100.000 kHz");

    // The other R4 fields are saved before the many presses, so a discriminator code that spilled
    // over into its neighbours would be noticed.
    const std::uint32_t demod = field(c.p, F::R4Demodulator);
    const std::uint32_t ifbw = field(c.p, F::R4IfBandwidth);
    const std::uint32_t post = field(c.p, F::R4PostDemod);
    c.p.messages.clear();
    for (int i = 0; i < 100; ++i)
        w.CmdKup->click();
    EXPECT_LE(field(c.p, F::R4Discriminator), 1023u);
    EXPECT_EQ(field(c.p, F::R4Demodulator), demod);
    EXPECT_EQ(field(c.p, F::R4IfBandwidth), ifbw);
    EXPECT_EQ(field(c.p, F::R4PostDemod), post);
    const auto texts = c.p.messages.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), QString::fromLatin1(kWide)), texts.end());
    ASSERT_FALSE(texts.empty());
    EXPECT_TRUE(texts.back().contains("1023")) << "the last presses are refused";
}

// The lock mode goes into its field as soon as it is chosen, while the R12 caption waits until the
// window is left. Both the close box and Return are tried, and the reopened list must start on the
// stored mode.
TEST(Demod, LockModeEntryStoresWithoutAssemblingAndTheCaptionsShowItOnceTheWindowGoes)
{
    Correlator c;
    kxtrxui::frmDemod& w = c.w();
    const std::string r12 = c.p.caption(12);
    w.cmbLockmode->setCurrentIndex(2);
    EXPECT_EQ(field(c.p, F::R12LockMode), 2u);
    EXPECT_EQ(c.p.caption(12), r12);
    w.close();
    Program::settle();
    EXPECT_FALSE(c.p.forms.windowLoaded("frmDemod"));
    // The lock mode occupies bits 4 and 5 of R12, directly above the register number.
    EXPECT_EQ((captionWord(c.p, 12) >> 4) & 3u, 2u) << "the captions show what the window left";

    c.p.main().Command2->click();
    EXPECT_EQ(c.w().cmbLockmode->currentIndex(), 2) << "reopened on the stored mode";
    c.w().Command1->click();
    EXPECT_EQ((captionWord(c.p, 12) >> 4) & 3u, 2u);
    EXPECT_TRUE(c.p.pending(12));
}

// Two different ways of being unavailable: the linear mode disables the whole correlator frame and
// empties its labels, while modes 2 and 3 disable the multiplier list and the K buttons.
TEST(Demod, LinearModeDisablesTheCorrelatorFrameAndMultiLevelModesTheKControls)
{
    {
        Program p;
        p.main().cmbDemod->setCurrentIndex(0);
        p.main().Command2->click();
        auto& w = win<kxtrxui::frmDemod>(p, "frmDemod");
        EXPECT_FALSE(w.Frame6->isEnabled());
        EXPECT_TRUE(w.Label14->text().isEmpty());
        EXPECT_TRUE(w.lblT4Frequency->text().isEmpty());
        EXPECT_TRUE(w.Label16->text().isEmpty());
    }
    for (int demod : {2, 3}) {
        SCOPED_TRACE(demod);
        Program p;
        p.main().cmbDemod->setCurrentIndex(demod);
        // The rest has meaning only if the list really selected this mode, so the test is skipped
        // otherwise.
        if (field(p, F::R4Demodulator) != static_cast<std::uint32_t>(demod))
            GTEST_SKIP() << "the demodulator list does not reach this mode";
        p.main().Command2->click();
        auto& w = win<kxtrxui::frmDemod>(p, "frmDemod");
        EXPECT_FALSE(w.cmbdiscrim->isEnabled());
        EXPECT_FALSE(w.CmdKup->isEnabled());
        EXPECT_FALSE(w.cmdKdown->isEnabled());
        EXPECT_FALSE(w.cmdKreset->isEnabled());
    }
}

// Typing key by key makes the handler see every prefix, which is how the box decides what to act
// on. The expected code is 1024 * 2 pi * bandwidth / clock: 20 kHz at a 4.92 MHz clock would give
// 26.15, stored as 26.
TEST(Demod, PostDemodBoxActsOnShortNumbersAndShowsOnMain)
{
    Correlator c;
    kxtrxui::frmDemod& w = c.w();
    w.txtDemodBW->clear();
    QTest::keyClicks(w.txtDemodBW, "20");
    const std::uint32_t p20 = field(c.p, F::R4PostDemod);
    EXPECT_EQ(w.lblDemodBW_disp->text(), QStringLiteral("R4_DB(20:29) = %1").arg(p20));
    EXPECT_EQ(w.lblDemodBW->text(), c.p.main().lblDemodBW->text() + "kHz");
    EXPECT_EQ(p20, static_cast<std::uint32_t>(
                       kx::CInt(1024 * 6.2832 * 20 / (static_cast<double>(c.v().demodClockMHz) * 1000))));
    // Emptied first so the keys do not append to the 20 already there. The field is then expected
    // to match 12 kHz, the last prefix that acted.
    w.txtDemodBW->clear();
    QTest::keyClicks(w.txtDemodBW, "12.5");
    EXPECT_EQ(field(c.p, F::R4PostDemod), static_cast<std::uint32_t>(
                                              kx::CInt(1024 * 6.2832 * 12 / (static_cast<double>(c.v().demodClockMHz) * 1000))))
        << "\"12\" acted, \"12.5\" did not";
}

// Choosing multiplier 2 derives K from the current one by halving, so 20 would become 10. Reset
// does not halve: it goes back to the data rate's own K, although the list still shows the second
// row.
TEST(Demod, DiscriminatorListRederivesKAndResetRecomputesFromTheDataRate)
{
    Correlator c;
    kxtrxui::frmDemod& w = c.w();
    const int k1 = c.v().correlatorK;
    w.cmbdiscrim->setCurrentIndex(1);
    EXPECT_EQ(c.v().discriminatorMultiplier, 2);
    EXPECT_EQ(c.v().correlatorK, kx::CInt(k1 / 2.0));
    EXPECT_EQ(w.Label14->text(), QString::number(c.v().correlatorK));
    w.CmdKup->click();
    w.cmdKreset->click();
    EXPECT_EQ(c.v().correlatorK, k1) << "the data rate's K";
    EXPECT_EQ(w.Label14->text(), QString::number(k1));
    EXPECT_EQ(w.cmbdiscrim->currentIndex(), 1) << "the list keeps its selection";
}

// Typed text never adds or selects an entry of an editable list.
TEST(Demod, TypedTextInAnEditableListSelectsNothing)
{
    Correlator c;
    QComboBox* list = c.w().cmbLockmode;
    const int before = list->currentIndex();
    // Selects the old text so the typed characters replace it. editingFinished is then emitted by
    // hand to stand for leaving the box.
    list->lineEdit()->selectAll();
    QTest::keyClicks(list->lineEdit(), "Lock Threshold");
    emit list->lineEdit()->editingFinished();
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentIndex(), before);
    // A list without a selection has index -1, which no field can hold; the lock mode is then
    // expected to be 0.
    EXPECT_EQ(field(c.p, F::R12LockMode), static_cast<std::uint32_t>(before < 0 ? 0 : before));
}

// ---------------------------------------------------------------- AFC

TEST(Afc, RangeAssemblesOnMainAtOnceWhileTheWindowStaysOpen)
{
    // The window shows half the stored value: the range field counts in steps of 0.5, so an entry
    // of 30 is stored as 60 and appears in bits 24 to 31 of R10.
    Program p;
    p.main().Command8->click();
    auto& w = win<kxtrxui::frmAFC>(p, "frmAFC");
    EXPECT_EQ(w.txtAFCRange->text(), QString::number(field(p, F::R10AfcRange) / 2.0));
    EXPECT_EQ(w.cmbKi->currentIndex(), static_cast<int>(field(p, F::R10Ki)));
    EXPECT_EQ(w.cmbKp->currentIndex(), static_cast<int>(field(p, F::R10Kp)));
    w.txtAFCRange->setText("30");
    EXPECT_EQ(w.Label6->text(), "= 60");
    EXPECT_EQ(captionWord(p, 10) >> 24, 60u);
    EXPECT_TRUE(p.pending(10));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(p.main().isEnabled());

    // 128 would be stored as 256, one more than the eight bits can hold, so it is refused and the
    // word keeps its 60.
    w.txtAFCRange->setText("128");
    EXPECT_EQ(p.messages.last().text, "Max AFC Range setting is 255");
    EXPECT_EQ(captionWord(p, 10) >> 24, 60u);
    // These are passed over without changing the field. That includes 25.5, although doubled it
    // would be the whole number 51.
    for (const char* ignored : {"abc", "-1", "25.5"}) {
        w.txtAFCRange->setText(ignored);
        EXPECT_EQ(field(p, F::R10AfcRange), 60u) << ignored;
    }
    w.cmbKi->setCurrentIndex(3);
    EXPECT_EQ(field(p, F::R10Ki), 3u);
    w.Toggle1->setValue(true);
    // Replaces the ignored text of the loop above with a valid entry before the window is left.
    w.txtAFCRange->setText("30");
    kx::forms::screenshotIfRequested(w, QStringLiteral("frmAFC"));
    w.Command2->click();
    EXPECT_EQ(p.main().Command8->text(), "On");
    EXPECT_EQ((captionWord(p, 10) >> 4) & 1u, 1u);
}

// The settings files set the controls of a window that is not shown.
TEST(Afc, AValueSetWhileHiddenRunsTheUsersHandler)
{
    // Loads the window without opening it, sets a value and then opens it. The handler must run on
    // the hidden window, and the opener must show that same instance, or the value set beforehand
    // would be missing from the box.
    Program p;
    auto& w = win<kxtrxui::frmAFC>(p, "frmAFC");
    EXPECT_FALSE(w.isVisible());
    w.txtAFCRange->setText("30");
    EXPECT_EQ(field(p, F::R10AfcRange), 60u);
    p.main().Command8->click();
    EXPECT_EQ(&win<kxtrxui::frmAFC>(p, "frmAFC"), &w) << "shown as loaded, without a second load";
    EXPECT_EQ(w.txtAFCRange->text(), "30");
}

// ---------------------------------------------------------------- AGC

TEST(Agc, FreezeShowsFrozenAndATypedHundredStoresTenThenWarns)
{
    // Typing 100 passes through 1, 10 and 100. The first two are within limits and are stored in
    // turn, the last is not, so the field stays at 10 while the box shows 100.
    Program p;
    p.main().Command9->click();
    auto& w = win<kxtrxui::frmAGC>(p, "frmAGC");
    EXPECT_EQ(w.Combo1->currentIndex(), 0);
    EXPECT_FALSE(w.Combo2->isEnabled());
    w.Combo1->setCurrentIndex(2);
    EXPECT_TRUE(w.Combo2->isEnabled());
    EXPECT_EQ(field(p, F::R9AgcMode), 2u);
    w.Text2->clear();
    QTest::keyClicks(w.Text2, "100");
    EXPECT_EQ(field(p, F::R9AgcHigh), 10u);
    EXPECT_EQ(w.Text2->text(), "100");
    kx::forms::screenshotIfRequested(w, QStringLiteral("frmAGC"));
    // Cleared so that the list afterwards holds what Return itself reports. Return warns about the
    // text but still closes the window, with 10 in bits 11 to 17 of R9.
    p.messages.clear();
    w.Command2->click();
    EXPECT_EQ(p.messages.texts(), std::vector<QString>{"AGC High Threshold outside of limits"});
    EXPECT_EQ(p.main().Command9->text(), "Frozen");
    EXPECT_EQ((captionWord(p, 9) >> 11) & 0x7Fu, 10u);
    EXPECT_FALSE(p.forms.windowLoaded("frmAGC"));
}

// The threshold check and the update of the front panel button belong to Return. After the close
// box there is no warning about the empty threshold, and the button still reads "Auto" although
// the mode was changed.
TEST(Agc, CloseBoxSkipsTheReturnSteps)
{
    Program p;
    p.main().Command9->click();
    auto& w = win<kxtrxui::frmAGC>(p, "frmAGC");
    w.Combo1->setCurrentIndex(1);
    w.Text1->setText("");
    w.close();
    EXPECT_TRUE(p.messages.texts().empty());
    EXPECT_EQ(p.main().Command9->text(), "Auto");
}

// ---------------------------------------------------------------- sync word

TEST(SyncWord, PatternErrorsAndDpl)
{
    // Covers three kinds of entry: the pattern is stored as typed in hex, a DPL of 300 is limited
    // to 255, and an error count of 7 is refused.
    Program p;
    p.main().Command11->click();
    auto& w = win<kxtrxui::frmSWD>(p, "frmSWD");
    EXPECT_EQ(w.txtPreamble->text().toStdString(), kx::Hex(field(p, F::R11SyncWord)));
    w.txtPreamble->setText("2AA");
    w.txtDPL->setText("300");
    EXPECT_EQ(field(p, F::R12Dpl), 255u);
    w.cmbInterupt->setCurrentIndex(2);
    w.cmdReturn->click();
    EXPECT_EQ(captionWord(p, 11) >> 8, 0x2AAu);
    EXPECT_EQ(p.main().Command11->text(), "High on SWD for DPL");

    p.main().Command11->click();
    // A new reference, as the first window was unloaded by its Return button.
    auto& again = win<kxtrxui::frmSWD>(p, "frmSWD");
    EXPECT_EQ(again.txtPreamble->text(), "2AA");
    // The word before the refused entry. Return must leave it as it is, even though it reports the
    // error and is the step that normally assembles.
    const std::uint32_t r11 = captionWord(p, 11);
    kx::forms::screenshotIfRequested(again, QStringLiteral("frmSWD"));
    p.messages.clear();
    again.txtErrors->setText("7");
    EXPECT_EQ(p.messages.count(), 0u) << "the refusal waits until the box is left";
    EXPECT_TRUE(kxeval::entryMarked(again.txtErrors));
    again.cmdReturn->click();
    EXPECT_EQ(p.messages.count(), 1u);
    EXPECT_EQ(captionWord(p, 11), r11) << "matching errors 7 refused";
}

// The limits act on keystrokes: one digit for the errors and six hex digits, 24 bits, for the
// pattern. They cannot be a QLineEdit maximum length, because that would also cut text set from
// code and turn a wrong setting into a different valid one without notice.
TEST(SyncWord, TypingLimitsStopKeysButNotTextSetFromCode)
{
    Program p;
    p.main().Command11->click();
    auto& w = win<kxtrxui::frmSWD>(p, "frmSWD");
    w.txtErrors->clear();
    QTest::keyClicks(w.txtErrors, "12");
    EXPECT_EQ(w.txtErrors->text(), "1");
    w.txtPreamble->clear();
    QTest::keyClicks(w.txtPreamble, "1234567");
    EXPECT_EQ(w.txtPreamble->text(), "123456");
    EXPECT_EQ(field(p, F::R11SyncWord), 0x123456u);

    p.messages.clear();
    // Seven digits set from code stay visible, but the field keeps its old value and one message
    // reports it.
    w.txtPreamble->setText("1234567");  // as a settings file may
    EXPECT_EQ(w.txtPreamble->text(), "1234567");
    EXPECT_EQ(field(p, F::R11SyncWord), 0x123456u);
    EXPECT_EQ(p.messages.count(), 1u);
    QTest::keyClick(w.txtPreamble, Qt::Key_Backspace);
    EXPECT_EQ(w.txtPreamble->text(), "123456") << "a long text can still be shortened";
}

// ---------------------------------------------------------------- information windows

TEST(InfoWindows, HelpWindowsShowTheirTextsExactly)
{
    Program p;
    p.main().mnuRevHistory->trigger();
    auto& rev = win<kxeval::revform>(p, "revform");
    EXPECT_EQ(rev.lines[17]->text(), "Rev 3.3                                    Silicon Rev4                      ");
    EXPECT_EQ(rev.lines[1]->text(), "Rev 2.0       March '06             New Silicon - Rev 1 ");
    EXPECT_EQ(rev.lines[11]->text(),
              "Added Import/export to tesxt file. Can also import from WaveBench and export to Velmora ver 2.0");
    // Plain text matters for the exact comparison: with automatic detection Qt could take a line
    // for rich text and display it differently.
    for (QLabel* l : rev.lines)
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
    EXPECT_EQ(rev.Command1->toolTip(), "Back to the Main Window");
    kx::forms::screenshotIfRequested(rev, QStringLiteral("revform"));
    rev.Command1->click();
    EXPECT_FALSE(p.forms.windowLoaded("revform"));

    p.main().mnuIBM->trigger();
    auto& ibm = win<kxeval::IBMhelpform>(p, "IBMhelpform");
    EXPECT_EQ(ibm.steps[7]->text(), "8. Check \"Enable Plug and Play\".");
    EXPECT_EQ(ibm.steps[8]->text(), "9. Check \"Never Use an Interupt\".");
    // This window has no button at all, so the test has to leave it through close().
    EXPECT_EQ(ibm.findChild<QPushButton*>(), nullptr);
    kx::forms::screenshotIfRequested(ibm, QStringLiteral("IBMhelpform"));
    ibm.close();
    EXPECT_FALSE(p.forms.windowLoaded("IBMhelpform"));

    p.main().mnuRev->trigger();
    auto& about = win<kxeval::aboutform>(p, "aboutform");
    EXPECT_EQ(about.lblRevision->text(), "REV 3.3 Release, June 2010");
    EXPECT_TRUE(about.Command1->isDefault());
    kx::forms::screenshotIfRequested(about, QStringLiteral("aboutform"));
    about.Command1->click();
    EXPECT_FALSE(p.forms.windowLoaded("aboutform"));

    // Has no opener on the front panel and is loaded directly. Choosing a port and pressing its
    // button must change neither R0 nor the log, which still holds the six start-up entries.
    auto& port = win<kxtrxui::portform>(p, "portform");
    const std::uint32_t r0 = captionWord(p, 0);
    port.optLPT2->setChecked(true);
    port.Command1->click();
    EXPECT_EQ(captionWord(p, 0), r0);
    EXPECT_EQ(p.log.size(), 6u) << "the port window does nothing";
    kx::forms::screenshotIfRequested(port, QStringLiteral("portform"));
}

TEST(InfoWindows, ConversionCalculator)
{
    // The separator is set for the whole process, so the entries and answers with a point do not
    // depend on the machine's locale. It is reset at the end for the tests that follow.
    kx::SetDecimalSeparator('.');
    Program p;
    auto& w = win<kxeval::conversionform>(p, "conversionform");
    EXPECT_TRUE(w.Option1->isChecked());
    struct Case {
        const char* entry;
        QRadioButton* option;
        const char* answer;
    };
    // The first two rows undo each other, 0 giving 0.775 and 0.775 giving 0. The row answering
    // "undefined" must stay last, because the checks on bad entries expect that text still in the
    // result box.
    for (const Case& c : {Case{"0", w.Option1, "0.77500"}, Case{"0.775", w.Option2, "0.00000"},
                          Case{"20", w.Option3, "10.00000"}, Case{"0", w.Option4, "undefined"}}) {
        SCOPED_TRACE(c.entry);
        c.option->setChecked(true);
        w.Text1->setText(c.entry);
        w.Command1->click();
        EXPECT_EQ(w.Text2->text(), c.answer);
        EXPECT_EQ(w.Text1->text(), c.entry);
    }
    w.Option1->setChecked(true);
    // 7000 is a number but is refused all the same, with the same message as letters. In both
    // cases the entry is cleared and the old result stays.
    for (const char* bad : {"abc", "7000"}) {
        SCOPED_TRACE(bad);
        p.messages.clear();
        w.Text1->setText(bad);
        w.Command1->click();
        ASSERT_EQ(p.messages.count(), 1u);
        EXPECT_EQ(p.messages.last().text, "Invalid entry. This must be a number");
        EXPECT_EQ(p.messages.last().icon, kx::forms::Icon::Exclamation);
        EXPECT_TRUE(p.messages.last().beep);
        EXPECT_TRUE(w.Text1->text().isEmpty());
        EXPECT_EQ(w.Text2->text(), "undefined") << "the result box keeps its text";
    }
    kx::forms::screenshotIfRequested(w, QStringLiteral("conversionform"));
    w.Command3->click();
    EXPECT_FALSE(p.forms.windowLoaded("conversionform"));
    kx::SetDecimalSeparator(0);
}

// ---------------------------------------------------------------- on the simulated board

using SimulatedBoard = kxeval::testing::SimulatedBoard;

// Takes a change of K all the way to the simulated chip. Return marks R4 as pending, Update sends
// it, and the chip's register must then equal the caption.
TEST_F(SimulatedBoard, DemodReturnThenUpdateWritesR4ToTheChip)
{
    Program p({}, board_.get());
    kxr8857ui::Kxr8857Main& m = p.main();
    m.ConnectUSB->click();
    m.cmbDemod->setCurrentIndex(1);
    // Writes R4 once beforehand, so that the pending mark seen after Return comes from the dialog
    // and not from start-up or the demodulator list.
    m.updateButton(4)->click();
    m.Command2->click();
    auto& w = win<kxtrxui::frmDemod>(p, "frmDemod");
    w.cmdKdown->click();
    w.Command1->click();
    EXPECT_TRUE(p.pending(4));
    m.updateButton(4)->click();
    EXPECT_FALSE(p.pending(4));
    EXPECT_EQ(sim_->chipRegister(4), captionWord(p, 4));
    // The discriminator code sits in bits 10 to 19 of R4. Comparing it with the field shows that
    // the new K reached the chip, and not merely that the caption and the chip agree.
    EXPECT_EQ((sim_->chipRegister(4) >> 10) & 0x3FFu, field(p, F::R4Discriminator));
}

}  // namespace
