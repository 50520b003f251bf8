#include <gtest/gtest.h>

#include <cstdint>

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

// Words of the start values, before any calculation.
TEST(Kxr8853Layout, StartValueWords) {
    const FieldSet f(kxr8853Layout());
    const struct {
        int reg;
        std::uint32_t word;
    } rows[] = {
        {5, 0x0002AA05},   // sync word 682 in bits 8-31
        {9, 0x00B231E9},   // thresholds 30/70, LNA gain 3, filter gain 2
        {10, 0x0000AA2A},  // the three constants
        {11, 0x00002F7B},  // AFC scaling 759
        {12, 0x0000000C},  // no fields
        {13, 0x0000032D},  // KP 2, KI 3
        {7, 0x00000007},
        {8, 0x00000008},
    };
    for (const auto& r : rows) EXPECT_EQ(f.word(r.reg), r.word) << "R" << r.reg;
    EXPECT_EQ(f.value(F::R0Bit28), 1u);
    EXPECT_EQ(f.value(F::R1R), 0u);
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
