// Start-up of the KXR8857 program: the board calls it makes, the captions and
// controls it leaves, and the command-line settings file.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "harness.h"

namespace {

using kxtest::Program;
using Log = std::vector<std::string>;

TEST(StartUp, BoardCallsInOrderAllDroppedWithoutLink)
{
    Program p;
    // Test modes load (R15), interface list (R15, R0), Synth toggle (R8 in
    // receive), CHIP ENABLE, then the board list.
    EXPECT_EQ(p.log, (Log{"write 0000000F", "write 0000000F", "write 09616A30", "write 000007D8",
                          "chipsel 1", "chipsel 1"}));
    EXPECT_TRUE(p.recorder.reached.empty());
    EXPECT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();
    EXPECT_EQ(p.ended, 0);
}

TEST(StartUp, CaptionsShowPowerOnWordsAfterFirstCalculations)
{
    Program p;
    kxr8857ui::Kxr8857Main& m = p.main();
    // R0 carries the recalculated FRAC 5794 (the power-on field holds 5795).
    EXPECT_EQ(m.lblNhex->text(), "0x9616A20");
    EXPECT_EQ(m.lblNhex->text().toStdString(), p.caption(0));
    // Receive mode, the 4 kbps dividers: demod divide 4, CDR divide 38, SEQ 197.
    EXPECT_EQ(m.lblRxCLKhex->text(), "0x2B149923");
    EXPECT_EQ(m.lbltest12hex->text(), "0x0010C");
    EXPECT_EQ(m.lbltest11hex->text(), "0x0003B");
    EXPECT_EQ(p.testModes().Label2->text(), "0x0000F");

    for (int reg : {0, 1, 2, 3, 4})
        EXPECT_TRUE(m.registerCaption(reg)->isPending()) << "R" << reg;
    for (int reg : {5, 6, 9, 10, 11, 12, 13})
        EXPECT_FALSE(m.registerCaption(reg)->isPending()) << "R" << reg;
    EXPECT_FALSE(p.testModes().Label2->isPending());
}

TEST(StartUp, FrontPanelStateAfterLoad)
{
    Program p;
    kxr8857ui::Kxr8857Main& m = p.main();
    EXPECT_EQ(m.lblvcofreq->text(), "869.500000MHz");
    EXPECT_EQ(m.lblpfd_freq->text(), "19.68000MHz");
    EXPECT_EQ(m.lblcrystal->text(), "19.68000MHz");
    EXPECT_EQ(m.Lblfskdev->text(), "2.1021");
    EXPECT_EQ(m.lblRxCLK->text(), "4.0461");
    EXPECT_EQ(m.lblDemodBW->text(), "3.0588");
    EXPECT_EQ(m.cmbModulation->currentIndex(), 0);
    EXPECT_EQ(m.cmbDemod->currentIndex(), 1);
    EXPECT_EQ(m.cmbIFBW->currentText(), "25kHz");
    EXPECT_EQ(m.cmbIcp->currentText(), "Icp = 1.50mA");
    EXPECT_EQ(m.cmbMB->currentText(), "EVAL-KXR88XXMB2");
    EXPECT_FALSE(m.FrFSK->isHidden());
    EXPECT_FALSE(m.FrFSKpower->isHidden());
    EXPECT_FALSE(m.ConnectUSB->isHidden());
    EXPECT_TRUE(m.ConnectUSB->isEnabled());
    EXPECT_EQ(m.ConnectUSB->text(), "Connect USB");
    EXPECT_FALSE(m.Toggle4->isHidden());
    EXPECT_TRUE(m.Toggle4->value());
    EXPECT_EQ(m.device->text(), "KXR8857");
    // The PA slider and the option buttons show what their fields hold, so a
    // settings file saved now brings this state back.
    EXPECT_EQ(m.HScroll2->value(), 46);
    EXPECT_EQ(m.LblFSKpower->text(), "Setting  46");
    EXPECT_EQ(p.program.model().fields.value(kxr8857::F::R2PaLevel), 46u);
    EXPECT_TRUE(m.optRx->isChecked());
    EXPECT_FALSE(m.optTx->isChecked());
    EXPECT_EQ(p.program.model().fields.value(kxr8857::F::R0Rx), 1u);
    EXPECT_EQ(p.program.model().fields.value(kxr8857::F::R8SynthEnable), 1u);
    // The synthesizer's Return of start-up leaves it unloaded; test modes stay loaded.
    EXPECT_FALSE(p.forms.synthLoaded());
    EXPECT_TRUE(p.forms.testModesLoaded());
    EXPECT_EQ(p.program.values().rawN, 44);
    EXPECT_EQ(p.program.values().rawFrac, 5794);
}

struct CommandLineCase {
    std::string commandLine;  // "<dir>" stands for the test's own folder
    std::string dataRate;     // the data-rate box after start-up ("4": nothing imported)
    bool versionMessage;      // a path that names no settings file
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() / ("kxr8857_command_line_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        for (const auto& [name, rate] : {std::pair{"my settings.txt", "9600"}, std::pair{"plain.txt", "1200"}}) {
            std::ofstream(dir_ / name, std::ios::binary)
                << "[File]\r\nVersion=1\r\n[Phy]\r\nChip=KXR8857\r\nBaudRate=" << rate
                << "\r\n[VCO]\r\nVCODivider=1\r\n[Tx]\r\nFrequency=869.5\r\n[PLL]\r\nCrystalFreq=19.68\r\n";
        }
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_P(CommandLine, QuotesAreDroppedOnlyWhenPresent)
{
    const CommandLineCase& c = GetParam();
    std::string line = c.commandLine;
    if (const auto at = line.find("<dir>"); at != std::string::npos)
        line.replace(at, 5, dir_.string());
    Program p(line);
    EXPECT_EQ(p.main().txtDatarate->text().toStdString(), c.dataRate);
    if (!c.versionMessage) {
        EXPECT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();
        return;
    }
    ASSERT_EQ(p.messages.count(), 1u);
    EXPECT_TRUE(p.messages.last().text.startsWith("Error: Import file incompatible with this version of software."))
        << p.messages.last().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CommandLine,
    ::testing::Values(CommandLineCase{"", "4", false},
                      CommandLineCase{"\"<dir>/my settings.txt\"", "9.6", false},
                      CommandLineCase{"<dir>/plain.txt", "1.2", false},
                      CommandLineCase{"\"\"", "4", false},
                      CommandLineCase{"\"<dir>/missing.txt\"", "4", true}));

}  // namespace
