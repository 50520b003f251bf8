// The KXR8857 chip model behind the simulated board's readback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "boardsim/chip_model.h"
#include "transport_fixture.h"

namespace {

using boardsim::ChipModel;
using boardsim::ChipQuantities;
using Regs = ChipModel::Registers;

constexpr std::uint8_t kEnable = 0x10;
// Mode sits in bits 2-3 and select in bits 0-1, so req(1, 3) is 0x10 | 0x04 | 0x03 = 0x17. Both
// must stay below 4: a larger select would spill into the mode, a larger mode into the enable bit.
constexpr std::uint8_t req(unsigned mode, unsigned select) {
    return static_cast<std::uint8_t>(kEnable | mode << 2 | select);
}

// The low four bits of each word choose its register, so these go to R8, R0 and R3. A write
// replaces the whole register, not just the bits named here.
constexpr std::uint32_t kR8Adc = (1u << 8) | 8u;
constexpr std::uint32_t kR0Rx = (1u << 27);
constexpr std::uint32_t kR3Divide3 = (3u << 6) | 3u;

// A chip that has received these words, in order.
struct Chip {
    // The model does not hold the register file; it is handed `regs` on each call, so the two must
    // be used as a pair.
    ChipModel model;
    Regs regs{};
    void write(std::uint32_t w) {
        // Stored first, so that the model finds the new word already among the registers when it
        // reacts to it.
        regs[w & 15u] = w;
        model.received(w, regs);
    }
    std::uint32_t read(std::uint8_t r) { return model.readback(r, regs); }
};

// R9 in manual mode with an LNA / filter gain pair.
constexpr std::uint32_t manualR9(unsigned lna, unsigned filter) {
    // Bit 18 selects manual mode, the LNA gain starts at bit 20 and the filter gain at bit 22.
    // manualR9(1, 2) is 0x00940009.
    return (1u << 18) | lna << 20 | filter << 22 | 9u;
}

// R5 with a signed IR gain and phase.
std::uint32_t irR5(int gain, int phase) {
    // Sign and magnitude, not two's complement: irR5(5, -3) is 0x0B300005. A phase magnitude above
    // 15 would run into its sign bit at 24, and a gain above 31 into bit 30. Bit 4 stays clear, so
    // these words start no filter calibration.
    std::uint32_t w = 5;
    w |= static_cast<std::uint32_t>(std::abs(gain)) << 25 | (gain < 0 ? 1u << 30 : 0u);
    w |= static_cast<std::uint32_t>(std::abs(phase)) << 20 | (phase < 0 ? 1u << 24 : 0u);
    return w;
}

TEST(ChipModel, DefaultsReadBackAsTheProgramDecodesThem) {
    Chip c;
    c.write(kR8Adc);
    c.write(kR3Divide3);
    EXPECT_EQ(c.read(req(1, 1)), 63u);    // 21.1 x 3.0 V
    EXPECT_EQ(c.read(req(1, 2)), 61u);    // 68.4 - 65 / 9.32
    EXPECT_EQ(c.read(req(1, 3)), 42u);    // 42.1 x 1.0 V
    EXPECT_EQ(c.read(req(3, 0)), 0x2010u);
    EXPECT_EQ(c.read(req(0, 0)), 3996u);  // 100 kHz at 6.56 MHz / 2^18
    EXPECT_EQ(c.read(req(2, 0)), 0u);     // no calibration yet
    // -100 dBm: automatic gain takes the highest gain, 60 counts.
    EXPECT_EQ(c.read(req(1, 0)), 10u * 128 + 60);
}

TEST(ChipModel, NothingAnswersWithoutItsEnableOrItsBlock) {
    Chip c;
    c.write(kR3Divide3);
    // Requests 0 to 15 cover every mode and select with bit 4, the enable, left out.
    for (std::uint8_t r = 0; r < 16; ++r) EXPECT_EQ(c.read(r), 0u) << int(r);  // enable clear
    for (unsigned s = 0; s < 4; ++s) EXPECT_EQ(c.read(req(1, s)), 0u) << "ADC off, select " << s;
    c.write(kR8Adc);
    // Receiving silences battery and temperature only; the received level and the pin voltage
    // still answer, as the two EXPECT_NE lines check.
    c.write(kR0Rx);
    EXPECT_EQ(c.read(req(1, 1)), 0u) << "battery while receiving";
    EXPECT_EQ(c.read(req(1, 2)), 0u) << "temperature while receiving";
    EXPECT_NE(c.read(req(1, 0)), 0u);
    EXPECT_NE(c.read(req(1, 3)), 0u);
    // Overwrites R3 with its divide field at 0, which leaves the frequency readback without a
    // clock to count by.
    c.write(3);  // demod divide 0
    EXPECT_EQ(c.read(req(0, 0)), 0u);
}

TEST(ChipModel, RssiTakesTheGainR9AsksFor) {
    struct Case {
        const char* name;
        std::uint32_t r9;
        double level;
        std::uint32_t word;
    };
    const Case cases[] = {
        {"auto, weak signal: high gain", 9, -100, 10 * 128 + 60},
        {"auto, 127 counts still fits high gain", 9, -66.5, 10 * 128 + 127},
        {"auto, stronger: medium/high", 9, -60, 6 * 128 + 116},
        {"auto, strong: medium/low", 9, -40, 4 * 128 + 122},
        {"auto, medium/medium", 9, -50, 5 * 128 + 122},
        {"auto, very strong: low/low clips at 127", 9, 0, 0 * 128 + 127},
        {"auto, below the floor reads 0", 9, -140, 10 * 128 + 0},
        {"manual low/low", manualR9(0, 0), -75, 0 * 128 + 24},
        {"manual medium/low", manualR9(1, 0), -75, 4 * 128 + 52},
        {"manual medium/medium", manualR9(1, 1), -75, 5 * 128 + 72},
        {"manual medium/high", manualR9(1, 2), -75, 6 * 128 + 86},
        {"manual high/high", manualR9(2, 2), -75, 10 * 128 + 110},
        {"manual low/high counts as low/low", manualR9(0, 2), -75, 0 * 128 + 24},
        {"freeze mode uses the pair too", (2u << 18) | 1u << 20 | 9u, -75, 4 * 128 + 52},
    };
    // A word is the gain pair times 128 plus a count of 0 to 127, where the pair is LNA * 4 +
    // filter. The count is 2 * (level + 130) less a correction for the gain: 0 for high/high, 24
    // medium/high, 38 medium/medium, 58 medium/low, 86 low/low. At -50 dBm medium/high would need
    // 160 - 24 = 136, which does not fit, so automatic gain steps down to medium/medium with 160 -
    // 38 = 122.
    for (const Case& c : cases) {
        EXPECT_EQ(ChipModel::rssiWord(c.level, c.r9), c.word) << c.name;
    }
}

TEST(ChipModel, ImageToneFollowsTheR5CorrectionOnlyWithTheInternalSource) {
    Chip c;
    c.write(kR8Adc);
    // Fixes the gain at low/low, so that the count follows the level alone and automatic gain
    // cannot switch.
    c.write(manualR9(0, 0));
    c.write(irR5(5, -3));
    EXPECT_EQ(c.read(req(1, 0)), 0u) << "no IR source: -100 dBm is below low gain's range";
    EXPECT_DOUBLE_EQ(c.model.receivedLevel(c.regs), -100.0);
    // Turns the internal source on. R5 already holds the default optimum of gain 5 and phase -3,
    // so the tone is at its lowest, -75 dBm.
    c.write((3u << 28) | 6u);
    EXPECT_DOUBLE_EQ(c.model.receivedLevel(c.regs), -75.0);
    EXPECT_EQ(c.read(req(1, 0)), 24u);  // (86 + 24) / 2 - 130 = -75
    // One step off in gain doubles the tone: +3 dB.
    c.write(irR5(4, -3));
    EXPECT_NEAR(c.model.receivedLevel(c.regs), -75 + 10 * std::log10(2.0), 1e-9);
    // Sign bits: gain -5, phase +3 is far from the optimum.
    c.write(irR5(-5, 3));
    // The tone grows with 1 + (gain error)^2 + (phase error)^2. From 5 to -5 is 10 steps and from
    // -3 to 3 is 6, hence 1 + 100 + 36. Reading a sign bit wrongly would give another sum.
    EXPECT_NEAR(c.model.receivedLevel(c.regs), -75 + 10 * std::log10(1 + 100 + 36), 1e-9);
    ChipQuantities q;
    q.imageGainOptimum = -2;
    q.imagePhaseOptimum = 7;
    c.model.setQuantities(q);
    c.write(irR5(-2, 7));
    EXPECT_DOUBLE_EQ(c.model.receivedLevel(c.regs), -75.0);
}

TEST(ChipModel, FilterCalibrationRunsWhenR5CarriesItsBit) {
    struct Case {
        const char* name;
        std::uint32_t r6;
        std::uint32_t result;
    };
    constexpr std::uint32_t fine = 1u << 4;
    const Case cases[] = {
        {"no R6: coarse", 0, 20},
        {"fine bit, lower divider 117", 6 | fine | 117u << 5, 21},
        {"fine bit, lower divider 127", 6 | fine | 127u << 5, 21},
        {"fine bit, lower divider 150: coarse", 6 | fine | 150u << 5, 20},
        {"lower 117 without the fine bit", 6 | 117u << 5, 20},
    };
    for (const Case& k : cases) {
        // A new chip for each case, since a finished calibration stays in the model and would
        // spoil the zero check below.
        Chip c;
        c.write(5);  // without the IF cal bit: no calibration
        EXPECT_EQ(c.read(req(2, 0)), 0u) << k.name;
        // R6 has to be in place before the R5 word that starts the calibration, because the
        // divider is looked at then. In the first case the word 0 goes to R0 and leaves R6 empty.
        c.write(k.r6);
        c.write(5 | 1u << 4);
        EXPECT_EQ(c.read(req(2, 0)), k.result) << k.name;
        c.write(6);  // a later R6 does not change a finished calibration
        EXPECT_EQ(c.read(req(2, 0)), k.result) << k.name;
    }
}

TEST(ChipModel, NoiseIsSeededAndOnlyOnTheReceivedLevel) {
    auto readings = [](std::uint32_t seed) {
        Chip c;
        ChipQuantities q;
        q.noiseDb = 2.0;
        q.noiseSeed = seed;
        c.model.setQuantities(q);
        c.write(kR8Adc);
        std::vector<std::uint32_t> out;
        // Twenty noisy levels, then one battery reading at the end, which must stay at 63 whatever
        // the seed.
        for (int i = 0; i < 20; ++i) out.push_back(c.read(req(1, 0)));
        out.push_back(c.read(req(1, 1)));
        return out;
    };
    const auto a = readings(7);
    EXPECT_EQ(a, readings(7));
    EXPECT_NE(a, readings(8));
    // Leaves out the last element, the battery value, which would make the set larger than one
    // even if the noise did nothing.
    EXPECT_EQ(std::set<std::uint32_t>(a.begin(), a.end() - 1).size() > 1, true);
    EXPECT_EQ(a.back(), 63u);
}

// Through the transport: the board answers from the chip once told to, and the
// queued words and the readback function still come first.
class ChipBoard : public qvtest::SimTransport {
protected:
    void SetUp() override {
        SimTransport::SetUp();
        open();
    }
    std::uint32_t rpc(std::vector<std::uint8_t> request) {
        std::vector<std::uint8_t> reply;
        EXPECT_EQ(call(std::move(request), &reply, 4), QV_USB_NO_ERROR) << qvtest::lastText();
        std::uint32_t w = 0;
        // Joins the reply bytes with the first as the highest. A call with an empty reply, such as
        // a register write, gives 0.
        for (std::uint8_t b : reply) w = w << 8 | b;
        return w;
    }
};

TEST_F(ChipBoard, AnswersFromTheWordsTheBoardReceived) {
    board->setChipAnswers(true);
    EXPECT_EQ(rpc({0x10, req(1, 3)}), 0u) << "ADC not yet on";
    rpc({0x11, 0x00, 0x00, 0x01, 0x08});  // R8 with the ADC bit
    EXPECT_EQ(rpc({0x10, req(1, 3)}), 42u);
    EXPECT_EQ(rpc({0x10, req(3, 0)}), 0x2010u);
    rpc({0x11, 0x00, 0x00, 0x00, 0x15});  // R5 with its IF cal bit
    EXPECT_EQ(board->filterCalResult(), 20u);
    EXPECT_EQ(rpc({0x10, req(2, 0)}), 20u);
    ChipQuantities q = board->chipQuantities();
    q.pinVolts = 2.0;
    board->setChipQuantities(q);
    // 42.1 x 2.0 V = 84.2, read as 84.
    EXPECT_EQ(rpc({0x10, req(1, 3)}), 84u);
    board->queueReadbackWords({0x1234});
    EXPECT_EQ(rpc({0x10, req(1, 3)}), 0x1234u);
    board->setReadback([](std::uint8_t) { return 7u; });
    EXPECT_EQ(rpc({0x10, req(1, 3)}), 7u);
    board->setReadback(nullptr);
    board->setChipAnswers(false);
    // Request 0x08 has no enable bit, so the chip would answer 0; 0x108 is the R8 word written
    // earlier.
    EXPECT_EQ(rpc({0x10, 0x08}), 0x108u) << "without the chip: the stored register";
}

// What a program gets with QVUSB_DEVICE=sim QVUSB_SIM_CHIP=1: the library's own
// board, answering from the chip.
using ChipEnvironment = qvtest::SimTransport;

TEST_F(ChipEnvironment, SimChipTurnsTheChipOn) {
    // Takes the fixture's board away before open(), so that the answer comes from the board the
    // library makes from the environment.
    boardsim::detach();
    setenv("QVUSB_DEVICE", "sim", 1);
    setenv("QVUSB_SIM_CHIP", "1", 1);
    open();
    std::vector<std::uint8_t> reply;
    ASSERT_EQ(call({0x10, req(3, 0)}, &reply, 4), QV_USB_NO_ERROR);
    unsetenv("QVUSB_SIM_CHIP");
    EXPECT_EQ(reply, (std::vector<std::uint8_t>{0x00, 0x00, 0x20, 0x10}));
}

} // namespace
