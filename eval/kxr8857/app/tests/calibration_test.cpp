// The readback, IF filter calibration and image-rejection calibration windows,
// offscreen, against the simulated board's KXR8857 chip in this process.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "boardsim/sim_board.h"
#include "harness.h"
#include "kxr8857testing/transceiver_board.h"
#include "kx/forms/screenshot.h"
#include "kxevalui/sim_fixture.h"
#include "kxevalui/typing.h"
#include "kxr8857/ifcal.h"
#include "kxr8857/readback.h"
#include "kxeval/nvrmac_board.h"
#include "kxr8857ui/frmIFCal.h"
#include "kxr8857ui/frmIRcal.h"
#include "kxtrxui/frmReadback.h"

namespace {

using kxtest::Program;
using kxr8857::F;
using kxr8857ui::frmIFCal;
using kxr8857ui::frmIRcal;
using kxtrxui::frmReadback;

using kxtest::captionWord;
using kxtest::written;

// Fixture for tests that need the simulated chip to answer register reads. Its helpers go through
// the windows' own buttons and lists, so a test covers the path from click to chip and back.
class Chip : public kxtest::TransceiverBoard {
protected:
    void SetUp() override
    {
        TransceiverBoard::SetUp();
        sim_->setChipAnswers(true);
    }
    frmReadback& readback(Program& p)
    {
        p.main().cmdReadback->click();
        frmReadback* w = p.forms.windowAs<frmReadback>(QStringLiteral("frmReadback"));
        // EXPECT rather than ASSERT, because googletest's ASSERT macros work only in functions
        // that return void.
        EXPECT_NE(w, nullptr);
        return *w;
    }
    // Chooses a kind and reads it; returns the decoded line.
    QString read(frmReadback& w, int kind)
    {
        // The kind constants double as positions in the list, so the order of the list and the
        // constants must stay in step.
        w.cmbReadback->setCurrentIndex(kind);
        w.cmdReadback->click();
        return w.lblReadbackSpecificDisplay->text();
    }
};

// ---------------------------------------------------------------- readback

TEST_F(Chip, TransmitWithTheAdcOnReadsTheChipsDefaults)
{
    Program p({}, board_.get());
    p.main().optTx->setChecked(true);
    connect(p);  // R0 reaches the board without its Rx bit
    frmReadback& w = readback(p);
    EXPECT_TRUE(w.Tog_ADC_Enable->isEnabled());
    EXPECT_TRUE(w.ADC_Status->isEnabled());
    EXPECT_EQ(read(w, kxr8857::Battery), "Vdd is 0.000 Volts") << "the ADC is still off";
    // Switching the toggle is enough to write R8 to the chip; no update button is pressed before
    // bit 8 is checked.
    w.Tog_ADC_Enable->setValue(true);
    EXPECT_TRUE(sim_->chipRegister(8) & (1u << 8));
    // Code 0 decoded to 0.000 V above and code 63 decodes to 2.986 V here, about 47.4 mV per code.
    EXPECT_EQ(read(w, kxr8857::Battery), "Vdd is 2.986 Volts");
    EXPECT_EQ(w.lblReadbackDisplay->text(), "63");
    EXPECT_EQ(read(w, kxr8857::ExternalPin), "ADC Value is 0.998 Volts");
    EXPECT_EQ(read(w, kxr8857::Silicon), "Silicon Code is 2010h");
    EXPECT_EQ(read(w, kxr8857::Temperature), QString::fromUtf8("Temperature is 29 \u00B0C"));
    EXPECT_EQ(read(w, kxr8857::FrequencyError), "IF frequency is -0.002 kHz");
    EXPECT_EQ(read(w, kxr8857::FilterCal), "");
    EXPECT_EQ(w.lblReadbackDisplay->text(), "0") << "no calibration has run";
    EXPECT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();
}

TEST_F(Chip, ReceiveReadsRssiAndKeepsTheGainLabelsForOtherKinds)
{
    Program p({}, board_.get());
    connect(p);
    kxr8857ui::Kxr8857Main& m = p.main();
    // setChecked on a button that is already checked emits no signal, so going through Tx makes
    // the choice of Rx a real change.
    m.optTx->setChecked(true);
    m.optRx->setChecked(true);
    m.Toggle1->setValue(false);  // an R8 write: receive forces the ADC on
    EXPECT_TRUE(sim_->chipRegister(8) & (1u << 8));
    frmReadback& w = readback(p);
    // In receive the program controls the ADC itself, so the window's toggle and status are
    // disabled, unlike in the transmit test.
    EXPECT_FALSE(w.Tog_ADC_Enable->isEnabled());
    EXPECT_FALSE(w.ADC_Status->isEnabled());
    EXPECT_EQ(read(w, kxr8857::Rssi), "RSSI Level is -100.0 dBm");
    // 1340 is 10 * 128 + 60. The low seven bits give the ADC level of 60 that the model keeps; the
    // bits above them, binary 1010, carry the gain settings.
    EXPECT_EQ(w.lblReadbackDisplay->text(), "1340");
    EXPECT_EQ(p.program.model().readbackWord, 60u) << "v And 127 is stored back";
    EXPECT_EQ(w.Label2->text(), "LNA gain = High");
    EXPECT_EQ(w.Label3->text(), "Filter gain = High");
    EXPECT_EQ(w.Label4->text(), "ADC level = 60");
    kx::forms::screenshotIfRequested(w, QStringLiteral("frmReadback"));
    EXPECT_EQ(read(w, kxr8857::Battery), "Vdd is 0.000 Volts") << "no battery reading while receiving";
    // No temperature reading while receiving either: 0 decodes far off.
    EXPECT_EQ(read(w, kxr8857::Temperature), QString::fromUtf8("Temperature is 597 \u00B0C"));
    // The battery and temperature reads in between must leave the labels of the RSSI read alone.
    EXPECT_EQ(w.Label2->text(), "LNA gain = High");
    EXPECT_EQ(w.Label4->text(), "ADC level = 60");
    // The R7 fields stay as chosen after the window goes.
    w.Command2->click();
    Program::settle();
    // Temperature was the last kind read, so its ADC source, 2, is the one that stays selected.
    EXPECT_EQ(p.program.model().fields.value(F::R7AdcSelect), 2u);
    EXPECT_EQ(p.program.model().fields.value(F::R7ReadbackEnable), 1u);
    EXPECT_EQ(p.program.readbackType(), kxr8857::Temperature);
}

TEST_F(Chip, NoLinkShowsNoValueAndSaysWhy)
{
    Program p({}, board_.get());
    p.main().optTx->setChecked(true);
    frmReadback& w = readback(p);
    w.Tog_ADC_Enable->setValue(true);
    for (int kind : {kxr8857::Rssi, kxr8857::Silicon}) {
        // A failed read must clear the raw value as well as explain itself, or an old number could
        // pass for a new one.
        EXPECT_EQ(read(w, kind), kxr8857::kReadbackNotReached);
        EXPECT_EQ(w.lblReadbackDisplay->text(), "");
    }
    EXPECT_EQ(w.Label2->text(), "");
    // Neither the toggle nor the reads may touch the board while there is no link.
    EXPECT_TRUE(sim_->calls().empty());

    // The reason shows whole, on lines of its own below the value's caption.
    QCoreApplication::sendPostedEvents();
    // The flush just above delivers the pending layout requests; without it the sizes below could
    // still be those of the earlier, shorter text.
    QLabel* reason = w.lblReadbackSpecificDisplay;
    // The label wraps, so its needed height depends on its width: the text shows whole if the
    // label is at least as tall as heightForWidth asks at its present width.
    EXPECT_GE(reason->height(), reason->heightForWidth(reason->width()));
    EXPECT_GE(reason->width(), reason->minimumSizeHint().width());
    for (QLabel* other : w.findChildren<QLabel*>()) {
        // Hidden or empty labels are skipped, since an overlap with them covers no text.
        if (other != reason && other->isVisible() && !other->text().isEmpty()) {
            EXPECT_FALSE(other->geometry().intersects(reason->geometry())) << other->text().toStdString();
        }
    }
}

TEST_F(Chip, ReadbackAsksForAKindFirst)
{
    Program p({}, board_.get());
    connect(p);
    // Connecting makes calls of its own; clearing them lets the empty list below prove that the
    // refused read made none.
    sim_->clearCalls();
    frmReadback& w = readback(p);
    w.cmdReadback->click();
    ASSERT_EQ(p.messages.count(), 1u);
    EXPECT_EQ(p.messages.last().text, kxr8857::kChooseReadbackKind);
    EXPECT_TRUE(sim_->calls().empty());
    EXPECT_EQ(w.lblReadbackDisplay->text(), "");
    // Chosen once, the kind outlives the window.
    w.cmbReadback->setCurrentIndex(kxr8857::Silicon);
    w.Command2->click();
    Program::settle();
    frmReadback& again = readback(p);
    // The new window shows no choice, yet the read below returns the silicon code: the program
    // kept the kind from the index change alone, as the first window closed without reading it.
    EXPECT_EQ(again.cmbReadback->currentIndex(), -1);
    again.cmdReadback->click();
    EXPECT_EQ(again.lblReadbackSpecificDisplay->text(), "Silicon Code is 2010h");
}

TEST(Readback, ThreeOpenersShowTheReadbackWindow)
{
    using M = kxr8857ui::Kxr8857Main;
    const std::pair<const char*, std::function<void(M&)>> openers[] = {
        {"cmdReadback", [](M& m) { m.cmdReadback->click(); }},
        {"mnuReadback", [](M& m) { m.mnuReadback->trigger(); }},
        {"mnuSync", [](M& m) { m.mnuSync->trigger(); }},
    };
    for (const auto& [name, open] : openers) {
        SCOPED_TRACE(name);
        // A new Program for each opener, so a window left open by one cannot satisfy the check for
        // the next.
        Program p;
        open(p.main());
        frmReadback* w = p.forms.windowAs<frmReadback>(QStringLiteral("frmReadback"));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), "KXR8857 Readback");
        EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(w->cmbReadback->currentIndex(), -1);
        EXPECT_EQ(w->cmbReadback->count(), kxr8857::kReadbackKinds);
    }
}

// ---------------------------------------------------------------- IF filter calibration

TEST_F(Chip, IfCalibrationsReachTheChip)
{
    // Runs the calibrations in order: calculate, a refused fine calibration, coarse, then the
    // workaround, whose register writes are checked one by one. Last, the readback window must
    // show the result.
    Program p({}, board_.get());
    connect(p);
    kxr8857ui::Kxr8857Main& m = p.main();
    m.optTx->setChecked(true);
    m.Command10->click();
    frmIFCal* w = p.forms.windowAs<frmIFCal>(QStringLiteral("frmIFCal"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "IF Filter Calibration");
    w->Command4->click();
    EXPECT_EQ(w->Text1->text(), "40");
    EXPECT_EQ(w->Text2->text(), "75");
    EXPECT_EQ(w->Text3->text(), "150");
    EXPECT_EQ(w->Label8->text(), "0.4");
    EXPECT_EQ(w->Label10->text(), "4");
    // The tones are the 19.68 MHz crystal divided by twice the box value: 19680 / (2 * 75) = 131.2
    // kHz for the upper and 19680 / (2 * 150) = 65.6 kHz for the lower.
    EXPECT_EQ(w->Label13->text(), "131.2");
    EXPECT_EQ(w->Label14->text(), "65.6");

    sim_->clearCalls();
    // With these default tone dividers the fine calibration stops at a message: no register is
    // written and the caption stays as it was.
    w->Command1->click();
    ASSERT_EQ(p.messages.count(), 1u);
    EXPECT_EQ(p.messages.last().text, kxr8857::kFineCalAnomaly);
    EXPECT_TRUE(sim_->calls().empty());
    EXPECT_EQ(m.Command10->text(), "No Cal");

    w->Command3->click();
    EXPECT_EQ(m.Command10->text(), "Coarse");
    EXPECT_EQ(w->scrollIFadjust->value(), 31);
    // The coarse result is 20; the fine one read back at the end is 21, which shows that the later
    // calibration replaced it.
    EXPECT_EQ(sim_->filterCalResult(), 20u);

    sim_->clearCalls();
    // Taken before the click, because the workaround changes R4 for a while and must put back
    // exactly this word.
    const std::uint32_t r4 = captionWord(p, 4);
    w->Command6->click();
    const std::vector<std::uint32_t> words = written(*sim_);
    // The low four bits of each word are the register address, so the sequence is R15, R4, R9, R6,
    // R5, R9, R15, R4. R4 and R9 appear twice: first with temporary values, then with their own.
    ASSERT_EQ(words.size(), 8u);
    EXPECT_EQ(words[0], 0xCB00000Fu);
    // The mask clears bits 30 and 31 and the shift sets bit 30, so the two-bit bandwidth field
    // becomes 1 while the rest of R4 is unchanged.
    EXPECT_EQ(words[1], (r4 & 0x3FFFFFFFu) | 1u << 30) << "R4 at 18 kHz";
    EXPECT_EQ(words[2], 0x00040009u);
    EXPECT_EQ(words[3] & 15u, 6u);
    EXPECT_EQ(words[4] & 15u, 5u);
    EXPECT_EQ(words[5], captionWord(p, 9));
    EXPECT_EQ(words[6] & 15u, 15u);
    EXPECT_EQ(words[7], r4);
    EXPECT_EQ(sim_->chipRegister(4), r4);
    // R4 went out again with its own value, so its caption must not be marked as waiting for an
    // update.
    EXPECT_FALSE(m.lblDEMODhex->isPending());
    EXPECT_EQ(m.Command10->text(), "Fine Cal workaround");
    EXPECT_EQ(m.Command10->font().pointSize(), 7);
    // The workaround brings the tones closer together: 19680 / (2 * 86) = 114.4 kHz and 19680 / (2
    // * 117) = 84.1 kHz, against 131.2 and 65.6 before.
    EXPECT_EQ(w->Text2->text(), "86");
    EXPECT_EQ(w->Text3->text(), "117");
    EXPECT_EQ(std::count(p.log.begin(), p.log.end(), "pause 1"), 1);
    kx::forms::screenshotIfRequested(*w, QStringLiteral("frmIFCal"));

    // The readback window reads the fine calibration's result.
    w->Command2->click();
    Program::settle();
    frmReadback& rb = readback(p);
    // The decoded line is ignored, as this kind has none; the result is in the raw value.
    read(rb, kxr8857::FilterCal);
    EXPECT_EQ(rb.lblReadbackDisplay->text(), "21");
    // Still the one message from the refused fine calibration, so none of the later steps
    // complained.
    EXPECT_EQ(p.messages.count(), 1u);
}

TEST_F(Chip, IfCalBoxesRefuseWhatTheirFieldsCannotHold)
{
    Program p;
    p.main().Command10->click();
    frmIFCal* w = p.forms.windowAs<frmIFCal>(QStringLiteral("frmIFCal"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Text1->text(), "40") << "loaded from the fields";
    EXPECT_EQ(w->Text3->text(), "150") << "the synthesizer's dividers for 19.68 MHz";
    EXPECT_EQ(w->Label18->text(), "=  0kHz");
    const std::uint32_t r6 = p.program.model().fields.word(6);
    const QString label8 = w->Label8->text();
    struct Case {
        QLineEdit* frmIFCal::*box;
        const char* text;
        const char* message;
    };
    // A dwell of 200 is already too large, while the tone boxes are tried with 256, the first
    // value that needs nine bits. A negative number and plain letters give the same message as a
    // value out of range.
    const Case cases[] = {{&frmIFCal::Text1, "200", kxr8857::kDwellOutOfLimits},
                          {&frmIFCal::Text2, "256", kxr8857::kUpperOutOfLimits},
                          {&frmIFCal::Text3, "-1", kxr8857::kLowerOutOfLimits},
                          {&frmIFCal::Text3, "ab", kxr8857::kLowerOutOfLimits}};
    for (const Case& c : cases) {
        QLineEdit* box = w->*c.box;
        // Read before typing, because this is the text the box must return to when it is left.
        const QString inEffect = box->text();
        box->setText(QString::fromLatin1(c.text));
        // The reason marks the box while it is typed in; leaving says it.
        EXPECT_EQ(p.messages.count(), 0u) << c.text;
        EXPECT_EQ(box->toolTip().toStdString(), c.message) << c.text;
        EXPECT_EQ(p.program.model().fields.word(6), r6) << c.text;
        kxeval::testing::leaveBox(box);
        EXPECT_EQ(box->text(), inEffect) << c.text;
        ASSERT_EQ(p.messages.count(), 1u) << c.text;
        // The message is searched rather than compared, since it also names the box and quotes the
        // refused entry.
        EXPECT_NE(p.messages.last().text.indexOf(QString::fromLatin1(c.message)), -1) << c.text;
        // Cleared so that the next case can again expect no message while typing and exactly one
        // on leaving.
        p.messages.clear();
    }
    EXPECT_EQ(w->Label8->text(), label8);
    // Fine Cal after a refused entry programs the values in effect, which the boxes show.
    w->Text3->setText(QStringLiteral("117"));
    // 117 is accepted and 300 is refused, so the click must program the new lower tone together
    // with the old dwell of 40.
    w->Text1->setText(QStringLiteral("300"));
    w->Command1->click();
    EXPECT_EQ(w->Text1->text(), "40");
    ASSERT_GE(p.messages.count(), 1u);
    // The first record is checked, not the last, because the calibration may add messages of its
    // own after the refusal.
    EXPECT_NE(p.messages.records().front().message.text.indexOf("IF Cal Dwell Time: \"300\" was not taken."), -1);
    EXPECT_EQ(p.program.model().fields.value(F::R6DwellTime), 40u);
    EXPECT_EQ(p.program.model().fields.value(F::R6LowerTone), 117u);
    w->Text2->setText(QStringLiteral("0"));
    // A divider of 0 has no tone frequency, so the label goes blank instead of showing a division
    // by zero.
    EXPECT_EQ(w->Label13->text(), "");
    w->scrollIFadjust->setValue(0);
    // Position 0 lies 31 steps below no shift, and 31 * 0.3 kHz = 9.3 kHz. The field therefore
    // holds 31, the distance, and not the bar's own position.
    EXPECT_EQ(w->Label18->text(), "= -9.3kHz");
    EXPECT_EQ(p.program.model().fields.value(F::R5IfFilterAdjust), 31u);
}

TEST_F(Chip, ToneBoxesSendWhatTheyShow)
{
    // Typed key by key, then R6's Update: "300" leaves 30 in effect, "1e40" 1.
    struct Case {
        // A pointer to member, because each case opens its own window and the box does not exist
        // yet when the table is built.
        QLineEdit* frmIFCal::*box;
        F field;
        const char* typed;
        std::uint32_t inEffect;
    };
    // Each key is judged as it arrives. For "300", 3 and then 30 are taken and 300 is too large,
    // so 30 stays. For "1e40", 1 is taken and none of the longer texts is, so 1 stays.
    const Case cases[] = {{&frmIFCal::Text2, F::R6UpperTone, "300", 30},
                          {&frmIFCal::Text1, F::R6DwellTime, "1e40", 1},
                          {&frmIFCal::Text2, F::R6UpperTone, "1e40", 1},
                          {&frmIFCal::Text3, F::R6LowerTone, "1e40", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Program p({}, board_.get());
        connect(p);
        p.main().Command10->click();
        frmIFCal* w = p.forms.windowAs<frmIFCal>(QStringLiteral("frmIFCal"));
        ASSERT_NE(w, nullptr);
        QLineEdit* box = w->*c.box;
        // Emptied first, so that the keys do not add to the value the window loaded.
        kxeval::testing::emptyBox(box);
        kxeval::testing::typeInto(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(p.messages.count(), 0u);
        // Update is pressed with the refused text still in the box; the box must fall back to the
        // value in effect, so that what is sent and what is shown agree.
        p.main().updateButton(6)->click();
        EXPECT_EQ(box->text().toStdString(), std::to_string(c.inEffect));
        EXPECT_EQ(p.program.model().fields.value(c.field), c.inEffect);
        ASSERT_FALSE(written(*sim_).empty());
        // The word on the wire must match both the caption and the model, which rules out a
        // caption that is right beside a register that is not.
        EXPECT_EQ(written(*sim_).back(), captionWord(p, 6));
        EXPECT_EQ(written(*sim_).back(), p.program.model().fields.word(6));
    }
}

TEST_F(Chip, CalibrationWithoutTheLinkKeepsItsCaption)
{
    Program p({}, board_.get());
    p.main().Command10->click();
    frmIFCal* w = p.forms.windowAs<frmIFCal>(QStringLiteral("frmIFCal"));
    ASSERT_NE(w, nullptr);
    for (QPushButton* b : {w->Command3, w->Command5, w->Command6}) {
        b->click();
        // The caption tells which calibration has run, so a failed one must not change it.
        EXPECT_EQ(p.main().Command10->text(), "No Cal");
        EXPECT_NE(p.messages.last().text.indexOf("did not reach the board"), -1) << p.messages.last().text.toStdString();
    }
    // The workaround sets the bandwidth field to 1 while it runs; it must return to 2 even when
    // the writes fail.
    EXPECT_EQ(p.program.model().fields.value(F::R4IfBandwidth), 2u) << "the workaround gave R4 its bandwidth back";
}

// ---------------------------------------------------------------- image-rejection calibration

class IrChip : public Chip {
protected:
    // Connected, the ADC on through the readback window (in Tx, as a user
    // would), then receive.
    void prepare(Program& p)
    {
        connect(p);
        // The ADC toggle is disabled in receive, so it has to be switched on while still in Tx;
        // the change to receive comes after.
        p.main().optTx->setChecked(true);
        frmReadback& w = readback(p);
        w.Tog_ADC_Enable->setValue(true);
        w.Command2->click();
        Program::settle();
        p.main().optRx->setChecked(true);
        p.main().ShowIRcal();
        ir = p.forms.windowAs<frmIRcal>(QStringLiteral("frmIRcal"));
        ASSERT_NE(ir, nullptr);
    }
    // The argument is a position in the list, not the divider: position 2 chooses a divider of 3.
    void updateRf(int divider)
    {
        ir->cmbCalsrc->setCurrentIndex(0);
        ir->Check1->setChecked(true);
        ir->Combo1->setCurrentIndex(divider);
        ir->Command1->click();
    }
    // The entries are passed as text, so a test can also hand over what is not a number. The
    // defaults suit a search on the noise-free chip.
    void start(const char* gain, const char* phase, const char* iter = "100", const char* subopt = "5")
    {
        ir->txtGainInit->setText(QString::fromLatin1(gain));
        ir->txtPhaseInit->setText(QString::fromLatin1(phase));
        ir->txtIter->setText(QString::fromLatin1(iter));
        ir->txtSubopt->setText(QString::fromLatin1(subopt));
        ir->cmdStartCal->click();
    }
    // Set by prepare(), which has to run before updateRf() or start().
    frmIRcal* ir = nullptr;
};

TEST_F(IrChip, UpdateRfThenTheSearchFindsTheOptimum)
{
    Program p({}, board_.get());
    prepare(p);
    EXPECT_EQ(ir->windowTitle(), "IR Calibration");
    // The box still holds its placeholder text; the tests use it as the sign that no search has
    // written a result.
    EXPECT_EQ(ir->txtGainInit->text(), "Text1");
    updateRf(2);
    // 19.68 MHz / 3 = 6.56 MHz, and its 133rd harmonic, 133 * 6.56 = 872.48 MHz, is the second
    // value. The third lies 0.2 MHz below that.
    EXPECT_EQ(ir->Text1->text(), "6.5600 MHz");
    EXPECT_EQ(ir->Text2->text(), "872.480000 MHz");
    EXPECT_EQ(ir->Text3->text(), "872.280000 MHz");
    // Bits 28 and 29 of R6 hold the divider itself, 3, and not the list position 2.
    EXPECT_EQ((sim_->chipRegister(6) >> 28) & 3u, 3u);
    EXPECT_EQ(sim_->chipRegister(9), 0x00040009u);
    EXPECT_EQ(sim_->chipRegister(0), captionWord(p, 0));

    start("0", "0");
    EXPECT_EQ(ir->txtGainbest->text(), "5");
    EXPECT_EQ(ir->txtPhasebest->text(), "-3");
    EXPECT_EQ(ir->txtRSSIbest->text(), "-75");
    EXPECT_EQ(ir->txtAttempts->text(), "Text1") << "never written";
    // The search puts its result in the model but leaves R5 pending; the update button further
    // down sends it.
    EXPECT_TRUE(p.pending(5));
    const auto& f = p.program.model().fields;
    // R5 stores sign and magnitude apart: a gain of 5 is magnitude 5 with sign 0, a phase of -3 is
    // magnitude 3 with sign 1.
    EXPECT_EQ(f.value(F::R5IrGainMagnitude), 5u);
    EXPECT_EQ(f.value(F::R5IrGainSign), 0u);
    EXPECT_EQ(f.value(F::R5IrPhaseMagnitude), 3u);
    EXPECT_EQ(f.value(F::R5IrPhaseSign), 1u);
    kx::forms::screenshotIfRequested(*ir, QStringLiteral("frmIRcal"));

    p.main().updateButton(5)->click();
    EXPECT_FALSE(p.pending(5));
    EXPECT_EQ(sim_->chipRegister(5), captionWord(p, 5));
    frmReadback& w = readback(p);
    // Once R5 is sent, an ordinary readback must give the same level the search reported as its
    // best.
    EXPECT_EQ(read(w, kxr8857::Rssi), "RSSI Level is -75.0 dBm");
    EXPECT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();
}

TEST_F(IrChip, SearchFollowsAMovedOptimumThroughNoise)
{
    boardsim::ChipQuantities q;
    q.imageGainOptimum = -6;
    q.imagePhaseOptimum = 4;
    q.noiseDb = 0.1;
    // A fixed seed makes the noise the same in each run, so the outcome can be repeated.
    q.noiseSeed = 3;
    sim_->setChipQuantities(q);
    Program p({}, board_.get());
    prepare(p);
    updateRf(2);
    start("0", "0", "200", "6");
    const int gain = ir->txtGainbest->text().toInt();
    const int phase = ir->txtPhasebest->text().toInt();
    // The two errors are added, so one step off in one setting passes: -5, 4 gives 1. One step off
    // in both fails: -5, 5 gives 2.
    EXPECT_LE(std::abs(gain + 6) + std::abs(phase - 4), 1) << gain << ", " << phase;
}

TEST_F(IrChip, RefusedEntriesDoNothing)
{
    Program p({}, board_.get());
    prepare(p);
    sim_->clearCalls();
    ir->Check1->setChecked(true);
    ir->cmbCalsrc->setCurrentIndex(0);
    ir->Command1->click();  // override with no divider
    EXPECT_EQ(p.messages.count(), 1u);
    EXPECT_TRUE(sim_->calls().empty());
    // Each of these three starts has one bad entry: the gain, the iteration count, then the last
    // box. With the override above that makes four messages.
    start("31", "0");
    start("0", "0", "0");
    start("0", "0", "10", "x");
    EXPECT_EQ(p.messages.count(), 4u);
    EXPECT_TRUE(sim_->calls().empty());
    EXPECT_EQ(ir->txtGainbest->text(), "Text1");
}

// A board that drops the link after a number of calls.
class DroppingBoard final : public kxeval::IBoard {
public:
    // Both references are kept, so the board and the simulator must outlive this wrapper.
    DroppingBoard(kxeval::IBoard& inner, boardsim::SimBoard& sim) : inner_(inner), sim_(sim) {}
    bool writeRegister(std::uint32_t w) override { return tick() && inner_.writeRegister(w); }
    kxeval::ReadResult readRegister(std::uint32_t r) override
    {
        if (!tick())
            return {};
        return inner_.readRegister(r);
    }
    void chipSelect(bool on) override { inner_.chipSelect(on); }
    bool openLink() override { return inner_.openLink(); }
    void initialiseTarget() override { inner_.initialiseTarget(); }
    void closeLink() override { inner_.closeLink(); }
    // -1 means that no countdown is running and calls pass without limit.
    int callsLeft = -1;

private:
    // Counts register reads and writes; the other calls are not counted. With callsLeft at 2, two
    // calls go through, and the third finds 0, cuts the link and is still passed on, so the
    // failure comes from the inner board. Going back to -1 makes the cut happen once.
    bool tick()
    {
        if (callsLeft == 0) {
            sim_.disconnect();
            callsLeft = -1;
        } else if (callsLeft > 0) {
            --callsLeft;
        }
        return true;
    }
    kxeval::IBoard& inner_;
    boardsim::SimBoard& sim_;
};

// Last in the file: a transport error stays posted while QvUsbComms is loaded.
using IrChipLinkDrop = IrChip;

// The alias gives this test a suite name of its own with the same fixture; googletest runs suites
// in the order they are first defined unless told to shuffle.
TEST_F(IrChipLinkDrop, LinkDroppedMidSearchLeavesR5AsBefore)
{
    // Declared before the Program, which keeps its address, so that it is destroyed after it.
    DroppingBoard dropping(*board_, *sim_);
    Program p({}, &dropping);
    prepare(p);
    updateRf(2);
    const std::uint32_t r5 = p.program.model().fields.word(5);
    // Set after the preparation, so the 13 calls that still succeed all belong to the search; the
    // 14th meets the dropped link.
    dropping.callsLeft = 13;
    start("0", "0");
    // The search tries other gain and phase settings as it goes; when it is cut short, the model's
    // R5 must read as it did before the start.
    EXPECT_EQ(p.program.model().fields.word(5), r5);
    ASSERT_GE(p.messages.count(), 1u);
    EXPECT_NE(p.messages.last().text.indexOf("search stopped"), -1) << p.messages.last().text.toStdString();
    EXPECT_EQ(ir->txtGainbest->text(), "Text1");
}

}  // namespace
