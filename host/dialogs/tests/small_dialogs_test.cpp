// Send Test Data, the PER dialog and the EEPROM editor offscreen, their board
// commands going to a program side that keeps an EEPROM with the board's rules.
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QScreen>
#include <QTest>

#include "fake_host.h"
#include "host/per.h"
#include "hostdlg/eeprom_editor_dialog.h"
#include "hostdlg/per_dialog.h"
#include "hostdlg/send_data_dialog.h"
#include "kx/forms/active_window.h"
#include "kx/forms/messages.h"
#include "kx/linkconfig/cp1252.h"

namespace hostdlg {
namespace {

// Types a text and makes the box believe it lost the focus. The event goes straight to the box and
// the focus does not really move, so this works without an active window. Handlers run before it
// returns, and the caller can check the reformatted text at once.
void leave(QLineEdit* box, const QString& text)
{
    box->setFocus(Qt::OtherFocusReason);
    box->setText(text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

class SmallDialogs : public ::testing::Test {
protected:
    void SetUp() override { test::app(); }
    kx::forms::MessageRecorder boxes;
    test::FakeHost fake;
};

TEST_F(SmallDialogs, SendDataCountsTheBytesOfItsEntryMode)
{
    // The text is held in code page 1252 bytes, the form in which the dialog's state is expected
    // to keep it, so the last check in the loop compares byte for byte.
    struct Case {
        int mode;
        const char* text;
        const char* count;
    };
    // Blanks and 0x prefixes add nothing to the count: each of the first three texts has eight hex
    // digits, so four bytes. An odd digit left over still makes a byte, so "123" counts as two. In
    // text mode an escape is one byte, so a backslash and n after "AB" give three.
    const Case cases[] = {
        {host::kHexMode, "11223344", "(4 bytes)"},
        {host::kHexMode, "11 22 33 44", "(4 bytes)"},
        {host::kHexMode, "0x11 0x22 0x33 0x44", "(4 bytes)"},
        {host::kHexMode, "123", "(2 bytes)"},
        {host::kTextMode, "AB\\n", "(3 bytes)"},
        {host::kTextMode, "\\f\\v", "(2 bytes)"},
        {host::kTextMode, "", "(0 bytes)"},
        {host::kTextMode, "caf\xE9", "(4 bytes)"},  // one byte a character, as the 8-bit code page
    };
    for (const Case& c : cases) {
        SendDataState state;
        state.mode = c.mode;
        CSendDataDlg dlg(state, fake);
        // The text goes from the code page to UTF-8 and then to QString. Reading the bytes as
        // UTF-8 directly would spoil the lone 0xE9 of the last case.
        dlg.dataBox()->setText(QString::fromUtf8(kx::linkconfig::Utf8FromCp1252(c.text)));
        EXPECT_EQ(dlg.byteCount()->text(), c.count) << c.text;
        EXPECT_EQ(dlg.state().data, c.text);
    }
    // A long text stops at 250 bytes, in the count and in the packet.
    SendDataState state;
    // With 300 characters in and one byte for each, the last 50 are dropped. The count and the
    // sent packet are checked separately, since both have to stop at the same limit.
    state.data = std::string(300, 'x');
    CSendDataDlg dlg(state, fake);
    EXPECT_EQ(dlg.byteCount()->text(), "(250 bytes)");
    dlg.transmitButton()->click();
    ASSERT_EQ(fake.sent.size(), 1u);
    EXPECT_EQ(fake.sent[0].data.size(), 250u);
}

TEST_F(SmallDialogs, SendDataTextIsWindows1252)
{
    // The euro sign, typed, is the code page's byte 0x80, not a '?'.
    SendDataState state;
    // The state holds one byte, while the same letter takes two in the UTF-8 literal it is
    // compared with. The two characters typed next are five bytes in UTF-8 but two in the code
    // page, and the count follows the code page.
    state.data = "\xE9";
    CSendDataDlg dlg(state, fake);
    EXPECT_EQ(dlg.dataBox()->text(), QString::fromUtf8("\xC3\xA9"));  // é
    dlg.dataBox()->setText(QString::fromUtf8("\xC3\xA9\xE2\x82\xAC"));  // é€
    EXPECT_EQ(dlg.state().data, "\xE9\x80");
    EXPECT_EQ(dlg.byteCount()->text(), "(2 bytes)");
    EXPECT_TRUE(boxes.records().empty());

    // A character the code page has no byte for is refused; the text stays.
    dlg.dataBox()->setText(QString::fromUtf8("\xE2\x98\x83"));  // a snowman
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, kDataCodePageMessage);
    EXPECT_EQ(boxes.last().caption, "Error");
    EXPECT_EQ(dlg.dataBox()->text(), QString::fromUtf8("\xC3\xA9\xE2\x82\xAC"));
    EXPECT_EQ(dlg.state().data, "\xE9\x80");
    dlg.transmitButton()->click();
    ASSERT_EQ(fake.sent.size(), 1u);
    EXPECT_EQ(fake.sent[0].data, (std::vector<std::uint8_t>{0xE9, 0x80}));
}

TEST_F(SmallDialogs, SendDataSwitchesTheTextBetweenModes)
{
    SendDataState state;
    // Switching modes converts the bytes, not the spelling. The line feed entered as \n becomes 0A
    // in hex, and on the way back it is written as \x0A, since the hex form no longer tells how it
    // was typed. The hex text ends in a blank after its last byte.
    state.data = "AB\\n";
    CSendDataDlg dlg(state, fake);
    EXPECT_TRUE(dlg.textButton()->isChecked());
    dlg.hexButton()->click();
    EXPECT_EQ(dlg.dataBox()->text(), "41 42 0A ");
    EXPECT_EQ(dlg.byteCount()->text(), "(3 bytes)");
    EXPECT_EQ(dlg.state().mode, host::kHexMode);
    dlg.textButton()->click();
    EXPECT_EQ(dlg.dataBox()->text(), "AB\\x0A");
    EXPECT_EQ(dlg.state().data, "AB\\x0A");
}

TEST_F(SmallDialogs, SendDataDestinationBox)
{
    CSendDataDlg dlg(SendDataState{}, fake);
    dlg.show();
    EXPECT_EQ(dlg.destinationBox()->text(), "0x06");
    // A plain decimal number is accepted and rewritten as two hex digits; the next case shows
    // lower-case hex being raised to capitals.
    leave(dlg.destinationBox(), "6");
    EXPECT_EQ(dlg.destinationBox()->text(), "0x06");
    leave(dlg.destinationBox(), "0x2a");
    EXPECT_EQ(dlg.destinationBox()->text(), "0x2A");
    // 300 does not fit in a byte, -1 is negative, and 0 is refused although it would fit. A
    // refused text stays in the box, selected so that typing replaces it, while the state keeps
    // the last good address, 0x2A.
    for (const char* bad : {"300", "-1", "0"}) {
        dlg.dataBox()->setFocus();
        leave(dlg.destinationBox(), bad);
        EXPECT_EQ(dlg.focusWidget(), dlg.destinationBox()) << bad;
        EXPECT_EQ(dlg.destinationBox()->selectedText(), bad);
        EXPECT_EQ(dlg.state().destination, "0x2A");
    }
    // A button pressed all the same sends to the broadcast address.
    dlg.destinationBox()->setText("300");
    dlg.purgeButton()->click();
    ASSERT_EQ(fake.names(), std::vector<std::string>{"purge"});
    EXPECT_EQ(fake.sent[0].address, 0xFFu);
    EXPECT_EQ(fake.sent[0].owner, dlg.replyTo());
}

TEST_F(SmallDialogs, TransmitSendsTheParsedBytes)
{
    SendDataState state;
    state.mode = host::kHexMode;
    state.data = "0x11 0x22 0x33 0x44";
    state.destination = "0x09";
    // The fake records the acknowledge choice as the command's value. One packet is sent with the
    // box clear and one after clicking it, so 0 and then 1 shows that the choice is read at each
    // press.
    state.acknowledge = false;
    CSendDataDlg dlg(state, fake);
    EXPECT_FALSE(dlg.acknowledgeBox()->isChecked());
    dlg.transmitButton()->click();
    dlg.acknowledgeBox()->click();
    EXPECT_TRUE(dlg.state().acknowledge);
    dlg.transmitButton()->click();
    ASSERT_EQ(fake.sent.size(), 2u);
    EXPECT_EQ(fake.sent[0].address, 9u);
    EXPECT_EQ(fake.sent[0].value, 0u);
    EXPECT_EQ(fake.sent[1].value, 1u);
    EXPECT_EQ(fake.sent[1].data, (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x44}));
}

TEST_F(SmallDialogs, EnterPressesOnlyAButtonTheUserChose)
{
    SendDataState state;
    state.data = "hello";
    CSendDataDlg dlg(state, fake);
    dlg.show();
    // Setting the focus explicitly counts as choosing the button. Return then transmits and the
    // dialog stays open.
    dlg.transmitButton()->setFocus();
    QTest::keyClick(dlg.transmitButton(), Qt::Key_Return);
    EXPECT_EQ(fake.names(), std::vector<std::string>{"tx"});
    EXPECT_TRUE(dlg.isVisible());

    // Enter in a box closes the dialog and sends nothing.
    dlg.dataBox()->setFocus();
    // The list of commands still holds only the earlier "tx", so this Return reached no button.
    // The typed text survives the closing in the state.
    QTest::keyClick(dlg.dataBox(), Qt::Key_Return);
    EXPECT_EQ(fake.names(), std::vector<std::string>{"tx"});
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.state().data, "hello");

    CEepromEditorDlg editor(EepromEditorState{}, fake);
    editor.show();
    editor.addressBox()->setFocus();
    // The keypad's Enter is a different key code in Qt from Return, so it needs its own check. It
    // must close the editor without a read, write or erase.
    QTest::keyClick(editor.addressBox(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(fake.names(), std::vector<std::string>{"tx"});
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(SmallDialogs, DialogsOpenWhereTheDesktopAllows)
{
    CSendDataDlg send(SendDataState{}, fake);
    CEepromEditorDlg editor(EepromEditorState{}, fake);
    // The available geometry leaves out panels and the like, and its origin need not be 0,0, so
    // positions are computed from its corner.
    const QRect area = send.screen()->availableGeometry();
    EXPECT_EQ(send.pos(), QPoint(area.left() + 50, area.top()));
    EXPECT_TRUE(area.contains(editor.frameGeometry()));
    // The exact position is checked only when the editor's whole frame fits there. In an area 800
    // wide, a frame over 200 wide would stick out at 600, so then only staying inside the area is
    // required.
    if (area.width() >= 600 + editor.frameGeometry().width() &&
        area.height() >= 300 + editor.frameGeometry().height()) {
        EXPECT_EQ(editor.pos(), QPoint(area.left() + 600, area.top() + 300));
    }
}

TEST_F(SmallDialogs, PerDialogFollowsARunAndForcesTheFinalCount)
{
    host::PerCounters main;
    std::string logged;
    // The dialog hands its forced result back through this callback. The length is not copied
    // because forcing the count leaves it as it was; the comparison with main at the end depends
    // on these two assignments.
    CPerDlg dlg(main, [&](const host::PerCounters& c, const std::string& line) {
        main.lost = c.lost;
        main.last = c.last;
        logged = line;
    });
    EXPECT_EQ(dlg.windowTitle(), "Received Packet Error Rate");
    // A test length of 0 shows nothing: the boxes keep their captions.
    EXPECT_EQ(dlg.rate()->text(), "");
    EXPECT_EQ(dlg.lost()->text(), "Lost");
    EXPECT_EQ(dlg.last()->text(), "Last");
    EXPECT_EQ(dlg.length()->text(), "Length");
    EXPECT_EQ(dlg.rate()->font().pointSize(), 70);

    struct Step {
        std::uint32_t n;
        const char* rate;
        const char* lost;
    };
    // Losses are seen as gaps in the packet numbers. After 2 comes 5, so 3 and 4 are lost; 6
    // follows 5 and adds none. The rate is taken over the test length, not over the packets so
    // far: 2 of 10 is 20.0, where 2 of 5 would be 40.0.
    const Step steps[] = {{1, "0.0", "0"}, {2, "0.0", "0"}, {5, "20.0", "2"}, {6, "20.0", "2"}};
    for (const Step& s : steps) {
        host::CountPerPacket(main, s.n, 10);
        dlg.showCounters(main);
        EXPECT_EQ(dlg.rate()->text(), s.rate);
        EXPECT_EQ(dlg.lost()->text(), s.lost);
        EXPECT_EQ(dlg.last()->text(), QString::number(s.n));
        EXPECT_EQ(dlg.length()->text(), "10");
        EXPECT_EQ(dlg.progress()->maximum(), 10);
        EXPECT_EQ(dlg.progress()->value(), static_cast<int>(s.n));
    }
    // Forcing treats the packets after the last one seen as lost: 7 to 10 are four more, so 2
    // becomes 6, the rate 60.0 and the last number 10.
    dlg.forceFinalButton()->click();
    EXPECT_EQ(dlg.rate()->text(), "60.0");
    EXPECT_EQ(dlg.lost()->text(), "6");
    EXPECT_EQ(dlg.last()->text(), "10");
    EXPECT_EQ(dlg.progress()->value(), 10);
    EXPECT_EQ(main, (host::PerCounters{10, 6, 10}));
    EXPECT_EQ(logged, "Final PER calculation forced by user: 6 lost out of 10");
}

TEST_F(SmallDialogs, PerProgressBarShowsAnyTestLengthToScale)
{
    struct Case {
        host::PerCounters counters;
        int max, value;
    };
    // A progress bar works in int, which ends at 2147483647, while the counters are unsigned
    // 32-bit. A length of 4000000000 is therefore halved to 2000000000, and the packet number
    // 3000000000 with it, which keeps the bar at three quarters.
    const Case cases[] = {
        {{3000000000u, 0, 4000000000u}, 2000000000, 1500000000},
        {{12, 0, 10}, 10, 10},  // a packet number past the length fills the bar
        {{1, 0, 1}, 1, 1},
    };
    for (const Case& c : cases) {
        // The button is not pressed here, so no callback is needed.
        CPerDlg dlg(c.counters, nullptr);
        EXPECT_EQ(dlg.progress()->maximum(), c.max);
        EXPECT_EQ(dlg.progress()->value(), c.value);
    }
}

TEST_F(SmallDialogs, EepromEditorBoxes)
{
    CEepromEditorDlg dlg(EepromEditorState{0x0024, 0xDEADBEEF}, fake);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Target EEPROM Editor");
    EXPECT_EQ(dlg.addressBox()->text(), "0x0024");
    EXPECT_EQ(dlg.dataBox()->text(), "0xDEADBEEF");

    // EEPROM words start at multiples of 4, so 0x13 is rounded down to 0x10 in both the box and
    // the state.
    leave(dlg.addressBox(), "0x13");
    EXPECT_EQ(dlg.addressBox()->text(), "0x0010");
    EXPECT_EQ(dlg.state().address, 0x10);
    dlg.dataBox()->setFocus();
    // 70000 is above 0xFFFF. The state takes the highest word address, 0xFFFC, but the box keeps
    // the typed text so that the user can correct it.
    leave(dlg.addressBox(), "70000");
    EXPECT_EQ(dlg.state().address, 0xFFFC);
    EXPECT_EQ(dlg.focusWidget(), dlg.addressBox());
    EXPECT_EQ(dlg.addressBox()->text(), "70000");

    struct Word {
        const char* text;
        const char* shown;
        std::uint32_t word;
    };
    // The first text is 2 to the power 32, one more than a word holds, and stops at the largest
    // word. A text without a number gives 0. A leading 0 means octal, so "010" is 8, not 10 or 16.
    const Word words[] = {{"4294967296", "0xFFFFFFFF", 0xFFFFFFFF},
                          {"abc", "0x00000000", 0},
                          {"0x1234", "0x00001234", 0x1234},
                          {"010", "0x00000008", 8}};
    for (const Word& w : words) {
        leave(dlg.dataBox(), w.text);
        EXPECT_EQ(dlg.dataBox()->text(), w.shown);
        EXPECT_EQ(dlg.state().word, w.word);
    }
}

TEST_F(SmallDialogs, EepromEditorReadsAndWritesTheBoardsWords)
{
    CEepromEditorDlg dlg(EepromEditorState{}, fake);
    // The fake shows read replies in the editor set here, so this has to come before the first
    // deliver().
    fake.editorDlg = &dlg;
    auto press = [&dlg](int id) { dlg.button(id)->click(); };

    dlg.addressBox()->setText("0x40");
    dlg.dataBox()->setText("0x12345678");
    press(1091);
    // The box is changed between the write and the read, so the word shown next must come from the
    // kept EEPROM.
    dlg.dataBox()->setText("0");
    press(1090);
    fake.deliver();
    EXPECT_EQ(dlg.dataBox()->text(), "0x12345678");
    EXPECT_EQ(dlg.state().word, 0x12345678u);

    // Programming only clears bits: a second write without an erase ANDs.
    dlg.dataBox()->setText("0xFFFF0000");
    // The earlier word is still there: 0x12345678 AND 0xFFFF0000 is 0x12340000. The erase that
    // follows sets every bit again, and only then could a write store any value.
    press(1091);
    press(1090);
    fake.deliver();
    EXPECT_EQ(dlg.dataBox()->text(), "0x12340000");
    press(1092);
    press(1090);
    fake.deliver();
    EXPECT_EQ(dlg.dataBox()->text(), "0xFFFFFFFF");

    // Another address is first cleared to 0, so that the all-ones word read afterwards proves that
    // the whole-EEPROM erase reached it.
    dlg.addressBox()->setText("0x80");
    dlg.dataBox()->setText("0");
    press(1091);
    press(1093);  // no question
    press(1090);
    fake.deliver();
    EXPECT_EQ(dlg.dataBox()->text(), "0xFFFFFFFF");
    EXPECT_TRUE(test::Texts(boxes).empty());
    EXPECT_EQ(fake.names(), (std::vector<std::string>{"write", "read", "write", "read", "erase",
                                                      "read", "write", "eraseall", "read"}));

    // A text that is not an address reaches the board as 0xFFFF.
    dlg.addressBox()->setText("70000");
    press(1090);
    ASSERT_EQ(fake.sent.size(), 10u);
    EXPECT_EQ(fake.sent.back().address, 0xFFFFu);
    EXPECT_EQ(fake.sent.back().owner, dlg.replyTo());

    // A word for another editor is not shown here.
    CEepromEditorDlg other(EepromEditorState{}, fake);
    // The waiting reply carries the first editor's token, but the second is now the current one.
    // Delivering it must leave the first editor's box with the text just set.
    fake.editorDlg = &other;
    dlg.dataBox()->setText("0x00000001");
    fake.deliver();
    EXPECT_EQ(dlg.dataBox()->text(), "0x00000001");
}

}  // namespace
}  // namespace hostdlg

namespace hostdlg {
namespace {

// The same with the window system moving the focus, not a test's event.
TEST_F(SmallDialogs, FocusMovedByTheUserComesBackToABadAddress)
{
    CEepromEditorDlg dlg(EepromEditorState{}, fake);
    // Real focus changes happen only in an active window, so the test stops here if the window
    // cannot become one.
    ASSERT_TRUE(kx::forms::test::showActive(dlg)) << "the window never became active";
    dlg.addressBox()->setFocus(Qt::MouseFocusReason);
    dlg.addressBox()->setText("0x1FFFF");
    // This really moves the focus, and the address box has to take it back. The check uses the
    // application's focus widget, which shows where keys would go, rather than the one the dialog
    // remembers for itself.
    dlg.dataBox()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), dlg.addressBox());
    EXPECT_EQ(dlg.addressBox()->selectedText(), "0x1FFFF");
    EXPECT_EQ(dlg.state().address, 0xFFFC);

    // 0x1F is in range, so it is only rounded down, to 0x1C, and this time the focus may stay in
    // the data box.
    dlg.addressBox()->setText("0x1F");
    dlg.dataBox()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), dlg.dataBox());
    EXPECT_EQ(dlg.addressBox()->text(), "0x001C");
}

}  // namespace
}  // namespace hostdlg

namespace hostdlg {
namespace {

// The PER dialog's only button has the focus when it opens; Enter there
// closes the dialog and leaves the counters alone.
TEST_F(SmallDialogs, EnterOnOpeningThePerDialogForcesNothing)
{
    // Last packet 6, 2 lost, length 10: a forced count would turn this into 10 and 6, so unchanged
    // counters show that nothing was forced.
    host::PerCounters main{6, 2, 10};
    bool forced = false;
    CPerDlg dlg(main, [&](const host::PerCounters&, const std::string&) { forced = true; });
    ASSERT_TRUE(kx::forms::test::showActive(dlg)) << "the window never became active";
    // Without the focus already on the button, the Return below would prove nothing about the
    // opening state.
    ASSERT_EQ(dlg.focusWidget(), dlg.forceFinalButton());
    QTest::keyClick(dlg.forceFinalButton(), Qt::Key_Return);
    EXPECT_FALSE(forced);
    EXPECT_EQ(dlg.counters(), main);
    EXPECT_FALSE(dlg.isVisible());

    // Chosen by the user, the button is pressed.
    CPerDlg again(main, [&](const host::PerCounters&, const std::string&) { forced = true; });
    again.show();
    QTest::mouseClick(again.forceFinalButton(), Qt::LeftButton);
    // The mouse click has already forced a count. The flag is cleared so that the last check sees
    // only the effect of the Return key.
    forced = false;
    QTest::keyClick(again.forceFinalButton(), Qt::Key_Return);
    EXPECT_TRUE(forced);
}

}  // namespace
}  // namespace hostdlg
