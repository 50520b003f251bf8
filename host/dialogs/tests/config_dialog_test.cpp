// The configuration dialog offscreen: handlers run when the focus leaves a
// box, the words derived by chip type, Load and Save, and the EEPROM buttons
// through a program side that keeps an EEPROM with the board's rules.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QFocusEvent>
#include <QTemporaryDir>
#include <QTest>

#include "fake_host.h"
#include "host/link_config.h"
#include "hostdlg/config_dialog.h"
#include "kx/forms/active_window.h"
#include "kx/forms/messages.h"
#include "valid_record.h"

namespace hostdlg {
namespace {

using kx::forms::Answer;
using test::ValidRecord;

class ConfigDialog : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is made, and the tests open their
    // dialogs after this call. It runs once per test, so test::app has to cope with repeated
    // calls.
    void SetUp() override { test::app(); }

    // The caller owns the dialog, while the fake keeps a plain pointer to the one opened last. A
    // test that opens a second dialog thereby points the fake at the new one.
    std::unique_ptr<CConfigDlg> open(const host::LinkConfig& record, const std::string& name = "Bench")
    {
        auto dlg = std::make_unique<CConfigDlg>(record, name, "KXR88xxHost.ini", fake, files);
        fake.configDlg = dlg.get();
        return dlg;
    }

    // The user types into a box and tabs away.
    static void leave(QWidget* box, const QString& text = {})
    {
        // Gives the box the focus before the text goes in, as a user would. The event sent below
        // does not move the focus itself, so a later check of focusWidget() shows whether a
        // handler moved it.
        box->setFocus(Qt::OtherFocusReason);
        // A null text, the default, leaves the contents alone, while an empty but non-null one
        // would clear the box. A combo box is not a QLineEdit and ignores the text, so tests fill
        // it with setEditText before calling leave.
        if (auto* edit = qobject_cast<QLineEdit*>(box); edit && !text.isNull()) edit->setText(text);
        // The reason matters: CToolTipDlg::eventFilter treats a Tab departure as a leave but
        // passes over activation, popup and menu reasons. sendEvent is synchronous, so the handler
        // has finished when this helper returns.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }

    // Sets the answer of later file dialogs, which stays in force until another chooser is set. An
    // empty path stands for a user who cancels. The path is captured by value because the callback
    // outlives this call.
    void choose(const QString& path)
    {
        files.setChooser([path](const kx::forms::CommonDialog::Request&)
                             -> std::optional<kx::forms::CommonDialog::Choice> {
            if (path.isEmpty()) return std::nullopt;
            return kx::forms::CommonDialog::Choice{path, 1};
        });
    }

    kx::forms::MessageRecorder boxes;
    test::FakeHost fake;
    kx::forms::CommonDialog files;
    // Removed with its contents when the fixture is destroyed, so files of one test cannot be
    // found by another.
    QTemporaryDir dir;
};

TEST_F(ConfigDialog, ShowsTheRecordInItsBoxes)
{
    host::LinkConfig r = ValidRecord();
    // Register n of the record is shown in box 1100 + n, so this word is expected in box 1111,
    // while the untouched register 0 shows as eight zeros in box 1100.
    r.rx_regs[11] = 0x891A2B3B;
    r.hopping_mode = 4;
    auto dlg = open(r);
    EXPECT_EQ(dlg->windowTitle(), "Velmora Configuration");
    EXPECT_EQ(dlg->box(cfg::kName)->text(), "Bench");
    EXPECT_EQ(dlg->box(1111)->text(), "0x891A2B3B");
    EXPECT_EQ(dlg->box(1100)->text(), "0x00000000");
    EXPECT_EQ(dlg->box(cfg::kSyncWord)->text(), "0x123456");
    EXPECT_EQ(dlg->box(cfg::kPreambleByte)->text(), "0x55");
    EXPECT_EQ(dlg->box(cfg::kRssi)->text(), "-70");
    // In units of 100 Hz, so 196800 is 19.68 MHz.
    EXPECT_EQ(dlg->box(cfg::kXtal)->text(), "196800");
    // The boxes that only show a value are read-only and look it.
    const QLineEdit* editable = dlg->box(cfg::kPaLevel);
    // Without this the loop below would prove nothing: if the style used one colour for both
    // roles, the read-only boxes would match it whether or not the dialog had changed them.
    ASSERT_NE(editable->palette().color(QPalette::Base), editable->palette().color(QPalette::Window));
    for (int id : {cfg::kXtal, cfg::kRdiv, cfg::kModulation, cfg::kBaudRate, cfg::kDeviation, cfg::kDemodulator,
                   cfg::kIfBandwidth}) {
        const QLineEdit* shown = dlg->box(id);
        EXPECT_TRUE(shown->isReadOnly()) << id;
        EXPECT_EQ(shown->palette().color(QPalette::Base), shown->palette().color(QPalette::Window)) << id;
    }
    EXPECT_FALSE(editable->isReadOnly());
    EXPECT_EQ(dlg->hoppingList()->currentText(), "ETSI");
    EXPECT_EQ(dlg->demoSelectList()->currentText(), "0x001FFFFF Proto enabled, no demo");
    EXPECT_TRUE(dlg->chipButton(1403)->isChecked());
    EXPECT_EQ(dlg->box(cfg::kModulation)->text(), "2-FSK");
    EXPECT_FALSE(dlg->checkBox(cfg::kRepeatCca)->isEnabled());
}

// The words each chip type derives from the RF, PA, sync word and AFC boxes.
TEST_F(ConfigDialog, DerivedWordsFollowTheChipType)
{
    // One row per chip type. The register that carries a value and the position of its bits both
    // depend on the type, so a row names the box along with the word. PA level 63 is 0x3F: shifted
    // by 9 bits it gives 0x7E00, by 13 bits 0x7E000. The AFC bit is bit 20 of register 11 or bit 4
    // of register 10.
    struct Case {
        std::uint32_t chip;
        // The Tx word is 869.5 / 19.68 * 32768 cut to 1447752 = 0x161748, then shifted left by 4:
        // 0x01617480. One step is about 600.6 Hz. The Rx word 0x01615FB0 lies 333 steps lower,
        // about 200 kHz; 0x01616A20 lies 166 steps lower, about 100 kHz; chip type 5 has no
        // offset.
        const char* rx_r0;  // RF 869.5 MHz with a 19.68 MHz crystal
        int pa_box;         // register box that carries the PA level
        const char* pa_word;
        int sync_box;
        // 0x123456 shifted right by one is 0x091A2B; the last bit of preamble byte 0x55 is 1 and
        // goes in at the top, giving 0x891A2B. These 24 bits fill the upper part of the word,
        // above a low byte of 0x35 in register 5 or 0x3B in register 11.
        const char* sync_word;
        int afc_box;
        const char* afc_word;
        const char* modulation;
    };
    const Case cases[] = {
        {1, "0x01615FB0", 1102, "0x00007E00", 1105, "0x891A2B35", 1111, "0x00100000", "FSK"},
        {2, "0x01615FB0", 1102, "0x00007E00", 1105, "0x891A2B35", 1111, "0x00100000", "FSK"},
        {3, "0x01616A20", 1102, "0x0007E000", 1111, "0x891A2B3B", 1110, "0x00000010", "2-FSK"},
        {4, "0x01615FB0", 1102, "0x0007E000", 1111, "0x891A2B3B", 1110, "0x00000010", "2-FSK"},
        {5, "0x01617480", 1102, "0x00007E00", 1105, "0x891A2B35", 1111, "0x00100000", "FSK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        host::LinkConfig r = ValidRecord(c.chip);
        // Starts without a sync word, so that typing 0x123456 below is a real change to the
        // record.
        r.sync_word = 0;
        auto dlg = open(r);
        EXPECT_EQ(dlg->box(cfg::kModulation)->text(), c.modulation);

        leave(dlg->box(cfg::kRfFreq), "8695000");
        EXPECT_EQ(dlg->box(cfg::kTxR0)->text(), "0x01617480");
        EXPECT_EQ(dlg->box(1100)->text(), c.rx_r0);

        leave(dlg->box(cfg::kPaLevel), "63");
        EXPECT_EQ(dlg->box(c.pa_box)->text(), c.pa_word);
        // The ramp is the same for the five chip types although the register field moves, so it
        // depends on the level alone.
        EXPECT_EQ(dlg->record().pa_ramp, (std::array<std::uint8_t, 7>{62, 60, 57, 53, 46, 35, 1}));

        leave(dlg->box(cfg::kSyncWord), "0x123456");
        EXPECT_EQ(dlg->box(c.sync_box)->text(), c.sync_word);

        dlg->checkBox(cfg::kAfc)->click();
        EXPECT_EQ(dlg->box(c.afc_box)->text(), c.afc_word);
        EXPECT_TRUE(dlg->checkBox(cfg::kAfc)->isChecked());
        // Checked at the end of the row, so a message raised by one of the four steps fails here,
        // with the chip type named by the trace.
        EXPECT_TRUE(test::Texts(boxes).empty());
    }
}

TEST_F(ConfigDialog, SyncLengthAndBeaconCorrectionFollowTheirBoxes)
{
    auto dlg = open(ValidRecord());
    // 4 is outside the allowed lengths of 2 and 3, and the box goes back to the 3 it had.
    leave(dlg->box(cfg::kSyncWordLength), "4");
    EXPECT_EQ(dlg->box(cfg::kSyncWordLength)->text(), "3");
    leave(dlg->box(cfg::kSyncWordLength), "2");
    // With a length of 2 bytes just the low 16 bits are kept: 0x12345 becomes 0x2345, still shown
    // with six digits.
    leave(dlg->box(cfg::kSyncWord), "0x12345");
    EXPECT_EQ(dlg->box(cfg::kSyncWord)->text(), "0x002345");

    // These two boxes are filled without a leave, so no handler has run for them yet. Leaving the
    // turnaround box next takes the dialog's boxes together, and the preamble step below depends
    // on the 24-bit word being back.
    dlg->box(cfg::kSyncWordLength)->setText("3");
    dlg->box(cfg::kSyncWord)->setText("0x123456");
    leave(dlg->box(cfg::kTurnaround), "122");
    EXPECT_EQ(dlg->box(cfg::kBeaconCorrection)->text(), "5");  // 4000 bit/s
    leave(dlg->box(cfg::kPreambleByte), "0x54");
    EXPECT_EQ(dlg->box(cfg::kPreambleByte)->text(), "0x54");
    EXPECT_EQ(dlg->box(1111)->text(), "0x091A2B3B");  // the last preamble bit is now 0
}

// The refused texts lack the "0x" prefix or write it as "0X". One dialog serves the whole table: a
// refused text stays in its box while the next row is tried, and a single message per row shows
// that leaving one of these boxes does not report the others.
TEST_F(ConfigDialog, RefusedEntriesKeepTheRecordAndTheTypedText)
{
    auto dlg = open(ValidRecord());
    struct Case {
        int box;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {1102, "7", "Registers must be 32bit hex values"},
        {cfg::kTxR0, "0X12", "Registers must be 32bit hex values"},
        {cfg::kSyncWord, "123456", "Sync word must be a 16 or 24bit hex value"},
        {cfg::kPreambleByte, "55", "Preamble byte must be an 8bit hex value"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        leave(dlg->box(c.box), c.text);
        // Fatal on a mismatch, because last() below needs at least one recorded box.
        ASSERT_EQ(test::Texts(boxes), QStringList{c.message});
        EXPECT_EQ(boxes.last().caption, "Error");
        EXPECT_EQ(boxes.last().icon, kx::forms::Icon::Stop);
        EXPECT_EQ(dlg->box(c.box)->text(), c.text);
        EXPECT_EQ(dlg->record(), ValidRecord());
    }
    boxes.clear();
    dlg->demoSelectList()->setEditText("no word");
    leave(dlg->demoSelectList());
    EXPECT_EQ(test::Texts(boxes), QStringList{"Failed to find a 32bit Demo Select value"});
    // A list item carries a description after its word; the hex value at the front is what is
    // taken.
    dlg->demoSelectList()->setEditText("0x001F0505 PER test source every 5s");
    leave(dlg->demoSelectList());
    EXPECT_EQ(dlg->record().DemoSelect, 0x001F0505u);
}

// Leaving a box takes the whole dialog's values or none of them. Two boxes are out of range here,
// yet one message appears, for the first found, and the valid RF frequency is not applied either.
TEST_F(ConfigDialog, ABoxOutOfRangeGetsTheFocusAndItsMessage)
{
    auto dlg = open(ValidRecord());
    dlg->show();
    dlg->box(cfg::kPaLevel)->setText("70");
    dlg->box(cfg::kMaxPayload)->setText("300");
    leave(dlg->box(cfg::kRfFreq), "8800000");
    EXPECT_EQ(test::Texts(boxes), QStringList{"Please enter an integer between 0 and 63."});
    EXPECT_EQ(boxes.last().icon, kx::forms::Icon::Exclamation);
    EXPECT_EQ(dlg->focusWidget(), dlg->box(cfg::kPaLevel));
    // The full text is selected so that typing replaces it. This holds because the box being left
    // finishes losing the focus before its handler runs; in the other order the focus change could
    // undo what the handler set.
    EXPECT_EQ(dlg->box(cfg::kPaLevel)->selectedText(), "70");
    // The RF frequency was not applied to a half-taken record.
    EXPECT_EQ(dlg->box(cfg::kTxR0)->text(), "0x00000000");
    EXPECT_EQ(dlg->record(), ValidRecord());

    // OK stays open on the same message.
    boxes.clear();
    // With the PA level corrected, the check gets as far as the payload box, whose 300 was hidden
    // behind the first message.
    dlg->box(cfg::kPaLevel)->setText("63");
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (b->text() == "OK") b->click();
    EXPECT_EQ(test::Texts(boxes), QStringList{"Please enter an integer between 0 and 240."});
    EXPECT_EQ(dlg->focusWidget(), dlg->box(cfg::kMaxPayload));
    // Rejected is 0, which is also the result of a dialog that has not finished, so this shows
    // that OK did not accept.
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    dlg->box(cfg::kMaxPayload)->setText("200");
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (b->text() == "OK") b->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->record().max_payload, 200);
}

// A presenter that, while its box is up, sends the box being left the focus
// events a real message box causes, and a second leave on top.
class FocusStealingBoxes : public kx::forms::MessagePresenter {
public:
    // Takes the place of the fixture's recorder, so while this object lives the messages are in
    // texts and not in boxes. The destructor leaves no presenter set, so a test using it cannot go
    // back to the recorder afterwards.
    explicit FocusStealingBoxes(QWidget* box) : box_(box) { kx::forms::setMessagePresenter(this); }
    ~FocusStealingBoxes() override { kx::forms::setMessagePresenter(nullptr); }
    // Runs inside the leave handler that raised the message. The first event has the activation
    // reason, which is not a leave. The second looks like a real one and is stopped because
    // CToolTipDlg::leave returns at once while leaving_ is set; without that guard the bad text
    // would raise the message again from here, without end.
    Answer present(const kx::forms::Message& m) override
    {
        texts << m.text;
        QFocusEvent toBox(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(box_, &toBox);
        QFocusEvent again(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box_, &again);
        return kx::forms::defaultAnswer(m);
    }
    QStringList texts;

private:
    QWidget* box_;
};

TEST_F(ConfigDialog, AMessageBoxDoesNotRunTheLeaveHandlerAgain)
{
    auto dlg = open(ValidRecord());
    QLineEdit* r2 = dlg->box(1102);
    FocusStealingBoxes stealing(r2);
    // A repeated handler run would add a second copy of the text, so comparing the whole list
    // checks the count as well as the wording.
    leave(r2, "bad");
    EXPECT_EQ(stealing.texts, QStringList{"Registers must be 32bit hex values"});
    // A focus change caused by another window is not a leave at all.
    QFocusEvent activation(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // Sent with no handler running, so the re-entry guard cannot be what stops it; the reason of
    // the event has to do that.
    QApplication::sendEvent(r2, &activation);
    EXPECT_EQ(stealing.texts.size(), 1);
}

TEST_F(ConfigDialog, EnterTakesTheBoxButPressesNoButton)
{
    auto dlg = open(ValidRecord());
    dlg->show();
    QLineEdit* rf = dlg->box(cfg::kRfFreq);
    rf->setFocus();
    rf->setText("8695000");
    // Enter in a box runs the same step as leaving it, hence the same Tx word as in the chip type
    // test. A default button would have closed the dialog or sent a command, which the checks
    // below rule out.
    QTest::keyClick(rf, Qt::Key_Return);
    EXPECT_EQ(dlg->box(cfg::kTxR0)->text(), "0x01617480");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_TRUE(fake.sent.empty());
    EXPECT_TRUE(test::Texts(boxes).empty());
}

// Choosing a chip type takes the boxes first, so the 99 that was typed but not left is kept and
// reaches the record together with the new type.
TEST_F(ConfigDialog, ChoosingTheKxr8857ClearsTheSoftwareRampAndKeepsTypedBoxes)
{
    host::LinkConfig r = ValidRecord(host::kChipKxr8853);
    r.use_pa_ramp = 1;
    auto dlg = open(r);
    dlg->box(cfg::kMaxPayload)->setText("99");
    dlg->chipButton(1403)->click();
    EXPECT_FALSE(dlg->checkBox(cfg::kSwPaRamp)->isChecked());
    EXPECT_EQ(dlg->record().chip_type, 3u);
    EXPECT_EQ(dlg->box(cfg::kMaxPayload)->text(), "99");
    EXPECT_EQ(dlg->record().max_payload, 99);

    // With a box out of range the choice is refused and the old button stays.
    dlg->box(cfg::kMaxPayload)->setText("999");
    // The click has already moved the mark to the new button when the range check fails, so the
    // dialog has to set the old one again to stay in step with the record.
    dlg->chipButton(1405)->click();
    EXPECT_EQ(dlg->record().chip_type, 3u);
    EXPECT_TRUE(dlg->chipButton(1403)->isChecked());
    EXPECT_FALSE(dlg->chipButton(1405)->isChecked());
    EXPECT_EQ(dlg->hoppingList()->currentText(), "No Hopping");
    EXPECT_EQ(dlg->demoSelectList()->currentText(), "0x001FFFFF Proto enabled, no demo");
}

TEST_F(ConfigDialog, LoadsAFileOfTheHostsWriter)
{
    host::LinkConfig r = ValidRecord(host::kChipKxr8859);
    r.rx_regs[4] = 0x00000014;
    r.rx_regs[2] = 0x00400000;
    const QString path = dir.filePath("host.ini");
    ASSERT_TRUE(host::WriteLinkConfigFile(path.toStdString(), r, "From the host").ok);
    // Opened on a default record, so the values compared below have to come from the file.
    auto dlg = open(host::LinkConfig{}, "No config loaded");
    choose(path);
    dlg->button(cfg::kLoad)->click();
    EXPECT_TRUE(test::Texts(boxes).empty());
    EXPECT_EQ(dlg->record(), r);
    EXPECT_EQ(dlg->name(), "From the host");
    EXPECT_EQ(dlg->path(), path.toStdString());
    EXPECT_EQ(dlg->box(cfg::kName)->text(), "From the host");
    EXPECT_EQ(dlg->box(1104)->text(), "0x00000014");
    // This box and the next hold descriptions worked out from registers 4 and 2, so they show that
    // loading refreshes derived boxes as well as plain ones.
    EXPECT_EQ(dlg->box(cfg::kDemodulator)->text(), "Correlator");
    EXPECT_EQ(dlg->box(cfg::kModulation)->text(), "FSK");
    EXPECT_TRUE(dlg->chipButton(1405)->isChecked());
    EXPECT_EQ(dlg->statusLine()->text(), "Config loaded from " + path);
}

TEST_F(ConfigDialog, LoadsACreateModeFileOfTheEvaluationProgram)
{
    const QString path = dir.filePath("created.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Spells out the file instead of using the host's writer, to cover forms a reader must accept:
    // CRLF line ends, hex values of different lengths, and r11 placed after r15, which calls for
    // lookup by key and not by position. The key r00 occurs in two sections and means a different
    // word in each.
    f.write("[Config]\r\nConfigName=Generated from NVR Config software\r\nConfigVersion=2\r\n"
            "DemoSelect=0x001FFFFF\r\nPerTestLength=100\r\n"
            "[RxRegs]\r\nr00=0x891A2B30\r\nr01=0x2F7411\r\nr02=0x6D4062\r\nr03=0x2B16F3\r\n"
            "r04=0x80054\r\nr05=0x5\r\nr06=0x6\r\nr07=0x0007\r\nr08=0x0008\r\nr09=0x31B9\r\n"
            "r10=0x1296355A\r\nr12=0x4C\r\nr13=0xD\r\nr14=0x000E\r\nr15=0x000F\r\nr11=0x891A2B3B\r\n"
            "[TxRegs]\r\nr00=0x7\r\n"
            "[Phy]\r\nchip_type=3\r\npa_level=40\r\nxtal=196800\r\nrdiv=1\r\nbaud_rate=4000\r\n"
            "use_pa_ramp=0\r\nuse_hw_tx_clk=1\r\npreamble_byte=0x55\r\npreamble_length=8\r\n"
            "sync_word=0x123456\r\nsync_word_length=3\r\ntrx_turnaround=122\r\ncca_num_meas=16\r\n"
            "cca_meas_spacing=12\r\nrssi_threshold=-70\r\nmax_cpu_sleep=128\r\n"
            "[Mac]\r\nunit_short_address=6\r\nassociated_bs_short_address=1\r\nis_basestation=0\r\n"
            "max_address_value=64\r\nmax_payload=64\r\nnum_bs_tx_buffers=4\r\nmax_retries=4\r\n"
            "use_cca=1\r\nmax_cca_attempts=10\r\nbackoff_period_min=50\r\nbackoff_period_range=1\r\n"
            "rfcn0_freq=8695000\r\nrfcn_spacing=2031\r\nhopping_code=0x55\r\nhopping_mode=0\r\n"
            "beacon_spacing=5\r\nep_resync_period=3\r\nbeacon_length_correction=5\r\n");
    f.close();
    auto dlg = open(host::LinkConfig{}, "No config loaded");
    choose(path);
    dlg->button(cfg::kLoad)->click();
    ASSERT_TRUE(test::Texts(boxes).empty()) << test::Texts(boxes).join("|").toStdString();
    const host::LinkConfig& r = dlg->record();
    // The r00 of [TxRegs]; the one in [RxRegs] is 0x891A2B30, so a reader that ignored sections
    // would fail here.
    EXPECT_EQ(r.tx_r0, 7u);
    EXPECT_EQ(r.rx_regs[7], 7u);
    EXPECT_EQ(r.rx_regs[11], 0x891A2B3Bu);
    EXPECT_EQ(r.rssi_threshold, -70);
    EXPECT_EQ(r.hopping_code, 0x55);
    // The file has no ramp entry, so the ramp has to be computed from pa_level, here 40.
    EXPECT_EQ(r.pa_ramp, host::ComputePaRamp(40));
    EXPECT_EQ(dlg->box(cfg::kTxR0)->text(), "0x00000007");
    EXPECT_EQ(dlg->box(1111)->text(), "0x891A2B3B");
    EXPECT_EQ(dlg->box(cfg::kSyncWord)->text(), "0x123456");
    EXPECT_EQ(dlg->box(cfg::kPreambleByte)->text(), "0x55");
    EXPECT_EQ(dlg->box(cfg::kRssi)->text(), "-70");
    // Written in hex in the file, shown in decimal in the box: 0x55 is 85.
    EXPECT_EQ(dlg->box(cfg::kHoppingCode)->text(), "85");
    EXPECT_EQ(dlg->box(cfg::kPerLength)->text(), "100");
    EXPECT_EQ(dlg->box(cfg::kName)->text(), "Generated from NVR Config software");
    EXPECT_EQ(dlg->hoppingList()->currentText(), "No Hopping");
    EXPECT_EQ(dlg->demoSelectList()->currentText(), "0x001FFFFF Proto enabled, no demo");
    // Everything loaded is within the dialog's ranges: OK takes it as it is.
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (b->text() == "OK") b->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(test::Texts(boxes).empty());
}

TEST_F(ConfigDialog, AFailedOrCancelledLoadKeepsTheRecord)
{
    const QString modify = dir.filePath("modify.ini");
    QFile f(modify);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Lacks ConfigVersion and nearly all other fields. The one register it does hold must not
    // reach the record, since a load is taken whole or not at all.
    f.write("[Config]\r\nConfigName=Generated from NVR Config software\r\n[RxRegs]\r\nr00=0x7\r\n");
    f.close();
    auto dlg = open(ValidRecord());
    choose(modify);
    dlg->button(cfg::kLoad)->click();
    ASSERT_EQ(test::Texts(boxes).size(), 1);
    EXPECT_EQ(boxes.last().text,
              "Load config failed.\n(Ensure the config file is the correct version (ConfigVersion=2) "
              "and that it contains ALL the required fields.)");
    EXPECT_EQ(boxes.last().caption, "Error");
    EXPECT_EQ(dlg->statusLine()->text(), "Load config file failed");
    EXPECT_EQ(dlg->record(), ValidRecord());
    EXPECT_EQ(dlg->box(cfg::kName)->text(), "Bench");

    // A FIFO that no program writes to: the box says why at once, nothing waits for a writer.
    const QString fifo = dir.filePath("fifo.ini");
    // Opening a FIFO for reading normally blocks until a writer appears, so a load that did not
    // check the file type first could hang the test here.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    choose(fifo);
    boxes.clear();
    dlg->button(cfg::kLoad)->click();
    ASSERT_EQ(test::Texts(boxes).size(), 1);
    EXPECT_EQ(boxes.last().text.toStdString(), ("The file \"" + fifo + "\" could not be read: " + fifo +
                                                 " is not a regular file. Nothing was changed.").toStdString());
    EXPECT_EQ(boxes.last().caption, "Error");
    EXPECT_EQ(dlg->statusLine()->text(), "Load config file failed");
    EXPECT_EQ(dlg->record(), ValidRecord());

    // The empty path makes the chooser return no choice, which is reported as a cancellation and
    // not as a failure.
    choose({});
    dlg->button(cfg::kLoad)->click();
    EXPECT_EQ(dlg->statusLine()->text(), "Load config file cancelled");
    EXPECT_EQ(dlg->record(), ValidRecord());
}

TEST_F(ConfigDialog, SavesTheBoxesAndAsksBeforeReplacingAFile)
{
    auto dlg = open(ValidRecord());
    dlg->box(cfg::kName)->setText("Saved set-up");
    dlg->box(cfg::kMaxPayload)->setText("77");
    // Chosen without an extension: the dialog adds ".ini", and the later question about replacing
    // names the file with the extension, so the existence check uses the completed path.
    choose(dir.filePath("saved"));
    dlg->button(cfg::kSave)->click();
    const QString saved = dir.filePath("saved.ini");
    EXPECT_EQ(dlg->statusLine()->text(), "Config saved to " + saved);
    const host::LinkConfigReadResult back = host::ReadLinkConfigFile(saved.toStdString());
    ASSERT_TRUE(back.accepted());
    EXPECT_EQ(back.name, "Saved set-up");
    EXPECT_EQ(back.record.max_payload, 77);

    // Replacing an existing file needs a Yes.
    dlg->box(cfg::kMaxPayload)->setText("78");
    boxes.script({Answer::No});
    dlg->button(cfg::kSave)->click();
    ASSERT_EQ(test::Texts(boxes).size(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith("saved.ini already exists."));
    EXPECT_EQ(dlg->statusLine()->text(), "Save config file cancelled");
    // The file keeps the 77 of the first save, so answering No stops before anything is written.
    EXPECT_EQ(host::ReadLinkConfigFile(saved.toStdString()).record.max_payload, 77);

    // A box out of range saves nothing.
    boxes.clear();
    dlg->box(cfg::kMaxPayload)->setText("241");
    bool asked = false;
    // Records whether the file dialog was reached at all. The range check comes first, so a user
    // is not asked for a path that could not be used.
    files.setChooser([&asked](const kx::forms::CommonDialog::Request&) {
        asked = true;
        return std::optional<kx::forms::CommonDialog::Choice>{};
    });
    dlg->button(cfg::kSave)->click();
    EXPECT_FALSE(asked);
    EXPECT_EQ(test::Texts(boxes), QStringList{"Please enter an integer between 0 and 240."});
}

TEST_F(ConfigDialog, ANameIsTheFilesBytesShownAsWindows1252)
{
    // Saved by a program on an 8-bit code page: "\xE9\xFC\x80" is "éü€".
    const QString path = dir.filePath("latin.ini");
    // Byte 0x80 tells the two likely readings apart: Windows-1252 has the euro sign there, Latin-1
    // a control character.
    ASSERT_TRUE(host::WriteLinkConfigFile(path.toStdString(), ValidRecord(), "Caf\xE9 \xE9\xFC\x80").ok);
    const auto fileBytes = [&] {
        QFile f(path);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and the lambda
        // has to return the bytes.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    const QByteArray before = fileBytes();
    auto dlg = open(host::LinkConfig{}, "No config loaded");
    choose(path);
    dlg->button(cfg::kLoad)->click();
    EXPECT_EQ(dlg->box(cfg::kName)->text(), QString::fromUtf8("Caf\xC3\xA9 \xC3\xA9\xC3\xBC\xE2\x82\xAC"));

    // Saved again unedited: the file is the same, byte for byte.
    boxes.script({Answer::Yes});  // replace the file
    dlg->button(cfg::kSave)->click();
    ASSERT_EQ(test::Texts(boxes).size(), 1);
    EXPECT_EQ(dlg->statusLine()->text(), "Config saved to " + path);
    EXPECT_EQ(fileBytes(), before);
    // name() holds the bytes of the code page and not the UTF-8 form of the text in the box.
    EXPECT_EQ(dlg->name(), "Caf\xE9 \xE9\xFC\x80");

    // An edited name is written in the code page; a character it cannot
    // hold is refused by name and nothing is written.
    dlg->box(cfg::kName)->setText(QString::fromUtf8("\xC5\xB8 \xE2\x82\xAC"));  // Ÿ €
    boxes.script({Answer::Yes});
    dlg->button(cfg::kSave)->click();
    // In Windows-1252 Ÿ is 0x9F and the euro sign 0x80, so three characters are stored as three
    // bytes.
    EXPECT_EQ(host::ReadLinkConfigFile(path.toStdString()).name, "\x9F \x80");
    const QByteArray edited = fileBytes();
    boxes.clear();
    dlg->box(cfg::kName)->setText(QString::fromUtf8("Snow \xE2\x98\x83"));
    dlg->button(cfg::kSave)->click();
    // The list holds this message alone, so the name is checked before the question about
    // replacing the file. The bytes and name() below still belong to the previous save.
    EXPECT_EQ(test::Texts(boxes), QStringList{kNameCodePageMessage});
    EXPECT_EQ(boxes.last().caption, "Error");
    EXPECT_EQ(fileBytes(), edited);
    EXPECT_EQ(dlg->name(), "\x9F \x80");
}

// The answers follow the order of the questions: proceed, stop the tasks, erase first. A row pairs
// them with the commands that must be sent. Cancel ends the sequence with nothing sent, while No
// skips its own step and the download still follows.
TEST_F(ConfigDialog, DownloadAsksItsQuestionsInOrder)
{
    struct Case {
        std::initializer_list<Answer> answers;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {{Answer::Cancel}, {}},
        {{Answer::Ok, Answer::No, Answer::No}, {"download"}},
        {{Answer::Ok, Answer::Yes, Answer::No}, {"stop", "download"}},
        {{Answer::Ok, Answer::No, Answer::Yes}, {"eraseall", "download"}},
        {{Answer::Ok, Answer::Yes, Answer::Yes}, {"stop", "eraseall", "download"}},
    };
    // The tasks stop as soon as the user says so, before the erase question.
    qsizetype shownAtStop = -1;
    // Runs inside the send of "stop" and notes how many questions had been shown by then. 2 means
    // the erase question was still to come; -1 means stop was not sent.
    fake.onStop = [&] { shownAtStop = test::Texts(boxes).size(); };
    for (const Case& c : cases) {
        fake.sent.clear();
        boxes.clear();
        shownAtStop = -1;
        // A new dialog per row takes a new reply number, so the owner check below ties the command
        // to this row's dialog.
        auto dlg = open(ValidRecord());
        dlg->box(cfg::kMaxPayload)->setText("100");
        boxes.script(c.answers);
        dlg->button(cfg::kDownload)->click();
        ASSERT_EQ(fake.names(), c.sent);
        const bool stopped = !c.sent.empty() && c.sent.front() == "stop";
        EXPECT_EQ(shownAtStop, stopped ? 2 : -1);
        ASSERT_FALSE(test::Texts(boxes).empty());
        EXPECT_EQ(test::Texts(boxes).front(),
                  "This will destroy all existing EEprom values.\n        Do you wish to proceed ?");
        if (c.sent.empty()) continue;
        EXPECT_EQ(test::Texts(boxes).mid(1),
                  (QStringList{"Do you want to stop all tasks running on the target?",
                               "Erase whole EEprom before downloading?"}));
        EXPECT_EQ(fake.sent.back().owner, dlg->replyTo());
        // The 100 was typed but not left, so the download takes the boxes itself before sending.
        EXPECT_EQ(fake.downloaded.max_payload, 100);
    }
}

TEST_F(ConfigDialog, ADownloadAfterAFailedRangeCheckIsNotSent)
{
    auto dlg = open(ValidRecord());
    dlg->box(cfg::kMaxAddress)->setText("50");
    dlg->box(cfg::kPaLevel)->setText("70");
    // Answers that would let the download run with both extra steps. With the range check in front
    // no question is asked, and the range message is the one box recorded.
    boxes.script({Answer::Ok, Answer::Yes, Answer::Yes});
    dlg->button(cfg::kDownload)->click();
    EXPECT_EQ(test::Texts(boxes), QStringList{"Please enter an integer between 0 and 63."});
    EXPECT_TRUE(fake.sent.empty());
    // The 50 in the address box is valid, yet the record keeps 64: one bad box holds back the
    // values of the others too.
    EXPECT_EQ(dlg->record().max_address_value, 64);
    EXPECT_EQ(dlg->focusWidget(), dlg->box(cfg::kPaLevel));

    boxes.clear();
    dlg->button(cfg::kDemoWrite)->click();
    EXPECT_EQ(test::Texts(boxes), QStringList{"Please enter an integer between 0 and 63."});
    EXPECT_TRUE(fake.sent.empty());
}

TEST_F(ConfigDialog, ReadBackFillsTheDialogFromTheBoardsEeprom)
{
    host::LinkConfig stored = ValidRecord(host::kChipKxr8853);
    stored.DemoSelect = 0x12345678;
    // Unusual words here and above, so that finding them after the read-back shows they came
    // through the fake's EEPROM and not from a default.
    stored.rx_regs[9] = 0xCAFE0009;
    {
        auto writer = open(stored);
        boxes.script({Answer::Ok, Answer::No, Answer::Yes});
        // The first dialog is there to fill the EEPROM by the normal route. It is gone at the end
        // of the block, while the fake and the stored words remain for the second dialog.
        writer->button(cfg::kDownload)->click();
        ASSERT_EQ(fake.names(), (std::vector<std::string>{"eraseall", "download"}));
    }
    fake.sent.clear();
    boxes.clear();
    auto dlg = open(host::LinkConfig{}, "No config loaded");
    boxes.script({Answer::Yes});
    dlg->button(cfg::kReadBack)->click();
    EXPECT_EQ(test::Texts(boxes), QStringList{"Do you want to stop all tasks running on the target?"});
    EXPECT_EQ(fake.names(), (std::vector<std::string>{"stop", "readback"}));
    EXPECT_EQ(dlg->record(), host::LinkConfig{});  // nothing until the reply arrives
    // The reply arrives apart from the request, as it would from a board, so the test hands it
    // over itself. Checks placed before this call would see the old record.
    fake.deliver();
    EXPECT_EQ(dlg->record(), stored);
    // The writer's name was "Bench"; after a read-back the dialog uses this fixed text as the name
    // instead.
    EXPECT_EQ(dlg->name(), "Config read back from EEPROM.");
    EXPECT_EQ(dlg->box(cfg::kName)->text(), "Config read back from EEPROM.");
    EXPECT_EQ(dlg->statusLine()->text(), "Config read back from EEPROM.");
    EXPECT_EQ(dlg->box(1109)->text(), "0xCAFE0009");
    // Not one of the predefined words, so it is shown as bare hex without a description and adds
    // an item to the list.
    EXPECT_EQ(dlg->demoSelectList()->currentText(), "0x12345678");
    // The 16 predefined words, the opening record's 0 and the word read back.
    EXPECT_EQ(dlg->demoSelectList()->count(), 18);
    EXPECT_TRUE(dlg->chipButton(1401)->isChecked());
}

TEST_F(ConfigDialog, DemoSelectWriteAsksFirst)
{
    auto dlg = open(ValidRecord());
    // Selecting an item by program does not count as leaving the list, so the leave has to be sent
    // for the word to be taken.
    dlg->demoSelectList()->setCurrentIndex(13);  // PER test source every 2s
    leave(dlg->demoSelectList());
    boxes.script({Answer::Cancel});
    dlg->button(cfg::kDemoWrite)->click();
    EXPECT_TRUE(fake.sent.empty());
    EXPECT_EQ(test::Texts(boxes),
              QStringList{"This will update just the demo select word in EEPROM.\n        Do you wish to proceed ?"});
    boxes.script({Answer::Ok});
    dlg->button(cfg::kDemoWrite)->click();
    ASSERT_EQ(fake.names(), std::vector<std::string>{"demo"});
    EXPECT_EQ(fake.sent[0].value, 0x001F0205u);
    // Reads the fake's EEPROM as well as the command log, which shows that the value sent is the
    // one stored.
    EXPECT_EQ(fake.eeprom.ReadWord(host::kEeDemoSelect), 0x001F0205u);
}

}  // namespace
}  // namespace hostdlg

namespace hostdlg {
namespace {

// The window system moving the focus: the typed demo select word is taken
// when the user tabs out of the list, and a bad register text brings the
// focus back.
TEST_F(ConfigDialog, FocusMovedByTheUserRunsTheLeaveHandlers)
{
    // Uses real focus moves in an active window in place of the synthetic event from leave(). If
    // the window never becomes active, Qt delivers no such focus changes, so the test stops there.
    auto dlg = open(ValidRecord());
    ASSERT_TRUE(kx::forms::test::showActive(*dlg)) << "the window never became active";
    dlg->demoSelectList()->setFocus(Qt::MouseFocusReason);
    dlg->demoSelectList()->setEditText("0x00B00500");
    dlg->box(cfg::kName)->setFocus(Qt::TabFocusReason);
    // Setting the focus on another box was enough to take the word; no event was sent by hand.
    EXPECT_EQ(dlg->record().DemoSelect, 0x00B00500u);

    dlg->box(1104)->setFocus(Qt::MouseFocusReason);
    dlg->box(1104)->setText("nothing");
    dlg->box(cfg::kName)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(test::Texts(boxes), QStringList{"Registers must be 32bit hex values"});
    // The register handler leaves the focus where the user put it.
    EXPECT_EQ(QApplication::focusWidget(), dlg->box(cfg::kName));
}

}  // namespace
}  // namespace hostdlg

namespace hostdlg {
namespace {

TEST_F(ConfigDialog, HoppingModeIsTheConfirmedItem)
{
    auto dlg = open(ValidRecord());
    dlg->hoppingList()->setCurrentIndex(5);
    EXPECT_EQ(dlg->record().hopping_mode, 0u);  // shown, not yet confirmed
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
    // test emits it. The record follows that signal and not the displayed item.
    emit dlg->hoppingList()->activated(5);
    EXPECT_EQ(dlg->record().hopping_mode, 5u);
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (b->text() == "OK") b->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->record().hopping_mode, 5u);
}

}  // namespace
}  // namespace hostdlg

namespace hostdlg {
namespace {

// A chip type without rules changes no register word, but the PA level box
// still shows R2 as the record holds it.
TEST_F(ConfigDialog, PaLevelShowsR2ForAChipTypeWithoutRules)
{
    // Chip type 0 has no rules for placing values in registers. The ramp is still computed from
    // the level, while register 2 keeps 0x12; with type 3 the level would have gone into bits 13
    // to 18.
    auto dlg = open(ValidRecord(0));
    leave(dlg->box(1102), "0x12");
    EXPECT_EQ(dlg->box(1102)->text(), "0x12");
    leave(dlg->box(cfg::kPaLevel), "63");
    // Leaving the register box kept the text as typed; leaving the PA level box writes register 2
    // back from the record, now with eight digits.
    EXPECT_EQ(dlg->box(1102)->text(), "0x00000012");
    EXPECT_EQ(dlg->record().rx_regs[2], 0x12u);
    EXPECT_EQ(dlg->record().pa_ramp, (std::array<std::uint8_t, 7>{62, 60, 57, 53, 46, 35, 1}));
}

// A word typed into the demo select list is read as typed, not completed to
// the first item that begins with it.
TEST_F(ConfigDialog, TheDemoSelectListShowsTheWordThatWillBeWritten)
{
    host::LinkConfig r = ValidRecord();
    r.DemoSelect = 0x001F0505;
    auto dlg = open(r);
    EXPECT_EQ(dlg->demoSelectList()->currentText(), "0x001F0505 PER test source every 5s");

    // A file without DemoSelect loads as word 0, and the list says so.
    const QString path = dir.filePath("nodemo.ini");
    // The writer puts out a DemoSelect line, so the block below cuts it from the file to get one
    // without it.
    ASSERT_TRUE(host::WriteLinkConfigFile(path.toStdString(), ValidRecord(), "No demo").ok);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        const qsizetype at = text.indexOf("DemoSelect=");
        // A result of -1 would make the removal below cut from the wrong place, so the test stops
        // here if the key is missing.
        ASSERT_GE(at, 0);
        // Removes from the key up to and including the line's '\n', so no empty line is left
        // behind.
        text.remove(at, text.indexOf('\n', at) - at + 1);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The QFile goes out of scope right after this, which closes it and flushes the text
        // before the dialog reads the file.
        f.write(text);
    }
    choose(path);
    dlg->button(cfg::kLoad)->click();
    ASSERT_EQ(dlg->record().DemoSelect, 0u);
    EXPECT_EQ(dlg->demoSelectList()->currentText(), "0x00000000");

    // A refused word does not stay in the list: it shows the word kept.
    dlg->demoSelectList()->setEditText("12345678");
    leave(dlg->demoSelectList());
    EXPECT_EQ(test::Texts(boxes), QStringList{"Failed to find a 32bit Demo Select value"});
    EXPECT_EQ(dlg->demoSelectList()->currentText(), "0x00000000");
    dlg->demoSelectList()->setEditText("0x0030FFFG");  // read as far as it goes
    leave(dlg->demoSelectList());
    // Reading stops at the G: the digits 0030FFF give 0x30FFF, and the list then shows it padded
    // to eight digits.
    EXPECT_EQ(dlg->record().DemoSelect, 0x30FFFu);
    EXPECT_EQ(dlg->demoSelectList()->currentText(), "0x00030FFF");
    boxes.clear();
    dlg->demoSelectList()->setEditText("nothing");
    leave(dlg->demoSelectList());
    // Falls back to the last word accepted, not to the one the file was loaded with.
    EXPECT_EQ(dlg->demoSelectList()->currentText(), "0x00030FFF");

    // What "Write Demo Select" sends is what the list shows.
    boxes.clear();
    boxes.script({Answer::Ok});
    dlg->button(cfg::kDemoWrite)->click();
    ASSERT_EQ(fake.names(), (std::vector<std::string>{"demo"}));
    EXPECT_EQ(fake.sent[0].value, 0x30FFFu);
}

TEST_F(ConfigDialog, ATypedDemoSelectWordIsReadAsTyped)
{
    auto dlg = open(ValidRecord());
    ASSERT_TRUE(kx::forms::test::showActive(*dlg)) << "the window never became active";
    QComboBox* list = dlg->demoSelectList();
    list->setFocus();
    list->lineEdit()->clear();
    // Types key by key, since completion reacts to keys and not to setEditText. Five characters
    // must remain five; a completed item would yield a different word than 0xB.
    QTest::keyClicks(list->lineEdit(), "0x00B");
    EXPECT_EQ(list->currentText().toStdString(), "0x00B");
    leave(list);
    EXPECT_EQ(dlg->record().DemoSelect, 0xBu);

    // Enter takes the word as leaving does, once.
    list->setFocus();
    list->lineEdit()->clear();
    QTest::keyClicks(list->lineEdit(), "0x1F0505");
    // The key goes to the list's inner line edit, which has no leave handler of its own;
    // CToolTipDlg::runFocusLeave steps up to the combo box and runs the handler registered there.
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(dlg->record().DemoSelect, 0x1F0505u);
    list->lineEdit()->clear();
    QTest::keyClicks(list->lineEdit(), "none");
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    // One message for one press of Enter, so the inner line edit and the list do not both report
    // the same entry.
    EXPECT_EQ(test::Texts(boxes), QStringList{"Failed to find a 32bit Demo Select value"});
    EXPECT_TRUE(dlg->isVisible());
}

}  // namespace
}  // namespace hostdlg
