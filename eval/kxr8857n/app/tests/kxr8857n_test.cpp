// kxr8857n-eval offscreen: its texts and lists, the IF bandwidth tone rule,
// Calculate, IF filter calibration and readback, against the simulated board.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "Kxr8857nProgram.h"
#include "kx/forms/screenshot.h"
#include "kxevalui/harness.h"
#include "kxr8857/readback.h"
#include "kxtrxui/EvalForms.h"
#include "kxr8857ui/Kxr8857Main.h"
#include "kxr8857ui/frmIFCal.h"
#include "kxtrxui/frmReadback.h"
#include "kxevalui/aboutform.h"
#include "kxevalui/infoforms.h"
#include "kxtrxui/synthform.h"
#include "kxr8857testing/settings_round_trip.h"
#include "kxr8857testing/transceiver_board.h"

namespace {

using kxr8857::F;
using kxr8857ui::frmIFCal;
using kxtrxui::frmReadback;
using Program = kxeval::testing::Harness<kxr8857napp::Kxr8857nProgram>;

using kxtest::captionWord;
using kxtest::written;

// Gives the tests a simulated board and the steps they share. Program wraps the real program in
// the harness, with its windows reachable through main() and forms, its messages recorded and its
// board writes kept by sim_.
class NProgram : public kxtest::TransceiverBoard {
protected:
    // Connected, with every captioned register on the board; calls forgotten.
    void connect(Program& p)
    {
        TransceiverBoard::connect(p);
        sim_->clearCalls();
    }
    frmIFCal& openIfCal(Program& p)
    {
        // Command10 both opens the calibration window and shows the calibration state as its text:
        // No Cal, Fine Cal or Coarse.
        p.main().Command10->click();
        frmIFCal* w = p.forms.windowAs<frmIFCal>(QStringLiteral("frmIFCal"));
        EXPECT_NE(w, nullptr);
        return *w;
    }
    static void closeIfCal(frmIFCal& w)
    {
        // Return unloads the window, so the next openIfCal goes through Form_Load and reruns the
        // tone rule.
        w.Command2->click();
        Program::settle();
    }
    // Calculate in the synthesizer window with these boxes, then Return.
    void calculate(Program& p, const char* rf, const char* pfd, const char* crystal)
    {
        p.main().crystalmenu->trigger();
        kxtrxui::synthform& s = p.forms.synth();
        s.txtVCOout1->setText(QString::fromLatin1(rf));
        s.txtpfd1->setText(QString::fromLatin1(pfd));
        s.TxtCrystal1->setText(QString::fromLatin1(crystal));
        s.CmdCalculate->click();
        s.Command1->click();
        Program::settle();
    }
};

TEST_F(NProgram, StartsWithItsOwnTextsAndDefaults)
{
    Program p({}, board_.get());
    kxr8857ui::Kxr8857Main& m = p.main();
    EXPECT_EQ(m.windowTitle(), "KXR8857-N Evaluation Software");
    EXPECT_EQ(m.device->text(), "KXR8857-N");
    EXPECT_EQ(p.program.constants().deviceName, "KXR8857") << "settings files keep the plain chip name";
    EXPECT_EQ(m.cmbMB->placeholderText(), "EVAL-KXR88 XXMB");
    ASSERT_EQ(m.cmbMB->count(), 1);
    EXPECT_EQ(m.cmbMB->itemText(0), "EVAL-KXR88XXMB2z");
    ASSERT_EQ(m.cmbIFBW->count(), 3);
    EXPECT_EQ(m.cmbIFBW->itemText(0), "9kHz");
    EXPECT_EQ(m.cmbIFBW->itemText(1), "13.5kHz");
    EXPECT_EQ(m.cmbIFBW->currentText(), "18.5kHz");
    EXPECT_EQ(m.portmenu, nullptr);
    EXPECT_EQ(m.mnuRev->text(), "&About this Rev (Rev 1.1)");
    EXPECT_EQ(captionWord(p, 0), 0x9616A20u);
    EXPECT_EQ(captionWord(p, 3), 0x37149923u);
    EXPECT_EQ(captionWord(p, 3) >> 26, 0b001101u);
    // Register 6 at 18.5kHz holds dwell 80 at bit 21, upper tone 83 at bit 13, lower tone 126 at
    // bit 5 and address 6: (80 << 21) + (83 << 13) + (126 << 5) + 6 = 0xA0A6FC6.
    EXPECT_EQ(captionWord(p, 6), 0xA0A6FC6u);
    EXPECT_FALSE(p.pending(6));
    EXPECT_EQ(p.program.model().fields.value(F::R10AfcScaling), 426u);
    EXPECT_EQ(m.Command10->text(), "No Cal");
    EXPECT_EQ(p.messages.count(), 0u);
    kx::forms::screenshotIfRequested(m, QStringLiteral("kxr8857n-Main"));

    m.mnuRev->trigger();
    auto* about = p.forms.windowAs<kxeval::aboutform>(QStringLiteral("aboutform"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->lblRevision->text(), "REV 1.1 Release, June 2010");
    EXPECT_TRUE(about->lblDescription->text().contains("KXR8857-N"));
    m.mnuRevHistory->trigger();
    auto* rev = p.forms.windowAs<kxeval::revform>(QStringLiteral("revform"));
    ASSERT_NE(rev, nullptr);
    ASSERT_EQ(rev->lines.size(), 2u);
    EXPECT_EQ(rev->lines[0]->text(), "Rev 1.0       January  '08          Silicon Rev 1");
    EXPECT_EQ(rev->lines[1]->text(), "Rev 1.1       August   '10           Vista Compatability Issue Fixed");
    EXPECT_NE(rev->findChild<QGroupBox*>(), nullptr);
    EXPECT_EQ(rev->findChild<QGroupBox*>()->title(), "History");
}

TEST_F(NProgram, ChoosingABandwidthSetsTheTonesAndWritesNothing)
{
    Program p({}, board_.get());
    connect(p);
    struct Case {
        int index;
        std::uint32_t r4, r6;
    };
    // The start is index 2, and choosing the index already selected would signal nothing, so the
    // order 1, 0, 2 makes each case a real change. The index lands in the top two bits of register
    // 4: 1 gives 0x40493814, 2 gives 0x80493814. The upper and lower divides are 85 and 124, 85
    // and 126, then 83 and 126.
    for (const Case& c : {Case{1, 0x40493814u, 0xA0AAF86u}, Case{0, 0x493814u, 0xA0AAFC6u},
                          Case{2, 0x80493814u, 0xA0A6FC6u}}) {
        SCOPED_TRACE(c.index);
        p.main().cmbIFBW->setCurrentIndex(c.index);
        EXPECT_EQ(captionWord(p, 4), c.r4);
        EXPECT_EQ(captionWord(p, 6), c.r6);
        EXPECT_TRUE(p.pending(4));
        EXPECT_TRUE(p.pending(6));
    }
    EXPECT_TRUE(written(*sim_).empty());
    EXPECT_EQ(p.messages.count(), 0u);
}

TEST_F(NProgram, CalculateLeavesTheTonesToTheBandwidthRule)
{
    Program p({}, board_.get());
    const std::uint32_t r6 = captionWord(p, 6);
    const std::uint32_t r10 = captionWord(p, 10);
    // Calculate sets the crystal to 10 MHz but leaves register 6 alone; only the tone rule turns
    // the crystal into divides.
    calculate(p, "869.5", "10", "10");
    EXPECT_EQ(p.program.values().crystalMHz, 10.0f);
    EXPECT_EQ(captionWord(p, 6), r6);
    EXPECT_EQ(captionWord(p, 10), r10) << "no AFC scaling either";
    frmIFCal& w = openIfCal(p);
    // The divides scale with the crystal: 83 * 10 / 19.68 is about 42.2 and 126 * 10 / 19.68 about
    // 64.0. The dwell of 80 does not depend on it.
    EXPECT_EQ(w.Text2->text(), "42");
    EXPECT_EQ(w.Text3->text(), "64");
    EXPECT_EQ(w.Text1->text(), "80");
}

TEST_F(NProgram, IfCalShowsTheRuleAndReappliesItOnEveryLoad)
{
    Program p({}, board_.get());
    connect(p);
    // 19.68 MHz / 197 is about 99.9 kHz, the rate behind the times below: 80 periods last 0.801
    // ms, and the total is ten times that.
    EXPECT_EQ(p.program.model().fields.value(F::R3SeqDivide), 197u);
    frmIFCal& w = openIfCal(p);
    EXPECT_EQ(w.Text1->text(), "80");
    EXPECT_EQ(w.Label8->text(), "0.801");
    EXPECT_EQ(w.Label10->text(), "8.01");
    EXPECT_EQ(w.Text2->text(), "83");
    // A tone is the crystal over twice its divide: 19680 / (2 * 83) = 118.55, shown as 118.6, and
    // 19680 / (2 * 126) = 78.1 kHz.
    EXPECT_EQ(w.Label13->text(), "118.6");
    EXPECT_EQ(w.Text3->text(), "126");
    EXPECT_EQ(w.Label14->text(), "78.1");
    // Only the coarse and fine parts.
    EXPECT_EQ(w.Command6, nullptr);
    // The -N constants switch off the workaround and the manual adjustment, so the form does not
    // create their controls and the pointers stay null.
    EXPECT_EQ(w.scrollIFadjust, nullptr);
    EXPECT_EQ(w.Command5, nullptr);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Label1"))->text(), "Writes to Register 6         then Register 5");
    kx::forms::screenshotIfRequested(w, QStringLiteral("kxr8857n-frmIFCal"));

    // A dwell typed by hand lasts until the next load.
    w.Text1->setText(QStringLiteral("100"));
    EXPECT_EQ(p.program.model().fields.value(F::R6DwellTime), 100u);
    w.Command1->click();
    ASSERT_FALSE(written(*sim_).empty());
    // Register 6 goes first, and shifting right by 21 and masking with 127 isolates its seven
    // dwell bits.
    EXPECT_EQ(written(*sim_).front() >> 21 & 127u, 100u);
    EXPECT_FALSE(p.pending(6));
    closeIfCal(w);
    frmIFCal& again = openIfCal(p);
    EXPECT_EQ(again.Text1->text(), "80");
    EXPECT_EQ(captionWord(p, 6) >> 21 & 127u, 80u);
    // The reload put 80 back over the 100 the board still holds, so register 6 is pending again.
    EXPECT_TRUE(p.pending(6));

    // Auto Calculate follows a bandwidth chosen meanwhile, and the crystal.
    again.Text2->setText(QStringLiteral("0"));
    EXPECT_EQ(again.Label13->text(), "") << "no tone for a divide of 0";
    // The change already sets 85 and 124; the 90 typed next gives Auto Calculate something to
    // undo, so the 85 below can come only from it.
    p.main().cmbIFBW->setCurrentIndex(1);
    again.Text2->setText(QStringLiteral("90"));
    again.Command4->click();
    EXPECT_EQ(again.Text2->text(), "85");
    EXPECT_EQ(again.Text3->text(), "124");
}

TEST_F(NProgram, FineAndCoarseCalibrationsReachTheBoardInOrder)
{
    Program p({}, board_.get());
    connect(p);
    p.main().cmbIFBW->setCurrentIndex(1);
    frmIFCal& w = openIfCal(p);
    const std::string logPath = ::testing::TempDir() + "kxr8857n_fine_cal.log";
    std::remove(logPath.c_str());
    sim_->setLogFile(logPath);
    w.Command1->click();
    sim_->setLogFile({});
    // 0x0A0AAF96 is the register 6 word 0xA0AAF86 with bit 4, the fine calibration bit, set;
    // 0x3155 ends in 5 and so is register 5. Comparing vectors checks the order as well.
    EXPECT_EQ(written(*sim_), (std::vector<std::uint32_t>{0x0A0AAF96u, 0x00003155u}));
    std::ifstream log(logPath);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    const auto fine = text.find("0x11 args=[0A 0A AF 96]");
    ASSERT_NE(fine, std::string::npos) << text;
    // Searching from fine onward makes this a check of order too, not just of presence.
    EXPECT_NE(text.find("0x11 args=[00 00 31 55]", fine), std::string::npos) << text;
    EXPECT_EQ(p.main().Command10->text(), "Fine Cal");
    sim_->clearCalls();
    w.Command3->click();
    const std::vector<std::uint32_t> coarse = written(*sim_);
    ASSERT_EQ(coarse.size(), 2u);
    EXPECT_EQ(coarse[0], 0xA0AAF86u) << "the fine cal bit cleared";
    EXPECT_EQ(coarse[1] & 15u, 5u);
    EXPECT_EQ(p.main().Command10->text(), "Coarse");
    sim_->clearCalls();
    w.Command3->click();
    // The fine bit is clear already, so register 6 has no change to send and only register 5 is
    // written, with the same word as before.
    EXPECT_EQ(written(*sim_), (std::vector<std::uint32_t>{coarse[1]}));
    EXPECT_EQ(p.messages.count(), 0u);
}

// A refused entry must not stop the calibration: the box returns to the value in effect and both
// registers are still written.
TEST_F(NProgram, FineCalAfterABadBoxProgramsTheValuesInEffect)
{
    Program p({}, board_.get());
    connect(p);
    struct Case {
        // A pointer to member names the box, since a window is opened for each case and its boxes
        // do not exist yet when the table is built.
        QLineEdit* frmIFCal::*box;
        const char* text;
        const char* caption;
    };
    // 300 is above the 255 an eight-bit tone divide can hold and 128 above the 127 of the
    // seven-bit dwell; x and the empty text are no numbers.
    const Case cases[] = {
        {&frmIFCal::Text2, "300", "Fine Cal Upper Tone"},
        {&frmIFCal::Text1, "128", "IF Cal Dwell Time"},
        {&frmIFCal::Text3, "x", "Fine Cal Lower Tone"},
        {&frmIFCal::Text1, "", "IF Cal Dwell Time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        frmIFCal& w = openIfCal(p);
        QLineEdit* box = w.*c.box;
        const QString inEffect = box->text();
        box->setText(QString::fromLatin1(c.text));
        // Counted after the text is set, so records()[shown] is the first message raised by the
        // click.
        const std::size_t shown = p.messages.count();
        sim_->clearCalls();
        w.Command1->click();
        EXPECT_EQ(box->text(), inEffect);
        ASSERT_GT(p.messages.count(), shown);
        EXPECT_TRUE(p.messages.records()[shown].message.text.startsWith(
            QStringLiteral("%1: \"%2\" was not taken.").arg(QString::fromLatin1(c.caption), QString::fromLatin1(c.text))))
            << p.messages.records()[shown].message.text.toStdString();
        EXPECT_EQ(written(*sim_).size(), 2u);
        EXPECT_EQ(p.main().Command10->text(), "Fine Cal");
        closeIfCal(w);
    }
}

TEST_F(NProgram, CalibrationCaptionOnlyWhenTheWritesReachedTheBoard)
{
    Program p({}, board_.get());  // not connected
    frmIFCal& w = openIfCal(p);
    w.Command1->click();
    EXPECT_EQ(p.main().Command10->text(), "No Cal");
    w.Command3->click();
    EXPECT_EQ(p.main().Command10->text(), "No Cal");
    EXPECT_GE(p.messages.count(), 2u);
}

TEST_F(NProgram, ALowerDivideBeyondEightBitsIsRefused)
{
    Program p({}, board_.get());
    // The lower divide just overflows with this crystal: at index 0 it is 126 for 19.68 MHz, and
    // 126 * 39.95 / 19.68 is about 255.8, rounded to 256 where eight bits end at 255.
    calculate(p, "869.5", "39.95", "39.95");
    ASSERT_EQ(p.program.values().crystalMHz, 39.95f);
    const std::uint32_t r6 = p.program.model().fields.word(6);
    const std::size_t shown = p.messages.count();
    p.main().cmbIFBW->setCurrentIndex(0);
    ASSERT_EQ(p.messages.count(), shown + 1);
    EXPECT_TRUE(p.messages.last().text.contains("The value 256 does not fit"));
    // The refusal covers the whole rule: the upper tone, which would fit, is left unchanged as
    // well.
    EXPECT_EQ(p.program.model().fields.word(6), r6);
    EXPECT_EQ(p.program.model().fields.value(F::R4IfBandwidth), 0u) << "the bandwidth itself is chosen";
}

TEST_F(NProgram, ReadbackShowsTheAdcLevelOnItsOwnLine)
{
    Program p({}, board_.get());
    connect(p);
    p.main().cmdReadback->click();
    frmReadback* w = p.forms.windowAs<frmReadback>(QStringLiteral("frmReadback"));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->Label123, nullptr);
    EXPECT_EQ(w->Label4, nullptr);
    w->cmbReadback->setCurrentIndex(kxr8857::Rssi);
    struct Case {
        std::uint32_t word;
        const char *level, *lna, *filter, *adc;
    };
    // The ADC level is the low seven bits: 677 = 5 * 128 + 37 and 300 = 2 * 128 + 44. The 5 above
    // them holds two gain pairs of 01, both Medium; the 2 gives the pairs 00 and 10, for which the
    // gain lines here stay blank.
    for (const Case& c : {Case{677, "RSSI Level is -92.5 dBm", "LNA gain = Medium", "Filter gain = Medium",
                               "ADC level = 37"},
                          Case{300, "RSSI Level is -108.0 dBm", "LNA gain = ", "Filter gain = ", "ADC level = 44"}}) {
        SCOPED_TRACE(c.word);
        sim_->setReadback([&c](std::uint8_t) { return c.word; });
        w->cmdReadback->click();
        EXPECT_EQ(w->lblReadbackSpecificDisplay->text(), c.level);
        EXPECT_EQ(w->Label2->text(), c.lna);
        EXPECT_EQ(w->Label3->text(), c.filter);
        EXPECT_EQ(w->Label123->text(), c.adc);
    }
    // Without the link there is no reading to decode.
    board_->closeLink();
    w->cmdReadback->click();
    EXPECT_EQ(w->lblReadbackSpecificDisplay->text(), kxr8857::kReadbackNotReached);
    EXPECT_EQ(w->lblReadbackDisplay->text(), "");
}

}  // namespace

// Settings files: the IF filter calibration window takes part in a save and a
// load the way it does in the KXR8857 program, with the -N tone rule on its load.
class NSettings : public NProgram {
protected:
    std::string path(const char* name) const { return ::testing::TempDir() + "kxr8857n_" + name; }
    static void pick(Program& p, const std::string& file) { kxtest::pickFile(p, file); }
    static std::string readAll(const std::string& file) { return kxtest::readAll(file); }
};

// A save loads the calibration window first, and that load runs the tone rule, so the stored tones
// can differ from those in register 6 a moment earlier.
TEST_F(NSettings, ASaveWithTheCalibrationWindowClosedRunsItsRuleFirst)
{
    Program p({}, board_.get());
    calculate(p, "869.5", "10", "10");  // the tones stay those of 19.68 MHz
    const std::uint32_t before = captionWord(p, 6);
    ASSERT_FALSE(p.forms.windowLoaded(QStringLiteral("frmIFCal")));
    const std::string file = path("closed.txt");
    pick(p, file);
    p.main().mnuSaveSettings->trigger();
    ASSERT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();
    // Loaded hidden for the save: its load reran the rule at 10 MHz.
    ASSERT_TRUE(p.forms.windowLoaded(QStringLiteral("frmIFCal")));
    EXPECT_FALSE(p.forms.windowAs<frmIFCal>(QStringLiteral("frmIFCal"))->isVisible());
    EXPECT_NE(captionWord(p, 6), before);
    EXPECT_EQ(p.program.model().fields.value(F::R6UpperTone), 42u);
    EXPECT_EQ(p.program.model().fields.value(F::R6LowerTone), 64u);
    const std::string text = readAll(file);
    EXPECT_NE(text.find("Upper=42"), std::string::npos) << text;
    EXPECT_NE(text.find("Lower=64"), std::string::npos) << text;
    std::remove(file.c_str());
}

TEST_F(NSettings, EveryKeyComesBack)
{
    const kxtest::SettingsCase<Program> everything{
        "every key", [](Program& p) { kxtest::awayFromPowerOn(p, 1, "300"); }};
    // A load takes N and FRAC from the frequency, and the LNA mode not at all.
    kxtest::expectEveryKeyComesBack(board_.get(), path("every key.txt"), everything,
                                    {"File/path", "Tx/INT", "Tx/FRAC", "Rx/LNA_MODE"});
}

// Opening the window normally runs the rule, but an import must win over it: the edited 90, 120
// and 70 have to survive the hidden load.
TEST_F(NSettings, AfterAnImportTheWindowShowsTheFilesValuesWithoutTheRule)
{
    const std::string file = path("import.txt");
    {
        Program p({}, board_.get());
        pick(p, file);
        p.main().mnuSaveSettings->trigger();
        ASSERT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();
    }
    // Tones the rule would never give at 18.5 kHz and 19.68 MHz.
    std::string text = readAll(file);
    // The first pair spells out its type, which the braced pairs after it then take. Each
    // replacement must be found, or the file would go in unedited.
    for (auto [from, to] : {std::pair<std::string, std::string>{"Upper=83", "Upper=90"},
                            {"Lower=126", "Lower=120"}, {"Dwell=80", "Dwell=70"}}) {
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << "\n" << text;
        text.replace(at, from.size(), to);
    }
    // Binary mode leaves the line ends as they are, and the temporary stream closes at the end of
    // the statement, before the program below opens the file.
    std::ofstream(file, std::ios::binary) << text;

    // The path goes in as the command line, in quotes so that blanks in it do not split it.
    Program p("\"" + file + "\"", board_.get());
    ASSERT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();
    frmIFCal* w = p.forms.windowAs<frmIFCal>(QStringLiteral("frmIFCal"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->Text1->text(), "70");
    EXPECT_EQ(w->Text2->text(), "90");
    EXPECT_EQ(w->Text3->text(), "120");
    EXPECT_EQ(p.program.model().fields.value(F::R6UpperTone), 90u);
    EXPECT_EQ(p.program.model().fields.value(F::R6LowerTone), 120u);
    EXPECT_EQ(p.program.model().fields.value(F::R6DwellTime), 70u);
    std::remove(file.c_str());
}

TEST_F(NSettings, AKxr8857FileWithTheFirstBandwidthLoadsAsNineKilohertz)
{
    const std::string file = path("first-bandwidth.txt");
    {
        Program p({}, board_.get());
        pick(p, file);
        p.main().mnuSaveSettings->trigger();
        ASSERT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();
    }
    std::string text = readAll(file);
    const auto at = text.find("IF_BW=");
    ASSERT_NE(at, std::string::npos) << text;
    // Replaces from the key up to the carriage return, so the old value goes whatever its length
    // and the line end stays.
    text.replace(at, text.find('\r', at) - at, "IF_BW=0");
    std::ofstream(file, std::ios::binary) << text;

    Program p("\"" + file + "\"", board_.get());
    ASSERT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();
    EXPECT_EQ(p.main().cmbIFBW->currentText(), "9kHz");
    EXPECT_EQ(p.program.model().fields.value(F::R4IfBandwidth), 0u);
    std::remove(file.c_str());
}
