#include <gtest/gtest.h>

#include "kxr8857/captions.h"
#include "kxr8857/fields.h"
#include "kxr8857/kxr8857_layout.h"

namespace kxr8857 {
namespace {

TEST(Kxr8857Layout, IsSoundAndMatchesTheFieldEnumeration) {
    const RegisterLayout& l = kxr8857Layout();
    EXPECT_EQ(l.fields.size(), static_cast<std::size_t>(F::Count));
    EXPECT_EQ(l.check(), std::nullopt);
    // Spot-check that the enumeration and the table did not drift apart.
    EXPECT_EQ(l.fields[static_cast<std::size_t>(F::R2Deviation)].name, "R2 deviation field");
    EXPECT_EQ(l.fields[static_cast<std::size_t>(F::R13ThreeFsk)].firstBit, 12);
    EXPECT_EQ(l.fields[static_cast<std::size_t>(F::R13PathMemory)].firstBit, 13);
    EXPECT_EQ(l.fields[static_cast<std::size_t>(F::R15AnalogRssiTest)].name, "R15 analog RSSI test field");
}

// Every register's word from the power-on values of the field table, before
// any calculation (start-up recalculates R0, R1, R3, R4, R6 and R10 after).
TEST(Kxr8857Layout, PowerOnWords) {
    const Kxr8857Fields f(kxr8857Layout());
    const std::uint32_t words[16] = {
        0x09616A30u,  // R0: FRAC 5795, N 44, Rx
        0x00535001u,  // R1: R 0, XOSC, XTAL bias 2, charge pump 2, VCO on, VCO bias 10
        0x00A5D082u,  // R2: PA on, PA bias 2, PA level 46, deviation 20 in bits 19-27
        0x2B1480A3u,  // R3: BBOS 2, demod 2, CDR 32, SEQ 197, top field 10 in bits 26-31
        0x80556214u,  // R4: correlator, half-parity 2, discriminator 344, post-demod 5, IF bandwidth 2 (bit 31)
        0x00003155u,  // R5: IF cal on, IF filter divider 394
        0x050A4F66u,  // R6: lower tone 123, upper tone 82, dwell 40
        0x00000007u,  // R7: readback off
        0x00000008u,  // R8: all blocks off until the first R8 write
        0x000231E9u,  // R9: AGC thresholds 30 and 70
        0x3296354Au,  // R10: AFC scaling 426, KI 11, KP 4, range 50
        0x0000003Bu,  // R11: sync word length 3
        0x0000010Cu,  // R12: DPL 1
        0x0000000Du,  // R13
        0x0000000Eu,  // R14: no fields
        0x0000000Fu,  // R15
    };
    for (int reg = 0; reg < 16; ++reg) EXPECT_EQ(f.word(reg), words[reg]) << "R" << reg;
}

TEST(Kxr8857Fields, RefusesValuesThatDoNotFitAndKeepsNeighboursIntact) {
    Kxr8857Fields f(kxr8857Layout());
    const std::uint32_t before = f.word(0);
    struct Case {
        F field;
        std::int64_t value;
    };
    const Case refused[] = {{F::R0Frac, 32768}, {F::R0N, 256}, {F::R0N, -1}, {F::R1R, 8},
                            {F::R6UpperTone, 256}, {F::R10AfcScaling, 4096}, {F::R3DemodDivide, 16}};
    for (const auto& c : refused) {
        EXPECT_FALSE(f.fits(c.field, c.value));
        const std::uint32_t v = f.value(c.field);
        EXPECT_FALSE(f.set(c.field, c.value));
        EXPECT_EQ(f.value(c.field), v);
    }
    EXPECT_EQ(f.word(0), before);
    EXPECT_TRUE(f.set(F::R0Frac, 32767));
    EXPECT_TRUE(f.set(F::R0N, 255));
    EXPECT_EQ(f.word(0) >> 19 & 0xFFu, 255u);
    EXPECT_EQ(f.word(0) >> 27 & 1u, 1u);  // the Rx bit above N is untouched
}

TEST(Kxr8857Fields, BitThirtyOneFieldsHoldTheirValue) {
    Kxr8857Fields f(kxr8857Layout());
    ASSERT_TRUE(f.set(F::R5IrMode, 1));
    EXPECT_EQ(f.shifted(F::R5IrMode), 0x80000000u);
    EXPECT_EQ(f.word(5) & 0x80000000u, 0x80000000u);
}

TEST(Kxr8857Fields, SetShiftedAcceptsOnlyWholeValuesInsideTheField) {
    Kxr8857Fields f(kxr8857Layout());
    EXPECT_TRUE(f.setShifted(F::R1R, 3 * 16.0));
    EXPECT_EQ(f.value(F::R1R), 3u);
    for (double bad : {8 * 16.0, 3 * 16.0 + 1, -16.0, 0.5, 4294967296.0}) {
        EXPECT_FALSE(f.setShifted(F::R1R, bad)) << bad;
        EXPECT_EQ(f.value(F::R1R), 3u);
    }
}

TEST(Kxr8857Fields, SetAllIsAllOrNothing) {
    Kxr8857Fields f(kxr8857Layout());
    const auto bad = f.setAll({write(F::R3CdrDivide, 10), write(F::R3DemodDivide, 16)});
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->field, static_cast<std::size_t>(F::R3DemodDivide));
    EXPECT_EQ(f.value(F::R3CdrDivide), 32u);
    EXPECT_FALSE(f.setAll({write(F::R3CdrDivide, 10), write(F::R3DemodDivide, 15)}).has_value());
    EXPECT_EQ(f.value(F::R3CdrDivide), 10u);
    EXPECT_EQ(f.value(F::R3DemodDivide), 15u);
}

TEST(RegisterLayout, CheckFindsBadTables) {
    struct Case {
        const char* what;
        RegisterLayout layout;
    };
    RegisterLayout overlap;
    overlap.fields = {{"a", 1, 4, 4, 0, FieldKind::Int32}, {"b", 1, 7, 2, 0, FieldKind::Int32}};
    RegisterLayout intoAddress;
    intoAddress.fields = {{"a", 1, 2, 4, 0, FieldKind::Int32}};
    RegisterLayout pastBit31;
    pastBit31.fields = {{"a", 1, 30, 4, 0, FieldKind::Int32}};
    RegisterLayout powerOnTooWide;
    powerOnTooWide.fields = {{"a", 1, 4, 2, 4, FieldKind::Int32}};
    RegisterLayout onConstant;
    onConstant.fields = {{"a", 3, 26, 2, 0, FieldKind::Int32}};
    onConstant.constants[3] = 1u << 27;
    for (const auto& [what, layout] : {Case{"overlap", overlap}, Case{"address bits", intoAddress},
                                       Case{"past bit 31", pastBit31}, Case{"power-on", powerOnTooWide},
                                       Case{"constant", onConstant}})
        EXPECT_TRUE(layout.check().has_value()) << what;
}

TEST(RegisterLayout, VariantsSupplyTheirOwnConstantsAndPowerOnValues) {
    // A variant with top field 13 and other calibration defaults.
    const RegisterLayout n = withR3Top(kxr8857Layout(), 13).withPowerOn(
        {{static_cast<std::size_t>(F::R6UpperTone), 83},
         {static_cast<std::size_t>(F::R6LowerTone), 126},
         {static_cast<std::size_t>(F::R6DwellTime), 80}});
    EXPECT_EQ(n.check(), std::nullopt);
    const Kxr8857Fields f(n);
    EXPECT_EQ(f.word(3) >> 26, 13u);
    EXPECT_EQ(f.word(3) & 0x03FFFFFFu, 0x2B1480A3u & 0x03FFFFFFu);
    EXPECT_EQ(f.word(6), 0xA6000u + 0xFC0u + 0xA000000u + 6u);
    // The base table is untouched.
    EXPECT_EQ(Kxr8857Fields(kxr8857Layout()).word(3), 0x2B1480A3u);
}

}  // namespace
}  // namespace kxr8857
