// Settings files through the File menu and the command line, on the simulated
// board: what a save holds, what a load sets, and that a save loads back to
// the same register words.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <fstream>

#include "boardsim/sim_board.h"
#include "file_folder.h"
#include "kxr8857testing/settings_round_trip.h"
#include "kx/conv.h"
#include "kx/profile.h"
#include "kxevalui/sim_fixture.h"
#include "kxr8857/kxr8857_layout.h"
#include "kx/forms/toggle.h"
#include "kxeval/nvrmac_board.h"
#include "kxtrxui/frmAFC.h"
#include "kxtrxui/frmAGC.h"
#include "kxr8857ui/frmIFCal.h"
#include "kxtrxui/frmSWD.h"
#include "kxevalui/frmPowerdown.h"
#include "kxtrxui/synthform.h"

namespace {

using kxr8857::F;
using kxtest::Program;

using kxtest::kCaptioned;
using kxtest::window;

// Fixture for the settings tests. Its base supplies the simulated board, the scratch files and the
// canned answers to the file dialog; this class only adds a fixed number format on top.
class Settings : public kxtest::FileFolder {
protected:
    // GoogleTest runs this before each test body. Because it overrides the base version, it has to
    // call that one itself.
    void SetUp() override
    {
        FileFolder::SetUp();
        // The files and the expected texts below spell numbers with a point, such as 19.680000 and
        // 10.811, so the separator is set here and not left to the environment.
        kx::SetDecimalSeparator('.');
    }
};

TEST_F(Settings, ASaveAtPowerOnHasTheFileLayout)
{
    Program p({}, board_.get());
    const std::string path = file("power-on.txt");
    // The answer has to be in place before the menu item is triggered, because the save asks for
    // its file name during the trigger.
    answerAlways(p, path);
    p.main().mnuSaveSettings->trigger();
    ASSERT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();
    const std::string text = readAll(path);
    // rfind with start position 0 can match only at the beginning of the text, so a result of 0
    // means "starts with". The order of the keys and the CRLF line ends are therefore part of the
    // check.
    EXPECT_EQ(text.rfind("[File]\r\nVersion=1\r\npath=" + path + "\r\n[Phy]\r\nChip=KXR8857\r\nModulation=2FSK\r\n"
                         "BaudRate=4000\r\nMode=Rx\r\n",
                         0),
              0u)
        << text;
    // The leading line end ties the section name to the start of a line, and the text after it
    // makes Lext the first key of the section.
    EXPECT_NE(text.find("\r\n[VCO]\r\nLext=0\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n[PLL]\r\nCrystalFreq=19.680000\r\n"), std::string::npos) << text;
    // The search covers the whole text, so the key may appear in no section while the modulation
    // is 2FSK.
    EXPECT_EQ(text.find("Alpha"), std::string::npos);
    // The receiver dialogs are read too, loaded hidden for the save.
    EXPECT_NE(text.find("\r\n[AFC]\r\nStatus=False\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n[AGC]\r\nMode=0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n[Sync]\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n[IF_Filter]\r\n"), std::string::npos) << text;
    // An assertion, not an expectation, since the lines below index the first request.
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].mode, kx::forms::CommonDialog::Mode::Save);
    EXPECT_EQ(requests_[0].nameFilters, QStringList{"Test Files (*.txt)"});
    EXPECT_EQ(requests_[0].filterIndex, 1);
    // The dialogs read were loaded hidden and stay loaded.
    EXPECT_TRUE(p.forms.synthLoaded());
    EXPECT_TRUE(p.forms.biasLoaded());
    EXPECT_FALSE(p.forms.synth().isVisible());
    // The program was given a board but Connect USB was never clicked, so a save must get by
    // without a single board call.
    EXPECT_TRUE(sim_->calls().empty());
}

TEST_F(Settings, AHandWrittenFileOnTheCommandLineSetsTheFieldsAndTheUpdatesWriteThem)
{
    const std::string path = file("by hand.txt");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // program opens the file. Binary mode keeps the CRLF pairs as written.
    std::ofstream(path, std::ios::binary)
        << "[File]\r\nVersion=1\r\n[Phy]\r\nChip=KXR8857\r\nModulation=RC3FSK\r\nBaudRate=9600\r\nMode=Rx\r\n"
           "Deviation_kHz=10.811\r\nPABias=2\r\nAlpha=0.7\r\n[VCO]\r\nLext=1\r\nVCOBand=2\r\nVCODivider=1\r\n"
           "VCOBias=5\r\n[Tx]\r\nFrequency=433.92\r\nPALevel=20\r\n[Rx]\r\nIF_BW=1\r\nMIXER_LINEARITY=1\r\n"
           "Demod=2\r\n[PLL]\r\nCrystalFreq=19.68125\r\nIcpIndex=3\r\nRefDivider=2\r\n"
           "[Sync]\r\nSyncDetect=2\r\nSyncWord=0x2DD4\r\nWordlength=1\r\nNumErrors=1\r\n"
           "[AFC]\r\nStatus=True\r\nKI=7\r\nKP=3\r\nRange=25.5\r\n"
           "[IF_Filter]\r\nDwell=100\r\nUpper=60\r\nLower=90\r\n"
           "[AGC]\r\nMode=1\r\nLow=25\r\nHigh=70\r\nLNAGain=2\r\nFilterGain=1\r\n";
    // The file name contains a space, so the path is quoted on the command line. The import has
    // already run when the constructor returns, and the checks below read its result directly.
    Program p("\"" + path + "\"", board_.get());
    kxr8857ui::Kxr8857Main& m = p.main();
    ASSERT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();
    const auto& f = p.program.model().fields;
    EXPECT_EQ(f.value(F::R1ExternalInductor), 1u);
    EXPECT_EQ(f.value(F::R1ChargePump), 3u);
    EXPECT_EQ(f.value(F::R1VcoAdjust), 2u);
    EXPECT_EQ(f.value(F::R1VcoBias), 5u);
    EXPECT_EQ(f.value(F::R0Rx), 1u);
    // 6 is the same index that the round-trip test below picks in cmbModulation for its RC3FSK
    // case.
    EXPECT_EQ(f.value(F::R2Modulation), 6u);
    EXPECT_EQ(f.value(F::R2RcAlpha), 1u);
    EXPECT_EQ(f.value(F::R2PaLevel), 20u);
    EXPECT_EQ(f.value(F::R2PaBias), 2u);
    EXPECT_EQ(f.value(F::R4IfBandwidth), 1u);
    EXPECT_EQ(f.value(F::R9MixerLinearity), 1u);
    EXPECT_EQ(f.value(F::R12SwdMode), 2u);
    EXPECT_EQ(f.value(F::R12Dpl), 1u);
    EXPECT_EQ(f.value(F::R11SyncWord), 0x2DD4u);
    EXPECT_EQ(f.value(F::R11SyncLength), 1u);
    EXPECT_EQ(f.value(F::R11MatchingErrors), 1u);
    EXPECT_EQ(m.Command11->text(), "High on SWD for DPL");
    EXPECT_EQ(f.value(F::R10AfcEnable), 1u);
    EXPECT_EQ(f.value(F::R10Ki), 7u);
    EXPECT_EQ(f.value(F::R10Kp), 3u);
    // The range box reacts to 1-3 characters; "25.5" still sets 51 half steps.
    EXPECT_EQ(f.value(F::R10AfcRange), 51u);
    EXPECT_EQ(m.Command8->text(), "On");
    EXPECT_EQ(f.value(F::R9AgcMode), 1u);
    EXPECT_EQ(f.value(F::R9AgcLow), 25u);
    EXPECT_EQ(f.value(F::R9AgcHigh), 70u);
    EXPECT_EQ(f.value(F::R9LnaGain), 2u);
    EXPECT_EQ(f.value(F::R9FilterGain), 1u);
    EXPECT_EQ(m.Command9->text(), "Manual");
    EXPECT_EQ(f.value(F::R6DwellTime), 100u);
    EXPECT_EQ(f.value(F::R6UpperTone), 60u);
    EXPECT_EQ(f.value(F::R6LowerTone), 90u);
    {
        auto& afc = window<kxtrxui::frmAFC>(p, "frmAFC");
        EXPECT_EQ(afc.txtAFCRange->text(), "25.5");
        EXPECT_TRUE(afc.Toggle1->value());
        auto& cal = window<kxr8857ui::frmIFCal>(p, "frmIFCal");
        EXPECT_EQ(cal.Text1->text(), "100");
        EXPECT_EQ(cal.Text2->text(), "60");
        EXPECT_EQ(cal.Text3->text(), "90");
        // The file gives the word as 0x2DD4; the box shows the digits without the prefix.
        EXPECT_EQ(window<kxtrxui::frmSWD>(p, "frmSWD").txtPreamble->text(), "2DD4");
        // Loaded for the import, hidden, and loaded still.
        EXPECT_FALSE(afc.isVisible());
        EXPECT_FALSE(cal.isVisible());
    }
    for (int reg : {10, 11, 12})
        EXPECT_TRUE(p.pending(reg)) << reg;
    // 10.811 kHz in steps of the 9.840625 MHz PFD / 2^16: longer than the box's
    // five characters, it still reaches R2.
    EXPECT_EQ(f.value(F::R2Deviation), 72u);
    EXPECT_EQ(m.TxtFSKdev->text(), "10.811");
    // The file holds the rate in baud and the box in thousands: 9600 becomes 9.6.
    EXPECT_EQ(m.txtDatarate->text(), "9.6");
    EXPECT_EQ(p.synth().TxtCrystal1->text().left(8), "19.68125") << "read whole";
    // 19.68125 has no exact binary form, so the comparison is with the value rounded to single
    // precision. Without the f suffix the two sides would differ.
    EXPECT_EQ(p.program.values().crystalMHz, 19.68125f);
    EXPECT_TRUE(m.optRx->isChecked());
    for (int reg : {0, 1, 2, 4, 9})
        EXPECT_TRUE(p.pending(reg)) << reg;
    EXPECT_TRUE(sim_->calls().empty()) << "nothing goes to the board";

    // The import left its words pending. The link has to be up before the update buttons are
    // clicked, or the words would not reach the chip.
    m.ConnectUSB->click();
    ASSERT_EQ(m.ConnectUSB->text(), "Disconnect USB");
    // All registers are written before any is compared, so the next loop sees the chip as the
    // whole sequence left it.
    for (int reg : kCaptioned)
        m.updateButton(reg)->click();
    for (int reg : kCaptioned) {
        const std::uint32_t word = kxeval::captionWord(p.caption(reg));
        EXPECT_EQ(sim_->chipRegister(static_cast<unsigned>(reg)), word) << reg;
        EXPECT_FALSE(p.pending(reg)) << reg;
        char bytes[40];
        // The log shows a word as four bytes, highest first: 0x0960B300 would read 09 60 B3 00.
        // The text takes 23 characters and a terminator, well within the buffer.
        std::snprintf(bytes, sizeof bytes, "0x11 args=[%02X %02X %02X %02X]", word >> 24, (word >> 16) & 0xFF,
                      (word >> 8) & 0xFF, word & 0xFF);
        EXPECT_NE(simLog().find(bytes), std::string::npos) << bytes;
    }
    EXPECT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();
    m.Exitmenu->trigger();
}

TEST_F(Settings, SaveChangeLoadRestoresTheSameWords)
{
    // Each case pairs a name for failure output with a function that enters the settings. The
    // functions capture nothing and work only on the program passed in.
    const kxtest::SettingsCase<Program> settings[] = {
        {"RC3FSK alpha 0.7, receive",
         [](Program& p) {
             p.main().optRx->setChecked(true);
             p.main().cmbModulation->setCurrentIndex(6);
             p.main().Combo1->setCurrentIndex(1);
             p.main().TxtFSKdev->setText("3.5");
             p.main().txtDatarate->setText("9.6");
         }},
        {"six-decimal crystal, transmit",
         [](Program& p) {
             p.main().optTx->setChecked(true);
             p.main().cmdSynthform->click();
             // Six decimals are as many as the save writes for the crystal (19.680000 at
             // power-on), so this value uses the last digit the file can hold.
             p.synth().TxtCrystal1->setText("19.681254");
             p.synth().txtpfd1->setText("19.681254");
             // Calculate comes before Command1: the typed values are worked out first and then
             // handed to the main window.
             p.synth().CmdCalculate->click();
             p.synth().Command1->click();
         }},
        {"deviation above 10 kHz, 4FSK, PA and bias",
         [](Program& p) {
             p.main().optRx->setChecked(true);
             p.main().cmbModulation->setCurrentIndex(3);
             p.forms.bias().HScrVCOAdjust->setValue(2);
             // The label then shows more than five characters, which only the
             // import's own deviation step brings back to R2.
             p.main().TxtFSKdev->setText("10.81");
             p.main().HScroll2->setValue(12);
             p.main().cmbIcp->setCurrentIndex(2);
             p.forms.bias().HScrPABias->setValue(3);
             p.forms.bias().Command1->click();
         }},
        {"receiver loops: sync word, AFC half-step range, AGC",
         [](Program& p) {
             p.main().optTx->setChecked(true);
             kxtest::enterDialog(p, kxr8857::SyncSettings{3, "1A5", 2, "2"});
             // The range counts in half steps, so 2.5 is 5 steps, an odd number that a whole-step
             // conversion would lose.
             kxtest::enterDialog(p, kxr8857::AfcSettings{true, 11, 5, "2.5"});
             kxtest::enterDialog(p, kxr8857::AgcSettings{2, "12", "77", 1, 2});
             kxtest::enterDialog(p, kxr8857::IfFilterSettings{"120", {}, {}});
         }},
    };
    for (const auto& s : settings)
        kxtest::expectSaveChangeLoad(board_.get(), *sim_, file("round trip.txt"), s);
}

// Every key away from power-on, with the external inductor at 300 MHz.
TEST_F(Settings, EveryKeyComesBack)
{
    const kxtest::SettingsCase<Program> everything{
        "every key", [](Program& p) { kxtest::awayFromPowerOn(p, 1, "300"); }};
    // A load takes N and FRAC from the frequency, and the LNA mode not at all.
    kxtest::expectEveryKeyComesBack(board_.get(), file("every key.txt"), everything,
                                    {"File/path", "Tx/INT", "Tx/FRAC", "Rx/LNA_MODE"});
}

TEST_F(Settings, ALoadThatCannotBeUsedChangesNothingAndNamesTheKey)
{
    // The last two files put valid keys ahead of the bad one. A load that applied keys as it read
    // them would already have changed the baud rate by the time it failed.
    const struct {
        const char* file;
        const char* text;
    } cases[] = {
        {"[File]\r\nVersion=1\r\n[Phy]\r\nChip=KXR8853\r\n", "Error: Import file is not for KXR8857 chip"},
        {"[File]\r\nVersion=1\r\n[Phy]\r\nChip=KXR8857\r\nBaudRate=9600\r\n[VCO]\r\nLext=1\r\nVCODivider=1\r\n"
         "[Rx]\r\nIF_BW=3\r\n",
         "Rx/IF_BW"},
        {"[File]\r\nVersion=1\r\n[Phy]\r\nChip=KXR8857\r\nBaudRate=9600\r\nModulation=2FSK\r\nDeviation_kHz=3\r\n"
         "[VCO]\r\nVCODivider=1\r\n[Tx]\r\nPALevel=64\r\n",
         "Tx/PALevel"},
    };
    for (const auto& c : cases) {
        // A new program for each file starts from power-on values and an empty message list, so
        // the count of one below belongs to this file alone.
        Program p;
        const std::string path = file("bad.txt");
        // The same name is used for every case; truncation keeps the tail of a longer earlier text
        // out of a shorter one.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;
        std::vector<std::string> before;
        // The captions are taken before the load, in the order of kCaptioned, so that the same
        // index finds the matching register afterwards.
        for (int reg : kCaptioned)
            before.push_back(p.caption(reg));
        answerAlways(p, path);
        p.main().mnuOpen->trigger();
        ASSERT_EQ(p.messages.count(), 1u);
        // Only part of the message is compared: the full chip error in the first case, the section
        // and key in the others.
        EXPECT_TRUE(p.messages.last().text.contains(QString::fromLatin1(c.text))) << p.messages.last().text.toStdString();
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(p.caption(kCaptioned[i]), before[i]);
        EXPECT_EQ(p.main().cmbVCO->currentIndex(), 0);
        // 4 is the power-on rate of 4000 baud; a half-applied load of the second or third file
        // would show 9.6.
        EXPECT_EQ(p.main().txtDatarate->text(), "4");
    }
}

}  // namespace
