// The KXR8859 program's files through its File menu, offscreen, the file
// dialog answered by the test: the settings file saved and loaded back, other
// programs' and broken files, and the link configuration files the host loads.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <array>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Kxr8859Program.h"
#include "host/link_config.h"
#include "kx/conv.h"
#include "kx/linkconfig/sample_records.h"
#include "kx/profile.h"
#include "kxevalui/harness.h"
#include "kxr8853ui/Kxr8853Main.h"
#include "kxtrxui/EvalForms.h"
#include "kxevalui/frmPowerdown.h"
#include "kxtrxui/frmSWD.h"
#include "kxtrxui/synthform.h"

namespace {

namespace fs = std::filesystem;
using kxr8859app::Kxr8859Program;
using Harness = kxeval::testing::Harness<Kxr8859Program>;

// What a file can change: the fourteen words and the lock's two parts.
struct State {
    // Indexed by register number, 0 to 13.
    std::array<std::uint32_t, 14> words{};
    std::uint32_t lockWhole = 0, lockPart = 0;
    // Compares the words and both lock parts, so one comparison in a test covers a change in
    // either.
    bool operator==(const State&) const = default;
};

// Takes a copy through the model and the lock, not through captions, so a later comparison does
// not depend on what the panel displays.
State state(Harness& h)
{
    State s;
    for (int reg = 0; reg < 14; ++reg)
        s.words[static_cast<std::size_t>(reg)] = h.program.model().fields.word(reg);
    s.lockWhole = h.program.lock().whole;
    s.lockPart = h.program.lock().part;
    return s;
}

// Gives a test its own directory and stands in for the user at the file dialog: an answer is set
// first, then the menu action is triggered.
class Kxr8859Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Texts such as "172.8" are read and compared below, so the decimal separator is fixed
        // whatever the system's locale.
        kx::SetDecimalSeparator('.');
        // The process number and the test name keep tests that run at the same time out of each
        // other's files.
        dir_ = fs::temp_directory_path() / ("kxr8859_files_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const char* name) const { return (dir_ / name).string(); }
    static void put(const std::string& path, const std::string& text)
    {
        // Binary mode keeps the \r\n of the test texts as written. The temporary stream closes at
        // the end of the statement, so the file is complete before it is loaded.
        std::ofstream(path, std::ios::binary) << text;
    }
    // The file dialog answers with `file`.
    static void choose(Harness& h, const std::string& file)
    {
        h.forms.fileDialog().setChooser(kx::forms::CommonDialog::answering(QString::fromStdString(file)));
    }
    static kxr8853ui::Kxr8853Main& panel(Harness& h)
    {
        // The cast holds because createPanel builds a Kxr8853Main for this program.
        return static_cast<kxr8853ui::Kxr8853Main&>(h.forms.main());
    }
    static void save(Harness& h, const std::string& file)
    {
        // The answer has to be in place before the action is triggered, as the dialog asks for it
        // during the trigger.
        choose(h, file);
        panel(h).mnuSaveSettings->trigger();
    }
    static void load(Harness& h, const std::string& file)
    {
        choose(h, file);
        panel(h).mnuOpen->trigger();
    }

    fs::path dir_;
};

// Saves the start-up state, changes fields across several windows, then loads the file and
// compares the whole state with the one saved.
TEST_F(Kxr8859Files, AStartUpFileRestoresEveryFieldAfterChanges)
{
    Harness h;
    const std::string file = path("startup.txt");
    save(h, file);
    ASSERT_EQ(h.messages.count(), 0u) << h.messages.last().text.toStdString();
    // Both numbers can be found in R0's start word 0x7295E470: bits 19 to 26 hold 82 and bits 4 to
    // 18 hold 24135. With the 11.0592 MHz crystal, (82 + 24135/32768) x 11.0592 gives 915 MHz.
    EXPECT_EQ(kx::GetProfileString(file, "Tx", "INT", ""), "82");
    EXPECT_EQ(kx::GetProfileString(file, "Tx", "FRAC", ""), "24135");
    EXPECT_EQ(kx::GetProfileString(file, "Phy", "BaudRate", ""), "172800");
    EXPECT_EQ(kx::GetProfileString(file, "VCO", "VCODivider", ""), "False");
    const State before = state(h);

    kxr8853ui::Kxr8853Main& m = panel(h);
    kxtrxui::synthform& s = h.forms.synth();
    s.txtVCOout1->setText("868.3");
    s.CmdCalculate_Click();
    m.txtDatarate->setText("38.4");
    m.TxtFSKdev->setText("50");
    auto* swd = h.forms.windowAs<kxtrxui::frmSWD>(QStringLiteral("frmSWD"));
    ASSERT_NE(swd, nullptr);
    swd->txtPreamble->setText("0xABCDE");
    swd->cmbPreamble->setCurrentIndex(1);
    kxeval::frmPowerdown& b = h.forms.bias();
    b.HScrVCObias->setValue(3);
    b.cmbMixerLinearity->setCurrentIndex(1);
    h.program.mixerLinearityChosen(1);
    // The changes above may have raised messages of their own; cleared, the count after the load
    // belongs to the load.
    h.messages.clear();
    // Shows that the changes reached the model. Otherwise the comparison after the load would also
    // hold if loading did nothing.
    ASSERT_NE(state(h), before);

    load(h, file);
    EXPECT_EQ(h.messages.count(), 0u) << h.messages.last().text.toStdString();
    EXPECT_EQ(state(h), before);
    EXPECT_EQ(b.cmbMixerLinearity->currentIndex(), 0);  // the list follows the file too
    EXPECT_EQ(m.txtDatarate->text(), "172.8");
    EXPECT_EQ(m.TxtFSKdev->text(), "200");
}

// A file naming the chip KXR8857 gives its data rate but not its deviation or its power level:
// 9600 in the file becomes 9.6 in the box, while the deviation stays at 200 and not the file's 5.
TEST_F(Kxr8859Files, AnotherProgramsFileIsTakenWithoutItsModulation)
{
    Harness h;
    kxr8853ui::Kxr8853Main& m = panel(h);
    const std::string file = path("kxr8857.txt");
    put(file,
        "[File]\r\nVersion=1\r\n[Phy]\r\nChip=KXR8857\r\nModulation=2FSK\r\nBaudRate=9600\r\nDeviation_kHz=5\r\n"
        "[Tx]\r\nFrequency=915\r\nPALevel=10\r\n[PLL]\r\nCrystalFreq=11.0592\r\nRefDivider=1\r\nIcpIndex=3\r\n"
        "[Rx]\r\nIF_BW=1\r\n");
    // Noted before the load, so the check does not depend on what the start value is.
    const int paLevel = m.HScroll2->value();
    load(h, file);
    EXPECT_EQ(h.messages.count(), 0u) << h.messages.last().text.toStdString();
    EXPECT_EQ(m.txtDatarate->text(), "9.6");
    EXPECT_EQ(m.TxtFSKdev->text(), "200");
    EXPECT_EQ(m.HScroll2->value(), paLevel);
}

TEST_F(Kxr8859Files, NumbersOfTheFileReachTheBoxes)
{
    Harness h;
    kxr8853ui::Kxr8853Main& m = panel(h);
    const std::string file = path("numbers.txt");
    save(h, file);
    // Starts from a file the program saved and replaces single keys, so the other keys are known
    // to load.
    ASSERT_TRUE(kx::WriteProfileString(file, "Phy", "BaudRate", "12345"));
    ASSERT_TRUE(kx::WriteProfileString(file, "Phy", "Deviation_kHz", "199.8004"));
    // 12345 reaches the box as "12.345", which is six characters long; the receive clock label is
    // noted here to show that the entry did not move it.
    const std::string rxClock = m.lblRxCLK->text().toStdString();
    load(h, file);
    EXPECT_EQ(m.txtDatarate->text(), "12.345");
    EXPECT_EQ(m.lblRxCLK->text().toStdString(), rxClock);  // longer than 5 characters: ignored
    EXPECT_EQ(m.TxtFSKdev->text(), "199.8");
}

// The version is checked before anything is applied: the file's data rate would be acceptable, yet
// one message appears and neither the words nor the box change.
TEST_F(Kxr8859Files, AnotherVersionChangesNothing)
{
    Harness h;
    const std::string file = path("v2.txt");
    put(file, "[File]\r\nVersion=2\r\n[Phy]\r\nBaudRate=9600\r\n[Rx]\r\nIF_BW=0\r\n");
    const State before = state(h);
    load(h, file);
    ASSERT_EQ(h.messages.count(), 1u);
    EXPECT_EQ(h.messages.last().text.toStdString(),
              "Error: Import file incompatible with this version of software. You should check the "
              "www.kxradio.example website for updates");
    EXPECT_EQ(state(h), before);
    EXPECT_EQ(panel(h).txtDatarate->text(), "172.8");
}

TEST_F(Kxr8859Files, ABrokenFileOnTheCommandLineNamesTheKeyAndTheProgramStays)
{
    const std::string file = path("broken.txt");
    {
        // This program ends with the inner block, before the file is altered and a second program
        // starts from it.
        Harness h;
        save(h, file);
    }
    // Mixer linearity 2 is the value the load refuses. The altered data rate lies in a section
    // applied earlier, which is how the test can tell where the load stopped.
    ASSERT_TRUE(kx::WriteProfileString(file, "Rx", "MIXER_LINEARITY", "2"));
    ASSERT_TRUE(kx::WriteProfileString(file, "Phy", "BaudRate", "9600"));
    // The path is handed over as a command line would carry it, in quotes.
    Harness h("\"" + file + "\"");
    EXPECT_EQ(h.ended, 0);
    ASSERT_GE(h.messages.count(), 1u);
    EXPECT_NE(h.messages.last().text.toStdString().find("Rx/MIXER_LINEARITY"), std::string::npos)
        << h.messages.last().text.toStdString();
    // The keys before it were applied, and the captions show the fields.
    EXPECT_EQ(panel(h).txtDatarate->text(), "9.6");
    // The twelve registers that have a caption on the panel; 7 and 8 have none. A load that stops
    // halfway must still leave captions and fields in agreement.
    for (int reg : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13})
        EXPECT_EQ(h.caption(reg), kxeval::captionText(h.program.model().fields.word(reg))) << reg;
}

TEST_F(Kxr8859Files, ASyncWordBeyondItsFieldStopsAtItsKey)
{
    Harness h;
    const std::string file = path("sync.txt");
    save(h, file);
    // 0x1FFFFFF takes 25 bits. The load has to refuse it by key and not cut it down, so word 5
    // must come out as it went in.
    ASSERT_TRUE(kx::WriteProfileString(file, "Sync", "SyncWord", "0x1FFFFFF"));
    h.messages.clear();
    const std::uint32_t word5 = h.program.model().fields.word(5);
    load(h, file);
    ASSERT_EQ(h.messages.count(), 1u);
    EXPECT_NE(h.messages.last().text.toStdString().find("Sync/SyncWord"), std::string::npos)
        << h.messages.last().text.toStdString();
    EXPECT_EQ(h.program.model().fields.word(5), word5);
}

// Creates a link configuration file and reads it back with the host's own loader, so the two sides
// are checked against each other and not just the text of the file.
TEST_F(Kxr8859Files, CreateAtStartUpLoadsInTheHost)
{
    Harness h;
    const std::string file = path("link.ini");
    // Caption and pending mark are noted because writing the file needs R0 for receive as well as
    // transmit, and the panel must show neither step.
    const std::string r0 = h.caption(0);
    const bool r0Pending = h.pending(0);
    choose(h, file);
    panel(h).mnuCreatenewini->trigger();
    ASSERT_EQ(h.messages.count(), 0u) << h.messages.last().text.toStdString();
    const host::ConfigFileResult loaded = host::LoadConfigFile(file);
    ASSERT_TRUE(loaded.done);
    const host::LinkConfig& r = loaded.record;
    // The receive and transmit words differ in bit 27 alone: 0x7A95E470 - 0x7295E470 = 0x08000000.
    EXPECT_EQ(r.rx_regs[0], 0x7A95E470u);
    EXPECT_EQ(r.tx_r0, 0x7295E470u);
    // The lock's part joins the word of R4: 0x01314 with bit 24 set is 0x1001314.
    EXPECT_EQ(r.rx_regs[4], 0x1001314u);
    EXPECT_EQ(r.rx_regs[5], 0x891A2B35u);
    // In units of 100 Hz: 11.0592 MHz is 110592, and the 915 MHz checked below is 9150000.
    EXPECT_EQ(r.xtal, 110592u);
    EXPECT_EQ(r.rdiv, 1);
    // The record keeps the low 16 bits of the rate: 172800 - 2 x 65536 = 41728. The key in the
    // file, checked below, holds the full 172800.
    EXPECT_EQ(r.baud_rate, 41728);
    EXPECT_EQ(r.beacon_length_correction, 1);
    EXPECT_EQ(r.rfcn0_freq, 9150000u);
    EXPECT_EQ(r.chip_type, 5u);
    EXPECT_EQ(kx::GetProfileString(file, "Phy", "baud_rate", ""), "172800");
    // R0 as it was; the lock kept.
    EXPECT_EQ(h.caption(0), r0);
    EXPECT_EQ(h.pending(0), r0Pending);
    EXPECT_EQ(h.program.lock().part, 1u << 24);
    EXPECT_EQ(h.caption(4), "0x1001314");
}

TEST_F(Kxr8859Files, ARefusedRateIsNotWrittenTheBoxReturnsToTheRateInEffect)
{
    Harness h;
    // Setting the text alone brings no message, as the entry is still held in the box; creating
    // the file is what forces the decision.
    panel(h).txtDatarate->setText("1.2");
    EXPECT_EQ(h.messages.count(), 0u);
    const std::string file = path("slow.ini");
    choose(h, file);
    panel(h).mnuCreatenewini->trigger();
    ASSERT_GE(h.messages.count(), 1u);
    EXPECT_TRUE(h.messages.records().front().message.text.startsWith("Data Rate: \"1.2\" was not taken."))
        << h.messages.records().front().message.text.toStdString();
    EXPECT_EQ(panel(h).txtDatarate->text(), "172.8");
    // The default "<absent>" would show a missing key as such, apart from a wrong rate.
    EXPECT_EQ(kx::GetProfileString(file, "Phy", "baud_rate", "<absent>"), "172800");
}

TEST_F(Kxr8859Files, ModifyKeepsTheHostsKeys)
{
    Harness h;
    const std::string file = path("host.ini");
    // A record written by the host's own code, so the file to be modified has the keys and layout
    // the host uses.
    const host::LinkConfig before = kx::linkconfig::samples::DistinctRecord();
    ASSERT_TRUE(host::SaveConfigFile(file, before, "bench").done);
    choose(h, file);
    panel(h).mnuSave->trigger();
    ASSERT_EQ(h.messages.count(), 0u) << h.messages.last().text.toStdString();
    const host::ConfigFileResult loaded = host::LoadConfigFile(file);
    ASSERT_TRUE(loaded.done);
    // These three come from the host's record and must survive, while R0 below must be the
    // program's.
    EXPECT_EQ(loaded.record.chip_type, before.chip_type);
    EXPECT_EQ(loaded.record.rx_regs[5], before.rx_regs[5]);
    EXPECT_EQ(loaded.record.rfcn0_freq, before.rfcn0_freq);
    EXPECT_EQ(loaded.record.rx_regs[0], 0x7A95E470u);

    // Modify where no host file is: nothing written, Create suggested.
    const std::string none = path("none.ini");
    choose(h, none);
    panel(h).mnuSave->trigger();
    EXPECT_NE(h.messages.last().text.toStdString().find("Create new Velmora"), std::string::npos);
    EXPECT_FALSE(fs::exists(none));
}

}  // namespace
