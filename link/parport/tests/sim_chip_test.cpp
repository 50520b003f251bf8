// The simulated chip's decoding, fed hand-built byte sequences, and its lines
// in the port's log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kx/serial_board.h"
#include "kx/sim_chip.h"

using namespace kx::parport;

namespace {

// Checks a simulated serial chip at three levels: bare data-port bytes, a board driver writing
// through a simulated bus, and the process-wide bus picked by an environment variable. On the data
// port, bit 0 is the clock, bit 1 the data and bit 2 the latch enable. Bits shift in on clock
// pulses, and raising the latch enable ends the word, whose width decides what it is. The
// low-level tests collect the chip's notes in memory and compare them with its stored words and
// errors, while the bus tests read the same kind of notes back from a log file.
struct Lines : DeviceNotes {
    bool wanted() const override { return true; }
    void line(std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// Bytes for `bits` bits of `word` on a board whose idle byte is `idle`,
// written out by hand: data, clock high, clock low per bit.
std::vector<uint8_t> bitsOf(uint32_t word, int bits, uint8_t idle) {
    // Bits go out highest first, and each data level is set before the clock rises and held until
    // it has fallen. With idle 0x08, a 1 becomes 0x0A 0x0B 0x0A and a 0 becomes 0x08 0x09 0x08. No
    // latch is added, so callers can cut a word short or run it on.
    std::vector<uint8_t> v;
    for (int b = bits - 1; b >= 0; --b) {
        const auto d = static_cast<uint8_t>(idle | (((word >> b) & 1) << 1));
        v.insert(v.end(), {d, static_cast<uint8_t>(d | 1), d});
    }
    return v;
}

// GoogleTest builds a new fixture for each test, so the chip's registers, errors and notes start
// out empty every time.
struct Feed : ::testing::Test {
    void feed(const std::vector<uint8_t> &bytes) {
        for (uint8_t b : bytes)
            chip.dataWritten(b, notes);
    }
    // Sends one complete word: the idle level, the bits, then a pulse on latch enable (idle | 4)
    // that makes the chip take what was shifted in.
    void word(uint32_t w, int bits, uint8_t idle = 0x08) {
        feed({idle});
        feed(bitsOf(w, bits, idle));
        feed({idle, static_cast<uint8_t>(idle | 4), idle});
    }
    SimulatedChip chip;
    Lines notes;
};

TEST_F(Feed, WordsAreTakenByWidth) {
    word(0x7273F740, 32);
    word(0x0020CF, 24, 0x18);
    word(0x01C7, 16);
    // The word's low four bits pick the register, 3 here, just as 0x7273F740 went to register 0.
    word(0x80000003, 32, 0xF8);  // D3-D7 mean nothing to the chip
    EXPECT_EQ(chip.words(), (std::vector<ChipWord>{{32, 0x7273F740}, {24, 0x0020CF}, {16, 0x01C7},
                                                   {32, 0x80000003}}));
    // The 16-bit word is noted as the readback it starts, with the model's default answer 0x2506,
    // and not as a "word" line.
    EXPECT_EQ(notes.lines, (std::vector<std::string>{"word 32 0x7273F740", "word 24 0x0020CF",
                                                     "readback 0x2506", "word 32 0x80000003"}));
    EXPECT_EQ(chip.transceiverRegister(0), 0x7273F740u);
    EXPECT_EQ(chip.transceiverRegister(3), 0x80000003u);
    EXPECT_EQ(chip.transmitterRegister(3), 0x0020CFu);
    EXPECT_TRUE(chip.errors().empty());
}

TEST_F(Feed, ProtocolErrorsAreReportedAndTheWordDropped) {
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
        std::string error;
    } cases[] = {
        {"data changes with the clock high", {0x08, 0x09, 0x0B, 0x0A, 0x08, 0x0C, 0x08},
         "data changed while the clock was high"},
        {"latch after 20 bits", [] {
             auto v = bitsOf(0xABCDE, 20, 0x08);
             v.insert(v.end(), {0x08, 0x0C, 0x08});
             return v;
         }(),
         "latch after 20 bits"},
        {"latch with nothing shifted", {0x08, 0x0C, 0x08}, "latch after 0 bits"},
        {"16 bits that are no readback request", [] {
             auto v = bitsOf(0x01C6, 16, 0x08);
             v.insert(v.end(), {0x08, 0x0C, 0x08});
             return v;
         }(),
         "16-bit word 0x01C6 is no readback request"},
        {"more bits than any word", [] {
             // Four runs of 32 ones make 128 bits, well past the point where the message stops
             // giving an exact count.
             auto v = bitsOf(0xFFFFFFFF, 32, 0x08);
             for (int i = 0; i < 3; ++i) {
                 const auto more = bitsOf(0xFFFFFFFF, 32, 0x08);
                 v.insert(v.end(), more.begin(), more.end());
             }
             v.insert(v.end(), {0x08, 0x0C, 0x08});
             return v;
         }(),
         "latch after more than 64 bits"},
    };
    // Each case gets its own chip, so exactly one error is expected. In the first case this also
    // shows that the latch following the data error adds no second report.
    for (const auto &c : cases) {
        SimulatedChip fresh;
        Lines lines;
        for (uint8_t b : c.bytes)
            fresh.dataWritten(b, lines);
        EXPECT_TRUE(fresh.words().empty()) << c.name;
        EXPECT_EQ(fresh.errors(), std::vector<std::string>{c.error}) << c.name;
        EXPECT_EQ(lines.lines, std::vector<std::string>{"error " + c.error}) << c.name;
        // The next good word is taken as usual.
        for (uint8_t b : bitsOf(0x12345678, 32, 0x08))
            fresh.dataWritten(b, lines);
        for (uint8_t b : {uint8_t{0x08}, uint8_t{0x0C}, uint8_t{0x08}})
            fresh.dataWritten(b, lines);
        // 0x12345678 ends in 8, hence register 8. Bits left over from the failed sequence would
        // make this word too long and lose it.
        EXPECT_EQ(fresh.transceiverRegister(8), 0x12345678u) << c.name;
    }
}

TEST_F(Feed, ClockPulsesWithLatchEnableHighShiftNothingOutsideAReadback) {
    // Raising latch enable with nothing shifted gives the one error. The two clock pulses that
    // follow, with data 0 and then 1, must not count, or the next word would arrive as 34 bits.
    feed({0x08, 0x0C, 0x0D, 0x0C, 0x0E, 0x0F, 0x0E, 0x08});  // errs: latch after 0 bits only
    word(0x00000005, 32);
    EXPECT_EQ(chip.transceiverRegister(5), 5u);
    EXPECT_EQ(chip.errors(), std::vector<std::string>{"latch after 0 bits"});
    // Bit 4 reads as 0 while the other status bits pass through unchanged: 0xFF becomes 0xEF.
    EXPECT_EQ(chip.statusRead(0xFF), 0xEF) << "no answer line outside a readback";
}

TEST_F(Feed, ReadbackAnswerAppearsOnStatusBitFourAfterTheFirstPulse) {
    // 0x8001 has only its first and last bits set, so an answer that is shifted by one pulse or
    // cut short shows up at once.
    chip.model().set(ReadbackModel::kSiliconRequest, 0x8001);
    feed({0x08});
    feed(bitsOf(0x01C7, 16, 0x08));
    // Latch enable goes high and stays high, since the answer is clocked out in that state.
    feed({0x08, 0x0C});
    std::vector<int> seen;
    for (int pulse = 0; pulse < 18; ++pulse) {
        feed({0x0C, 0x0D, 0x0C});
        seen.push_back((chip.statusRead(0x00) & 0x10) ? 1 : 0);
    }
    // The first pulse loads, the next sixteen show bits 15..0, then nothing.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
    // 0x6F already has bit 4 clear, so with the answer used up it comes back unchanged.
    EXPECT_EQ(chip.statusRead(0x6F), 0x6F);
    // Dropping latch enable ends the readback; the answer given stays available through
    // lastReadback().
    feed({0x08});
    EXPECT_EQ(chip.statusRead(0xFF), 0xEF);
    EXPECT_EQ(chip.lastReadback(), 0x8001);
}

TEST(ReadbackModel, DefaultsAndRequestsFromRegisterSeven) {
    ReadbackModel m;
    EXPECT_EQ(ReadbackModel::requestOf(0x01C7), ReadbackModel::kSiliconRequest);
    EXPECT_EQ(m.answer(ReadbackModel::requestOf(0x01C7)), 0x2506);
    EXPECT_EQ(m.answer(ReadbackModel::requestOf(0x01F7)), 0x2506);  // any ADC select
    EXPECT_EQ(m.answer(ReadbackModel::requestOf(0x0147)), 600);      // RSSI
    // 0x00C7 differs from 0x01C7 only in bit 8, which therefore acts as the enable.
    EXPECT_EQ(m.answer(ReadbackModel::requestOf(0x00C7)), 0) << "readback not enabled";
    m.set(0x15, 211);
    EXPECT_EQ(m.answer(0x15), 211);
    // 0x35 is 0x15 plus bit 5, and that bit is ignored.
    EXPECT_EQ(m.answer(0x35), 211) << "only the low five bits name a request";
}

std::string readAll(const std::filesystem::path &p) {
    std::ifstream f(p);
    return {std::istreambuf_iterator<char>(f), {}};
}

TEST(SimulatedBusLog, ChipLinesFollowTheAccessThatCausedThemAndTheFileStaysOpen) {
    namespace fs = std::filesystem;
    const fs::path path = fs::temp_directory_path() / ("chip_log_" + std::to_string(getpid()));
    const fs::path moved = path.string() + ".moved";
    // Clears leftovers under the same process number; removing a file that does not exist is no
    // error.
    fs::remove(path);
    fs::remove(moved);
    SimulatedBus bus;
    bus.attach(0x378, std::make_shared<SimulatedChip>());
    ASSERT_TRUE(bus.logTo(path.string()));
    PortLayer port(bus);
    SerialBoard board(port, 0x378, kKxr8859Board);
    ASSERT_TRUE(board.writeWord(0x7273F740));
    ASSERT_EQ(board.readback(0x01C7).word, 0x2506);
    board.LatchRegister();  // a latch after 0 bits

    // Read while the bus still has the log open, so the lines must already have reached the file
    // by now.
    const std::string log = readAll(path);
    EXPECT_NE(log.find("out 0x0378 0x0C\nword 32 0x7273F740\nout 0x0378 0x08\n"), std::string::npos);
    // The answer is noted when latch enable rises, before the clock pulses that fetch it.
    EXPECT_NE(log.find("out 0x0378 0x0C\nreadback 0x2506\nout 0x0378 0x0C\n"), std::string::npos);
    EXPECT_NE(log.find("out 0x0378 0x0C\nerror latch after 0 bits\n"), std::string::npos);
    EXPECT_NE(log.find("in 0x0379 0x6F\n"), std::string::npos);

    // Held open: lines keep going to the same file after it is renamed.
    fs::rename(path, moved);
    bus.out(0x378, 0x08);
    // Skipping the length read earlier leaves just the new line. Together with the next check this
    // shows that the old name was not opened again.
    EXPECT_EQ(readAll(moved).substr(log.size()), "out 0x0378 0x08\n");
    EXPECT_FALSE(fs::exists(path));
    fs::remove(moved);

    // The log was renamed away, so no directory exists below this path and the open has to fail.
    EXPECT_FALSE(bus.logTo((path / "no" / "such" / "dir").string()));
    bus.out(0x378, 0x08);  // no file: still recorded in memory
    ASSERT_FALSE(bus.accesses().empty());
    EXPECT_EQ(bus.accesses().back(), (Access{Access::Out, 0x378, 0x08}));
}

TEST(SimulatedBusLog, TheRecordKeepsTheLatestAccessesOnly) {
    SimulatedBus bus;
    EXPECT_EQ(bus.recordLimit(), SimulatedBus::kDefaultRecordLimit);
    // Ten writes more than the limit push out the oldest ten; the last value is the limit plus 9,
    // cut to eight bits.
    for (size_t i = 0; i < SimulatedBus::kDefaultRecordLimit + 10; ++i)
        bus.out(0x378, static_cast<uint8_t>(i));
    auto rec = bus.accesses();
    ASSERT_EQ(rec.size(), SimulatedBus::kDefaultRecordLimit);
    EXPECT_EQ(rec.back().value, static_cast<uint8_t>(SimulatedBus::kDefaultRecordLimit + 9));

    bus.setRecordLimit(3);
    bus.out(0x378, 0xA1);
    rec = bus.accesses();
    ASSERT_EQ(rec.size(), 3u);
    // After the smaller limit and one more write, the former last entry sits in the middle, so the
    // newest entries were kept in order.
    EXPECT_EQ(rec[1].value, static_cast<uint8_t>(SimulatedBus::kDefaultRecordLimit + 9));
    EXPECT_EQ(rec[2].value, 0xA1);
}

TEST(ProcessBus, TheSimulatedPortCarriesTheChipOnItsFirstPort) {
    // The current bus is set aside and the variable set before the port layer is built, so that
    // the new process bus is chosen from "sim".
    auto previous = replaceProcessBus(nullptr);
    setenv("PARPORT_DEVICE", "sim", 1);
    PortLayer port;
    SerialBoard board(port, port.bus().portBase(1), kKxr8859Board);
    ASSERT_TRUE(board.writeWord(0x7273F740));
    EXPECT_EQ(board.readback(0x01C7).word, 0x2506);
    // The reference cast throws if the process bus is not a simulated one; the pointer cast gives
    // null if another kind of device sits at 0x378.
    auto chip = std::dynamic_pointer_cast<SimulatedChip>(
        dynamic_cast<SimulatedBus &>(processBus()).device(0x378));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->transceiverRegister(0), 0x7273F740u);
    unsetenv("PARPORT_DEVICE");
    // Puts the earlier bus back so that later tests in this process find it as it was.
    replaceProcessBus(std::move(previous));
}

}  // namespace
