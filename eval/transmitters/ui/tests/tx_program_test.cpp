// The transmitter programs offscreen, on the simulated parallel port with its
// chip: the frame, the front panel and the dialogs, for the three builds.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "kx/forms/screenshot.h"
#include "kx/forms/selector.h"
#include "kxevalui/aboutform.h"
#include "kxevalui/conversionform.h"
#include "kxevalui/frmClockOut.h"
#include "kxevalui/harness.h"
#include "kxevalui/muxform.h"
#include "kxevalui/sim_fixture.h"
#include "kxevalui/typing.h"
#include "kxtx/tx_calc.h"
#include "kxtxui/Main.h"
#include "kxtxui/TransmitterProgram.h"
#include "kxtxui/Windows.h"

namespace {

using kx::parport::Access;
using kx::parport::ChipWord;
using kxtx::TxField;
using kxtxui::Main;

// One build on the simulated port: the port bus first, then the board on it,
// then the program (whose start-up claims the port).
template <class P>
struct TxRun {
    // prepare runs while port is being initialised, so the refusal and the system version are in
    // place before h builds the program, whose start-up already claims the port. Setting either
    // one in a test body would come too late for that first claim.
    explicit TxRun(bool refuseClaims = false, std::optional<std::int16_t> os = std::nullopt)
        : sim(kxeval::testing::testLogPath("tx")), port(prepare(sim, refuseClaims, os))
    {
    }
    // Works by side effect: it sets up the bus and the system version, then hands back the board's
    // protocol as the value port is constructed from. With no os given, the system version is left
    // alone.
    static kx::parport::SerialProtocol prepare(kxeval::testing::SimulatedPortBus& s, bool refuse,
                                               std::optional<std::int16_t> os)
    {
        s.bus().refuseClaims(refuse);
        if (os)
            kx::parport::injectOSVersion(os);
        return kx::parport::kTransmitterBoard;
    }

    Main& m() { return h.program.panel(); }
    P& p() { return h.program; }
    template <class W>
    W& window(const char* name)
    {
        W* w = h.forms.template windowAs<W>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return *w;
    }
    // The default base 0x378 is the port the program claims at start as LPT1. A test that moves to
    // LPT2 passes 0x278 instead.
    kx::parport::SimulatedChip& chip(std::uint16_t base = 0x378) { return sim.chip(base); }
    std::vector<std::uint32_t> words(std::uint16_t base = 0x378)
    {
        std::vector<std::uint32_t> out;
        for (const ChipWord& w : chip(base).words())
            out.push_back(w.value);
        return out;
    }
    // Index 0 to 3 is the register number, which is also the low two bits of each word: 0x102000
    // ends in 0, 0x0BA37D in 1, 0x0067F2 in 2 and 0x0020CF in 3.
    std::vector<std::string> labels()
    {
        std::vector<std::string> out;
        for (int reg = 0; reg < 4; ++reg)
            out.push_back(m().hexLabel(reg)->text().toStdString());
        return out;
    }
    std::vector<std::string> messageTexts()
    {
        std::vector<std::string> out;
        for (const QString& t : h.messages.texts())
            out.push_back(t.toStdString());
        return out;
    }

    // These three members must stay in this order. Members are initialised as declared and
    // destroyed in reverse, so the program goes first and the bus it talks to goes last.
    kxeval::testing::SimulatedPortBus sim;
    kxeval::ParallelPortBoard port;
    kxeval::testing::Harness<P> h{{}, &port};
};

// ---------------------------------------------------------------- per build

struct Expect {
    // Listed in register order R, N, modulation, function, which is also the order Update All
    // sends them in. The labels hold the same words without leading zeros, so 0x0067F2 pairs with
    // "67F2h".
    std::vector<std::uint32_t> words;
    std::vector<std::string> labels;
    const char* deviation;  // 60 kHz entered
    const char* power;      // the FSK power label after its handler ran
};

// Declared without a body, so a program type added to Builds without its own specialisation fails
// to compile rather than running with no expectations.
template <class P>
struct Build;
template <>
struct Build<kxtxui::Kxr8873Program> {
    static Expect expect()
    {
        // The modulation word 0x0067F2 splits into deviation 12 from bit 11 up, coarse level 3 at
        // bits 9 and 10, and fine level 31 at bits 4 to 8. One deviation step is 57.6 / 12 = 4.8
        // kHz, so an entry of 60 is 12.5 steps and comes back as 12 steps, 57.600.
        return {{0x102000, 0x0BA37D, 0x0067F2, 0x0020CF},
                {"102000h", "BA37Dh", "67F2h", "20CFh"}, "57.600", "11.688dBm"};
    }
};
template <>
struct Build<kxtxui::Kxr8877Eb1Program> {
    static Expect expect()
    {
        // In 0x81BD92 the coarse level is 2 and the fine level 25, which is where 1.813dBm comes
        // from. The function word is the same for the three builds.
        return {{0x10A000, 0x311235, 0x81BD92, 0x0020CF},
                {"10A000h", "311235h", "81BD92h", "20CFh"}, "60.480", "1.813dBm"};
    }
};
template <>
struct Build<kxtxui::Kxr8877Eb2Program> {
    static Expect expect()
    {
        return {{0x102000, 0x5B1999, 0x01EF72, 0x0020CF},
                {"102000h", "5B1999h", "1EF72h", "20CFh"}, "59.570", "9.188dBm"};
    }
};

// The fixture is empty on purpose: each test makes its own TxRun, so no port, claim or field value
// carries over from one test to the next.
template <class P>
class EachBuild : public ::testing::Test {};
using Builds = ::testing::Types<kxtxui::Kxr8873Program, kxtxui::Kxr8877Eb1Program, kxtxui::Kxr8877Eb2Program>;
TYPED_TEST_SUITE(EachBuild, Builds);

TYPED_TEST(EachBuild, ClaimsAtStartAndUpdateAllSendsRNModFunction)
{
    TxRun<TypeParam> r;
    const Expect e = Build<TypeParam>::expect();
    // rfind with position 0 can match only at the very start, so this demands that the claim is
    // the first thing in the log, not just somewhere in it.
    EXPECT_EQ(r.sim.log().rfind("claim 0x0378", 0), 0u) << r.sim.log();
    EXPECT_TRUE(r.chip().words().empty());
    // Before any write each label shows its power-on word.
    EXPECT_EQ(r.labels(), e.labels);

    r.m().cmdUpdateAll->click();
    EXPECT_EQ(r.words(), e.words);
    EXPECT_EQ(r.labels(), e.labels);
    EXPECT_TRUE(r.chip().errors().empty());
    // The log carries the chip's words in the order they were latched.
    const std::string log = r.sim.log();
    // Each search starts at the previous hit, so a word logged before its predecessor is not
    // found. This relies on the four words being different, because a repeated word would match
    // the same line again.
    std::size_t at = 0;
    for (std::uint32_t w : e.words) {
        char line[32];
        std::snprintf(line, sizeof line, "word 24 0x%06X", w);
        at = log.find(line, at);
        // Stops the test here, since npos would otherwise become the start of the next search and
        // make the remaining words fail as well.
        ASSERT_NE(at, std::string::npos) << line;
    }
    EXPECT_TRUE(r.messageTexts().empty());
}

// The synthesizer window sends N before R, the reverse of Update All. The words equal the power-on
// ones because the entries the window opens with compute to the same dividers.
TYPED_TEST(EachBuild, LoadNowWithThePowerOnEntriesSendsNThenR)
{
    TxRun<TypeParam> r;
    const Expect e = Build<TypeParam>::expect();
    r.m().crystalmenu->trigger();
    auto& s = r.template window<kxtxui::synthform>("synthform");
    s.cmdloadnow->click();
    EXPECT_EQ(r.words(), (std::vector<std::uint32_t>{e.words[1], e.words[0]}));
    EXPECT_TRUE(r.messageTexts().empty());
    EXPECT_EQ(r.m().hexLabel(1)->text().toStdString(), e.labels[1]);
}

TYPED_TEST(EachBuild, DeviationAndPowerLabelsFromTheirHandlers)
{
    TxRun<TypeParam> r;
    const Expect e = Build<TypeParam>::expect();
    r.m().TxtFSKdev->setText(QStringLiteral("60"));
    // QLineEdit emits editingFinished on Return or loss of focus, not on setText, so the handler
    // has to be triggered by hand.
    emit r.m().TxtFSKdev->editingFinished();
    EXPECT_EQ(r.m().Lblfskdev->text().toStdString(), e.deviation);
    const int fine = r.m().HScroll2->value();
    // A scroll bar emits valueChanged only when its value really changes. Moving one step down and
    // back runs the power handler while leaving the level as it was; this needs a starting level
    // above the bar's minimum.
    r.m().HScroll2->setValue(fine - 1);
    r.m().HScroll2->setValue(fine);
    EXPECT_EQ(r.m().LblFSKpower->text().toStdString(), e.power);
}

// ---------------------------------------------------------------- frame

using Tx = kxtxui::Kxr8873Program;

// After the refusal the program must stay usable but silent: the buttons can be clicked and the
// window opened, yet no label moves and nothing goes out on the port.
TEST(TxFrame, ARefusedClaimLeavesAnInertProgram)
{
    TxRun<Tx> r(true);
    EXPECT_EQ(r.messageTexts(), (std::vector<std::string>{"Failed to claim Parallel Port"}));
    EXPECT_EQ(r.p().deviceName(), "");
    const std::vector<std::string> before = r.labels();
    for (QPushButton* b : {r.m().cmdR, r.m().cmdN, r.m().cmdmod2, r.m().cmdfunction, r.m().CmdUpdateMod,
                           r.m().cmdASK, r.m().cmdpower1, r.m().cmdUpdateAll})
        b->click();
    r.m().crystalmenu->trigger();
    r.template window<kxtxui::synthform>("synthform").cmdloadnow->click();
    EXPECT_EQ(r.labels(), before);
    // Looks at the raw port accesses as well as the chip's words, so that even a stray output that
    // did not amount to a latched word is caught.
    for (const Access& a : r.sim.bus().accesses())
        EXPECT_NE(a.kind, Access::Out);
    EXPECT_TRUE(r.chip().words().empty());
}

TEST(TxFrame, AnUnknownSystemIsReportedCriticalAndLeavesTheProgramInert)
{
    TxRun<Tx> r(false, kx::parport::kOsOtherPlatform);
    // last() needs a message to return, so the count has to hold before going on.
    ASSERT_EQ(r.h.messages.count(), 1u);
    const kx::forms::Message m = r.h.messages.last();
    EXPECT_EQ(m.text, "Failed to determine operating system");
    EXPECT_EQ(m.icon, kx::forms::Icon::Stop);
    r.m().cmdUpdateAll->click();
    EXPECT_TRUE(r.chip().words().empty());
    // The bus accepts claims in this run, so the free port shows that the unknown system alone
    // keeps the program from holding one.
    EXPECT_FALSE(r.sim.bus().claimed(0x378));
}

TEST(TxFrame, ExitKeepsTheClaimAndClosingTheWindowReleasesIt)
{
    {
        // The inner block destroys the first run, with its bus and claim, before the second is
        // built. Both ways out end the program once; they differ only in what happens to the
        // claim.
        TxRun<Tx> r;
        r.m().Exitmenu->trigger();
        EXPECT_EQ(r.h.ended, 1);
        EXPECT_TRUE(r.sim.bus().claimed(0x378));
    }
    TxRun<Tx> r;
    r.m().close();
    EXPECT_EQ(r.h.ended, 1);
    EXPECT_FALSE(r.sim.bus().claimed(0x378));
}

TEST(TxFrame, AWriteThatDidNotReachThePortLeavesItsLabel)
{
    TxRun<Tx> r;
    r.m().HScroll1->setValue(1);
    // Takes the port away behind the program's back and blocks a new claim, so the next write
    // cannot go out.
    r.sim.bus().release(0x378);
    r.sim.bus().refuseClaims(true);
    r.m().cmdmod2->click();
    EXPECT_EQ(r.m().hexLabel(2)->text(), "67F2h");
    r.sim.bus().refuseClaims(false);
    r.m().cmdmod2->click();
    // The same click now works without the test claiming the port, so the write claims it again
    // itself. The coarse level went from 3 to 1 at bit 9, which takes 2 x 0x200 = 0x400 off the
    // word: 0x67F2 becomes 0x63F2.
    EXPECT_EQ(r.m().hexLabel(2)->text(), "63F2h");
}

// ---------------------------------------------------------------- front panel

TEST(TxPanel, CoarseZeroShowsPaOffAndKeepsTheFineLevel)
{
    TxRun<Tx> r;
    r.m().HScroll1->setValue(0);
    EXPECT_EQ(r.m().LblFSKPowercoarse->text(), "PA Off");
    EXPECT_EQ(r.m().lblFSKpowerlow->text(), "");
    EXPECT_EQ(r.m().lblfskpowerhigh->text(), "");
    EXPECT_EQ(r.m().LblFSKpower->text(), "");
    // The fine level must survive in the field although its labels are blank, so that raising the
    // coarse level again brings back the former setting.
    EXPECT_EQ(r.p().fields().value(TxField::PaFine), 31u);
    EXPECT_EQ(r.p().fields().value(TxField::PaCoarse), 0u);
}

// In ASK the deviation field holds the level for data zero, with the fine part in its low five
// bits and the coarse part above. The power-on deviation 55 therefore gives coarse 55 / 32 = 1 and
// fine 55 - 32 = 23. The data-one bars come from the ordinary power fields, 2 and 25.
TEST(TxPanel, AskPlacesTheDataZeroBarsFromTheDeviationField)
{
    TxRun<kxtxui::Kxr8877Eb1Program> r;
    r.m().cmbModulation->setCurrentIndex(2);
    EXPECT_EQ(r.m().HScrollOOKPA1->value(), 1);
    EXPECT_EQ(r.m().HScrollOOKfine1->value(), 23);
    EXPECT_EQ(r.m().lblpower0->text(), "-8.813dBm");
    EXPECT_EQ(r.m().HScrollASKPA1->value(), 2);
    EXPECT_EQ(r.m().HScrollASKFine1->value(), 25);
    EXPECT_EQ(r.m().Lblpower1->text(), "1.813dBm");
    EXPECT_EQ(r.p().fields().value(TxField::Deviation), 55u);
    EXPECT_EQ(r.p().fields().value(TxField::ModulationScheme), 2u);
    // isVisibleTo asks whether the frame would show if the panel did. It gives a useful answer
    // even when the panel itself is not on screen, where isVisible would be false regardless.
    EXPECT_FALSE(r.m().FrFSK->isVisibleTo(&r.m()));
    EXPECT_EQ(r.m().FrOOK->title(), "ASK");
}

TEST(TxPanel, DataZeroLevelAndDataLabels)
{
    TxRun<Tx> r;
    // Inverting the data swaps which level belongs to which bit, so the two captions trade places
    // while the bars keep their roles.
    r.m().TogDataInvert->setValue(true);
    r.m().cmbModulation->setCurrentIndex(2);
    EXPECT_EQ(r.m().Lbldata0->text(), "Data = 1");
    EXPECT_EQ(r.m().Lbldata1->text(), "Data = 0");
    r.m().HScrollOOKPA1->setValue(2);
    r.m().HScrollOOKfine1->setValue(10);
    // Coarse 2 and fine 10 combine to 2 x 32 + 10 = 74 in the deviation field. Shifted up by 11,
    // the fine part is 10 << 11 and the coarse part 2 << 16, which is 1 << 17.
    EXPECT_EQ(r.p().fields().shifted(TxField::Deviation), (10u << 11) + (1u << 17));
    EXPECT_EQ(r.m().lblpower0->text(), "-2.875dBm");
    r.m().TogDataInvert->setValue(false);
    EXPECT_EQ(r.m().Lbldata0->text(), "Data = 0");
    r.m().cmbModulation->setCurrentIndex(3);
    EXPECT_EQ(r.p().fields().value(TxField::ModulationScheme), 3u);
    EXPECT_EQ(r.m().frASK->title(), "OOK");
    EXPECT_EQ(r.m().Lbldata1->text(), "Data = 1");
    r.m().cmbModulation->setCurrentIndex(1);
    // The list index is not the field value: entries 2 and 3 store 2 and 3, but entry 1 stores 0.
    EXPECT_EQ(r.p().fields().value(TxField::ModulationScheme), 0u);
    EXPECT_TRUE(r.m().lblGFSK->isVisibleTo(&r.m()));
}

// Toggles change the fields at once, whereas the hex labels follow words actually written. The
// labels therefore stay put until Update All sends the new bits.
TEST(TxPanel, TogglesChangeFieldsButNoLabel)
{
    TxRun<Tx> r;
    const std::vector<std::string> labels = r.labels();
    r.m().TogFastlock->setValue(true);
    r.m().TogVCO->setValue(false);
    r.m().TogCrystal->setValue(false);
    r.m().TogLDP->setValue(true);
    EXPECT_EQ(r.labels(), labels);
    r.m().cmdUpdateAll->click();
    // Or-ing is enough here because these bits are zero in the power-on words. The modulation word
    // has no toggle in this test and goes out unchanged.
    EXPECT_EQ(r.words(), (std::vector<std::uint32_t>{0x102000 | (1u << 17), 0x0BA37D | (1u << 23), 0x0067F2,
                                                    0x0020CF | (3u << 8) | (1u << 10)}));
}

TEST(TxPanel, ADeviationThatDoesNotFitOrIsNoNumberChangesNothing)
{
    // Left, the box shows the deviation in effect again: with the rule's
    // message for a text that is no number, with the refusal alone for 1000.
    TxRun<Tx> r;
    // Read from the box rather than written out, so the check is that the text comes back,
    // whatever the panel starts with.
    const QString inEffect = r.m().TxtFSKdev->text();
    std::size_t shown = 0;
    for (const char* text : {"abc", "1000"}) {
        kxeval::testing::emptyBox(r.m().TxtFSKdev);
        kxeval::testing::typeInto(r.m().TxtFSKdev, QString::fromLatin1(text));
        emit r.m().TxtFSKdev->editingFinished();
        EXPECT_EQ(r.m().TxtFSKdev->text(), inEffect) << text;
        // "57.6" is the start-up text. The handler would write three decimals, as in "57.600", so
        // this also shows that a refused entry does not rewrite the label.
        EXPECT_EQ(r.m().Lblfskdev->text(), "57.6") << text;
        EXPECT_EQ(r.p().fields().value(TxField::Deviation), 12u) << text;
        // The counter grows by one per entry, so a second message for the same text would fail as
        // much as a missing one.
        EXPECT_EQ(r.h.messages.count(), ++shown) << text;
    }
    ASSERT_FALSE(r.h.messages.records().empty());
    EXPECT_TRUE(r.h.messages.records().front().message.text.startsWith("Desired Deviation: \"abc\" was not taken."));
}

// ---------------------------------------------------------------- synthesizer

TEST(TxSynthWindow, FStepsCarryAndStopAfterARefusedEntry)
{
    TxRun<Tx> r;
    r.m().crystalmenu->trigger();
    auto& s = r.template window<kxtxui::synthform>("synthform");
    EXPECT_EQ(s.Lblprescaler1->text(), "4/5");
    // 905.215 / 4.096 is 220.99976, so N is 220 and F is 0.99976 x 4096 = 4095, the top of its
    // range. One step up must then carry to N 221 and F 0, which is 221 x 4.096 = 905.216 MHz.
    s.txtVCOout1->setText(QStringLiteral("905.215"));
    s.txtpfd1->setText(QStringLiteral("4.096"));
    s.TxtCrystal1->setText(QStringLiteral("4.096"));
    s.CmdCalculate->click();
    ASSERT_EQ(s.LblF->text(), "4095");
    s.CmdFup->click();
    EXPECT_EQ(s.LblN->text(), "221");
    EXPECT_EQ(s.LblF->text(), "0");
    // N sits from bit 14 up, F from bit 2 and the register number 1 in the low bits. With F at 0
    // only N and the 1 remain.
    EXPECT_EQ(r.p().fields().word(1), (221u << 14) + 1u);
    EXPECT_EQ(r.m().lblvcofreq->text(), "905.21610MHz");
    EXPECT_TRUE(r.messageTexts().empty());

    s.txtpfd1->setText(QStringLiteral("0"));
    s.cmdfdown->click();
    EXPECT_EQ(r.messageTexts(),
              (std::vector<std::string>{"Invalid entry in PFD Comparison Frequency. (Fmax = 40MHz)"}));
    EXPECT_EQ(s.txtpfd1->text(), "");
    // The refused entry empties its box and ends the step there. Had the step gone on, F would
    // have moved and the word with it.
    EXPECT_EQ(r.p().fields().word(1), (221u << 14) + 1u);
}

TEST(TxSynthWindow, LoadNowWritesEvenAfterARefusedEntry)
{
    TxRun<Tx> r;
    r.m().crystalmenu->trigger();
    auto& s = r.template window<kxtxui::synthform>("synthform");
    s.TxtCrystal1->setText(QStringLiteral("x"));
    s.cmdloadnow->click();
    EXPECT_EQ(r.messageTexts(), (std::vector<std::string>{"Invalid entry in Crystal Frequency."}));
    // The refusal does not cancel the write. The fields still hold their earlier values, so the
    // power-on words go out, N first.
    EXPECT_EQ(r.words(), (std::vector<std::uint32_t>{0x0BA37D, 0x102000}));
}

TEST(TxSynthWindow, AnNThatDoesNotFitIsRefusedAndNothingChanges)
{
    TxRun<Tx> r;
    r.m().crystalmenu->trigger();
    auto& s = r.template window<kxtxui::synthform>("synthform");
    // 915 / 2 gives 457.5, well above the 256 that N may reach. Two messages follow in a fixed
    // order, first the lock warning and then the refusal by the field, and both the word and the
    // frequency label keep their old values.
    s.txtVCOout1->setText(QStringLiteral("915"));
    s.txtpfd1->setText(QStringLiteral("2"));
    s.TxtCrystal1->setText(QStringLiteral("2"));
    s.CmdCalculate->click();
    const std::vector<std::string> texts = r.messageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "PFD frequency too low to acheive lock (Nmax = 256) !");
    EXPECT_NE(texts[1].find("N field"), std::string::npos);
    EXPECT_EQ(r.p().fields().word(1), 0x0BA37Du);
    EXPECT_EQ(r.m().lblvcofreq->text(), "915.30000MHz");
}

// ---------------------------------------------------------------- dialogs

TEST(TxDialogs, ChargePumpCaptionsReturnAndRSet)
{
    TxRun<Tx> r;
    emit r.m().lblchargepump->clicked();
    auto& w = r.template window<kxtxui::frmChargePump>("frmChargePump");
    EXPECT_EQ(w.SelChargepump->value(), 3);
    // Reads the captions afresh on each call, because they are recalculated whenever R Set
    // changes.
    const auto captions = [&w] {
        QStringList out;
        for (int i = 0; i < 4; ++i)
            out << w.SelChargepump->caption(i);
        return out;
    };
    EXPECT_EQ(captions(), (QStringList{"0.505", "1.011", "1.516", "2.021"}));
    kxeval::testing::emptyBox(w.Text2);
    kxeval::testing::typeInto(w.Text2, QStringLiteral("0"));
    emit w.Text2->editingFinished();
    EXPECT_EQ(r.h.messages.count(), 1u);
    EXPECT_EQ(w.Text2->text(), "4700") << "the R Set in effect again";
    EXPECT_EQ(captions(), (QStringList{"0.505", "1.011", "1.516", "2.021"}));
    EXPECT_EQ(r.p().rSet(), 4700.0);
    // The captions are multiples of 2375 / R Set in mA. 4700 gives steps of 0.505, while 2375
    // gives exactly 1.000, which makes the expected values easy to check by eye.
    w.Text2->setText(QStringLiteral("2375"));
    emit w.Text2->editingFinished();
    EXPECT_EQ(captions(), (QStringList{"1.000", "2.000", "3.000", "4.000"}));
    w.SelChargepump->setValue(1);
    w.Command3->click();
    EXPECT_EQ(r.m().lblchargepump->text(), "2.000mA");
    // The setting sits at bit 6, so going from 3 to 1 turns 0xC0 into 0x40 and 0x0020CF into
    // 0x00204F. Load Now here sends the function word alone.
    EXPECT_EQ(r.words(), (std::vector<std::uint32_t>{0x00204F}));
    // No editingFinished is emitted this time. The label still has to read 2.021mA and not
    // 4.000mA, so the R Set in the box counts on returning even if its handler was not triggered
    // by hand.
    w.Text2->setText(QStringLiteral("4700"));
    w.SelChargepump->setValue(3);
    w.Command1->click();
    EXPECT_EQ(r.m().lblchargepump->text(), "2.021mA");
}

TEST(TxDialogs, MuxoutLoadNowAndReturn)
{
    TxRun<Tx> r;
    r.m().muxmenu->trigger();
    // A pointer rather than a reference, because the window is looked up again after it has been
    // returned from and reopened.
    auto* w = &r.template window<kxeval::muxform>("muxform");
    EXPECT_EQ(w->windowTitle(), "Test Mode Options");
    EXPECT_EQ(w->lblmux.size(), 13u);
    EXPECT_EQ(w->selectedCode(), 4);
    EXPECT_EQ(w->option(4)->text(), "Digital Lock Detect");
    // Returning drops a changed choice.
    w->option(10)->setChecked(true);
    w->Command1->click();
    kxeval::testing::Harness<Tx>::settle();
    EXPECT_EQ(r.m().LblMuxOut->text(), "Lock Detect");
    EXPECT_EQ(r.p().fields().value(TxField::Muxout), 4u);

    r.m().muxmenu->trigger();
    w = &r.template window<kxeval::muxform>("muxform");
    w->option(10)->setChecked(true);
    w->Command3->click();
    EXPECT_EQ(r.m().LblMuxOut->text(), "Data Rate");
    // The choice is stored from bit 11 up: 4 is 0x2000 and 10 is 0x5000, so 0x0020CF becomes
    // 0x0050CF.
    EXPECT_EQ(r.words(), (std::vector<std::uint32_t>{0x0050CF}));
    EXPECT_NE(r.sim.log().find("word 24 0x0050CF"), std::string::npos);
}

TEST(TxDialogs, ClockOutKnobLabelsAndLoadNow)
{
    TxRun<Tx> r;
    emit r.m().LblClockout->clicked();
    auto* w = &r.template window<kxeval::frmClockOut>("frmClockOut");
    // The knob counts in steps of two, as the captions 0 to 30 show. Position 4 divides by 8, and
    // 19.6608 / 8 = 2.4576 is shown as 2.46MHz.
    EXPECT_EQ(w->SelClockoutDivide->value(), 4);
    EXPECT_EQ(w->lblclkoutfrequency->text(), "2.46MHz");
    EXPECT_EQ(w->lblcrystalfreq->text(), "19.66 MHz");
    EXPECT_EQ(w->SelClockoutDivide->caption(0), "0");
    EXPECT_EQ(w->SelClockoutDivide->caption(15), "30");
    w->SelClockoutDivide->setValue(0);
    // Position 0 means undivided, so the crystal frequency itself appears instead of a division by
    // zero. Text set by the knob has a space before MHz; text set on opening, checked further
    // down, has none.
    EXPECT_EQ(w->lblclkoutfrequency->text(), "19.66 MHz");
    EXPECT_EQ(r.m().LblClockout->text(), "19.66 MHz");
    w->cmdload->click();
    // Knob position 4 was the 0x100000 in the R word 0x102000. With it gone, 0x002000 is left,
    // which still carries the R divider of 1 at bit 13.
    EXPECT_EQ(r.words(), (std::vector<std::uint32_t>{0x002000}));
    w->cmdokclock->click();
    kxeval::testing::Harness<Tx>::settle();
    // A divide of 0 reopens with the knob at 0.
    emit r.m().LblClockout->clicked();
    w = &r.template window<kxeval::frmClockOut>("frmClockOut");
    EXPECT_EQ(w->SelClockoutDivide->value(), 0);
    EXPECT_EQ(w->lblclkoutfrequency->text(), "19.66MHz");
}

TEST(TxDialogs, TestModesOpenUnchosenAndLoadTheFunctionRegister)
{
    TxRun<Tx> r;
    r.m().testmodesmenu->trigger();
    auto& w = r.template window<kxtxui::TestModesNEW>("TestModesNEW");
    // Index -1 means that no entry is chosen; "Normal operation" is only text standing in the
    // editable list. Opening the window thus leaves the test fields alone.
    EXPECT_EQ(w.cmbRTestmodes->currentIndex(), -1);
    EXPECT_EQ(w.cmbRTestmodes->currentText(), "Normal operation");
    EXPECT_EQ(w.cmbSDTestModes->currentText(), "Normal operation");
    // Entries are found by their text, so the test fixes the code each name stands for: 30 for
    // "Bias 3" and 15 for "SPARE 2".
    w.cmbRTestmodes->setCurrentIndex(w.cmbRTestmodes->findText(QStringLiteral("Bias 3")));
    w.cmbSDTestModes->setCurrentIndex(w.cmbSDTestModes->findText(QStringLiteral("SPARE 2")));
    EXPECT_EQ(r.p().fields().shifted(TxField::TestMode), 30u << 15);
    EXPECT_EQ(r.p().fields().shifted(TxField::SigmaDeltaTest), 15u << 20);
    w.cmdLOADtest->click();
    EXPECT_EQ(r.words(), (std::vector<std::uint32_t>{0x0020CF | (30u << 15) | (15u << 20)}));
}

TEST(TxDialogs, TestModesLeftUnchosenChangeNoWord)
{
    // The lists' text "Normal operation" names entries 0 of the sigma-delta
    // list and 7 of the regular one: leaving a list must not choose either.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Return to Front Panel");
        // A fresh run for each way of leaving, so the second pass cannot inherit fields from the
        // first.
        TxRun<Tx> r;
        r.m().testmodesmenu->trigger();
        auto& w = r.template window<kxtxui::TestModesNEW>("TestModesNEW");
        for (QComboBox* list : {w.cmbRTestmodes, w.cmbSDTestModes}) {
            list->setFocus();
            emit list->lineEdit()->editingFinished();  // what leaving the list does
            EXPECT_EQ(list->currentIndex(), -1);
            EXPECT_EQ(list->currentText(), "Normal operation");
        }
        if (closeBox)
            w.close();
        else
            w.cmdReturn->click();
        kxeval::testing::Harness<Tx>::settle();
        EXPECT_EQ(r.labels()[3], "20CFh");
        r.m().cmdUpdateAll->click();
        // Checks the words as sent, not just the label, since a field changed by mistake would
        // show in the label only after a write.
        EXPECT_EQ(r.words(), Build<Tx>::expect().words);
    }
}

TEST(TxDialogs, Lpt2MovesTheWritesAndTheClaim)
{
    TxRun<Tx> r;
    r.m().portmenu->trigger();
    auto* w = &r.template window<kxtxui::portform>("portform");
    EXPECT_TRUE(w->Option1->isChecked());
    // Picking an option has no effect until it is confirmed, so Cancel must leave the panel on
    // LPT1.
    w->Option2->setChecked(true);
    w->Command2->click();  // Cancel
    kxeval::testing::Harness<Tx>::settle();
    EXPECT_EQ(r.m().lblport->text(), "LPT1");

    r.m().portmenu->trigger();
    w = &r.template window<kxtxui::portform>("portform");
    w->Option2->setChecked(true);
    w->Command1->click();
    kxeval::testing::Harness<Tx>::settle();
    EXPECT_EQ(r.m().lblport->text(), "LPT2");
    // 632 is 0x278 in decimal. The new port is claimed and the old one given up, so the program
    // does not hold both.
    EXPECT_EQ(r.p().portAddress(), 632);
    EXPECT_TRUE(r.sim.bus().claimed(0x278));
    EXPECT_FALSE(r.sim.bus().claimed(0x378));
    r.m().cmdUpdateAll->click();
    EXPECT_TRUE(r.words(0x378).empty());
    EXPECT_EQ(r.words(0x278), (std::vector<std::uint32_t>{0x102000, 0x0BA37D, 0x0067F2, 0x0020CF}));

    r.m().portmenu->trigger();
    w = &r.template window<kxtxui::portform>("portform");
    EXPECT_TRUE(w->Option2->isChecked());
    // PRN has no port on this machine: the claim is refused and nothing moves.
    w->Option3->setChecked(true);
    w->Command1->click();
    // A refused claim must not cost the port already in use: the label and the address both stay
    // with LPT2.
    EXPECT_EQ(r.m().lblport->text(), "LPT2");
    EXPECT_EQ(r.p().portAddress(), 632);
    EXPECT_EQ(r.messageTexts(), (std::vector<std::string>{"Failed to claim Parallel Port"}));
}

TEST(TxDialogs, MenusOpenTheirWindows)
{
    TxRun<Tx> r;
    const struct {
        QAction* action;
        const char* window;
    } entries[] = {{r.m().registermenu, "registerform"}, {r.m().mnuRev, "revform"},
                   {r.m().convertermenu, "conversionform"}, {r.m().aboutmenu, "aboutform"}};
    for (const auto& e : entries) {
        e.action->trigger();
        EXPECT_TRUE(r.h.forms.windowLoaded(QString::fromLatin1(e.window))) << e.window;
    }
    // The conversion calculator and the about box are the ones every program shares.
    EXPECT_NE(r.h.forms.template windowAs<kxeval::conversionform>("conversionform"), nullptr);
    auto* about = r.h.forms.template windowAs<kxeval::aboutform>("aboutform");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "Who's behind this software ?");
    EXPECT_EQ(about->lblDescription->text(),
              "An evaluation tool for the NVR KXR8857 low-power narrow-band transceiver");
    EXPECT_EQ(about->lblRevision->text(), "REV 3.3 Release, June 2010");
    about->Command1->click();
    EXPECT_FALSE(r.h.forms.windowLoaded(QStringLiteral("aboutform")));
    // Entries without a handler do nothing.
    for (QAction* a : {r.m().mnuGetSettings, r.m().mnuSaveSettings, r.m().presetsmenu, r.m().hoppingmenu})
        a->trigger();
    // Covers the whole test: opening windows and triggering idle entries must neither report
    // anything nor write to the chip.
    EXPECT_TRUE(r.messageTexts().empty());
    EXPECT_TRUE(r.chip().words().empty());
}

// Whatever is typed into a box, the program goes on and sends whole words.
TEST(TxRobustness, OddEntriesInEveryBox)
{
    TxRun<Tx> r;
    // A mix of empty and half-typed text, numbers beyond or below the normal range of a double,
    // nan and inf, hexadecimal spellings, and a decimal comma. Some may be refused and some
    // accepted; the test asks only that the words stay well formed.
    const char* entries[] = {"", "-", " ", "1e400", "-1e400", "1e38", "1e-310", "nan", "inf", "&H10", "0x10",
                             "99999999999", "-0", "1,5", "3e30"};
    r.m().crystalmenu->trigger();
    auto& s = r.template window<kxtxui::synthform>("synthform");
    emit r.m().lblchargepump->clicked();
    auto& cp = r.template window<kxtxui::frmChargePump>("frmChargePump");
    for (const char* e : entries) {
        const QString text = QString::fromLatin1(e);
        r.m().TxtFSKdev->setText(text);
        emit r.m().TxtFSKdev->editingFinished();
        for (QLineEdit* box : {s.txtVCOout1, s.txtpfd1, s.TxtCrystal1}) {
            // The three boxes are reset before each odd entry, because a refused one may be
            // emptied. Only the box under test is then wrong, and the entries before it cannot
            // hide its effect.
            s.txtVCOout1->setText(QStringLiteral("915.3"));
            s.txtpfd1->setText(QStringLiteral("19.6608"));
            s.TxtCrystal1->setText(QStringLiteral("19.6608"));
            box->setText(text);
            s.CmdFup->click();
            s.cmdfdown->click();
            s.cmdloadnow->click();
        }
        cp.Text2->setText(text);
        emit cp.Text2->editingFinished();
        cp.Command3->click();
    }
    EXPECT_TRUE(r.chip().errors().empty());
    for (const ChipWord& w : r.chip().words()) {
        // A count other than 24 would mean that a word was cut short or ran on, which the value
        // alone might not show.
        EXPECT_EQ(w.bits, 24);
        EXPECT_LE(w.value, 0xFFFFFFu);
    }
}

// What the README's pictures show: the front panel with its power-on words
// and the synthesizer window with the dividers of its power-on entries. The
// pictures are written when KX_SCREENSHOT_DIR is set.
TEST(TxScreens, MainAndSynthform)
{
    TxRun<Tx> r;
    EXPECT_EQ(r.m().windowTitle(), "Main Interface Page");
    EXPECT_EQ(r.labels(), (std::vector<std::string>{"102000h", "BA37Dh", "67F2h", "20CFh"}));
    EXPECT_EQ(r.m().lblvcofreq->text(), "915.30000MHz");
    kx::forms::screenshotIfRequested(r.m(), QStringLiteral("kxr8873-eval-Main"));
    r.m().crystalmenu->trigger();
    auto& s = r.template window<kxtxui::synthform>("synthform");
    EXPECT_EQ(s.windowTitle(), "RF Output Frequency");
    s.CmdCalculate->click();
    // 915.3 / 19.6608 is 46.5546, so N is 46 and F is 0.5546 x 4096 cut to 2271. Packed as (46 <<
    // 14) + (2271 << 2) + 1 this is 0x0BA37D, the power-on N word in the label above.
    EXPECT_EQ(s.LblR->text(), "1");
    EXPECT_EQ(s.LblN->text(), "46");
    EXPECT_EQ(s.LblF->text(), "2271");
    EXPECT_EQ(s.Lblprescaler1->text(), "4/5");
    EXPECT_TRUE(r.messageTexts().empty());
    kx::forms::screenshotIfRequested(s, QStringLiteral("kxr8873-eval-synthform"));
}

}  // namespace
