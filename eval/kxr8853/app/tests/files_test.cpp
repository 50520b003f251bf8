// The KXR8853 settings file and link configuration file through the File
// menu's procedures: what a save writes, what a load sets back, how an import
// stops at a key it cannot use, and link files the host accepts.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "harness.h"
#include "kxevalui/typing.h"
#include "kx/forms/toggle.h"
#include "kx/linkconfig/link_config.h"
#include "kx/profile.h"
#include "kxeval/testing/settings_round_trip.h"
#include "kxr8853ui/frmGFSK.h"
#include "kxevalui/frmPowerdown.h"
#include "kxtrxui/frmSWD.h"

namespace {

using kxr8853::F;
using kxtest53::Program;

// Gives each test a folder of its own, created before the test and removed with everything in it
// afterwards, so a test may count the files it finds there or expect one to be absent.
class Kxr8853Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two runs at the same time apart, and the test name keeps the tests
        // of one run apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("kxr8853_files_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string file(const char* name) const { return (dir_ / name).string(); }
    // A settings file of the given lines (CR LF ends).
    std::string settings(const char* name, std::initializer_list<const char*> lines) const
    {
        const std::string path = file(name);
        // Binary mode writes the CR LF ends below as they stand, with no translation by the
        // platform.
        std::ofstream out(path, std::ios::binary);
        // An element may hold CR LF itself and so bring several lines; the import-stop cases pass
        // a section with its keys that way.
        for (const char* l : lines)
            out << l << "\r\n";
        return path;
    }
    static std::string get(const std::string& path, const char* section, const char* key)
    {
        // The default marks a key that is not in the file, which a test can then tell from a key
        // with an empty value.
        return kx::GetProfileString(path, section, key, "<absent>");
    }
    // Takes the register words as the panel shows them, so that two programs can be compared in
    // one step.
    static std::array<std::string, 14> captions(Program& p)
    {
        std::array<std::string, 14> c;
        // The array is indexed by register number. Registers 7 and 8 are left out, and their slots
        // stay empty strings, which compare equal between any two results.
        for (int reg : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13})
            c[static_cast<std::size_t>(reg)] = p.caption(reg);
        return c;
    }
    std::filesystem::path dir_;
};

// Every message shown, for a failure's report.
std::string shown(Program& p)
{
    std::string all;
    // Each message ends in a line feed, so a test that compares the whole text with one message
    // also proves that no second one was shown.
    for (const QString& t : p.messages.texts())
        all += t.toStdString() + "\n";
    return all;
}

// Exports from a program nobody has touched, so the values below are the start-up settings. Other
// tests lean on them: PA level 48, rate 10 and FSK are what they expect to find when a load is
// refused or a key is not taken.
TEST_F(Kxr8853Files, SaveWithStartUpSettings)
{
    Program p;
    const std::string path = file("start.txt");
    p.program.exportSettings(path);
    EXPECT_EQ(p.messages.count(), 0u) << shown(p);
    EXPECT_EQ(get(path, "File", "Version"), "1");
    EXPECT_EQ(get(path, "File", "path"), path);
    EXPECT_EQ(get(path, "Phy", "Chip"), "KXR8853");
    EXPECT_EQ(get(path, "Phy", "Modulation"), "FSK");
    // The file holds bits per second while the panel's box holds thousands: the box shows 10 at
    // start-up and the file gets 10000.
    EXPECT_EQ(get(path, "Phy", "BaudRate"), "10000");
    EXPECT_EQ(get(path, "Tx", "PALevel"), "48");
    EXPECT_EQ(get(path, "Phy", "Deviation_kHz"), "20");
    EXPECT_EQ(get(path, "Rx", "IF_BW"), "1");
    EXPECT_EQ(get(path, "PLL", "IcpIndex"), "2");  // the "Icp = 1.5mA" the list shows
    EXPECT_EQ(get(path, "VCO", "Lext"), "0");
    EXPECT_EQ(get(path, "VCO", "VCODivider"), "False");
    EXPECT_EQ(get(path, "Sync", "SyncWord"), "0x2AA");
    // The low level belongs to ASK, and the start-up modulation is FSK, so the key must be left
    // out altogether.
    EXPECT_EQ(get(path, "Tx", "PALevelLow"), "<absent>");
    // Reading in binary and splitting at the line feed leaves the carriage return on each line.
    // The expected names end in \r for that reason, which checks the line ends along with the
    // order of the sections.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> sections;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '[')
            sections.push_back(line);
    EXPECT_EQ(sections, (std::vector<std::string>{"[File]\r", "[Phy]\r", "[Tx]\r", "[Rx]\r", "[PLL]\r", "[VCO]\r",
                                                  "[Sync]\r"}));
}

// An index of -1 stands for an empty choice in the list. The load must accept it without a
// message, show the list with nothing chosen and keep the register field.
TEST_F(Kxr8853Files, ChargePumpIndexMinusOneLeavesTheFieldAsItIs)
{
    // Files of the Windows program may hold no charge-pump choice.
    Program p;
    // A full export with one key replaced keeps the rest of the file valid, so the charge-pump key
    // is the only unusual thing the import meets.
    const std::string path = file("no-icp.txt");
    p.program.exportSettings(path);
    ASSERT_TRUE(kx::WriteProfileStrings(path, {{"PLL", "IcpIndex", "-1"}}).ok);
    kxr8853ui::Kxr8853Main& m = p.panel();
    // Moves the field away from its start-up index of 2. A load that put the start-up value back
    // would then be seen, as the field has to stay at 0.
    m.Chgpumpvalue->setCurrentIndex(0);
    ASSERT_EQ(p.field(F::R1ChargePump), 0u);
    p.program.importSettings(path);
    EXPECT_EQ(p.messages.count(), 0u) << shown(p);
    EXPECT_EQ(p.field(F::R1ChargePump), 0u);
    EXPECT_EQ(m.Chgpumpvalue->currentIndex(), -1);
}

// Changes settings in several windows, saves them, and loads the file in a second program. The
// first program ends with its block, so the file is the only way its values can reach the second.
TEST_F(Kxr8853Files, ASavedFileLoadsBackToTheSameWords)
{
    const std::string path = file("round.txt");
    std::array<std::string, 14> saved;
    {
        Program p;
        kxr8853ui::Kxr8853Main& m = p.panel();
        auto& s = p.synth();
        s.txtVCOout1->setText("915");
        // The frequency box alone is not enough: the calculation has to run on the typed 915
        // before the form's other button is pressed.
        s.CmdCalculate->click();
        s.Command1->click();
        m.txtDatarate->setText("9.6");
        m.TxtFSKdev->setText("25");
        m.cmbIFBW->setCurrentIndex(2);
        m.Chgpumpvalue->setCurrentIndex(1);
        m.HScroll2->setValue(30);
        p.forms.bias().cmbMixerLinearity->setCurrentIndex(1);
        p.forms.bias().HScrVCOAdjust->setValue(2);
        auto& swd = p.window<kxtrxui::frmSWD>("frmSWD");
        swd.cmbInterupt->setCurrentIndex(1);
        swd.txtPreamble->setText("0x123456");
        swd.cmbPreamble->setCurrentIndex(3);
        swd.txtErrors->setText("2");
        // Assembling here brings the register words up to date with the controls, so that the file
        // and the captions kept below describe the same state.
        p.program.assembleRegisters();
        p.program.exportSettings(path);
        ASSERT_EQ(p.messages.count(), 0u) << shown(p);
        saved = captions(p);
    }
    Program q;
    q.program.importSettings(path);
    EXPECT_EQ(q.messages.count(), 0u) << q.messages.last().text.toStdString();
    // Equal words show that the keys reached the registers; the checks after this look at what the
    // words cannot show, such as the text in a box.
    EXPECT_EQ(captions(q), saved);
    EXPECT_FALSE(q.program.importing());
    EXPECT_EQ(q.panel().txtDatarate->text(), "9.6");
    // Changed captions turn green; nothing is written.
    EXPECT_TRUE(q.pending(5));
    // The import loaded the bias window before it reached the mixer key: the
    // window's list must show the loaded value, or the next save writes the old one.
    const std::string again = file("again.txt");
    // A second save from the loading program reads its controls again, so a control left at its
    // old value would show up as a changed key.
    q.program.exportSettings(again);
    EXPECT_EQ(get(again, "Rx", "MIXER_LINEARITY"), "1");
    EXPECT_EQ(get(again, "VCO", "VCOBand"), get(path, "VCO", "VCOBand"));
}

// What the program shows of everything its settings file covers.
kxeval::testing::SettingsShown settingsShown(Program& p)
{
    // Entries are named after the window and control, or after the register, so a difference
    // between two programs points at its place. Register words and controls are both taken,
    // because a load could set one and leave the other behind.
    kxeval::testing::SettingsShown s;
    auto text = [&s](const char* name, const QString& t) { s[name] = t.toStdString(); };
    auto value = [&s](const char* name, int v) { s[name] = std::to_string(v); };
    for (int reg : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13})
        s["R" + std::to_string(reg)] = p.caption(reg);
    kxr8853ui::Kxr8853Main& m = p.panel();
    value("Main.chkInductor", m.chkInductor->isChecked());
    value("Main.cmbModulation", m.cmbModulation->currentIndex());
    text("Main.txtDatarate", m.txtDatarate->text());
    text("Main.TxtFSKdev", m.TxtFSKdev->text());
    text("Main.Lblfskdev", m.Lblfskdev->text());
    value("Main.HScroll2", m.HScroll2->value());
    value("Main.HScrollASKFine1", m.HScrollASKFine1->value());
    value("Main.HScrollOOKfine1", m.HScrollOOKfine1->value());
    value("Main.cmbIFBW", m.cmbIFBW->currentIndex());
    value("Main.Chgpumpvalue", m.Chgpumpvalue->currentIndex());
    auto& synth = p.synth();
    // Five decimals after a calculation, six when the window opens: the
    // number is what the file keeps.
    auto number = [&s](const char* name, const QString& t) {
        // Going through a number drops the trailing zeros: 915.00000 and 915.000000 both become
        // 915. Ten significant digits are enough to keep the decimals of a value such as 22.1184.
        s[name] = QString::number(t.toDouble(), 'g', 10).toStdString();
    };
    number("synthform.txtVCOout1", synth.txtVCOout1->text());
    number("synthform.TxtCrystal1", synth.TxtCrystal1->text());
    number("synthform.txtpfd1", synth.txtpfd1->text());
    value("synthform.lblVCOdiv2", synth.lblVCOdiv2->value());
    auto& bias = p.forms.bias();
    value("frmPowerdown.cmbMixerLinearity", bias.cmbMixerLinearity->currentIndex());
    value("frmPowerdown.HScrVCOAdjust", bias.HScrVCOAdjust->value());
    value("frmPowerdown.HScrVCObias", bias.HScrVCObias->value());
    auto& swd = p.window<kxtrxui::frmSWD>("frmSWD");
    value("frmSWD.cmbInterupt", swd.cmbInterupt->currentIndex());
    text("frmSWD.txtPreamble", swd.txtPreamble->text());
    value("frmSWD.cmbPreamble", swd.cmbPreamble->currentIndex());
    text("frmSWD.txtErrors", swd.txtErrors->text());
    return s;
}

// Every key, for each modulation's own keys, saved away from start-up and
// from what a load takes for a missing key, comes back in a fresh program;
// and a file without any one key loads to something else.
TEST_F(Kxr8853Files, EveryKeyOfEveryModulationComesBack)
{
    // These are values of the modulation field, not places in the list: 7 is the list's entry 4.
    // The file name is the same in each round and is written anew by the export.
    for (int modulation : {0, 1, 2, 7}) {
        SCOPED_TRACE(modulation);
        const std::string path = file("every key.txt");
        kxeval::testing::SettingsShown saved;
        {
            Program p;
            // No control sets the LNA mode: a file loaded before does.
            const std::string lna = file("lna.txt");
            // Exporting first gives a complete file, so that only the LNA key differs when the
            // program loads it again.
            p.program.exportSettings(lna);
            ASSERT_TRUE(kx::WriteProfileStrings(lna, {{"Rx", "LNA_MODE", "1"}}).ok);
            p.program.importSettings(lna);
            // Without this check a load that ignored the key would go unnoticed, and the later
            // comparison would run with the start-up mode.
            ASSERT_EQ(p.field(F::R6LnaMode), 1u);
            kxr8853ui::Kxr8853Main& m = p.panel();
            m.chkInductor->click();
            m.crystalmenu->trigger();
            auto& s = p.synth();
            s.lblVCOdiv2->setValue(true);
            // None of these three is a start-up value. 22.1184 is twice 11.0592, which makes the
            // ratio of crystal to PFD frequency 2, where the files written by hand in the other
            // tests use a RefDivider of 1.
            s.txtVCOout1->setText("600");
            s.TxtCrystal1->setText("22.1184");
            s.txtpfd1->setText("11.0592");
            s.CmdCalculate->click();
            s.Command1->click();
            m.cmbIFBW->setCurrentIndex(2);
            m.Chgpumpvalue->setCurrentIndex(3);
            auto& bias = p.forms.bias();
            bias.cmbMixerLinearity->setCurrentIndex(1);
            bias.HScrVCOAdjust->setValue(2);
            bias.HScrVCObias->setValue(7);
            bias.Command1->click();
            auto& swd = p.window<kxtrxui::frmSWD>("frmSWD");
            swd.cmbInterupt->setCurrentIndex(1);
            swd.txtPreamble->setText("0x123456");
            swd.cmbPreamble->setCurrentIndex(3);
            swd.txtErrors->setText("2");
            // Only 7 needs translating to a list entry; for 0, 1 and 2 the field value and the
            // list entry are the same number. The choice comes before the Gaussian window and the
            // level bars, which depend on it.
            m.cmbModulation->setCurrentIndex(modulation == 7 ? 4 : modulation);
            // The two Gaussian schemes have keys of their own, set in this window. The divider is
            // typed before the calculation, and the update comes last, so that the results it
            // takes over belong to the values just entered.
            if (modulation == 1 || modulation == 7) {
                auto& g = p.window<kxr8853ui::frmGFSK>("frmGFSK");
                g.cmbModCtrl->setCurrentIndex(3);
                g.cmbIndexCount->setCurrentIndex(2);
                g.txtDivider->setText("30");
                g.cmdCalculate->click();
                g.cmdUpdate->click();
            }
            // Set after the Gaussian window, because its calculation gives a data rate of its own
            // that would replace one typed earlier.
            m.txtDatarate->setText("9.6");
            // Each modulation gets only the controls it uses. FSK has a typed deviation and the
            // level on HScroll2; GFSK shares that bar, but its deviation comes from the
            // calculation; ASK and GOOK take the level from HScrollASKFine1.
            if (modulation == 0) {
                m.TxtFSKdev->setText("25");
                m.HScroll2->setValue(30);
            } else if (modulation == 1) {
                m.HScroll2->setValue(30);
            } else {
                m.HScrollASKFine1->setValue(40);
            }
            if (modulation == 2)  // only ASK keeps its low level
                m.HScrollOOKfine1->setValue(12);
            p.program.assembleRegisters();
            // Earlier steps, such as ticking the inductor box, may show messages of their own.
            // Clearing them here leaves only what the export says.
            p.messages.clear();
            p.program.exportSettings(path);
            ASSERT_EQ(p.messages.count(), 0u) << shown(p);
            // Confirms that the list choice arrived in the register as the intended scheme, 7 for
            // list entry 4, before the file is used as a reference.
            ASSERT_EQ(p.field(F::R2Modulation), static_cast<std::uint32_t>(modulation));
            saved = settingsShown(p);
        }
        // Every call starts a new program, so nothing loaded from one file can be carried into the
        // next. The messages are put in with the settings, so a load that differs only in what it
        // reports still counts as different.
        const kxeval::testing::SettingsLoad load = [](const std::string& file) {
            Program q;
            q.messages.clear();
            q.program.importSettings(file);
            kxeval::testing::SettingsShown loaded = settingsShown(q);
            loaded["messages"] = shown(q);
            return loaded;
        };
        kxeval::testing::expectSameSettings(load(path), saved);
        // A GFSK file whose deviation is the one its Gaussian keys give loads
        // the same without it.
        std::set<std::string> unread = {"File/path", "Phy/Chip", "Tx/INT", "Tx/FRAC"};
        if (modulation == 1)
            unread.insert("Phy/Deviation_kHz");
        kxeval::testing::expectEveryKeyIsRead(path, load, unread);
    }
}

// A modulation chosen on the front panel, saved, and loaded by a fresh
// program gives every register word back. For GFSK the user may leave the
// Gaussian calculator without calculating (the discriminator then stays
// tuned to the deviation shown before), or calculate first.
TEST_F(Kxr8853Files, ModulationChosenOnThePanelLoadsBackInAFreshProgram)
{
    // How the user leaves the Gaussian window: Return presses its update button without
    // calculating, Calculate does both, and CloseBox closes the window without the button. None is
    // for entries that are run here without that window.
    enum class Gauss { None, Return, Calculate, CloseBox };
    struct Case {
        int index;
        Gauss gauss;
    };
    for (const Case c : {Case{0, Gauss::None}, Case{1, Gauss::Return}, Case{1, Gauss::Calculate},
                         Case{1, Gauss::CloseBox}, Case{2, Gauss::None}, Case{3, Gauss::None},
                         Case{4, Gauss::Calculate}}) {
        SCOPED_TRACE(testing::Message() << "entry " << c.index << ", Gaussian way " << static_cast<int>(c.gauss));
        const std::string path = file("chosen.txt");
        // All cases share one file name. Removing the file first keeps keys of the case before,
        // such as the Gaussian ones, out of this one.
        std::filesystem::remove(path);
        std::array<std::string, 14> saved;
        std::string deviation;
        {
            Program p;
            kxr8853ui::Kxr8853Main& m = p.panel();
            m.cmbModulation->setCurrentIndex(c.index);
            if (c.gauss != Gauss::None) {
                auto& g = p.window<kxr8853ui::frmGFSK>("frmGFSK");
                if (c.gauss == Gauss::Calculate)
                    g.cmdCalculate->click();
                if (c.gauss == Gauss::CloseBox)
                    g.close();
                else
                    g.cmdUpdate->click();
                p.settle();
            }
            // The words are assembled only after the Gaussian window is done with, so the values
            // it leaves behind are in the saved file and in the captions.
            p.program.assembleRegisters();
            p.messages.clear();
            p.program.exportSettings(path);
            ASSERT_EQ(p.messages.count(), 0u) << shown(p);
            saved = captions(p);
            // Kept as text because the label is a result, not an entry. It is compared for entry
            // 1, where leaving the window in different ways may leave different deviations.
            deviation = m.Lblfskdev->text().toStdString();
            // The program that saved the file takes it back unchanged.
            p.program.importSettings(path);
            EXPECT_EQ(captions(p), saved) << "loaded into the program that saved it";
        }
        Program q;
        q.messages.clear();
        q.program.importSettings(path);
        EXPECT_EQ(q.messages.count(), 0u) << shown(q);
        // The second program has no history of windows opened or calculations run. Equal words
        // here mean that the file alone carries what the first program reached step by step.
        EXPECT_EQ(captions(q), saved) << "loaded into a fresh program";
        EXPECT_EQ(q.panel().cmbModulation->currentIndex(), c.index);
        if (c.index == 1) {
            EXPECT_EQ(q.panel().Lblfskdev->text().toStdString(), deviation);
        }
    }
}

// ASK has two levels on two bars: HScrollOOKfine1 is saved as PALevelLow and HScrollASKFine1 as
// PALevel. They get different values, 12 and 40, so that a swap in the save or in the load would
// be seen.
TEST_F(Kxr8853Files, AskFileRestoresTheLowLevelAndOokDropsIt)
{
    const std::string path = file("ask.txt");
    {
        Program p;
        p.panel().cmbModulation->setCurrentIndex(2);
        p.panel().HScrollOOKfine1->setValue(12);
        p.panel().HScrollASKFine1->setValue(40);
        p.program.exportSettings(path);
    }
    EXPECT_EQ(get(path, "Tx", "PALevelLow"), "12");
    EXPECT_EQ(get(path, "Tx", "PALevel"), "40");
    Program q;
    q.program.importSettings(path);
    EXPECT_EQ(q.panel().cmbModulation->currentText(), "ASK");
    EXPECT_EQ(q.panel().HScrollOOKfine1->value(), 12);
    EXPECT_EQ(q.panel().HScrollASKFine1->value(), 40);
    // In ASK the deviation field of R2 carries the low level, which is why 12 is expected there
    // and not a deviation.
    EXPECT_EQ(q.field(F::R2Deviation), 12u);
    EXPECT_EQ(q.field(F::R2PaLevel), 40u);
}

// Loads files that ask for a Gaussian scheme and checks that the calculation has been done,
// through its results in the registers and on the panel, while the window for it has not been left
// loaded.
TEST_F(Kxr8853Files, GfskFileRunsTheGaussianCalculationUnseen)
{
    struct Case {
        const char* modulation;
        std::uint32_t scheme;
        bool deviationShown;  // GOOK leaves the front panel's deviation alone
        // Names the bar that shows the PA level for the scheme, as a pointer to member, so one
        // loop body can read HScroll2 for GFSK and HScrollASKFine1 for GOOK.
        QScrollBar* kxr8853ui::Kxr8853Main::*paLevel;
    };
    for (const Case c : {Case{"GFSK", 1, true, &kxr8853ui::Kxr8853Main::HScroll2},
                         Case{"GOOK", 7, false, &kxr8853ui::Kxr8853Main::HScrollASKFine1}}) {
        SCOPED_TRACE(c.modulation);
        const std::string modulation = std::string("Modulation=") + c.modulation;
        const std::string path =
            settings("gauss.txt", {"[File]", "Version=1", "[Phy]", modulation.c_str(), "BaudRate=9600",
                                   "INDEX_COUNTER=2", "DIVIDER_FACTOR=64", "GFSK_MOD_CONTROL=3", "[Tx]",
                                   "Frequency=868.3", "PALevel=40", "[PLL]", "CrystalFreq=11.0592", "RefDivider=1"});
        Program p;
        // Read before the import: GOOK must leave this label as it was, so the old text is the
        // expected one in that case.
        const std::string deviation = p.panel().Lblfskdev->text().toStdString();
        p.program.importSettings(path);
        EXPECT_EQ(p.messages.count(), 0u) << shown(p);
        EXPECT_FALSE(p.forms.windowLoaded(QStringLiteral("frmGFSK")));
        EXPECT_EQ(p.field(F::R2Modulation), c.scheme);
        // The file's INDEX_COUNTER=2 and GFSK_MOD_CONTROL=3 go into the fields as they are. The 3
        // is also the exponent in the deviation worked out below.
        EXPECT_EQ(p.field(F::R2GaussIndex), 2u);
        EXPECT_EQ(p.field(F::R2GaussModCtrl), 3u);
        // 2^3 x 11.0592 MHz / 2^12 = 21.6 kHz.
        EXPECT_EQ(p.panel().Lblfskdev->text().toStdString(), c.deviationShown ? "21.600" : deviation);
        // The file's rate replaces the one the calculation gave.
        EXPECT_EQ(p.panel().txtDatarate->text(), "9.6");
        // Both cases expect the file's 40 on their own bar. The register field is checked as well,
        // so that bar and word cannot drift apart.
        EXPECT_EQ((p.panel().*c.paLevel)->value(), 40);
        EXPECT_EQ(p.field(F::R2PaLevel), 40u);
        EXPECT_FALSE(p.program.importing());
    }
}

// Loads a file with another chip's name and some keys and values this program does not know. The
// chip name does not stop the load: keys that match are taken, and the others leave their settings
// at the start-up value.
TEST_F(Kxr8853Files, Kxr8857FileIsTakenAsFarAsItsKeysMatch)
{
    const std::string path =
        settings("kxr8857.txt",
                 {"[File]", "Version=1", "path=x", "[Phy]", "Chip=KXR8857", "Modulation=2FSK", "BaudRate=4800",
                  "Mode=Rx", "Deviation_kHz=4", "PABias=2", "[VCO]", "Lext=1", "VCOBand=2", "VCODivider=2",
                  "VCOBias=6", "[Tx]", "Frequency=433.92", "INT=44", "FRAC=100", "PALevel=20", "[Rx]", "IF_BW=0",
                  "MIXER_LINEARITY=1", "LNA_MODE=0", "Demod=1", "[PLL]", "CrystalFreq=11.0592", "IcpIndex=2",
                  "RefDivider=1", "[Sync]", "SyncDetect=1", "SyncWord=0xABCDEF", "Wordlength=2", "NumErrors=1",
                  "[AFC]", "Status=True"});
    Program p;
    // Kept for the check at the end, where the file's Deviation_kHz=4 must not have replaced it.
    const QString deviation = p.panel().TxtFSKdev->text();
    p.program.importSettings(path);
    // Ticking the inductor box recalculates the frequency the program had
    // (868.3 MHz, beyond the external inductor), before the file's is read.
    EXPECT_EQ(shown(p), "Frequency outside of VCO Range for KXR8853-1 External VCO Inductor!\n");
    kxr8853ui::Kxr8853Main& m = p.panel();
    EXPECT_TRUE(m.chkInductor->isChecked());
    EXPECT_EQ(p.synth().txtVCOout1->text(), "433.92000");
    // "2" from a KXR8857 file turns the divide-by-2 on.
    EXPECT_EQ(p.field(F::R1RfDivideBy2), 1u);
    EXPECT_EQ(p.field(F::R1VcoAdjust), 2u);
    EXPECT_EQ(p.field(F::R1VcoBias), 6u);
    EXPECT_EQ(m.cmbIFBW->currentIndex(), 0);
    EXPECT_EQ(p.field(F::R6MixerLinearity), 1u);
    // A sync word of 24 bits fits whole; the stop cases further down use one of 25 bits.
    EXPECT_EQ(p.field(F::R5SyncWord), 0xABCDEFu);
    // The file says SyncDetect=1 and the lock mode field ends at 2, so the number in the key is
    // not to be read as the number in the field.
    EXPECT_EQ(p.field(F::R4LockMode), 2u);
    EXPECT_EQ(m.txtDatarate->text(), "4.8");
    // "2FSK" selects nothing: modulation, deviation and PA level stay.
    EXPECT_EQ(m.cmbModulation->currentText(), "FSK");
    EXPECT_EQ(m.TxtFSKdev->text(), deviation);
    EXPECT_EQ(m.HScroll2->value(), 48);
}

// The divider key may hold a word or a number. Words count in any mix of capitals used here, and
// of the numbers 2 turns the divide-by-2 on, while 1 and 0 leave it off.
TEST_F(Kxr8853Files, VcoDividerTextsAndLext)
{
    struct Case {
        const char* divider;
        bool on;
    };
    for (const Case c : {Case{"True", true}, Case{"false", false}, Case{"TRUE", true}, Case{"2", true},
                         Case{"1", false}, Case{"0", false}}) {
        const std::string line = std::string("VCODivider=") + c.divider;
        // The frequency in the file suits the external inductor that Lext=1 selects. The start-up
        // frequency does not, which accounts for the one message expected in each round.
        const std::string path = settings("div.txt", {"[File]", "Version=1", "[VCO]", "Lext=1", line.c_str(),
                                                      "[Tx]", "Frequency=433.92", "[PLL]", "CrystalFreq=11.0592",
                                                      "[Phy]", "BaudRate=10000"});
        Program p;
        p.program.importSettings(path);
        EXPECT_EQ(p.messages.count(), 1u) << c.divider << ": " << shown(p);  // the inductor box's
        EXPECT_EQ(p.field(F::R1RfDivideBy2), c.on ? 1u : 0u) << c.divider;
    }
    // A grayed box (2) loads as not ticked: the internal inductor.
    const std::string path = settings("lext.txt", {"[File]", "Version=1", "[VCO]", "Lext=2", "[Phy]", "BaudRate=10000"});
    Program p;
    // Ticked first, because the box is clear at start-up and a load that skipped the key would
    // otherwise pass as well.
    p.panel().chkInductor->setChecked(true);
    p.program.importSettings(path);
    EXPECT_FALSE(p.panel().chkInductor->isChecked());
    EXPECT_EQ(p.field(F::R1VcoInductor), 0u);
}

// Each case spoils one key. The load must stop there, name the key as section and name, and clear
// its importing state. Keys read before the stop keep their effect; the data rate serves as the
// marker for how far the load came.
TEST_F(Kxr8853Files, ImportStopsAtAKeyItCannotUseAndNamesIt)
{
    struct Case {
        const char* line;
        const char* named;
        bool rateTaken;  // BaudRate comes before the key
    };
    // Many values lie one step past a usable one: IcpIndex 3 and IF_BW 2 are used in other tests,
    // and 4 and 3 are refused here. 0x1234567 needs 25 bits. A -1 is refused for INDEX_COUNTER and
    // LNA_MODE, although IcpIndex takes it as no choice.
    const Case cases[] = {
        {"[Phy]\r\nModulation=GFSK\r\nINDEX_COUNTER=4", "Phy/INDEX_COUNTER", false},
        {"[Phy]\r\nModulation=GOOK\r\nINDEX_COUNTER=1\r\nDIVIDER_FACTOR=512", "Phy/DIVIDER_FACTOR", false},
        {"[Phy]\r\nModulation=GFSK\r\nGFSK_MOD_CONTROL=8", "Phy/GFSK_MOD_CONTROL", false},
        {"[Phy]\r\nModulation=GFSK\r\nINDEX_COUNTER=-1", "Phy/INDEX_COUNTER", false},
        {"[Phy]\r\nModulation=FSK\r\nDeviation_kHz=abc", "Phy/Deviation_kHz", false},
        {"[Tx]\r\nPALevel=64\r\n[Phy]\r\nModulation=OOK", "Tx/PALevel", false},
        {"[Rx]\r\nMIXER_LINEARITY=2", "Rx/MIXER_LINEARITY", true},
        {"[Rx]\r\nLNA_MODE=-1", "Rx/LNA_MODE", true},
        {"[Rx]\r\nIF_BW=3", "Rx/IF_BW", true},
        {"[Sync]\r\nSyncWord=0x1234567", "Sync/SyncWord", true},
        {"[Sync]\r\nNumErrors=4", "Sync/NumErrors", true},
        {"[Sync]\r\nSyncDetect=3", "Sync/SyncDetect", true},
        {"[VCO]\r\nLext=3", "VCO/Lext", false},
        {"[VCO]\r\nVCOBand=4", "VCO/VCOBand", false},
        {"[VCO]\r\nVCODivider=yes", "VCO/VCODivider", false},
        {"[PLL]\r\nCrystalFreq=11.0592\r\nIcpIndex=4", "PLL/IcpIndex", false},
        {"[PLL]\r\nCrystalFreq=11.0592\r\nRefDivider=70000", "PLL/RefDivider", false},
    };
    for (const Case& c : cases) {
        const std::string path =
            settings("bad.txt", {"[File]", "Version=1", c.line, "[Phy]", "BaudRate=9600", "[Tx]", "Frequency=868.3"});
        Program p;
        // Taken before the load, as none of the spoiled files may change the word of R5, the
        // register with the sync word.
        const std::string r5 = p.caption(5);
        p.program.importSettings(path);
        // The stop is the last message and the only one naming a key (a
        // section given twice hides the file's frequency from the reader).
        const std::string text = p.messages.last().text.toStdString();
        EXPECT_NE(text.find(c.named), std::string::npos) << shown(p);
        // When the first and the last place of the phrase are the same, it is not there twice, so
        // the stop is reported once even if other messages were shown.
        EXPECT_EQ(shown(p).find("not loaded completely"), shown(p).rfind("not loaded completely")) << shown(p);
        EXPECT_FALSE(p.program.importing()) << c.named;
        // Compares two truth values: the box must show the file's 9.6 exactly in the cases marked
        // as reaching the rate.
        EXPECT_EQ(p.panel().txtDatarate->text() == "9.6", c.rateTaken) << c.named;
        EXPECT_EQ(p.caption(5), r5) << c.named;
        // A refused file must not end the program.
        EXPECT_EQ(p.ended, 0);
    }
}

// The version is checked before any setting is taken. A different number and a text that is no
// number are refused alike, and the rate stays at 10 although the file offers 9600.
TEST_F(Kxr8853Files, WrongVersionChangesNothing)
{
    for (const char* version : {"Version=2", "Version=x"}) {
        const std::string path = settings("v.txt", {"[File]", version, "[Phy]", "BaudRate=9600"});
        Program p;
        p.program.importSettings(path);
        EXPECT_EQ(p.messages.last().text,
                  "Error: Import file incompatible with this version of software. You should check the "
                  "www.kxradio.example website for updates");
        EXPECT_EQ(p.panel().txtDatarate->text(), "10");
        EXPECT_FALSE(p.program.importing());
    }
    Program p;
    // A file that does not exist must give a single message, not one for each key that cannot be
    // read.
    p.program.importSettings(file("missing.txt"));
    EXPECT_EQ(p.messages.count(), 1u);
}

// The import happens while the program starts, with no call from the test. The quotes around the
// path belong to the command line and have to be taken off before the file is opened.
TEST_F(Kxr8853Files, CommandLineImportsTheQuotedFile)
{
    const std::string path = settings("cmd.txt", {"[File]", "Version=1", "[Phy]", "BaudRate=19200"});
    Program p("\"" + path + "\"");
    EXPECT_EQ(p.panel().txtDatarate->text(), "19.2");
    EXPECT_FALSE(p.program.importing());
}

// Two ways for a save to fail: a folder that does not exist, where the write itself fails, and a
// box whose text is no number, where the message names the key.
TEST_F(Kxr8853Files, FailedWritesNameTheFile)
{
    Program p;
    const std::string nowhere = (dir_ / "no-such-folder" / "s.txt").string();
    p.program.exportSettings(nowhere);
    ASSERT_EQ(p.messages.count(), 1u);
    EXPECT_TRUE(p.messages.last().text.contains("could not be written"));
    p.panel().txtDatarate->setText("x");
    p.program.exportSettings(file("s.txt"));
    EXPECT_TRUE(p.messages.last().text.contains("Phy/BaudRate"));
    // One unusable entry keeps the whole file from being written; no file with only the good keys
    // is left behind.
    EXPECT_FALSE(std::filesystem::exists(file("s.txt")));
}

TEST_F(Kxr8853Files, FileMenuEntriesUseTheFileTheDialogGives)
{
    using Dialog = kx::forms::CommonDialog;
    Program p;
    kxr8853ui::Kxr8853Main& m = p.panel();
    std::vector<Dialog::Request> asked;
    auto answer = [&p, &asked](const std::string& path) {
        p.forms.fileDialog().setChooser(
            [&asked, chosen = Dialog::answering(QString::fromStdString(path))](const Dialog::Request& q) {
                // The request is recorded before it is answered. The path is bound when the
                // chooser is made, so the chooser has to be set again for each entry.
                asked.push_back(q);
                return chosen(q);
            });
    };
    struct Entry {
        QAction* action;
        const char* name;
        Dialog::Mode mode;
        const char* filter;
    };
    m.txtDatarate->setText("9.6");
    // The order matters: the open entry comes last and reads the menu.txt that the first entry
    // saved.
    for (const Entry& e : {Entry{m.mnuSaveSettings, "menu.txt", Dialog::Mode::Save, "Test Files (*.txt)"},
                           Entry{m.mnuCreatenewini, "create.ini", Dialog::Mode::Save, "Test Files (*.ini)"},
                           Entry{m.mnuSave, "modify.ini", Dialog::Mode::Save, "Test Files (*.ini)"},
                           Entry{m.mnuOpen, "menu.txt", Dialog::Mode::Open, "Test Files (*.txt)"}}) {
        SCOPED_TRACE(e.action->text().toStdString());
        if (e.mode == Dialog::Mode::Open)
            m.txtDatarate->setText("4.8");  // the file must bring back its own rate
        asked.clear();
        answer(file(e.name));
        e.action->trigger();
        EXPECT_EQ(p.messages.count(), 0u) << shown(p);
        // Stops the test unless exactly one dialog was asked for, as the checks below read the
        // first request.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].mode, e.mode);
        EXPECT_EQ(asked[0].nameFilters, QStringList{QString::fromLatin1(e.filter)});
        EXPECT_TRUE(std::filesystem::exists(file(e.name)));
    }
    // The rate was 9.6 when the file was saved and 4.8 just before it was opened. 9600 in the file
    // and 9.6 in the box show that opening changed the panel and not the file.
    EXPECT_EQ(get(file("menu.txt"), "Phy", "BaudRate"), "9600");
    EXPECT_EQ(m.txtDatarate->text(), "9.6");
    // Only the create entry writes the host's defaults; both write the words.
    EXPECT_EQ(get(file("create.ini"), "RxRegs", "r05"), "0x891A2B35");
    EXPECT_EQ(get(file("modify.ini"), "RxRegs", "r05"), "<absent>");
    for (const char* link : {"create.ini", "modify.ini"})
        EXPECT_EQ(get(file(link), "RxRegs", "r01"), p.caption(1)) << link;

    // Cancel writes nothing.
    p.forms.fileDialog().setChooser([](const Dialog::Request&) { return std::optional<Dialog::Choice>{}; });
    // The chooser now returns no choice, the same as a cancelled dialog. A cancel must also stay
    // silent.
    m.mnuSaveSettings->trigger();
    m.mnuCreatenewini->trigger();
    EXPECT_EQ(p.messages.count(), 0u) << shown(p);
    // Three files remain: menu.txt, create.ini and modify.ini. The open entry reused the first,
    // and the cancelled entries added none.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 3);
}

TEST_F(Kxr8853Files, AnEntryNotTakenIsNeverWrittenAsIfItWere)
{
    // Every file writer, after an entry the program refused or ignored, writes
    // what it writes for the value in effect, which the box shows again.
    using Dialog = kx::forms::CommonDialog;
    // Runs both writers and joins their text. The tag and the action's name make a separate file
    // for each, and the path line is dropped because it holds that file name and would differ in
    // every comparison.
    const auto writeAll = [this](Program& p, const std::string& tag) {
        kxr8853ui::Kxr8853Main& m = p.panel();
        std::string all;
        for (QAction* a : {m.mnuSaveSettings, m.mnuCreatenewini}) {
            const std::string path = file((tag + a->objectName().toStdString()).c_str());
            p.forms.fileDialog().setChooser(Dialog::answering(QString::fromStdString(path)));
            a->trigger();
            // Every line but the one naming the file itself.
            std::ifstream in(path, std::ios::binary);
            for (std::string line; std::getline(in, line);)
                if (line.rfind("path=", 0) != 0)
                    all += line + "\n";
        }
        return all;
    };
    Program fresh;
    // What an untouched program writes is the reference: a refused entry leaves the start-up value
    // in effect, so each case must produce this same text.
    const std::string reference = writeAll(fresh, "fresh");
    ASSERT_EQ(fresh.messages.count(), 0u) << shown(fresh);
    // Pressed after the reference is taken, to fill the log with the writes that each case is
    // compared with at its end.
    fresh.panel().cmdUpdateAll->click();
    struct Case {
        QLineEdit* kxr8853ui::Kxr8853Main::*box;
        const char* typed;
        const char* inEffect;
        const char* caption;
    };
    const Case cases[] = {
        {&kxr8853ui::Kxr8853Main::txtDatarate, "1", "10", "Data Rate"},    // clock-recovery divide 346
        {&kxr8853ui::Kxr8853Main::txtDatarate, "0.4", "10", "Data Rate"},  // rounds to 0: ignored
        {&kxr8853ui::Kxr8853Main::txtDatarate, "", "10", "Data Rate"},
        {&kxr8853ui::Kxr8853Main::TxtFSKdev, "1", "20", "Desired Deviation"},  // discriminator 4092
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " " + c.typed);
        Program p;
        QLineEdit* box = p.panel().*c.box;
        // Text goes in as if typed, without leaving the box, so the entry is still open when the
        // menu action comes. That is why no message is expected yet.
        kxeval::testing::emptyBox(box);
        kxeval::testing::typeInto(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(p.messages.count(), 0u) << shown(p);
        EXPECT_EQ(writeAll(p, "case" + std::to_string(n++)), reference);
        // Checked after the writers have run: the refused text must be gone, as a box that still
        // showed it would disagree with the files.
        EXPECT_EQ(box->text(), c.inEffect);
        // Two files were written but the entry is reported once, since the first writer already
        // put the value in effect back in the box.
        ASSERT_EQ(p.messages.count(), 1u) << shown(p);
        EXPECT_TRUE(p.messages.last().text.startsWith(QString::fromLatin1(c.caption) + ": \""))
            << shown(p);
        p.panel().cmdUpdateAll->click();
        // The same writes in the same order as the untouched program show that the refused entry
        // did not reach the registers either.
        EXPECT_EQ(p.log, fresh.log);
    }
}

// Writes a link file in create mode, with the internal and then the external inductor, and has the
// host's own reader judge it. The chip type follows the inductor: 1 without the box ticked, 2 with
// it.
TEST_F(Kxr8853Files, CreatedLinkFileIsAcceptedByTheHost)
{
    for (bool inductor : {false, true}) {
        Program p;
        if (inductor) {
            p.panel().chkInductor->setChecked(true);
            auto& s = p.synth();
            // The start-up frequency is out of range with the external inductor, so one that suits
            // it is calculated before the file is written.
            s.txtVCOout1->setText("433.92");
            s.CmdCalculate->click();
            s.Command1->click();
        }
        // Ticking the inductor box shows a range message; only messages of the writer are of
        // interest here.
        p.messages.clear();
        const std::string path = file(inductor ? "l1.ini" : "l0.ini");
        p.program.writeHostIni(path, true);
        EXPECT_EQ(p.messages.count(), 0u) << shown(p);
        const kx::linkconfig::LinkConfigReadResult r = kx::linkconfig::ReadLinkConfigFile(path);
        ASSERT_TRUE(r.accepted()) << r.status << " " << (r.failed_keys.empty() ? "" : r.failed_keys.front());
        EXPECT_EQ(get(path, "Phy", "chip_type"), inductor ? "2" : "1");
        EXPECT_EQ(get(path, "RxRegs", "r05"), "0x891A2B35");
        EXPECT_EQ(get(path, "Phy", "use_hw_tx_clk"), "0");
        // The box still shows 10, which a settings file keeps as 10000. The link file gets 9870,
        // so the rates in the two kinds of file are not interchangeable.
        EXPECT_EQ(get(path, "Phy", "baud_rate"), "9870");
        EXPECT_EQ(get(path, "Config", "ConfigVersion"), "2");
    }
}

// The link file needs R0 for receive and for transmit, while the model holds one of them. The
// writer flips the direction, takes both words and flips back; the test checks that the flip
// leaves no trace on R0.
TEST_F(Kxr8853Files, LinkFileTakesR0BothWaysAndLockMode2)
{
    // R0 written before the writer, or changed and still waiting for its Update.
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written ? "R0 written" : "R0 pending");
        Program p;
        p.recorder.linkUp = true;
        kxr8853ui::Kxr8853Main& m = p.panel();
        m.cmdN->click();
        m.optRx->setChecked(true);  // the receive offset changes R0 until it is written
        m.optTx->setChecked(true);
        if (written)
            m.cmdN->click();  // its caption is the board's word
        // Makes sure that the clicks above gave the state this round is about. Without it both
        // rounds could test the same one.
        ASSERT_EQ(p.pending(0), !written);
        const std::string r0 = p.caption(0);
        const std::string path = file("tx.ini");
        p.program.writeHostIni(path, true);
        ASSERT_EQ(p.messages.count(), 0u) << shown(p);
        // Base 16 accepts the 0x prefix the file's words have.
        const std::uint32_t rx = static_cast<std::uint32_t>(std::stoul(get(path, "RxRegs", "r00"), nullptr, 16));
        const std::uint32_t tx = static_cast<std::uint32_t>(std::stoul(get(path, "TxRegs", "r00"), nullptr, 16));
        // Bit 27 is the direction: set in the receive word and clear in the transmit word.
        EXPECT_NE(rx & (1u << 27), 0u);
        EXPECT_EQ(tx & (1u << 27), 0u);
        // The mask keeps bits 4 to 26, which leaves out the low four bits and the direction bit.
        // The difference therefore has to come from N and FRAC.
        EXPECT_NE(rx & 0x07FFFFF0u, tx & 0x07FFFFF0u) << "the receive offset moves N and FRAC";
        EXPECT_EQ(p.caption(0), r0);
        EXPECT_EQ(p.pending(0), !written) << "the flip back gives the word it found again";
        EXPECT_EQ(p.field(F::R0Rx), 0u);
        // Writing a link file sets the lock mode to 2, so R4 is changed and waits for its own
        // update, and the file holds the changed word.
        EXPECT_EQ(p.field(F::R4LockMode), 2u);
        EXPECT_TRUE(p.pending(4));
        EXPECT_EQ(get(path, "RxRegs", "r04"), p.caption(4));
    }
}

// Creates a link file, changes the modulation and level, then writes the same file in modify mode.
// The host's defaults from the first write must survive, while the keys that follow the panel must
// change.
TEST_F(Kxr8853Files, ModifyModeKeepsWhatCreateModeWrote)
{
    Program p;
    const std::string path = file("m.ini");
    p.program.writeHostIni(path, true);
    // Read between the two writes, because the second one must leave it alone.
    const std::string mac = get(path, "Mac", "rfcn0_freq");
    p.panel().cmbModulation->setCurrentIndex(1);  // GFSK
    p.panel().HScroll2->setValue(10);
    p.program.writeHostIni(path, false);
    EXPECT_EQ(p.messages.count(), 0u) << shown(p);
    EXPECT_EQ(get(path, "RxRegs", "r05"), "0x891A2B35");
    EXPECT_EQ(get(path, "Config", "ConfigVersion"), "2");
    EXPECT_EQ(get(path, "Config", "DemoSelect"), "0x001FFFFF");
    EXPECT_EQ(get(path, "Mac", "rfcn0_freq"), mac);
    // FSK gives 0 here, as the create test shows, and GFSK gives 1, so the second write did update
    // this key.
    EXPECT_EQ(get(path, "Phy", "use_hw_tx_clk"), "1");
    EXPECT_EQ(get(path, "Phy", "pa_level"), "10");
    EXPECT_TRUE(kx::linkconfig::ReadLinkConfigFile(path).accepted());
}

// A rate of zero leaves a value in the file that cannot be worked out. The writer must name that
// key and stop before it creates the file.
TEST_F(Kxr8853Files, ZeroDataRateStopsTheCreateModeWriter)
{
    Program p;
    p.panel().txtDatarate->setText("0");
    const std::string path = file("zero.ini");
    p.program.writeHostIni(path, true);
    ASSERT_EQ(p.messages.count(), 1u);
    EXPECT_TRUE(p.messages.last().text.contains("Mac/beacon_length_correction"));
    EXPECT_FALSE(std::filesystem::exists(path));
    // The lock mode is still 0, not the 2 a finished write leaves, so the writer stopped before it
    // changed the model.
    EXPECT_EQ(p.field(F::R4LockMode), 0u);
}

}  // namespace
