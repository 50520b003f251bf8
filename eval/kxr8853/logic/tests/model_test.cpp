#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "kxeval/numbers.h"
#include "kxeval/testing/recording_board.h"
#include "kxr8853/model.h"

namespace kxr8853 {
namespace {

using kxeval::testing::RecordingBoard;

std::uint32_t caption(const Model& m, int reg) {
    return kxeval::captionWord(m.display.captions[static_cast<std::size_t>(reg)].text);
}

TEST(Kxr8853Layout, IsSoundAndMatchesTheEnumeration) {
    EXPECT_EQ(kxr8853Layout().check(), std::nullopt);
    EXPECT_EQ(kxr8853Layout().fields.size(), static_cast<std::size_t>(F::Count));
}

// Words of the start values, before any calculation: every register.
TEST(Kxr8853Layout, StartValueWords) {
    const Kxr8853Fields f(kxr8853Layout());
    const std::uint32_t words[14] = {
        0x7273F740,  // R0: FRAC 16244, N 78, Tx, bit 28, MUXOUT 3
        0x004A9001,  // R1: R 0, XOSC, charge pump 2, VCO bias 10, IF bandwidth 1
        0x80226012,  // R2: PA on, FSK, PA level 48, deviation 68, PA bias 2
        0x00780A53,  // R3: BBOS 1, demod 1, CDR 10, SEQ 120
        0x00000414,  // R4: correlator, post-demod 16
        0x0002AA05,  // R5: sync word 682 in bits 8-31
        0x2F0008A6,  // R6: discriminator 138, IF filter divider 240, K half-parity
        0x00000007,  // R7
        0x00000008,  // R8
        0x00B231E9,  // R9: thresholds 30/70, LNA gain 3, filter gain 2
        0x0000AA2A,  // R10: the three constants
        0x00002F7B,  // R11: AFC scaling 759
        0x0000000C,  // R12: no fields
        0x0000032D,  // R13: KP 2, KI 3
    };
    for (int reg = 0; reg < 14; ++reg) EXPECT_EQ(f.word(reg), words[reg]) << "R" << reg;
    EXPECT_EQ(f.value(F::R0Bit28), 1u);
    EXPECT_EQ(f.value(F::R1R), 0u);
}

// Each field holds its largest value in its own bits and refuses one more: a
// field placed or sized otherwise than the chip's fails here.
TEST(Kxr8853Layout, EveryFieldHoldsItsTopValueInItsBits) {
    const struct {
        F field;
        int low, high;  // bits
    } rows[] = {
        {F::R0Frac, 4, 18},           {F::R0N, 19, 26},
        {F::R0Rx, 27, 27},            {F::R0Bit28, 28, 28},
        {F::R0Muxout, 29, 31},        {F::R1R, 4, 6},
        {F::R1ClkoutDivide, 8, 11},   {F::R1XoscEnable, 12, 12},
        {F::R1RfDivideBy2, 13, 13},   {F::R1ChargePump, 14, 15},
        {F::R1VcoBias, 16, 19},       {F::R1VcoAdjust, 20, 21},
        {F::R1IfBandwidth, 22, 23},   {F::R1VcoInductor, 25, 25},
        {F::R2PaEnable, 4, 4},        {F::R2Modulation, 6, 8},
        {F::R2PaLevel, 9, 14},        {F::R2Deviation, 15, 23},
        {F::R2GaussModCtrl, 24, 26},  {F::R2GaussIndex, 27, 28},
        {F::R2TxDataInvert, 29, 29},  {F::R2PaBias, 30, 31},
        {F::R3BbosDivide, 4, 5},      {F::R3DemodDivide, 6, 7},
        {F::R3CdrDivide, 8, 15},      {F::R3SeqDivide, 16, 23},
        {F::R4Demodulator, 4, 5},     {F::R4PostDemod, 6, 15},
        {F::R4LockMode, 23, 24},      {F::R5SyncLength, 4, 5},
        {F::R5MatchingErrors, 6, 7},  {F::R5SyncWord, 8, 31},
        {F::R6Discriminator, 4, 13},  {F::R6KParity, 14, 14},
        {F::R6LnaMode, 15, 15},       {F::R6MixerLinearity, 18, 18},
        {F::R6IfCalEnable, 19, 19},   {F::R6IfFilterDivider, 20, 28},
        {F::R6KHalfParity, 29, 29},   {F::R7AdcSelect, 4, 5},
        {F::R7ReadbackMode, 6, 7},    {F::R7ReadbackEnable, 8, 8},
        {F::R8Lna, 6, 6},             {F::R8Filter, 7, 7},
        {F::R8AdcEnable, 8, 8},       {F::R8Demod, 9, 9},
        {F::R8LogAmp, 10, 10},        {F::R9AgcLow, 4, 10},
        {F::R9AgcHigh, 11, 17},       {F::R9AgcMode, 18, 19},
        {F::R9LnaGain, 20, 21},       {F::R9FilterGain, 22, 23},
        {F::R10Low, 4, 7},            {F::R10Middle, 8, 11},
        {F::R10High, 12, 15},         {F::R11AfcScaling, 4, 15},
        {F::R11AfcEnable, 20, 20},    {F::R13Kp, 4, 7},
        {F::R13Ki, 8, 11},
    };
    EXPECT_EQ(std::size(rows), static_cast<std::size_t>(F::Count));
    for (const auto& r : rows) {
        Kxr8853Fields f(kxr8853Layout());
        const kxeval::FieldSpec& spec = f.spec(r.field);
        SCOPED_TRACE(std::string(spec.name));
        const int width = r.high - r.low + 1;
        const std::int64_t top = (std::int64_t{1} << width) - 1;
        EXPECT_TRUE(f.set(r.field, top));
        EXPECT_EQ(f.shifted(r.field), static_cast<std::uint32_t>(top << r.low));
        EXPECT_FALSE(f.set(r.field, top + 1));
    }
    // The post-demodulator bandwidth's top value in the register 4 word.
    Kxr8853Fields f(kxr8853Layout());
    ASSERT_TRUE(f.set(F::R4PostDemod, 1023));
    EXPECT_EQ(f.word(4), 0x0000FFD4u);
}

TEST(Kxr8853StartUp, WorkedValuesAndWords) {
    Model m;
    const Messages msgs = initialiseBoard(m);
    EXPECT_TRUE(msgs.empty());
    const auto& f = m.fields;
    EXPECT_EQ(m.values.rawR, 1);
    EXPECT_EQ(f.value(F::R1R), 1u);
    EXPECT_EQ(f.value(F::R0N), 78u);
    EXPECT_EQ(f.value(F::R1RfDivideBy2), 0u);
    EXPECT_EQ(f.value(F::R6IfFilterDivider), 221u);
    EXPECT_EQ(f.value(F::R3BbosDivide), 1u);
    EXPECT_EQ(f.value(F::R3DemodDivide), 1u);
    EXPECT_EQ(f.value(F::R3CdrDivide), 35u);
    EXPECT_EQ(f.value(F::R3SeqDivide), 111u);
    EXPECT_EQ(f.value(F::R4PostDemod), 5u);
    EXPECT_EQ(m.panel.lblDemodBw, "8.5943");
    EXPECT_EQ(m.panel.lblRxClk, "9.87");
    EXPECT_EQ(kxeval::fmtSingle(m.values.cdrClockKHz, "#0.00"), "315.98");
    EXPECT_FLOAT_EQ(m.values.demodClockMHz, 11.0592f);
    EXPECT_FLOAT_EQ(m.values.fstepHz, 675.0f);
    EXPECT_EQ(f.value(F::R2Deviation), 30u);
    EXPECT_FLOAT_EQ(m.values.actualDeviationKHz, 20.25f);
    EXPECT_EQ(m.panel.lblFskDev, "20.250");
    EXPECT_EQ(f.value(F::R6Discriminator), 138u);  // K = 10
    EXPECT_EQ(f.value(F::R6KParity), 0u);
    EXPECT_EQ(f.value(F::R6KHalfParity), 1u);

    EXPECT_EQ(caption(m, 1), 0x004A9011u);
    EXPECT_EQ(caption(m, 2), 0x800F6012u);
    EXPECT_EQ(caption(m, 3), 0x006F2353u);
    EXPECT_EQ(caption(m, 4), 0x00000154u);
    EXPECT_EQ(caption(m, 6), 0x2DD008A6u);
    // 868.3 - 78 x 11.0592 = 5.6824: FRAC 32768 x 5.6824 / 11.0592 = 16837 in
    // single precision; MUXOUT 3, bit 28, Tx.
    EXPECT_EQ(f.value(F::R0Frac), 16837u);
    EXPECT_EQ(caption(m, 0), 0x72741C50u);
    EXPECT_EQ(showFrequencies(m.values).rf, "868.30010MHz");  // the channel N and FRAC give
    // Nothing was written: R0-R6 pending; R9-R13 count as written.
    for (int reg : {0, 1, 2, 3, 4, 5, 6}) EXPECT_TRUE(m.display.captions[static_cast<std::size_t>(reg)].pending) << reg;
    for (int reg : {9, 10, 11, 12, 13}) EXPECT_FALSE(m.display.captions[static_cast<std::size_t>(reg)].pending) << reg;
    EXPECT_EQ(m.selector, 0);
}

TEST(Kxr8853Assembly, OnlyAChangedCaptionTurnsPendingAndTheSelectorEndsAtZero) {
    Model m;
    initialiseBoard(m);
    m.display.captions[9].pending = false;
    m.display.captions[1].pending = false;
    m.fields.set(F::R9AgcLow, 31);
    m.selector = 5;
    assembleRegisters(m);
    EXPECT_TRUE(m.display.captions[9].pending);
    EXPECT_FALSE(m.display.captions[1].pending);
    EXPECT_EQ(m.selector, 0);
    // Registers 7 and 8 have no caption.
    EXPECT_EQ(m.display.captions[7].text, kxeval::kDesignCaption);
    EXPECT_EQ(m.display.captions[8].text, kxeval::kDesignCaption);
}

TEST(Kxr8853Write, CaptionedRegistersSendTheirCaptionAndTurnWrittenOnlyWhenTaken) {
    Model m;
    initialiseBoard(m);
    RecordingBoard board(true);
    m.fields.set(F::R9AgcLow, 20);  // not assembled: the caption still shows the old word
    m.selector = 9;
    WriteResult r = writeRegister(m, board);
    ASSERT_TRUE(r.word.has_value());
    EXPECT_EQ(*r.word, 0x00B231E9u);
    EXPECT_FALSE(m.display.captions[9].pending);

    board.linkUp = false;
    m.selector = 3;
    r = writeRegister(m, board);
    EXPECT_FALSE(r.reached);
    EXPECT_TRUE(m.display.captions[3].pending);

    // Words with bit 31 set (PA bias 2 at start) go out with the same bits.
    board.linkUp = true;
    m.selector = 2;
    r = writeRegister(m, board);
    EXPECT_EQ(board.reached.back(), 0x800F6012u);
    EXPECT_EQ(m.display.captions[2].text, "0x800F6012");

    // A sync word with its top bit set, MUXOUT 7.
    m.fields.set(F::R5SyncWord, 0xFFFFFF);
    m.fields.set(F::R0Muxout, 7);
    assembleRegisters(m);
    EXPECT_EQ(m.display.captions[5].text, "0xFFFFFF05");
    m.selector = 5;
    writeRegister(m, board);
    EXPECT_EQ(board.reached.back(), 0xFFFFFF05u);
    EXPECT_EQ(caption(m, 0) >> 28, 0xFu);
}

TEST(Kxr8853Write, PowerDownWordFollowsRxTx) {
    const struct {
        bool rx;
        bool adc;
        std::uint32_t word;
    } rows[] = {
        {true, false, 0x7C8},
        {false, false, 0x008},
        {false, true, 0x108},
        {true, true, 0x7C8},
    };
    for (const auto& row : rows) {
        Model m;
        initialiseBoard(m);
        RecordingBoard board(true);
        m.fields.set(F::R8Lna, 1);  // left over from an earlier Rx write
        m.fields.set(F::R0Rx, row.rx ? 1 : 0);
        m.fields.set(F::R8AdcEnable, row.adc ? 1 : 0);
        m.selector = 8;
        const WriteResult r = writeRegister(m, board);
        ASSERT_TRUE(r.word.has_value());
        EXPECT_EQ(*r.word, row.word) << row.rx << row.adc;
    }
}

TEST(Kxr8853Write, ReadbackSendsTheFiveBitRequest) {
    Model m;
    initialiseBoard(m);
    RecordingBoard board(true);
    board.readAnswer = 8216;
    m.fields.set(F::R7ReadbackMode, 3);
    m.fields.set(F::R7AdcSelect, 1);
    m.fields.set(F::R7ReadbackEnable, 1);
    m.selector = 7;
    const WriteResult r = writeRegister(m, board);
    ASSERT_TRUE(r.readRequest.has_value());
    EXPECT_EQ(*r.readRequest, 0x1Du);  // enable 1, mode 3, select 1
    EXPECT_EQ(m.readbackWord, 8216u);
    EXPECT_TRUE(board.reached.empty());
}

TEST(Kxr8853Write, OtherSelectorsDoNothing) {
    for (int sel : {14, 15, 99, 255}) {
        Model m;
        initialiseBoard(m);
        RecordingBoard board(true);
        m.selector = static_cast<std::uint8_t>(sel);
        const WriteResult r = writeRegister(m, board);
        EXPECT_FALSE(r.acted) << sel;
        EXPECT_TRUE(board.calls.empty()) << sel;
    }
}

TEST(Kxr8853Frequencies, ShowFrequencies) {
    Values v;
    const auto l = showFrequencies(v);
    EXPECT_EQ(l.rf, "868.30000MHz");
    EXPECT_EQ(l.pfd, "11.05920MHz");
    EXPECT_EQ(l.crystal, "11.05920MHz");
}

}  // namespace
}  // namespace kxr8853
