// Start-up of the KXR8853 program: the board calls it makes, the captions and
// controls it leaves.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "harness.h"

namespace {

using kxtest53::Log;
using kxtest53::Program;

// The whole log is compared, so a register write, a further logged call or a missing chip select
// during start-up fails this test.
TEST(Kxr8853StartUp, SelectsTheChipTwiceAndWritesNothing)
{
    Program p;
    EXPECT_EQ(p.log, (Log{"chipsel 1", "chipsel 1"}));
    // The streamed text is evaluated only when the comparison fails, so last() is not reached with
    // an empty message list.
    EXPECT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();
    EXPECT_EQ(p.ended, 0);
}

TEST(Kxr8853StartUp, CaptionsAndFrontPanel)
{
    Program p;
    kxr8853ui::Kxr8853Main& m = p.panel();
    // R7 and R8 are absent from these lists because neither has a front-panel caption.
    for (int reg : {0, 1, 2, 3, 4, 5, 6})
        EXPECT_TRUE(m.registerCaption(reg)->isPending()) << "R" << reg;
    for (int reg : {9, 10, 11, 12, 13})
        EXPECT_FALSE(m.registerCaption(reg)->isPending()) << "R" << reg;
    for (int reg : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13})
        EXPECT_EQ(m.registerCaption(reg)->text().toStdString(), p.caption(reg)) << "R" << reg;
    EXPECT_EQ(m.windowTitle(), "KXR8853-X Config SW");
    EXPECT_EQ(m.cmbIFBW->currentText(), "150kHz");
    EXPECT_EQ(p.field(kxr8853::F::R1IfBandwidth), 1u);
    EXPECT_EQ(m.cmbModulation->currentText(), "FSK");
    EXPECT_EQ(m.cmbDemod->currentText(), "2FSK Correlator");
    EXPECT_EQ(m.lblvcofreq->text(), "868.30010MHz");
    EXPECT_EQ(m.lblRxCLK->text(), "9.87");
    // The post-demod bandwidth is kept, not shown: the panel has no row for it.
    EXPECT_EQ(p.program.model().panel.lblDemodBw, "8.5943");
    EXPECT_EQ(m.FrFSK->findChild<QLabel*>(QStringLiteral("lblDemodBW")), nullptr);
    // This is the actual deviation, 20.250, which differs from the 20 asked for in TxtFSKdev
    // below; the two are not meant to match.
    EXPECT_EQ(m.Lblfskdev->text(), "20.250");
    EXPECT_EQ(m.txtDatarate->text(), "10");
    EXPECT_EQ(m.TxtFSKdev->text(), "20");
    EXPECT_EQ(m.Chgpumpvalue->currentText(), "Icp = 1.5mA");
    EXPECT_EQ(m.cmdUpdateAll->text(), "Program Registers 0 - 6");
    // No readback has run yet, so both labels still hold the start text kCheckReadback.
    EXPECT_EQ(m.devinuse->text(), "Check Readback");
    EXPECT_EQ(m.Labelrev->text(), "Check Readback");
    EXPECT_TRUE(m.Synth_EN->value());
    EXPECT_TRUE(m.OSC_EN->value());
    EXPECT_TRUE(m.PA_EN->value());
    // isHidden() reports the widget's own state, while isVisible() would also need its parent
    // window to be on screen. The frames must agree with the FSK choice checked above.
    EXPECT_FALSE(m.FrFSK->isHidden());
    EXPECT_FALSE(m.FrFSKpower->isHidden());
    EXPECT_TRUE(m.FrASK->isHidden());
    EXPECT_FALSE(m.ConnectUSB->isHidden());
    EXPECT_EQ(m.ConnectUSB->text(), "Connect USB");
}

}  // namespace
