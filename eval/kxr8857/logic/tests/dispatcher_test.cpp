/*
 * These tests send register words through writeRegister, which looks at the model's selector,
 * finds or builds the word and hands it to a board that records what it was asked to do. Most
 * registers go out as the caption text last assembled from the fields, so a field change has no
 * effect until the captions are assembled again. Power-down, readback, test and raw-text
 * selections instead make their word or request at the moment of the write. A caption's pending
 * flag is cleared once its word has reached the board. The last test covers the connect button,
 * which works without the register model.
 */
#include <gtest/gtest.h>

#include "kxr8857/dispatcher.h"
#include "kxr8857/kxr8857_layout.h"
#include "recording_board.h"

namespace kxr8857 {
namespace {

using test::RecordingBoard;

class Dispatcher : public ::testing::Test {
protected:
    // The captions have to be assembled before a write, because they are what the dispatcher
    // sends; this also marks them as pending.
    Dispatcher() { assembleRegisters(m); }
    WriteResult select(std::uint8_t s) {
        m.selector = s;
        return writeRegister(m, board);
    }
    RegisterModel m{kxr8857Layout()};
    RecordingBoard board;
};

TEST_F(Dispatcher, CaptionedRegistersSendTheirCaption) {
    // 7, 8, 14 and 15 are left out: 14 has no fields, and the other three are handled by
    // selections tested below.
    for (std::uint8_t reg : std::initializer_list<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13}) {
        board.reached.clear();
        const auto r = select(reg);
        ASSERT_EQ(board.reached.size(), 1u) << int(reg);
        EXPECT_EQ(captionText(board.reached[0]), m.display.captions[reg].text);
        EXPECT_FALSE(m.display.captions[reg].pending);
        EXPECT_TRUE(r.reached);
        EXPECT_EQ(m.selector, reg);
    }
}

// The post-demodulator field already holds 7 while the caption still shows the older word, and the
// older word is sent. A caption still at its design text goes out as 0.
TEST_F(Dispatcher, SendsTheCaptionNotTheFields) {
    m.display.captions[4].text = "0x80556214";
    ASSERT_TRUE(m.fields.set(F::R4PostDemod, 7));  // not assembled yet
    select(4);
    EXPECT_EQ(board.reached.back(), 0x80556214u);
    m.display.captions[2].text = std::string(kDesignCaption);
    select(2);
    EXPECT_EQ(board.reached.back(), 0u);
}

// Acted and reached are separate: the selection was valid, but with the link down the word still
// counts as unsent.
TEST_F(Dispatcher, AWriteThatDoesNotReachTheBoardStaysPending) {
    board.linkUp = false;
    const auto r = select(0);
    EXPECT_TRUE(r.acted);
    EXPECT_FALSE(r.reached);
    EXPECT_TRUE(m.display.captions[0].pending);
}

// The words go out as R1, R3, R0, R4, R2, not in number order, and each one clears its own pending
// flag.
TEST_F(Dispatcher, ProgramRegisters0To4WritesInItsOrder) {
    const auto results = programRegisters0To4(m, board);
    ASSERT_EQ(board.reached.size(), 5u);
    const int order[] = {1, 3, 0, 4, 2};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(captionText(board.reached[i]), m.display.captions[static_cast<std::size_t>(order[i])].text);
        EXPECT_FALSE(m.display.captions[static_cast<std::size_t>(order[i])].pending);
    }
    EXPECT_EQ(results.size(), 5u);
}

// 0x7D8 is address 8 plus bits 4 and 6 to 10, so the switch and bits 13 to 14 set beforehand are
// gone. In transmit 0x118 leaves address, synthesizer bit 4 and the ADC bit 8. A new model that
// never received gives 0x18, which shows that the word depends on earlier writes.
TEST_F(Dispatcher, PowerDownWordFollowsReceiveAndTransmit) {
    ASSERT_TRUE(m.fields.set(F::R8SynthEnable, 1));
    ASSERT_TRUE(m.fields.set(F::R8TxRxSwitch, 1));
    ASSERT_TRUE(m.fields.set(F::R8Bits13To14, 3));
    select(kSelectPowerDown);
    EXPECT_EQ(board.reached.back(), 0x000007D8u);
    EXPECT_EQ(m.fields.value(F::R8TxRxSwitch), 0u);  // the rule changes the fields themselves
    ASSERT_TRUE(m.fields.set(F::R0Rx, 0));
    select(kSelectPowerDown);
    EXPECT_EQ(board.reached.back(), 0x00000118u);  // the ADC bit stays from the receive write

    RegisterModel fresh{kxr8857Layout()};
    ASSERT_TRUE(fresh.fields.set(F::R8SynthEnable, 1));
    ASSERT_TRUE(fresh.fields.set(F::R0Rx, 0));
    fresh.selector = kSelectPowerDown;
    writeRegister(fresh, board);
    EXPECT_EQ(board.reached.back(), 0x00000018u);
}

// The request is 16 for the enable, 4 for mode 1 and 2 for the ADC choice, together 22. The answer
// is kept in the model and no register word is sent.
TEST_F(Dispatcher, ReadbackRequestsAndKeepsTheAnswer) {
    ASSERT_TRUE(m.fields.set(F::R7ReadbackEnable, 1));
    ASSERT_TRUE(m.fields.set(F::R7ReadbackMode, 1));
    ASSERT_TRUE(m.fields.set(F::R7AdcSelect, 2));
    board.readAnswer = 0xBEEF;
    const auto r = select(kSelectReadback);
    EXPECT_EQ(r.readRequest, std::optional<std::uint8_t>(22));
    EXPECT_EQ(board.calls.back(), "read 22");
    EXPECT_EQ(m.readbackWord, 0xBEEFu);
    EXPECT_TRUE(board.reached.empty());
}

// No assembly runs after the fields are set, so the word must come from them directly: 6 from bit
// 4, 7 from bit 17 and address 15 in the low four bits.
TEST_F(Dispatcher, TestRegisterIsBuiltFromItsFields) {
    ASSERT_TRUE(m.fields.set(F::R15SlicerSelect, 6));
    ASSERT_TRUE(m.fields.set(F::R15SpiTest, 7));
    m.display.captions[15].pending = true;
    select(kSelectTest);
    EXPECT_EQ(board.reached.back(), (6u << 4) + (7u << 17) + 15u);
    EXPECT_FALSE(m.display.captions[15].pending);
}

// Halves round to even, so 12.5 gives 12 and 13.5 gives 14. Text without a number counts as 0, and
// -1 gives the same word as 4294967295.
TEST_F(Dispatcher, RawTextWords) {
    struct Case {
        const char* text;
        std::uint32_t word;
    };
    const Case cases[] = {
        {"&H80556214", 0x80556214u}, {"&h1F", 0x1Fu},   {"  123", 123u},       {"12.5", 12u},
        {"13.5", 14u},               {"abc", 0u},       {"4294967295", 0xFFFFFFFFu},
        {"-1", 0xFFFFFFFFu},         {"&HFFFFFFFF", 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        m.rawText = c.text;
        const auto r = select(kSelectRawText);
        ASSERT_TRUE(r.word.has_value()) << c.text;
        EXPECT_EQ(*r.word, c.word) << c.text;
        EXPECT_TRUE(r.messages.empty());
    }
}

// The first two texts lie one beyond the largest unsigned and the smallest signed 32-bit value. A
// refused text must not reach the board at all.
TEST_F(Dispatcher, RawTextOutsideA32BitWordIsRefused) {
    for (const char* text : {"4294967296", "-2147483649", "1e300"}) {
        m.rawText = text;
        const auto r = select(kSelectRawText);
        EXPECT_FALSE(r.word.has_value()) << text;
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].kind, kxeval::MessageKind::Refusal);
    }
    EXPECT_TRUE(board.calls.empty());
}

// An unknown selector is no error: nothing is sent and the result just says that nothing was done.
TEST_F(Dispatcher, UnknownSelectorsDoNothing) {
    for (std::uint8_t s : std::initializer_list<std::uint8_t>{14, 16, 98, 100, 255}) {
        const auto r = select(s);
        EXPECT_FALSE(r.acted);
    }
    EXPECT_TRUE(board.calls.empty());
}

// The caption passed in decides between connecting and disconnecting, so the returned one has to
// be fed into the next call. The pause is passed in as a function, which lets the test record 500
// and 200 ms per connect without waiting.
TEST(Connection, ConnectDisconnectAndFailure) {
    RecordingBoard board;
    std::vector<int> pauses;
    auto pause = [&](int ms) { pauses.push_back(ms); };
    auto r = toggleConnection(kConnectCaption, board, pause);
    EXPECT_EQ(r.caption, kDisconnectCaption);
    r = toggleConnection(r.caption, board, pause);
    EXPECT_EQ(r.caption, kConnectCaption);
    r = toggleConnection(r.caption, board, pause);  // the whole sequence again
    EXPECT_EQ(board.calls, (std::vector<std::string>{"open", "target", "chipsel 1", "close", "open", "target", "chipsel 1"}));
    EXPECT_EQ(pauses, (std::vector<int>{500, 200, 500, 200}));
    EXPECT_TRUE(board.reached.empty());

    // If opening fails, the sequence stops there: no target or chip-select call follows, the
    // caption stays as it was and the caller is told to end the program.
    RecordingBoard failing;
    failing.openSucceeds = false;
    r = toggleConnection(kConnectCaption, failing, pause);
    EXPECT_TRUE(r.endProgram);
    EXPECT_EQ(r.caption, kConnectCaption);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, kLinkFailedText);
    EXPECT_EQ(failing.calls, (std::vector<std::string>{"open"}));
}

}  // namespace
}  // namespace kxr8857
