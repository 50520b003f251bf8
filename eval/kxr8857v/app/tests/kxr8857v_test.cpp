// kxr8857v-eval offscreen against the simulated board: start-up, the
// synthesizer with its diagram, the front-panel controls of its own, the
// demodulator, calibration, the small dialogs and the settings file.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "Kxr8857Program.h"
#include "Kxr8857nProgram.h"
#include "Kxr8857vProgram.h"
#include "PllDiagram.h"
#include "kx/forms/screenshot.h"
#include "kx/forms/selector.h"
#include "kxevalui/frmClockOut.h"
#include "kxevalui/harness.h"
#include "kxr8857/readback.h"
#include "kxtrxui/EvalForms.h"
#include "kxr8857ui/Kxr8857Main.h"
#include "kxtrxui/frmDemod.h"
#include "kxr8857ui/frmIFCal.h"
#include "kxevalui/frmPowerdown.h"
#include "kxtrxui/frmReadback.h"
#include "kxr8857ui/frmTestModes.h"
#include "kxevalui/aboutform.h"
#include "kxevalui/infoforms.h"
#include "kxtrxui/synthform.h"
#include "kxr8857testing/settings_round_trip.h"
#include "kxr8857testing/transceiver_board.h"

namespace {

using kxr8857::F;
using kxtrxui::frmDemod;
using kxr8857ui::frmIFCal;
using kxtrxui::frmReadback;
using kxtrxui::synthform;
using kxr8857vapp::PllDiagram;
using Program = kxeval::testing::Harness<kxr8857vapp::Kxr8857vProgram>;

using kxtest::captionWord;
using kxtest::pickFile;
using kxtest::readAll;
using kxtest::window;
using kxtest::written;

// The tests compare this with the message's whole text, so every character must match what the
// program shows.
const char* const kCannot =
    "Cannot acheive specified RF Channel Frequency. Refer to KXR8857-V datasheet for RF Frequency limits";
// Expected once the discriminator field passes 660: with the 6.56 MHz demodulator clock K 40 gives
// 656 and no message, K 41 gives 672 and this text.
const char* const kTooWide =
    "Largest Discrim B/W setting is 660. You will need to increase the demod clock to increase the disrcim "
    "b/w. See notes on register 4 in KX8857-V Datasheet";

// The fixture adds short ways to drive the synthesizer window and the lists. The simulated board,
// sim_ and board_, comes from TransceiverBoard, and a test that makes several programs on it ends
// each one's scope before the next.
class VProgram : public kxtest::TransceiverBoard {
protected:
    // Hides the base version to forget the traffic of connecting, so that written(*sim_)
    // afterwards holds just the words sent by the test's own steps.
    void connect(Program& p)
    {
        TransceiverBoard::connect(p);
        sim_->clearCalls();
    }
    // Goes through the menu as a user would. A test that has closed the window with Command1 calls
    // this again for a new reference instead of keeping the old one.
    static synthform& openSynth(Program& p)
    {
        p.main().crystalmenu->trigger();
        return p.forms.synth();
    }
    static PllDiagram& diagramOf(synthform& s)
    {
        // PllDiagram has no Q_OBJECT macro, so qobject_cast can't be used on it; the plain C++
        // cast checks that the window holds this program's own diagram.
        auto* d = dynamic_cast<PllDiagram*>(s.Picture2);
        EXPECT_NE(d, nullptr);
        return *d;
    }
    // Fills all three boxes before calculating, so the PFD and crystal of an earlier call don't
    // linger. The defaults are equal, which makes the R counter 1.
    static void enter(synthform& s, const char* rf, const char* pfd = "19.68", const char* crystal = "19.68")
    {
        s.txtVCOout1->setText(QString::fromLatin1(rf));
        s.txtpfd1->setText(QString::fromLatin1(pfd));
        s.TxtCrystal1->setText(QString::fromLatin1(crystal));
        s.CmdCalculate->click();
    }
    // A user's pick in a list, as Qt reports it: the index change (when it
    // is one), then the pick itself.
    static void pick(QComboBox* list, int index)
    {
        // Pending events are delivered first, so the pick meets a settled window. setCurrentIndex
        // does not emit activated, which Qt keeps for user action, so the signal is raised by
        // hand; picking the current entry again then gives activated alone.
        QCoreApplication::processEvents();
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
};

TEST_F(VProgram, StartsWithItsOwnTextsAndPowerOnWords)
{
    Program p({}, board_.get());
    kxr8857ui::Kxr8857Main& m = p.main();
    EXPECT_EQ(m.windowTitle(), "KXR8857-V  Evaluation Software");
    EXPECT_EQ(m.device->text(), "KXR8857-V");
    EXPECT_EQ(m.cmbVCO->currentText(), "External VCO");
    EXPECT_EQ(m.cmbIFBW->currentText(), "18.5kHz");
    EXPECT_EQ(m.cmbMB->currentIndex(), 1);
    EXPECT_EQ(m.cmbMB->itemText(0), "EVAL-KXR88XXMB (Parallel Port Interface)");
    EXPECT_TRUE(m.ConnectUSB->isEnabled());
    EXPECT_EQ(m.ConnectUSB->text(), "Connect USB");
    EXPECT_EQ(m.cmdAdvanced->text(), "  Bias Currents     (XTAL, LNA, Mixer)");
    EXPECT_EQ(m.findChild<QLabel*>(QStringLiteral("Label41"))->text(), "VCO Input Buffer impedance");
    EXPECT_EQ(m.portmenu, nullptr);
    EXPECT_EQ(m.mnuRev->text(), "&About this Rev (Rev 1.0)");
    // The low four bits of each word are the register number. In register 0, bits 4 to 18 hold
    // 0xCE1 = 3297 and bits 19 to 26 hold 44: the raw FRAC and N that the synthesizer tests start
    // from.
    EXPECT_EQ(captionWord(p, 0), 0x960CE10u);
    EXPECT_EQ(captionWord(p, 1), 0x2195011u);
    EXPECT_EQ(captionWord(p, 3), 0x87149923u);
    EXPECT_EQ(captionWord(p, 6), 0xA0A6FC6u);
    EXPECT_EQ(captionWord(p, 10), 0x3292354Au);
    // Start-up queues the first five registers for writing without sending them; the second loop
    // checks that the others it lists are not queued. Registers 7 and 8 are in neither list.
    for (int reg : {0, 1, 2, 3, 4})
        EXPECT_TRUE(p.pending(reg)) << "R" << reg;
    for (int reg : {5, 6, 9, 10, 11, 12, 13})
        EXPECT_FALSE(p.pending(reg)) << "R" << reg;
    // Toggle2 and register 1 agree: on, bit 17 clear.
    EXPECT_TRUE(m.Toggle2->value());
    EXPECT_EQ(captionWord(p, 1) & (1u << 17), 0u);
    EXPECT_EQ(p.messages.count(), 0u);
    kx::forms::screenshotIfRequested(m, QStringLiteral("kxr8857v-Main"));

    m.mnuRev->trigger();
    auto* about = p.forms.windowAs<kxeval::aboutform>(QStringLiteral("aboutform"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->lblRevision->text(), "REV 1.1, August 2009");
    m.mnuRevHistory->trigger();
    auto* rev = p.forms.windowAs<kxeval::revform>(QStringLiteral("revform"));
    ASSERT_NE(rev, nullptr);
    // ASSERT rather than EXPECT, because the next line indexes the second entry and must not run
    // on a shorter list.
    ASSERT_EQ(rev->lines.size(), 2u);
    EXPECT_EQ(rev->lines[1]->text(), "Rev 1.1       Aug '10                 Vista compatability Update");
}

// Follows one channel through receive, a single FRAC step, transmit and the divide-by-2. The text
// boxes are compared to the last digit, so a change of rounding or of float precision shows here.
TEST_F(VProgram, SynthesizerWorkedValuesFillTheDiagram)
{
    Program p({}, board_.get());
    synthform& s = openSynth(p);
    EXPECT_EQ(s.Label5->text(), "RF Channel Frequency (MHz)");
    EXPECT_EQ(s.Note, nullptr);
    PllDiagram& d = diagramOf(s);
    EXPECT_FALSE(d.Picture4->isHidden()) << "receive: the TX output is covered";
    EXPECT_TRUE(d.Picture3->isHidden());
    EXPECT_EQ(s.txtVCOout1->text(), "868.000000") << "D6 of the stored channel";
    // Receive puts the LO 0.1 MHz below the channel: 867.9 / 19.68 is 44 and a fraction of 3296.8
    // / 32768, rounded to 3297. That gives 19.68 x (44 + 3297 / 32768) = 867.900132 MHz, the
    // channel 0.1 above it and the VCO at twice it. One FRAC step is 19.68 MHz / 32768 = 600.59
    // Hz.
    s.CmdCalculate->click();
    EXPECT_EQ(s.LblActualChnFreq->text(), "868.000132 MHz");
    EXPECT_EQ(s.lblRxLO->text(), "867.900132 MHz");
    EXPECT_EQ(s.Label3->text(), "867.900132 MHz");
    EXPECT_EQ(s.Label9->text(), "Fstep = 600.59 Hz");
    EXPECT_EQ(d.VCOFreq->text(), "1735.800264 MHz");
    EXPECT_EQ(d.SynthFreq->text(), "867.900132 MHz");
    EXPECT_EQ(d.NINT->text(), "44");
    EXPECT_EQ(d.LblR1->text(), "1");
    EXPECT_EQ(d.PFDRef->text(), "19.68000 MHz");
    EXPECT_EQ(d.txtVCOout2->text(), "19.680000 MHz");
    EXPECT_EQ(d.RFIN->text(), "867.900132 MHz");
    EXPECT_EQ(d.RFOUT->text(), "868.000132 MHz");
    // Calculating the stored channel lands on the same N and FRAC, so register 0 keeps its
    // power-on word.
    EXPECT_EQ(captionWord(p, 0), 0x960CE10u);
    kx::forms::screenshotIfRequested(s, QStringLiteral("kxr8857v-synthform"));

    // One step up makes FRAC 3298 and moves the channel by 600.59 Hz, from 868.000132 to
    // 868.000732 MHz.
    s.CmdFup->click();
    EXPECT_EQ(s.LblF->text(), "3298");
    EXPECT_EQ(s.Label9->text(), "Fstep = 600.59 Hz");
    EXPECT_EQ(s.txtVCOout1->text(), "868.000732") << "the RF box follows the channel";
    s.Command1->click();
    Program::settle();

    // The mode is changed with the synthesizer window closed; opening it again must choose the
    // patches for transmit.
    p.main().optTx->setChecked(true);
    synthform& t = openSynth(p);
    PllDiagram& dt = diagramOf(t);
    EXPECT_TRUE(dt.Picture4->isHidden());
    EXPECT_FALSE(dt.Picture3->isHidden()) << "transmit: the LO output is covered";
    // Transmit has no 0.1 MHz offset: 868 / 19.68 = 44.10569, and 0.10569 x 32768 rounds to 3463,
    // which gives 867.999829 MHz.
    enter(t, "868");
    EXPECT_EQ(t.LblActualChnFreq->text(), "867.999829 MHz");
    EXPECT_EQ(p.program.values().rawFrac, 3463);
    // In transmit the LO box is itself hidden, so Picture3 is not the one thing keeping a receive
    // value out of sight.
    EXPECT_TRUE(dt.RFIN->isHidden());
    // With the divide-by-2 on, the synthesizer runs at 2 x 433.92 = 867.84 MHz, which is N 44 and
    // FRAC 3197. Halving the result gives 433.920037 MHz, and the step at the output halves too,
    // to 300.29 Hz.
    t.lblVCOdiv2->setValue(true);
    enter(t, "433.92");
    EXPECT_EQ(t.LblN->text(), "44");
    EXPECT_EQ(t.LblF->text(), "3197");
    EXPECT_EQ(t.LblActualChnFreq->text(), "433.920037 MHz");
    EXPECT_EQ(t.Label9->text(), "Fstep = 300.29 Hz");
    EXPECT_EQ(p.messages.count(), 0u);
}

// A line edit scrolls its text (its start goes out of sight) unless the text,
// and the pixel the cursor takes after it, fit inside the 2 px Qt keeps either
// side of the style's contents rectangle.
::testing::AssertionResult showsWhole(const QLineEdit& box)
{
    // Asks the style about the box at its real size, whereas PllDiagram sized it from a trial
    // rectangle 200 px wide. The two must agree on frame and padding, so a style change that
    // breaks the sizing fails here.
    QStyleOptionFrame opt;
    opt.initFrom(&box);
    opt.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &box) : 0;
    // The text margins lie inside the style's contents rectangle, so they are taken off before the
    // text is measured against it.
    const QRect contents =
        box.style()->subElementRect(QStyle::SE_LineEditContents, &opt, &box).marginsRemoved(box.textMargins());
    const int needed = box.fontMetrics().horizontalAdvance(box.text()) + 1;
    if (needed <= contents.width() - 2 * 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << box.objectName().toStdString() << " \"" << box.text().toStdString()
                                         << "\" needs " << needed << " px, has " << contents.width() - 2 * 2;
}

// Checks the layout in whatever font and style the test runs with: each text fits its box, each
// box lies inside the diagram and no two boxes overlap.
TEST_F(VProgram, DiagramBoxesShowTheirTextsWhole)
{
    Program p({}, board_.get());
    synthform& s = openSynth(p);
    PllDiagram& d = diagramOf(s);
    QLineEdit* const boxes[] = {d.txtVCOout2, d.LblR1, d.PFDRef, d.VCOFreq, d.NINT, d.SynthFreq, d.RFIN, d.RFOUT};
    // On opening, then the worked values at both ends of the range.
    struct Case {
        const char* rf;
        const char* vco;
    };
    // The first case enters nothing and checks the boxes as opened. The last is just under the 960
    // MHz limit: an LO of 959.899999 MHz rounds to N 48 and FRAC 25409, or 959.900288 MHz, which
    // doubled is 1919.800576 MHz.
    for (const Case& c : {Case{nullptr, nullptr}, Case{"868", "1735.800264 MHz"}, Case{"959.999999", "1919.800576 MHz"}}) {
        SCOPED_TRACE(c.rf ? c.rf : "opened");
        if (c.rf)
            enter(s, c.rf);
        if (c.vco) {
            EXPECT_EQ(d.VCOFreq->text().toStdString(), c.vco);
        }
        for (QLineEdit* box : boxes) {
            EXPECT_TRUE(showsWhole(*box));
            EXPECT_TRUE(d.rect().contains(box->geometry())) << box->objectName().toStdString();
            // Geometry takes no account of hiding or of the patches, so the LO and TX boxes are
            // compared with each other although a mode shows one of them.
            for (QLineEdit* other : boxes)
                EXPECT_TRUE(box == other || !box->geometry().intersects(other->geometry()))
                    << box->objectName().toStdString() << " over " << other->objectName().toStdString();
        }
    }
    EXPECT_EQ(p.messages.count(), 0u);
}

TEST_F(VProgram, SynthesizerRangesAndMessages)
{
    Program p({}, board_.get());
    synthform& s = openSynth(p);
    struct Case {
        const char* rf;
        bool div2;
    };
    // The upper limit is itself refused: 480 MHz with the divide-by-2 asks the synthesizer for
    // 960, as does 960 without it, while 959.999999 is accepted in the test above. 150 MHz without
    // the divide lies below the range.
    for (const Case& c : {Case{"480", true}, Case{"960", false}, Case{"150", false}}) {
        SCOPED_TRACE(c.rf);
        s.lblVCOdiv2->setValue(c.div2);
        p.messages.clear();
        // Read after the divide-by-2 toggle is set, so the comparison judges the refused
        // calculation alone.
        const std::uint32_t r0 = p.program.model().fields.word(0);
        enter(s, c.rf);
        ASSERT_EQ(p.messages.count(), 1u);
        EXPECT_EQ(p.messages.last().text, kCannot);
        EXPECT_EQ(p.program.model().fields.word(0), r0);
    }
    s.lblVCOdiv2->setValue(false);
    p.messages.clear();
    // The PFD frequency has to be the crystal divided by a whole number. 19.68 / 9 is about 2.19,
    // so R becomes 2, the box is rewritten to 9.84 and one message tells the user.
    enter(s, "868", "9");
    EXPECT_EQ(s.txtpfd1->text(), "9.84000");
    EXPECT_EQ(p.messages.count(), 1u);
    s.lblVCOdiv2->setValue(true);
    p.messages.clear();
    // 169.4 MHz doubled is about 338.8, and over a 19.68 MHz PFD that leaves N at 17, under the
    // minimum of 23. The box shows the N that was worked out, and the message explains it.
    enter(s, "169.4");
    EXPECT_EQ(s.LblN->text(), "17");
    ASSERT_EQ(p.messages.count(), 1u);
    EXPECT_TRUE(p.messages.last().text.startsWith("Minimum N divide is 23."));
    // From about 39.91 MHz the lower tone divide would be 256: refused whole.
    s.lblVCOdiv2->setValue(false);
    p.messages.clear();
    // A full copy of the registers, so the loop below can tell whether a refused crystal left any
    // of them half changed.
    const kxr8857::Kxr8857Fields before = p.program.model().fields;
    enter(s, "868", "39.95", "39.95");
    ASSERT_GE(p.messages.count(), 1u);
    EXPECT_TRUE(p.messages.last().text.contains("not changed"));
    for (int reg : {0, 1, 6, 10})
        EXPECT_EQ(p.program.model().fields.word(reg), before.word(reg)) << "R" << reg;
    // The old crystal stays as well. Keeping the new one beside registers worked out for 19.68 MHz
    // would make later frequencies wrong.
    EXPECT_EQ(p.program.values().crystalMHz, 19.68f);
}

// Opening and closing the window without Calculate must leave the stored channel alone. 44 and
// 3297 are what the power-on word of register 0 holds.
TEST_F(VProgram, OpeningTheSynthesizerKeepsRawNAndFrac)
{
    Program p({}, board_.get());
    openSynth(p).Command1->click();
    Program::settle();
    EXPECT_EQ(p.program.values().rawN, 44);
    EXPECT_EQ(p.program.values().rawFrac, 3297);
}

TEST_F(VProgram, FrontPanelControlsOfItsOwn)
{
    Program p({}, board_.get());
    connect(p);
    kxr8857ui::Kxr8857Main& m = p.main();
    // IF bandwidth: register 4's field and register 6's tones, nothing written.
    struct Case {
        int index;
        std::uint32_t r4, r6;
    };
    // The list starts on 18.5kHz, entry 2, so entry 1 comes first to make each step a real index
    // change. The entry number lands in the top two bits of register 4. In register 6 the upper
    // and lower tones become 85 and 124 for entry 1, 85 and 126 for entry 0, and 83 and 126 for
    // entry 2.
    for (const Case& c : {Case{1, 0x40493814u, 0xA0AAF86u}, Case{0, 0x493814u, 0xA0AAFC6u},
                          Case{2, 0x80493814u, 0xA0A6FC6u}}) {
        SCOPED_TRACE(c.index);
        m.cmbIFBW->setCurrentIndex(c.index);
        EXPECT_EQ(captionWord(p, 4), c.r4);
        EXPECT_EQ(captionWord(p, 6), c.r6);
        EXPECT_TRUE(p.pending(4));
        EXPECT_TRUE(p.pending(6));
    }
    // The VCO buffer toggle: off sets bit 17, on clears it.
    m.Toggle2->setValue(false);
    // The sense is inverted: the toggle is on while bit 17 is clear, so a maintainer must not read
    // the bit as the toggle's state.
    EXPECT_NE(captionWord(p, 1) & (1u << 17), 0u);
    m.Toggle2->setValue(true);
    EXPECT_EQ(captionWord(p, 1) & (1u << 17), 0u);
    // The board is connected here, so a word sent by any of these controls would have been
    // recorded. They change the registers and leave sending to the user.
    EXPECT_TRUE(written(*sim_).empty());
    // Picking "External VCO" again re-applies it.
    p.program.model().fields.set(F::R1VcoBias, 7);
    pick(m.cmbVCO, 0);
    EXPECT_EQ(p.program.model().fields.value(F::R1VcoBias), 3u);
    EXPECT_EQ(p.messages.count(), 0u);
}

TEST_F(VProgram, PickingABoardEntryClosesTheLink)
{
    Program p({}, board_.get());
    connect(p);
    kxr8857ui::Kxr8857Main& m = p.main();
    // Entry 1 is already current at start-up, so the first pass covers a pick that changes nothing
    // in the list, and the second a real change. Both must close the link.
    for (int entry : {1, 0}) {
        SCOPED_TRACE(entry);
        // The button toggles the link, so one click may close a link that connect left open; the
        // second click, made when the caption is not yet "Disconnect USB", opens it again.
        m.ConnectUSB->click();
        if (m.ConnectUSB->text() != "Disconnect USB")
            m.ConnectUSB->click();
        ASSERT_EQ(m.ConnectUSB->text(), "Disconnect USB");
        pick(m.cmbMB, entry);
        EXPECT_EQ(m.ConnectUSB->text(), "Connect USB");
        EXPECT_TRUE(m.ConnectUSB->isEnabled());
        EXPECT_FALSE(m.ConnectUSB->isHidden());
        EXPECT_FALSE(m.Toggle4->isHidden());
        // Drops the words recorded while the link was being opened, so that a word seen after the
        // click can come from that click alone.
        sim_->clearCalls();
        m.cmdN->click();
        EXPECT_TRUE(written(*sim_).empty()) << "the link is closed";
    }
}

TEST_F(VProgram, DemodulatorKAndDiscriminator)
{
    Program p({}, board_.get());
    // 19.68 MHz / 3 = 6.56 MHz. With this clock the discriminator field is K x 6.56 / 0.4 = K x
    // 16.4, rounded, which gives all the field values expected below.
    p.main().TxtFSKdev->setText(QStringLiteral("3"));  // demod divider 3: 6.56 MHz
    ASSERT_EQ(p.program.model().fields.value(F::R3DemodDivide), 3u);
    p.main().Command2->click();
    frmDemod& w = window<frmDemod>(p, "frmDemod");
    kx::forms::screenshotIfRequested(w, QStringLiteral("kxr8857v-frmDemod"));
    p.messages.clear();
    // At K 41 the field is 672.4, rounded to 672: past 660, so the message appears, yet the value
    // is still applied. The 100.060 kHz label agrees with 41 x 6560 / (4 x 672).
    while (p.program.values().correlatorK < 41)
        w.CmdKup->click();
    EXPECT_EQ(p.messages.last().text, kTooWide);
    EXPECT_EQ(p.program.model().fields.value(F::R4Discriminator), 672u);
    EXPECT_EQ(w.Label16->text(), "100.060 kHz");
    // Above 1023 the setting would spill into the post-demodulator field:
    // refused, K and the field stay.
    while (p.program.values().correlatorK < 62)
        w.CmdKup->click();
    ASSERT_EQ(p.program.model().fields.value(F::R4Discriminator), 1017u);
    w.CmdKup->click();
    EXPECT_EQ(p.program.values().correlatorK, 62);
    EXPECT_EQ(p.program.model().fields.value(F::R4Discriminator), 1017u);
    EXPECT_TRUE(p.messages.last().text.contains("1023")) << p.messages.last().text.toStdString();
    // Goes down to 41, which still warns, and clears the messages there. The next click reaches K
    // 40 and 656, below 660, and must stay silent.
    while (p.program.values().correlatorK > 41)
        w.cmdKdown->click();
    p.messages.clear();
    w.cmdKdown->click();
    EXPECT_EQ(p.program.model().fields.value(F::R4Discriminator), 656u);
    EXPECT_EQ(p.messages.count(), 0u);
    while (p.program.values().correlatorK > 8)
        w.cmdKdown->click();
    struct Bits {
        int k;
        std::uint32_t parity, half;
    };
    // Each pass clicks down once from K 8, so the order matters. Parity is 1 for an odd K. The
    // second field is 2 when half of K, taken after rounding an odd K up to even, is odd: K 6
    // gives 3 and so 2, K 5 rounds up to 6 and gives 2, K 7 rounds up to 8 and gives 0.
    for (const Bits& b : {Bits{7, 1, 0}, Bits{6, 0, 2}, Bits{5, 1, 2}, Bits{4, 0, 0}}) {
        SCOPED_TRACE(b.k);
        w.cmdKdown->click();
        ASSERT_EQ(p.program.values().correlatorK, b.k);
        EXPECT_EQ(p.program.model().fields.value(F::R4KParity), b.parity);
        EXPECT_EQ(p.program.model().fields.value(F::R4KHalfParity), b.half);
    }
    // K is now 3, and the label shows 100 / 3 = 33.3333 kHz. Two more clicks reach K 1, and the
    // third checks that the button stops there.
    w.cmdKdown->click();
    EXPECT_EQ(w.lblT4Frequency->text(), "33.3333 kHz");
    w.cmdKdown->click();
    w.cmdKdown->click();
    w.cmdKdown->click();  // at K 1: no change
    EXPECT_EQ(p.program.values().correlatorK, 1);
    // "Discrim B/W = 4x" at 50 kHz: K 0, whose labels stay empty.
    p.main().TxtFSKdev->setText(QStringLiteral("60"));
    ASSERT_GE(p.program.values().actualDeviationKHz, 50.0f);
    // The list can give K 0, which the down button can't reach. The label is 100 / K, so it is
    // left empty rather than divided by zero.
    w.cmbdiscrim->setCurrentIndex(3);
    EXPECT_EQ(p.program.values().correlatorK, 0);
    EXPECT_EQ(w.lblT4Frequency->text(), "");
    EXPECT_EQ(w.Label16->text(), "");
}

TEST_F(VProgram, ClockOutAndBiasWindows)
{
    Program p({}, board_.get());
    p.main().mnuClockOut->trigger();
    kxeval::frmClockOut& c = p.forms.clockOut();
    // The output is the crystal over twice the setting: 19.68 / (2 x 5) = 1.968 MHz. It is shown
    // with a space on the main window and without one in the dialog.
    c.SelClockoutDivide->setValue(5);
    c.cmdokclock->click();
    Program::settle();
    EXPECT_EQ(p.main().LblClockout->text(), "1.97 MHz");
    p.main().mnuClockOut->trigger();
    // The dialog was closed in between, so it is fetched again; it must open with the setting
    // already chosen.
    EXPECT_EQ(p.forms.clockOut().lblclkoutfrequency->text(), "1.97MHz");

    p.main().cmdAdvanced->click();
    kxeval::frmPowerdown& b = p.forms.bias();
    EXPECT_EQ(b.windowTitle(), "Bias Settings");
    EXPECT_EQ(b.HScrVCOAdjust, nullptr);
    EXPECT_EQ(b.HScrVCObias, nullptr);
    EXPECT_EQ(b.lblPABias->text(), " 9uA");
}

TEST_F(VProgram, CoarseCalibrationTestDacAndReadback)
{
    Program p({}, board_.get());
    connect(p);
    kxr8857ui::Kxr8857Main& m = p.main();
    m.Command10->click();
    frmIFCal& w = window<frmIFCal>(p, "frmIFCal");
    EXPECT_EQ(w.Command4, nullptr) << "no Auto Calculate";
    EXPECT_EQ(w.Command3->toolTip(), "Just does Coarse Cal");
    EXPECT_TRUE(w.Command1->toolTip().isEmpty());
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Label2"))->text(), "  Writes to Register 5");
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
              "Writes to Register 6 then                 Register 5");
    EXPECT_EQ(w.Text1->text(), "80");
    EXPECT_EQ(w.Label8->text(), "0.801");
    EXPECT_EQ(w.Label10->text(), "8.01");
    // Text2 and Text3 are register 6's upper and lower tone divides, and the labels show the
    // tones: 19680 / (2 x 83) = 118.6 kHz and 19680 / (2 x 126) = 78.1 kHz.
    EXPECT_EQ(w.Text2->text(), "83");
    EXPECT_EQ(w.Label13->text(), "118.6");
    EXPECT_EQ(w.Text3->text(), "126");
    EXPECT_EQ(w.Label14->text(), "78.1");
    // A non-zero filter adjustment and the fine cal bit are set up beforehand, so the coarse
    // calibration has both to clear.
    p.program.model().fields.set(F::R5IfFilterAdjust, 9);
    w.Command1->click();  // Do Fine Cal sets the fine cal bit
    sim_->clearCalls();
    w.Command3->click();
    std::vector<std::uint32_t> words = written(*sim_);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], 0xA0A6FC6u) << "R6 first, its fine cal bit cleared";
    EXPECT_EQ(words[1] & 15u, 5u);
    EXPECT_NE(words[1] & 16u, 0u);
    EXPECT_EQ(p.program.model().fields.value(F::R5IfFilterAdjust), 0u);
    EXPECT_EQ(m.Command10->text(), "Coarse");
    sim_->clearCalls();
    w.Command3->click();
    // The fine cal bit is already clear on the second run, so register 6 needs no rewrite and the
    // same register 5 word goes out alone.
    EXPECT_EQ(written(*sim_), std::vector<std::uint32_t>{words[1]});
    w.Command2->click();
    Program::settle();

    // Opening shows register 6's tones as they are, no tone rule applied (at
    // 19.68 MHz and 18.5 kHz the rule's tones are the power-on 83 and 126).
    p.program.model().fields.set(F::R6UpperTone, 60);
    p.program.model().fields.set(F::R6LowerTone, 90);
    m.Command10->click();
    frmIFCal& reopened = window<frmIFCal>(p, "frmIFCal");
    EXPECT_EQ(reopened.Text2->text(), "60");
    EXPECT_EQ(reopened.Text3->text(), "90");
    EXPECT_EQ(p.program.model().fields.value(F::R6UpperTone), 60u);
    EXPECT_EQ(p.program.model().fields.value(F::R6LowerTone), 90u);
    reopened.Command2->click();
    Program::settle();

    // Test DAC: correlator, linear, off.
    m.Command5->click();
    kxr8857ui::frmTestModes& t = p.forms.testModes();
    sim_->clearCalls();
    t.Check2->setChecked(true);
    // The low four bits, 0xE, address register 14 and bit 4 turns the DAC on. The linear
    // demodulator sets further bits above these, and switching off leaves the bare address.
    EXPECT_EQ(written(*sim_), std::vector<std::uint32_t>{0x1Eu});
    t.Check2->setChecked(false);
    m.cmbDemod->setCurrentIndex(0);
    sim_->clearCalls();
    t.Check2->setChecked(true);
    EXPECT_EQ(written(*sim_), std::vector<std::uint32_t>{0x29F5Eu});
    sim_->clearCalls();
    t.Check2->setChecked(false);
    EXPECT_EQ(written(*sim_), std::vector<std::uint32_t>{0xEu});
    t.Command2->click();
    Program::settle();

    m.cmdReadback->click();
    frmReadback& r = window<frmReadback>(p, "frmReadback");
    EXPECT_EQ(r.windowTitle(), "KXR8857-V Readback");
    EXPECT_EQ(r.Label2, nullptr);
    r.cmbReadback->setCurrentIndex(kxr8857::Rssi);
    // The low seven bits of 0x230 are 48, the readback value, and the gain bits above them select
    // the correction of 58. The level is (48 + 58) / 2 - 130 = -77.0 dBm.
    sim_->setReadback([](std::uint8_t) { return 0x0230u; });
    r.cmdReadback->click();
    EXPECT_EQ(r.lblReadbackSpecificDisplay->text(), "RSSI Level is -77.0 dBm");
    EXPECT_EQ(r.Label4->text(), "Gain Correction factor is is 58.0 ");
    EXPECT_EQ(r.Label8->text(), "Readback Value is is 48.0 ");
    EXPECT_EQ(p.messages.count(), 0u);
}

class VSettings : public VProgram {
protected:
    std::string path(const char* name) const { return ::testing::TempDir() + "kxr8857v_" + name; }
    // Changes the first match only. A missing text fails the test and prints the file, but ASSERT
    // leaves just this helper, so the caller carries on with the text unedited.
    static void replace(std::string& text, const std::string& from, const std::string& to)
    {
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << "\n" << text;
        text.replace(at, from.size(), to);
    }
};

TEST_F(VSettings, ASavedFileOpensHereAndOnlyHere)
{
    const std::string file = path("saved.txt");
    kxtest::SettingsShown saved;
    {
        // The inner scope ends this program before the next one opens the file on the same board.
        Program p({}, board_.get());
        p.main().cmbModulation->setCurrentIndex(5);  // RC2FSK
        p.main().cmbIFBW->setCurrentIndex(1);
        p.main().optTx->setChecked(true);
        pickFile(p, file);
        p.main().mnuSaveSettings->trigger();
        ASSERT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();
        saved = kxtest::settingsShown(p);
    }
    const std::string text = readAll(file);
    EXPECT_NE(text.find("Chip=KXR8857-V"), std::string::npos) << text;
    EXPECT_EQ(text.find("VCOBand"), std::string::npos) << text;
    EXPECT_EQ(text.find("VCOBias"), std::string::npos) << text;
    EXPECT_NE(text.find("Modulation=RC2FSK"), std::string::npos) << text;

    {
        // The path goes in as a command line, quoted so that a space in the temporary directory's
        // name does not split it.
        Program p("\"" + file + "\"", board_.get());
        EXPECT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();
        EXPECT_EQ(p.main().cmbModulation->currentIndex(), 5);
        EXPECT_EQ(p.main().cmbIFBW->currentText(), "13.5kHz");
        EXPECT_TRUE(p.main().optTx->isChecked());
        EXPECT_EQ(p.program.model().fields.value(F::R0Rx), 0u);
        kxtest::expectSameSettings(kxtest::settingsShown(p), saved);
    }
    {
        kxeval::testing::Harness<kxr8857app::Kxr8857Program> k("\"" + file + "\"", board_.get());
        ASSERT_EQ(k.messages.count(), 1u);
        EXPECT_EQ(k.messages.last().text, "Error: Import file is not for KXR8857 chip");
    }
    {
        kxeval::testing::Harness<kxr8857napp::Kxr8857nProgram> n("\"" + file + "\"", board_.get());
        ASSERT_EQ(n.messages.count(), 1u);
        EXPECT_EQ(n.messages.last().text, "Error: Import file is not for KXR8857 chip");
    }
    std::remove(file.c_str());
}

// What a file covers, changed from power-on in the program that opens it.
// Left out: the sync word (a file with sync detection off leaves it alone)
// and the PA level (at power-on its field, 46, and its scroll bar, 48, differ,
// and a file holds the bar's).
void otherwiseEverywhere(Program& p)
{
    kxr8857ui::Kxr8857Main& m = p.main();
    m.optTx->setChecked(true);
    m.cmbModulation->setCurrentIndex(1);
    m.txtDatarate->setText(QStringLiteral("2.4"));
    m.TxtFSKdev->setText(QStringLiteral("20"));
    m.cmbIcp->setCurrentIndex(3);
    m.cmbIFBW->setCurrentIndex(0);
    m.cmbDemod->setCurrentIndex(2);
    m.crystalmenu->trigger();
    synthform& s = p.forms.synth();
    // Off before the frequency is entered: 915 MHz doubled would pass the 960 MHz limit and the
    // change would be refused.
    s.lblVCOdiv2->setValue(false);
    s.txtVCOout1->setText(QStringLiteral("915"));
    s.CmdCalculate->click();
    s.Command1->click();
    kxeval::frmPowerdown& b = p.forms.bias();
    b.HScrPABias->setValue(7);
    b.cmbMixerLinearity->setCurrentIndex(1);
    // Raised by hand after the index change, as in pick, because setCurrentIndex alone does not
    // report a user's choice.
    emit b.cmbMixerLinearity->activated(1);
    kxtest::enterDialog(p, kxr8857::AfcSettings{true, 3, 2, "10"});
    kxtest::enterDialog(p, kxr8857::AgcSettings{1, "30", "60", 2, 1});
    kxtest::enterDialog(p, kxr8857::IfFilterSettings{"99", "90", "100"});
}

TEST_F(VSettings, SaveChangeLoadRestoresEverythingTheFileCovers)
{
    // Each case sets its own values, different from those otherwiseEverywhere enters, so a setting
    // that the load skipped would keep the wrong one. The charge pump entry, for example, is 2
    // here against 3 there.
    const kxtest::SettingsCase<Program> settings[] = {
        {"RC3FSK alpha 0.7 at 9.6 kbit/s, receive at 433.92 MHz divided",
         [](Program& p) {
             p.main().optRx->setChecked(true);
             p.main().cmbModulation->setCurrentIndex(6);
             p.main().Combo1->setCurrentIndex(1);
             p.main().TxtFSKdev->setText(QStringLiteral("3.5"));
             p.main().txtDatarate->setText(QStringLiteral("9.6"));
             synthform& s = openSynth(p);
             s.lblVCOdiv2->setValue(true);
             enter(s, "433.92");
             s.Command1->click();
         }},
        {"six-decimal crystal, transmit",
         [](Program& p) {
             p.main().optTx->setChecked(true);
             synthform& s = openSynth(p);
             // Six decimals in the crystal and the PFD show whether the file keeps them all; a
             // value cut to fewer digits would move the calculated channel.
             enter(s, "868", "19.681254", "19.681254");
             s.Command1->click();
         }},
        {"4FSK above 10 kHz, PA, charge pump, bias, 9 kHz, correlator",
         [](Program& p) {
             p.main().optRx->setChecked(true);
             p.main().cmbModulation->setCurrentIndex(3);
             p.main().TxtFSKdev->setText(QStringLiteral("10.81"));
             p.main().HScroll2->setValue(12);
             p.main().cmbIcp->setCurrentIndex(2);
             p.main().cmbIFBW->setCurrentIndex(0);
             p.main().cmbDemod->setCurrentIndex(1);
             p.forms.bias().HScrPABias->setValue(3);
             p.forms.bias().Command1->click();
         }},
        {"receiver loops and IF filter tones, receive",
         [](Program& p) {
             p.main().optRx->setChecked(true);
             kxtest::enterDialog(p, kxr8857::SyncSettings{2, "2DD4", 1, "1"});
             kxtest::enterDialog(p, kxr8857::AfcSettings{false, 11, 5, "2.5"});
             kxtest::enterDialog(p, kxr8857::AgcSettings{2, "12", "77", 1, 2});
             kxtest::enterDialog(p, kxr8857::IfFilterSettings{"120", "70", "110"});
         }},
    };
    const std::string file = path("round trip.txt");
    for (const auto& c : settings)
        kxtest::expectSaveChangeLoad(board_.get(), *sim_, file, c, otherwiseEverywhere);
    std::remove(file.c_str());
}

TEST_F(VSettings, EveryKeyComesBack)
{
    const kxtest::SettingsCase<Program> everything{
        "every key", [](Program& p) { kxtest::awayFromPowerOn(p, 0, "433.92"); }};
    // A load takes N and FRAC from the frequency, and the LNA mode not at
    // all; the VCO list has one entry, which a file without Lext picks too.
    kxtest::expectEveryKeyComesBack(board_.get(), path("every key.txt"), everything,
                                    {"File/path", "Tx/INT", "Tx/FRAC", "Rx/LNA_MODE", "VCO/Lext"});
}

// The file names the synthesizer's N and FRAC, the LNA mode and where it was
// saved, but a load takes N and FRAC from the frequency and the rest not at
// all; with sync detection off, the rest of the sync section is not read.
TEST_F(VSettings, KeysALoadDoesNotApply)
{
    const std::string file = path("unapplied.txt");
    kxtest::SettingsShown saved;
    std::string text;
    int n = 0, frac = 0;
    {
        Program p({}, board_.get());
        p.main().optRx->setChecked(true);
        synthform& s = openSynth(p);
        s.lblVCOdiv2->setValue(true);
        enter(s, "433.92");
        s.Command1->click();
        pickFile(p, file);
        p.main().mnuSaveSettings->trigger();
        ASSERT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();
        saved = kxtest::settingsShown(p);
        // Copied out because the program that holds them is gone by the time the edited files are
        // loaded.
        n = p.program.values().rawN;
        frac = p.program.values().rawFrac;
        text = readAll(file);
    }
    struct Case {
        std::string saved, edited;
    };
    const Case cases[] = {
        {"INT=" + std::to_string(n), "INT=" + std::to_string(n + 6)},
        {"FRAC=" + std::to_string(frac), "FRAC=" + std::to_string(frac + 1000)},
        {"LNA_MODE=0", "LNA_MODE=1"},
        {"path=" + file, "path=elsewhere.txt"},
        {"SyncWord=0x0\r\nWordlength=3\r\nNumErrors=0", "SyncWord=0x2DD4\r\nWordlength=1\r\nNumErrors=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edited);
        // Each case starts from the saved text, so a file differs from it in one place and a
        // failure points at that key.
        std::string edited = text;
        // The line ends on both sides make the match a whole line, so INT= can't be found in the
        // tail of a longer key.
        replace(edited, "\r\n" + c.saved + "\r\n", "\r\n" + c.edited + "\r\n");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the program opens it. Binary mode keeps the \r\n line ends as they are.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << edited;
        Program q({}, board_.get());
        pickFile(q, file);
        q.main().mnuOpen->trigger();
        EXPECT_EQ(q.messages.count(), 0u) << q.messages.last().text.toStdString();
        kxtest::expectSameSettings(kxtest::settingsShown(q), saved);
        EXPECT_EQ(q.program.values().rawN, n);
        EXPECT_EQ(q.program.values().rawFrac, frac);
    }
    std::remove(file.c_str());
}

TEST_F(VSettings, OtherChipsFilesChangeNothing)
{
    const std::string kxr8857File = path("kxr8857.txt");
    {
        kxeval::testing::Harness<kxr8857app::Kxr8857Program> k({}, board_.get());
        pickFile(k, kxr8857File);
        k.main().mnuSaveSettings->trigger();
        ASSERT_EQ(k.messages.count(), 0u);
    }
    std::string lower = readAll(kxr8857File);
    // The name in the file must match exactly, case included, so this chip's own name in small
    // letters is refused like another chip's file.
    replace(lower, "Chip=KXR8857", "Chip=kxr8857-v");
    const std::string lowerFile = path("lower.txt");
    std::ofstream(lowerFile, std::ios::binary) << lower;

    for (const std::string& file : {kxr8857File, lowerFile}) {
        SCOPED_TRACE(file);
        Program p({}, board_.get());
        // Moves the program off its power-on bandwidth, so a refused load that reset the settings
        // on its way would be noticed.
        p.main().cmbIFBW->setCurrentIndex(0);
        const kxr8857::Kxr8857Fields before = p.program.model().fields;
        pickFile(p, file);
        p.messages.clear();
        p.main().mnuOpen->trigger();
        ASSERT_EQ(p.messages.count(), 1u);
        EXPECT_EQ(p.messages.last().text, "Error: Import file is not for KXR8857-V chip");
        for (int reg = 0; reg <= 13; ++reg)
            EXPECT_EQ(p.program.model().fields.word(reg), before.word(reg)) << "R" << reg;
        EXPECT_EQ(p.main().cmbIFBW->currentIndex(), 0);
    }
    std::remove(kxr8857File.c_str());
    std::remove(lowerFile.c_str());
}

TEST_F(VSettings, ARefusedValueOnTheCommandLineLeavesTheProgramRunning)
{
    const std::string file = path("lext.txt");
    {
        Program p({}, board_.get());
        pickFile(p, file);
        p.main().mnuSaveSettings->trigger();
    }
    std::string text = readAll(file);
    // The VCO list has a single entry, so 1 is out of its range. The message must name the key by
    // section, and the program must come up with the VCO choice it started with.
    replace(text, "Lext=0", "Lext=1");
    std::ofstream(file, std::ios::binary) << text;
    Program p("\"" + file + "\"", board_.get());
    EXPECT_EQ(p.ended, 0);
    ASSERT_EQ(p.messages.count(), 1u);
    EXPECT_TRUE(p.messages.last().text.contains("VCO/Lext")) << p.messages.last().text.toStdString();
    EXPECT_EQ(p.main().cmbVCO->currentText(), "External VCO");
    std::remove(file.c_str());
}

}  // namespace
