// The simulated board's firmware side, driven through the real transport.
#include <fstream>

#include "transport_fixture.h"

using namespace qvtest;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The device is open before each test body runs, so a test can send requests at once and then look
// at `board` directly for the state they left behind.
class Board : public SimTransport {
protected:
    void SetUp() override {
        SimTransport::SetUp();
        open();
    }
    // Makes one call and returns its reply.
    Bytes rpc(Bytes request) {
        Bytes reply;
        // EXPECT and not ASSERT, because a fatal gtest assertion needs a function returning void.
        // After a failed call the test goes on with whatever the reply holds, and the message
        // carries the library's last error text.
        EXPECT_EQ(call(std::move(request), &reply, 16), QV_USB_NO_ERROR) << lastText();
        return reply;
    }
};

} // namespace

TEST_F(Board, EveryIdentifierAnswersWithItsReplyLength) {
    struct Case {
        Bytes request;
        std::size_t replyLength;
    };
    // The requests run in order on one board. rpc takes its own copy, so c.request[0] is still
    // there for the failure message after the move inside rpc.
    for (const Case &c : {Case{{0x01}, 4}, Case{{0x02, 5, 1, 1, 0x61}, 1}, Case{{0x03}, 1}, Case{{0x04}, 1},
                          Case{{0x05}, 0}, Case{{0x06, 7}, 1}, Case{{0x10, 0}, 4}, Case{{0x11, 0, 0, 0, 0}, 0},
                          Case{{0x12, 1}, 0}, Case{{0x13}, 0}, Case{{0x18, 0, 0}, 1}, Case{{0x19, 0, 0, 0xFF}, 0},
                          Case{{0x1A, 0, 0}, 4}, Case{{0x1B, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
                          Case{{0x1C, 0, 0}, 0}, Case{{0x1D}, 0}, Case{{0x20}, 0}, Case{{0x21}, 0},
                          Case{{0x22, 0, 1, 9}, 1}, Case{{0x30}, 2}, Case{{0x40}, 0},
                          // Requests cut short still get their reply.
                          Case{{0x02}, 1}, Case{{0x02, 5}, 1}, Case{{0x22}, 1}, Case{{0x22, 0}, 1},
                          // An identifier the firmware does not know still gets a (empty) reply.
                          Case{{0x77, 1, 2}, 0}}) {
        EXPECT_EQ(rpc(c.request).size(), c.replyLength) << "identifier " << int(c.request[0]);
    }
    // One entry for each row above, the cut-short and unknown requests included, so adding or
    // removing a row changes this number.
    EXPECT_EQ(board->calls().size(), 26u);
}

TEST_F(Board, EepromProgrammingOnlyClearsBitsAndErasingSetsThemAgain) {
    struct Step {
        Bytes request;
        unsigned address;            // word checked afterwards
        std::uint32_t word;
    };
    // Each step's request, then the word at an address as the board holds it.
    const Step steps[] = {
        {{0x1A, 0x00, 0x10}, 0x10, 0xFFFFFFFF},                          // erased
        {{0x1B, 0x00, 0x10, 0xAA, 0xBB, 0xCC, 0xDD}, 0x10, 0xAABBCCDD},  // big-endian at its address
        {{0x1B, 0x00, 0x10, 0x0F, 0x0F, 0xF0, 0xFF}, 0x10, 0x0A0BC0DD},  // no erase: only common 1 bits stay
        {{0x19, 0x00, 0x7A, 0xBA}, 0x78, 0xFFFFBAFF},                    // one byte
        {{0x19, 0x00, 0x7A, 0x45}, 0x78, 0xFFFF00FF},
        {{0x1C, 0x00, 0x12}, 0x10, 0xFFFFFFFF},                          // page erase: the word holding 0x12
        {{0x1C, 0x00, 0x12}, 0x78, 0xFFFF00FF},                          // ... and no other
        {{0x1D}, 0x78, 0xFFFFFFFF},                                      // erase all
    };
    // The steps share one EEPROM, so their order matters: 0xAABBCCDD programmed over with
    // 0x0F0FF0FF leaves the AND of both, 0x0A0BC0DD. Address 0x7A is two bytes into the word at
    // 0x78 and shows up as its third byte; 0xBA and 0x45 have no 1 bit in common, so that byte
    // ends as 0x00.
    for (const Step &s : steps) {
        rpc(s.request);
        EXPECT_EQ(board->eepromWord(s.address), s.word) << "after identifier " << int(s.request[0]);
    }
    rpc({0x1B, 0x00, 0x60, 0x3F, 0x3E, 0x3C, 0x39});
    EXPECT_EQ(rpc({0x1A, 0x00, 0x60}), (Bytes{0x3F, 0x3E, 0x3C, 0x39}));
    EXPECT_EQ(rpc({0x18, 0x00, 0x61}), (Bytes{0x3E}));
    const auto all = board->eeprom();
    // The last step left the whole EEPROM at 0xFF. The word at 0x60 then added four bytes with
    // other values, so 256 - 4 = 252 are left.
    EXPECT_EQ(std::count(all.begin(), all.end(), 0xFF), 252);
}

TEST_F(Board, RegisterWordsAreKeptByTheirAddressBitsAndReadBack) {
    // The low four bits of a word are its register number: 0x12345671 goes to register 1 and reads
    // back as 12 34 56 71. The four words include both ends, registers 0 and 15.
    for (std::uint32_t w : {0x0000C1A0u, 0x12345671u, 0x00000F0Du, 0x8000000Fu}) {
        rpc({0x11, static_cast<std::uint8_t>(w >> 24), static_cast<std::uint8_t>(w >> 16),
             static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)});
        EXPECT_EQ(board->chipRegister(w & 15), w);
        EXPECT_EQ(rpc({0x10, static_cast<std::uint8_t>(w & 15)}),
                  (Bytes{static_cast<std::uint8_t>(w >> 24), static_cast<std::uint8_t>(w >> 16),
                         static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)}));
    }
}

TEST_F(Board, ReadbackAnswersQueuedWordsFirstThenItsFunction) {
    std::vector<std::uint8_t> asked;
    board->setReadback([&](std::uint8_t a) {
        asked.push_back(a);
        return 0xABC00000u | a;
    });
    board->queueReadbackWords({0x11111111, 0x22222222});
    EXPECT_EQ(rpc({0x10, 7}), (Bytes{0x11, 0x11, 0x11, 0x11}));
    EXPECT_EQ(rpc({0x10, 7}), (Bytes{0x22, 0x22, 0x22, 0x22}));
    // The queue is empty by now, so the function answers. It gets the whole request byte 0x37, not
    // only the low four bits that would pick register 7.
    EXPECT_EQ(rpc({0x10, 0x37}), (Bytes{0xAB, 0xC0, 0x00, 0x37}));
    // A single entry shows that the function was not called while queued words were left.
    EXPECT_EQ(asked, (std::vector<std::uint8_t>{0x37}));
}

TEST_F(Board, ChipSelectResetAndMacFollowTheirCalls) {
    rpc({0x12, 1});
    EXPECT_TRUE(board->chipSelected());
    EXPECT_EQ(rpc({0x04}), (Bytes{1}));
    EXPECT_TRUE(board->macRunning());
    rpc({0x05});
    EXPECT_FALSE(board->macRunning());
    // Starts the MAC again, so that the reset below finds both a running MAC and a selected chip
    // to clear.
    rpc({0x04});
    rpc({0x13});
    EXPECT_EQ(board->resetCount(), 1);
    EXPECT_FALSE(board->macRunning());
    EXPECT_FALSE(board->chipSelected());
    rpc({0x12, 0});
    EXPECT_FALSE(board->chipSelected());
}

TEST_F(Board, FirmwareValuesAndTransmittedPackets) {
    board->setVersion(0x01020304);
    board->setDutyCycle(0x1234);
    board->setTxResult(4);
    EXPECT_EQ(rpc({0x01}), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(rpc({0x30}), (Bytes{0x12, 0x34}));
    // After the identifier come destination, ack flag, length and data; the reply is the value
    // given to setTxResult.
    EXPECT_EQ(rpc({0x02, 0x05, 0x01, 0x03, 0x61, 0x62, 0x63}), (Bytes{4}));
    // A length byte that claims more than the request carries keeps what came.
    rpc({0x02, 0x09, 0x00, 0x0A, 0x41});
    const auto sent = board->txPackets();
    // Fatal, because the lines below index both packets.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].destination, 5);
    EXPECT_EQ(sent[0].ackFlag, 1);
    EXPECT_EQ(sent[0].data, (Bytes{0x61, 0x62, 0x63}));
    EXPECT_EQ(sent[1].data, (Bytes{0x41}));
    rpc({0x22, 0x00, 0x03, 7, 8, 9});
    EXPECT_EQ(board->lastConfig(), (Bytes{7, 8, 9}));
    // A set reply replaces the firmware's own answer until clearReply, after which 0x04 answers 1
    // again.
    board->setReply(0x04, {0x00});
    EXPECT_EQ(rpc({0x04}), (Bytes{0x00}));
    board->clearReply(0x04);
    EXPECT_EQ(rpc({0x04}), (Bytes{0x01}));
}

TEST_F(Board, CallLogNamesIdentifierArgumentsAndReply) {
    const std::string path = dir_ + "/board.log";
    board->setLogFile(path);
    board->setVersion(0x00060001);
    rpc({0x01});
    rpc({0x1B, 0x00, 0x10, 0xAA, 0xBB, 0xCC, 0xDD});
    board->setLogFile("");
    // This call comes after the log file was changed, so it is absent from the two lines expected
    // below, yet calls() still counts it as the third.
    rpc({0x13});
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"0x01 args=[] reply=[00 06 00 01]",
                                               "0x1B args=[00 10 AA BB CC DD] reply=[]"}));
    ASSERT_EQ(board->calls().size(), 3u);
    EXPECT_EQ(board->calls()[1].args, (Bytes{0x00, 0x10, 0xAA, 0xBB, 0xCC, 0xDD}));
}
