/*
 * Runs the same download and read-back sequences on an in-memory EEPROM and, through remote calls,
 * on a simulated board, then compares the two. The model's recorded calls are turned into the
 * identifiers and argument bytes the board should have logged, so order, count and packing are
 * checked as well as the final contents. Both logs have to be cleared between phases, or calls
 * from an earlier phase would be compared again.
 */
#include "host/nvrmac_eeprom.h"
#include "host/memory_eeprom.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "NvrMacDll.h"
#include "boardsim/sim_board.h"
#include "kxtest/link_timing.h"
#include "qvusb/backend.h"
#include "kx/linkconfig/sample_records.h"

namespace host {
namespace {

// The remote call a sequence step makes: identifier and packed arguments.
boardsim::CallRecord Expected(const EepromCall& c) {
    // Addresses and words are packed high byte first: a word write of 0x12345678 to 0x0010 has the
    // arguments 00 10 12 34 56 78.
    boardsim::CallRecord r;
    const auto hi = static_cast<std::uint8_t>(c.address >> 8), lo = static_cast<std::uint8_t>(c.address);
    const auto word = [&] {
        return std::vector<std::uint8_t>{hi, lo, static_cast<std::uint8_t>(c.value >> 24),
                                         static_cast<std::uint8_t>(c.value >> 16),
                                         static_cast<std::uint8_t>(c.value >> 8),
                                         static_cast<std::uint8_t>(c.value)};
    };
    // Reads and page erases carry the address alone, a byte write adds the low 8 bits of the
    // value, and a full erase has no arguments.
    switch (c.kind) {
    case EepromCall::WriteWord: r.id = boardsim::kWriteEeWord; r.args = word(); break;
    case EepromCall::ReadWord: r.id = boardsim::kReadEeWord; r.args = {hi, lo}; break;
    case EepromCall::WriteByte: r.id = boardsim::kWriteEeByte; r.args = {hi, lo, static_cast<std::uint8_t>(c.value)}; break;
    case EepromCall::ReadByte: r.id = boardsim::kReadEeByte; r.args = {hi, lo}; break;
    case EepromCall::ErasePage: r.id = boardsim::kEraseEePage; r.args = {hi, lo}; break;
    case EepromCall::EraseAll: r.id = boardsim::kEraseEeAll; break;
    }
    return r;
}

class EepromOnSimBoard : public ::testing::Test {
protected:
    void SetUp() override {
        // Timing, board and message hook are in place before the link is initialised, so that
        // start-up already uses them. The calls it makes are then dropped from the log.
        qvusb::setTiming(kxtest::linkTiming());
        boardsim::attach(board_);
        rpc_set_message_hook(&EepromOnSimBoard::Box, this);
        ASSERT_EQ(rpc_initialise_vb(), 1);
        board_->clearCalls();
    }
    // The link is shut down while the board is still attached. The hook must be cleared because it
    // holds a pointer to this fixture, which is about to be destroyed.
    void TearDown() override {
        rpc_shutdown();
        boardsim::detach();
        rpc_set_message_hook(nullptr, nullptr);
        qvusb::setTiming(qvusb::Timing{});
    }
    // Static so that it can serve as a plain callback; self is the fixture pointer given in SetUp.
    // It answers OK at once and keeps the text for the test to check.
    static int Box(void* self, const char* text, const char*, unsigned) {
        auto* t = static_cast<EepromOnSimBoard*>(self);
        std::lock_guard lock(t->m_);
        t->boxes_.emplace_back(text);
        return KX_IDOK;
    }
    // The board saw exactly the calls the in-memory EEPROM recorded.
    void ExpectSameCalls(const std::vector<EepromCall>& expected) {
        // The sizes must match before the loop, which indexes both lists with the same counter.
        const auto calls = board_->calls();
        ASSERT_EQ(calls.size(), expected.size());
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const boardsim::CallRecord e = Expected(expected[i]);
            EXPECT_EQ(int(calls[i].id), int(e.id)) << "call " << i;
            EXPECT_EQ(calls[i].args, e.args) << "call " << i;
        }
    }

    std::shared_ptr<boardsim::SimBoard> board_ = std::make_shared<boardsim::SimBoard>();
    NvrMacEeprom bus_;
    std::mutex m_;
    std::vector<std::string> boxes_;
};

TEST_F(EepromOnSimBoard, DownloadReachesTheBoardAsTheMapSaysAndReadsBack) {
    const LinkConfig record = kx::linkconfig::samples::DistinctRecord();
    MemoryEeprom model;
    DownloadLinkConfig(model, record);
    DownloadLinkConfig(bus_, record);
    ExpectSameCalls(model.calls);
    EXPECT_EQ(board_->eeprom(), model.bytes);

    // Only the logs are emptied. The stored bytes stay, so the read-back sees what was just
    // downloaded.
    board_->clearCalls();
    model.calls.clear();
    const LinkConfig expected = ReadBackLinkConfig(model);
    EXPECT_EQ(ReadBackLinkConfig(bus_), record);
    ExpectSameCalls(model.calls);
    EXPECT_EQ(expected, record);
    std::lock_guard lock(m_);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(EepromOnSimBoard, ErasedBoardReadsBackAllOnesAndDemoSelectErasesFirst) {
    const LinkConfig erased = ReadBackLinkConfig(bus_);
    EXPECT_EQ(erased.rx_regs[0], 0xFFFFFFFFu);
    EXPECT_EQ(erased.chip_type, 255u);
    EXPECT_EQ(erased.DemoSelect, 0xFFFFFFFFu);

    DownloadLinkConfig(bus_, kx::linkconfig::samples::DistinctRecord());
    board_->clearCalls();
    WriteDemoSelect(bus_, 0xFFFFFFFF);  // more ones than the word held
    // Fixes order and count: one erase of the page at 0, then one write of the word.
    ExpectSameCalls({{EepromCall::ErasePage, 0, 0}, {EepromCall::WriteWord, 0, 0xFFFFFFFF}});
    EXPECT_EQ(board_->eepromWord(0), 0xFFFFFFFFu);

    bus_.EraseAll();
    EXPECT_EQ(board_->eepromWord(0x10), 0xFFFFFFFFu);
    EXPECT_EQ(board_->eepromByte(0x07), 0xFF);
}

}  // namespace
}  // namespace host
