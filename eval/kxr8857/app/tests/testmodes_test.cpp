// The test modes window: every control writes at once; Return reloads it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest/QTest>

#include "harness.h"

namespace {

using kxtest::Program;
using Log = std::vector<std::string>;
using kxr8857::F;

// Start-up loads this window before the test runs, so opening it adds no load step. Each control
// rewrites the whole R15 word: test data 1 gives 0x100, slicer 5 gives 0x50 and the low digit F is
// the register address, together 0x15F. RSSI then adds 11 in the top byte, and the earlier choices
// must survive.
TEST(TestModes, SlicerAndRssiWriteR15KeepingTheOtherFields)
{
    Program p;
    kxr8857ui::Kxr8857Main& m = p.main();
    m.cmbTestdata->setCurrentIndex(1);  // test data 1 in bits 8-10
    m.Command5->click();
    kxr8857ui::frmTestModes& t = p.testModes();
    ASSERT_TRUE(t.isVisible());
    // Start-up logs writes of its own, so the log is emptied before each action for the comparison
    // to hold that action's writes alone.
    p.log.clear();
    t.cmbTestList->setCurrentIndex(2);  // Linear Slicer: 5 in bits 4-7
    EXPECT_EQ(p.log, (Log{"write 0000015F"}));
    EXPECT_EQ(t.Label2->text(), "0x0015F");
    p.log.clear();
    t.Check1->setChecked(true);  // analog RSSI: 11 in bits 24-27
    EXPECT_EQ(p.log, (Log{"write 0B00015F"}));
}

struct DacCase {
    int demodIndex;
    std::string word;
    bool gainShown;
};

class TestDac : public ::testing::TestWithParam<DacCase> {};

// With demodulator index 0 the R14 word carries 0x29F5 above the address digit E and the gain
// slider appears; with index 1 it is a bare 0x1E and the slider stays hidden.
TEST_P(TestDac, EnablingWritesR14ByDemodulator)
{
    const DacCase& c = GetParam();
    Program p;
    p.main().cmbDemod->setCurrentIndex(c.demodIndex);
    kxr8857ui::frmTestModes& t = p.testModes();
    p.log.clear();
    t.Check2->setChecked(true);
    EXPECT_EQ(p.log, (Log{"write " + c.word}));
    EXPECT_EQ(!t.VScroll1->isHidden(), c.gainShown);
    // Enabling the DAC also sets the R3 clock divide to 1, but the log shows R14 alone, so R3's
    // caption has to stay pending.
    EXPECT_EQ(p.program.model().fields.value(F::R3CdrDivide), 1u);
    EXPECT_TRUE(p.main().lblRxCLKhex->isPending());
}

INSTANTIATE_TEST_SUITE_P(Demodulators, TestDac,
                         ::testing::Values(DacCase{0, "00029F5E", true}, DacCase{1, "0000001E", false}));

TEST(TestModes, GainAndDisableRestoreTheClockDivider)
{
    Program p;
    p.main().cmbDemod->setCurrentIndex(0);
    // Read after the demodulator is chosen and before the DAC is enabled, because enabling
    // replaces the divide with 1.
    const std::uint32_t cdr = p.program.model().fields.value(F::R3CdrDivide);
    kxr8857ui::frmTestModes& t = p.testModes();
    t.Check2->setChecked(true);
    p.log.clear();
    t.VScroll1->setValue(15);
    EXPECT_EQ(p.log, (Log{"write 01E29F5E"}));  // 171870 + 15 * 2^21 = 31629150
    EXPECT_EQ(t.Text1->text(), "15");
    p.log.clear();
    t.Check2->setChecked(false);
    // Switching off sends only the address digit E, so the gain of 15 does not linger in the word.
    EXPECT_EQ(p.log, (Log{"write 0000000E"}));
    EXPECT_EQ(p.program.model().fields.value(F::R3CdrDivide), cdr);
}

TEST(TestModes, ReturnReloadsHiddenAndShowsTheState)
{
    Program p;
    kxr8857ui::Kxr8857Main& m = p.main();
    const std::string r3 = p.caption(3);
    p.log.clear();
    m.Command5->click();  // shows the loaded window: no load step, no write
    EXPECT_TRUE(p.log.empty());
    p.testModes().Command2->click();
    Program::settle();
    // The reload selects "Off" again, which writes R15 once.
    EXPECT_EQ(p.log, (Log{"write 0000000F"}));
    EXPECT_EQ(p.caption(3), r3);
    EXPECT_EQ(m.Command5->text(), "Disabled");
    EXPECT_TRUE(p.forms.testModesLoaded());
    EXPECT_FALSE(p.testModes().isVisible());

    // With the DAC on, the reload has state to carry over: R14 goes out before R15, and the box
    // must still be checked afterwards.
    p.testModes().Check2->setChecked(true);
    p.log.clear();
    p.testModes().Command2->click();
    // The reload re-enables the test DAC: R14 again.
    EXPECT_EQ(p.log, (Log{"write 0000001E", "write 0000000F"}));
    EXPECT_EQ(m.Command5->text(), "Enabled");
    EXPECT_TRUE(p.testModes().Check2->isChecked());
}

TEST(TestModes, TheCloseBoxLeavesTheWindowAsReturnDoes)
{
    // An entry chosen, then the window left: the state button and the
    // register-15 caption the window carries show the chosen entry either way.
    std::vector<std::vector<std::string>> shown;
    // Each way of leaving gets a fresh program, so the second pass cannot inherit state from the
    // first.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Return to Front Panel");
        Program p;
        p.main().Command5->click();
        kxr8857ui::frmTestModes& t = p.testModes();
        t.cmbTestList->setCurrentIndex(2);
        const std::uint32_t slicer = p.program.model().fields.value(F::R15SlicerSelect);
        if (closeBox)
            t.close();
        else
            t.Command2->click();
        Program::settle();
        ASSERT_TRUE(p.forms.testModesLoaded()) << "the window carries R15's caption";
        EXPECT_FALSE(p.testModes().isVisible());
        EXPECT_EQ(p.program.model().fields.value(F::R15SlicerSelect), slicer);
        EXPECT_EQ(p.testModes().cmbTestList->currentIndex(), 2);
        shown.push_back({p.main().Command5->text().toStdString(), p.caption(15), p.caption(3)});
    }
    // Pins the Return pass to a fixed caption; the equality below alone would also hold if both
    // ways lost the entry.
    EXPECT_EQ(shown[0][0], "Enabled");
    EXPECT_EQ(shown[1], shown[0]);
}

// The key goes to a check box rather than the Return button, and the analog RSSI choice by itself
// is enough for the state button to read "Enabled".
TEST(TestModes, EnterReturnsToTheFrontPanel)
{
    Program p;
    p.main().Command5->click();
    kxr8857ui::frmTestModes& t = p.testModes();
    t.Check1->setChecked(true);
    t.activateWindow();
    t.Check1->setFocus();
    QTest::keyClick(t.Check1, Qt::Key_Return);
    Program::settle();
    EXPECT_FALSE(p.testModes().isVisible());
    EXPECT_EQ(p.main().Command5->text(), "Enabled");
}

}  // namespace
