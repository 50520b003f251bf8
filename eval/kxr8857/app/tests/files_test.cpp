// The program's files and direct register writes, on the simulated board:
// the File menu's link file commands, the direct register window and the
// register save window.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <filesystem>

#include "boardsim/sim_board.h"
#include "file_folder.h"
#include "kx/forms/form.h"
#include "kx/forms/screenshot.h"
#include "kx/linkconfig/link_config.h"
#include "kx/profile.h"
#include "kxevalui/sim_fixture.h"
#include "kxevalui/typing.h"
#include "kxr8857/kxr8857_layout.h"
#include "kxeval/nvrmac_board.h"
#include "kxevalui/frmRegisters.h"
#include "kxevalui/Widgets.h"
#include "kxevalui/frmSaveReg.h"

namespace {

namespace fs = std::filesystem;
using kxr8857::F;
using kxtest::Program;

using Files = kxtest::FileFolder;

TEST_F(Files, CreateModeAtPowerOnGivesTheHostAFileItLoads)
{
    Program p({}, board_.get());
    // Kept before the export, because making both an R0 receive word and a transmit word means
    // turning the Rx bit over for a while. The checks further down show that it is put back.
    const auto rxBit = p.program.model().fields.value(F::R0Rx);
    const bool r0Pending = p.pending(0);
    const std::string r0 = p.caption(0);
    const bool rxOption = p.main().optRx->isChecked();
    answer(p, {file("link.ini")});
    p.main().mnuCreatenewini->trigger();
    ASSERT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();

    // Read back with the link configuration reader instead of comparing text, so the test fails if
    // a key is missing or refused.
    const kx::linkconfig::LinkConfigReadResult r = kx::linkconfig::ReadLinkConfigFile(file("link.ini"));
    ASSERT_TRUE(r.accepted()) << ::testing::PrintToString(r.failed_keys);
    // The two R0 words differ in the Rx bit, bit 27: 0x9616A20 has it set and 0x1617490 has it
    // clear.
    EXPECT_EQ(r.record.rx_regs[0], 0x9616A20u);
    EXPECT_EQ(r.record.tx_r0, 0x1617490u);
    EXPECT_EQ(r.record.rx_regs[11], 0x891A2B3Bu);
    // The crystal is stored in steps of 100 Hz: 19.680 MHz is 196800. The data rate below is in
    // bits per second, so the box's 4 becomes 4000.
    EXPECT_EQ(r.record.xtal, 196800u);
    EXPECT_EQ(r.record.baud_rate, 4000u);
    EXPECT_EQ(r.record.beacon_length_correction, 5);
    EXPECT_EQ(r.record.rfcn0_freq, 8695000u);
    // The SWD mode sits in bits 6 and 7 of R12. Creating a file sets it to 2, while the power-on
    // value is 0.
    EXPECT_EQ((r.record.rx_regs[12] >> 6) & 3u, 2u);
    // Checks the raw text as well: the hex digits have no leading zeros and the line ends with a
    // carriage return and a line feed, neither of which the reader's result shows.
    EXPECT_NE(readAll(file("link.ini")).find("r00=0x9616A20\r\n"), std::string::npos);

    // The R0 Rx bit ends as it began and R0 shows the state it had; SWD mode
    // 2 stays, pending until written. Nothing reached the board.
    EXPECT_EQ(p.program.model().fields.value(F::R0Rx), rxBit);
    EXPECT_EQ(p.caption(0), r0);
    EXPECT_EQ(p.pending(0), r0Pending);
    EXPECT_EQ(p.program.model().fields.value(F::R12SwdMode), 2u);
    EXPECT_TRUE(p.pending(12));
    EXPECT_TRUE(sim_->calls().empty());
    EXPECT_EQ(p.main().optRx->isChecked(), rxOption);

    // One command asks for one file name. The size is asserted because the next lines index the
    // list.
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].mode, kx::forms::CommonDialog::Mode::Save);
    EXPECT_EQ(requests_[0].nameFilters, QStringList{"Test Files (*.ini)"});
    EXPECT_EQ(requests_[0].filterIndex, 1);

    // A later R12 Update writes the SWD mode 2 word.
    p.main().ConnectUSB->click();
    p.main().Command4->click();
    EXPECT_EQ(sim_->chipRegister(12), r.record.rx_regs[12]);
}

TEST_F(Files, InReceiveModeTheTransmitWordIsTheFlippedOne)
{
    Program p({}, board_.get());
    // Starts from the opposite state to power-on, so here the word on the panel is the receive
    // word and the transmit word is the one that has to be derived.
    p.main().optRx->setChecked(true);
    const std::string rxWord = p.caption(0);
    answer(p, {file("rx.ini")});
    p.main().mnuCreatenewini->trigger();
    const auto r = kx::linkconfig::ReadLinkConfigFile(file("rx.ini"));
    ASSERT_TRUE(r.accepted());
    EXPECT_EQ(kxr8857::captionText(r.record.rx_regs[0]), rxWord);
    // The same transmit word as in the export from the power-on state, so the result does not
    // depend on which mode the panel is in.
    EXPECT_EQ(r.record.tx_r0, 0x1617490u);
    EXPECT_NE(r.record.rx_regs[0] & (1u << 27), 0u);
    EXPECT_EQ(r.record.tx_r0 & (1u << 27), 0u);
    // The panel must end in receive mode with its old word, although the export also had to work
    // out the transmit one.
    EXPECT_EQ(p.program.model().fields.value(F::R0Rx), 1u);
    EXPECT_EQ(p.caption(0), rxWord);
    EXPECT_TRUE(p.main().optRx->isChecked());
}

TEST_F(Files, ModifyModeKeepsVersionR11AndTheMacKeys)
{
    Program p({}, board_.get());
    const std::string path = file("link.ini");
    // The answers are used in order: the name for creating, the same name for the first save, then
    // an empty name that cancels the second save.
    answer(p, {path, path, ""});
    p.main().mnuCreatenewini->trigger();
    // These two edits made straight in the file differ from what the program would write itself,
    // so finding them after the save proves they were kept and not written again.
    ASSERT_TRUE(kx::WriteProfileString(path, "Mac", "max_payload", "32"));
    ASSERT_TRUE(kx::WriteProfileString(path, "RxRegs", "r11", "0x12345678"));
    // The slider and the data rate are changed so that the save has something new to write: 20
    // becomes the PA level and 9.6 becomes 9600.
    p.main().HScroll2->setValue(20);
    p.main().txtDatarate->setText("9.6");
    p.main().mnuSave->trigger();
    const auto r = kx::linkconfig::ReadLinkConfigFile(path);
    ASSERT_TRUE(r.accepted());
    EXPECT_EQ(r.record.pa_level, 20u);
    EXPECT_EQ(r.record.baud_rate, 9600u);
    // Creating the file had put 0x891A2B3B here. A save that wrote R11 would bring that word back.
    EXPECT_EQ(r.record.rx_regs[11], 0x12345678u);
    EXPECT_EQ(r.record.max_payload, 32u);
    EXPECT_EQ(r.record.beacon_length_correction, 5) << "modify writes no MAC key";
    EXPECT_NE(readAll(path).find("ConfigVersion=2"), std::string::npos);

    // The dialog offers the name chosen last; cancel writes nothing.
    ASSERT_EQ(requests_.size(), 2u);
    EXPECT_EQ(requests_[1].fileName.toStdString(), path);
    const std::string before = readAll(path);
    // Changes the rate before the cancelled save, so a write made in spite of the cancel would
    // show as a different file.
    p.main().txtDatarate->setText("1");
    p.main().mnuSave->trigger();
    EXPECT_EQ(readAll(path), before);
}

TEST_F(Files, AFileThatCannotBeWrittenIsNamedAndChangesNothing)
{
    Program q({}, board_.get());
    const std::string r12 = q.caption(12);
    // The folder in this path is not created, so opening the file for writing fails.
    const std::string missing = file("no folder/link.ini");
    answer(q, {missing});
    q.main().mnuCreatenewini->trigger();
    ASSERT_EQ(q.messages.count(), 1u);
    EXPECT_TRUE(q.messages.last().text.contains(QString::fromStdString(missing)));
    // A successful create leaves SWD mode 2, as the first test shows. After a failed one the mode
    // must still be 0 and the R12 caption unchanged, so the fields may not keep a change for a
    // file that was never written.
    EXPECT_EQ(q.program.model().fields.value(F::R12SwdMode), 0u);
    EXPECT_EQ(q.caption(12), r12);
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(Files, WhatCannotConvertStopsTheExportBeforeAnythingChanges)
{
    // A row spoils one box, picks the create or the save command, and gives the key that the
    // message has to name.
    struct Case {
        const char* what;
        std::function<void(Program&)> spoil;
        bool create;
        const char* key;
    };
    const Case cases[] = {
        {"crystal", [](Program& p) { p.synth().TxtCrystal1->setText("x"); }, false, "Phy/xtal"},
        {"rf", [](Program& p) { p.synth().txtVCOout1->setText(""); }, true, "Mac/rfcn0_freq"},
        // The flip's calculation refuses the RF box (modify mode reads no RF box itself).
        {"rf refused", [](Program& p) { p.synth().txtVCOout1->setText("-5"); }, false, "/r00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program p({}, board_.get());
        c.spoil(p);
        // Spoiling a box can raise messages of its own, so they are dropped before the export
        // runs.
        p.messages.clear();
        // A copy taken after the spoiling and before the export, so later changes in the model do
        // not reach it.
        const kxr8857::Kxr8857Fields fields = p.program.model().fields;
        const std::string r0 = p.caption(0);
        const std::string path = file("refused.ini");
        answer(p, {path});
        (c.create ? p.main().mnuCreatenewini : p.main().mnuSave)->trigger();
        EXPECT_FALSE(fs::exists(path));
        ASSERT_GE(p.messages.count(), 1u);
        EXPECT_TRUE(p.messages.last().text.contains(QString::fromLatin1(c.key))) << p.messages.last().text.toStdString();
        EXPECT_EQ(p.program.model().fields.value(F::R12SwdMode), fields.value(F::R12SwdMode));
        EXPECT_EQ(p.program.model().fields.value(F::R0Rx), fields.value(F::R0Rx));
        // N is compared as well as the Rx bit, because turning the bit over recalculates R0 and a
        // half-finished export could leave the new N behind.
        EXPECT_EQ(p.program.model().fields.value(F::R0N), fields.value(F::R0N));
        EXPECT_EQ(p.caption(0), r0);
    }
}

TEST_F(Files, ADataRateNotTakenIsNeverWritten)
{
    // The file is written for the rate in effect, which the box shows again.
    struct Case {
        // The text is typed key by key, and each key may be taken or refused. For "80" the 8 is
        // taken first and 80 is then refused, so 8 stays in effect and 8000 is written. For "0.1"
        // no step is taken and the power-on 4 stays.
        const char* typed;
        const char* inEffect;  // what typing took on the way
        const char* baud;
    };
    const Case cases[] = {{"abc", "4", "4000"}, {"0", "4", "4000"}, {"0.1", "4", "4000"}, {"80", "8", "8000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Program p({}, board_.get());
        kxeval::testing::emptyBox(p.main().txtDatarate);
        kxeval::testing::typeInto(p.main().txtDatarate, QString::fromLatin1(c.typed));
        // Clears what the typing itself reported, so the first message found below comes from the
        // export.
        p.messages.clear();
        const std::string path = file("rate.ini");
        // The rows share one folder and one file name. A file left by the row before could
        // otherwise pass for this row's result.
        std::filesystem::remove(path);
        answer(p, {path});
        p.main().mnuCreatenewini->trigger();
        EXPECT_EQ(p.main().txtDatarate->text(), c.inEffect);
        ASSERT_GE(p.messages.count(), 1u);
        // Looks at the first message, not the last, since the export may report more after it.
        EXPECT_TRUE(p.messages.records().front().message.text.startsWith(
            QStringLiteral("Data Rate: \"%1\" was not taken.").arg(QString::fromLatin1(c.typed))))
            << p.messages.records().front().message.text.toStdString();
        // The default text makes a missing file or key visible as "<absent>" instead of an empty
        // value.
        EXPECT_EQ(kx::GetProfileString(path, "Phy", "baud_rate", "<absent>"), c.baud);
    }
}

TEST_F(Files, DirectRegisterWindowWritesTheBoxWordAndLeavesThePanelAlone)
{
    Program p({}, board_.get());
    kxeval::routeLinkMessages();
    kxr8857ui::Kxr8857Main& m = p.main();
    m.ConnectUSB->click();
    ASSERT_EQ(m.ConnectUSB->text(), "Disconnect USB");
    m.Command1->click();
    auto* w = p.forms.windowAs<kxeval::frmRegisters>("frmRegisters");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // Registers 7 and 14 are left out of this list and checked below against fixed texts.
    for (int reg : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13})
        EXPECT_EQ(w->Text[static_cast<std::size_t>(reg)]->text().toStdString(), p.caption(reg)) << reg;
    EXPECT_EQ(w->Text[7]->text(), "0x007");
    EXPECT_EQ(w->Text[14]->text(), "0x0000000E");
    kx::forms::screenshotIfRequested(*w, QStringLiteral("frmRegisters"));

    // All 16 captions and a copy of the fields are kept here, so the end of the test can show that
    // sending words from this window changes neither.
    std::array<kxr8857::Caption, 16> captions{};
    for (std::size_t i = 0; i < 16; ++i)
        captions[i] = p.captionOf(static_cast<int>(i));
    const kxr8857::Kxr8857Fields fields = p.program.model().fields;
    sim_->clearCalls();
    // The box is sent as it opened: 0x0000000E ends in E, so the word goes to register 14.
    w->cmd[14]->click();
    EXPECT_EQ(sim_->chipRegister(14), 14u);
    // The register number is the typed word's: box 3 sends to register 5.
    w->Text[3]->setText("0x00000125");
    w->cmd[3]->click();
    EXPECT_EQ(sim_->chipRegister(5), 0x125u);
    w->Text[0]->setText("0xFFFFFFF0");
    w->cmd[0]->click();
    EXPECT_EQ(sim_->chipRegister(0), 0xFFFFFFF0u);
    // The word travels as four bytes with the high byte first, so 0x0000000E is sent as 00 00 00
    // 0E.
    EXPECT_NE(simLog().find("0x11 args=[00 00 00 0E]"), std::string::npos) << simLog();
    EXPECT_EQ(p.messages.count(), 0u) << p.messages.last().text.toStdString();

    // A box with no word writes nothing and says so.
    const std::size_t calls = sim_->calls().size();
    w->Text[2]->setText("0x");
    w->cmd[2]->click();
    EXPECT_EQ(sim_->calls().size(), calls);
    EXPECT_EQ(p.messages.count(), 1u);

    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(p.captionOf(static_cast<int>(i)).text, captions[i].text) << i;
        EXPECT_EQ(p.captionOf(static_cast<int>(i)).pending, captions[i].pending) << i;
    }
    // Compares the assembled words too, which would reveal a field changed without its caption
    // being updated.
    for (int reg = 0; reg < 16; ++reg)
        EXPECT_EQ(p.program.model().fields.word(reg), fields.word(reg)) << reg;
    EXPECT_EQ(p.program.model().selector, 0);
    w->cmdReturn->click();
    p.settle();
    EXPECT_FALSE(p.forms.windowLoaded("frmRegisters"));
    m.Exitmenu->trigger();
}

TEST(DirectRegisterWindow, TypingLimitsDoNotCutACaptionSetAtOpening)
{
    Program p;
    // A ten-character caption for the eight-character box.
    p.program.model().display.captions[13].text = "0x12345678";
    p.main().registermenu->trigger();
    auto* w = p.forms.windowAs<kxeval::frmRegisters>("frmRegisters");
    ASSERT_NE(w, nullptr);
    QLineEdit* box13 = w->Text[13];
    EXPECT_EQ(box13->text(), "0x12345678");
    // Typing (as QLineEdit::insert and backspace edit) may shorten it, never lengthen it.
    auto type = [](QLineEdit* box, const std::string& keys) {
        for (char c : keys) {
            box->insert(QString(QChar::fromLatin1(c)));
            emit box->textEdited(box->text());
        }
    };
    box13->end(false);
    // The text has ten characters, over the limit of eight, so the typed A is refused and the rest
    // is not cut.
    type(box13, "A");
    EXPECT_EQ(box13->text(), "0x12345678");
    box13->backspace();
    emit box13->textEdited(box13->text());
    EXPECT_EQ(box13->text(), "0x1234567");
    // Nine characters are still over the limit. The box may not grow back to ten, so the length
    // reached by deleting becomes the new ceiling.
    type(box13, "A");
    EXPECT_EQ(box13->text(), "0x1234567");
    box13->clear();
    emit box13->textEdited(box13->text());
    // From an empty box the ordinary limit holds: eight characters, "0x123456", and the last three
    // keys are dropped.
    type(box13, "0x123456789");
    EXPECT_EQ(box13->text(), "0x123456");
    w->Text[4]->clear();
    // Box 4 takes ten characters, room for "0x" and eight digits, so the limit depends on the box.
    type(w->Text[4], "0x1234567890");
    EXPECT_EQ(w->Text[4]->text(), "0x12345678");
}

// The register save window, as the direct register window's procedure opens it.
kxeval::frmSaveReg* openSaveWindow(Program& p)
{
    p.main().Command1->click();
    auto* regs = p.forms.windowAs<kxeval::frmRegisters>("frmRegisters");
    // Returns null instead of asserting, because an ASSERT needs a function returning void. The
    // callers assert on the result.
    if (!regs)
        return nullptr;
    // Called directly on the register window, which has by now filled its boxes. Those boxes are
    // what gets saved.
    regs->saveRegValues();
    return p.forms.windowAs<kxeval::frmSaveReg>("frmSaveReg");
}

TEST_F(Files, RegisterSaveWindowWritesTheBoxesOfTheDirectRegisterWindow)
{
    Program p({}, board_.get());
    kxeval::frmSaveReg* save = openSaveWindow(p);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->Text1->text(), "KXR8853Settings.ini");
    // Moves the window from the program's current folder to the test's own, so the file is removed
    // with that folder afterwards.
    save->setFolder(QString::fromStdString(dir_.string()));
    save->Command1->click();
    const std::string text = readAll(file("KXR8853Settings.ini"));
    // rfind with position 0 requires the file to begin with this text, which fixes the section,
    // the first value and the order of the first two keys.
    EXPECT_EQ(text.rfind("[Registers]\r\nR00=" + p.caption(0) + "\r\nR01=", 0), 0u) << text;
    EXPECT_NE(text.find("R07=0x007\r\n"), std::string::npos);
    // The keys number the registers with two lower-case hex digits, so register 13 is R0d. It is
    // the last one saved: R0e must not appear.
    EXPECT_NE(text.find("R0d=" + p.caption(13) + "\r\n"), std::string::npos);
    EXPECT_EQ(text.find("R0e"), std::string::npos);
    // The list must show the new file without the window being reopened.
    ASSERT_EQ(save->File1->count(), 1);
    EXPECT_EQ(save->File1->item(0)->text(), "KXR8853Settings.ini");
    kx::forms::screenshotIfRequested(*save, QStringLiteral("frmSaveReg"));

    // Clicking a file takes its name; an empty name says so.
    save->Text1->clear();
    // Clearing the name is no error in itself. The message comes when the save is tried.
    EXPECT_EQ(p.messages.count(), 0u);
    save->Command1->click();
    EXPECT_EQ(p.messages.count(), 1u);
    // The signal is sent directly in place of a mouse click on the list entry.
    emit save->File1->itemClicked(save->File1->item(0));
    EXPECT_EQ(save->Text1->text(), "KXR8853Settings.ini");
}

// The window opens in the program's current folder, at the width it has with
// the shortest folder whatever the folder's length: a long path is shown
// shortened in the middle, whole in its tool tip, and the file goes to that
// folder, not to the shortened text.
TEST_F(Files, RegisterSaveWindowKeepsItsWidthWithALongFolderAndSavesThere)
{
    Program p({}, board_.get());
    const fs::path previous = fs::current_path();
    // Puts the current folder back when the test ends, also when an assertion leaves it early. The
    // folder belongs to the whole process, so later tests would otherwise run in the wrong one.
    struct Back {
        fs::path folder;
        ~Back() { fs::current_path(folder); }
    } back{previous};
    // The width the window opens at in `folder`; the window stays open.
    auto openIn = [&](const fs::path& folder) -> kxeval::frmSaveReg* {
        fs::current_path(folder);
        kxeval::frmSaveReg* save = openSaveWindow(p);
        fs::current_path(previous);
        return save;
    };
    kxeval::frmSaveReg* save = openIn("/");
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->isVisible());
    const int shortWidth = save->width();
    // Closes the first window, so the next opening has to work out its width with the long folder.
    save->cmdCloseRegSave->click();

    // Twelve nested names of 40 or 41 characters add nearly 500 characters to the path, far more
    // than the label can show, while each name alone stays within the usual limit for a file name.
    fs::path deep = dir_;
    for (int i = 0; i < 12; ++i)
        deep /= "register-words-of-the-evaluation-board-" + std::to_string(i);
    fs::create_directories(deep);
    const QString folder = QString::fromStdString(deep.string());
    save = openIn(deep);
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->isVisible());
    EXPECT_EQ(save->folder(), folder);
    EXPECT_LE(save->width(), shortWidth);
    // The size the form asks for on opening is checked as well as the actual width, since a long
    // label could raise the one without the other.
    EXPECT_LE(kx::forms::openingSize(*save).width(), shortWidth);

    kxeval::ElidedLabel* path = save->Dir1Path;
    EXPECT_EQ(path->text(), folder);
    EXPECT_EQ(path->toolTip(), folder);
    const QString shown = path->shownText();
    // Measures the shown text in the label's own font, so the check does not depend on which font
    // is installed.
    EXPECT_LE(path->fontMetrics().horizontalAdvance(shown), path->contentsRect().width());
    const QChar ellipsis(0x2026);
    // Exactly one ellipsis is needed for the split below to give one head and one tail.
    ASSERT_EQ(shown.count(ellipsis), 1) << shown.toStdString();
    const QString head = shown.section(ellipsis, 0, 0), tail = shown.section(ellipsis, 1);
    EXPECT_FALSE(head.isEmpty());
    EXPECT_FALSE(tail.isEmpty());
    // The head must be the start of the real path and the tail its end: "/abc/def" shortened to
    // "/a", an ellipsis and "ef" would pass, while a changed or reordered text would not.
    EXPECT_TRUE(folder.startsWith(head)) << shown.toStdString();
    EXPECT_TRUE(folder.endsWith(tail)) << shown.toStdString();

    save->Command1->click();
    EXPECT_EQ(p.messages.count(), 0u);
    // readAll() gives an empty text for a file that is not there, so this line also fails if the
    // file went to another folder.
    EXPECT_EQ(readAll((deep / "KXR8853Settings.ini").string()).rfind("[Registers]\r\n", 0), 0u);
    ASSERT_EQ(save->File1->count(), 1);
    EXPECT_EQ(save->File1->item(0)->text(), "KXR8853Settings.ini");
}

}  // namespace
