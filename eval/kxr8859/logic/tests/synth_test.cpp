#include <gtest/gtest.h>

#include "support.h"
#include "kxr8859/modem.h"
#include "kxr8859/synth.h"

namespace {

using kxr8859::F;
using kxr8859::Model;
using namespace kxr8859::test;

// Every register's word from the field table's power-on values, before the
// start-up calculations.
TEST(Kxr8859Start, PowerOnWords) {
    const kxr8853::Kxr8853Fields f(kxr8859::kxr8859Layout());
    const std::uint32_t words[14] = {
        0x7273F740,  // R0: FRAC 16244, N 78, Tx, bit 28, MUXOUT 3
        0x004A9001,  // R1: XOSC, charge pump 2, VCO bias 10, IF bandwidth 1
        0x80226012,  // R2: PA on, PA level 48, deviation 68, PA bias 2
        0x00780A53,  // R3: BBOS 1, demod 1, CDR 10, SEQ 120
        0x00000414,  // R4: correlator, post-demod 16, threshold lock free running
        0x0002AA05,  // R5: sync word 0x2AA
        0x2F0808A6,  // R6: discriminator 138, bit 19, IF filter divide 240, bit 29
        0x00000007,  // R7
        0x00000008,  // R8
        0x00B278F9,  // R9: thresholds 15/79, LNA gain 3, filter gain 2
        0x0000AA2A,  // R10
        0x00002F7B,  // R11: AFC scaling 759
        0x0000000C,  // R12
        0x0000032D,  // R13
    };
    for (int reg = 0; reg < 14; ++reg) EXPECT_EQ(f.word(reg), words[reg]) << "R" << reg;
}

TEST(Kxr8859Start, WordsCaptionsAndLabelsAfterInitialiseBoard) {
    const Model m = started();
    const std::vector<std::pair<int, const char*>> words = {
        {0, "0x7295E470"}, {1, "0x7C9011"}, {2, "0x80946012"}, {3, "0x6F0253"}, {4, "0x01314"},
        {5, "0x2AA05"},    {6, "0xDD800E6"}, {9, "0xB278F9"},  {10, "0x0AA2A"}, {11, "0x02F7B"},
        {12, "0x0000C"},   {13, "0x0032D"}};
    for (const auto& [reg, text] : words) {
        SCOPED_TRACE(reg);
        EXPECT_EQ(caption(m, reg), text);
        EXPECT_EQ(m.display.captions[static_cast<std::size_t>(reg)].pending, reg <= 9);
    }
    EXPECT_EQ(m.panel.lblFskDev, "199.800");
    EXPECT_EQ(m.panel.lblRxClk, "172.80");
    EXPECT_EQ(m.fields.value(F::R1IfBandwidth), 1u);
    EXPECT_EQ(m.panel.demodIndex, 1);
    EXPECT_EQ(m.values.rawN, 82);
    EXPECT_EQ(m.values.rawFrac, 24135);
    EXPECT_EQ(m.values.deviceName, "Check Readback");
    EXPECT_EQ(m.selector, 0);
}

TEST(Kxr8859Synth, LowBandDoublesAndCarriesIntoN) {
    Model m = started();
    const auto r = kxr8859::calculateSynth(m, {"440", "11.0592", "11.0592"});
    ASSERT_FALSE(r.refused);
    EXPECT_EQ(m.values.rawN, 79);
    EXPECT_EQ(m.values.rawFrac, 18736);
    EXPECT_EQ(m.fields.value(F::R0N), 79u);
    EXPECT_EQ(m.fields.value(F::R0Frac), 18736u);
    EXPECT_EQ(m.fields.value(F::R1RfDivideBy2), 1u);
    EXPECT_EQ(*r.display.rfBox, "440.00012");
    EXPECT_EQ(*r.display.mainRf, "440.00012MHz");
    EXPECT_EQ(*r.display.text1, "880.000 MHz");
    EXPECT_EQ(*r.display.rxLo, "440.000 MHz");
    EXPECT_EQ(*r.display.lblN, "79");
    EXPECT_EQ(*r.display.lblF, "18736");
    EXPECT_TRUE(*r.display.noteVisible);
    // 440 MHz takes the second row of the VCO table.
    EXPECT_EQ(m.fields.value(F::R1VcoBias), 10u);
    EXPECT_EQ(m.fields.value(F::R1VcoAdjust), 0u);
}

TEST(Kxr8859Synth, FracOfAWholeStepCarries) {
    struct Case {
        const char* rf;
        int n;
    };
    // 436.8384 MHz: 39.5 PFD steps, FRAC 16384 doubled to exactly 32768.
    // 895.7951 MHz: 80 steps and 11.0591 MHz, whose FRAC rounds up to 32768.
    for (const Case c : {Case{"436.8384", 79}, Case{"895.7951", 81}}) {
        SCOPED_TRACE(c.rf);
        Model m = started();
        ASSERT_FALSE(kxr8859::calculateSynth(m, {c.rf, "11.0592", "11.0592"}).refused);
        EXPECT_EQ(m.values.rawN, c.n);
        EXPECT_EQ(m.values.rawFrac, 0);
        EXPECT_EQ(m.fields.value(F::R0Frac), 0u);
        EXPECT_EQ(m.fields.value(F::R0N), static_cast<std::uint32_t>(c.n));
    }
}

TEST(Kxr8859Synth, RestAndFracAreWorkedInSinglePrecision) {
    // 865.93 - 44 x 19.68 in single precision is 0.0099487, 0.0099 to four
    // decimals, FRAC 32768 x 0.0099 / 19.68 = 16.48; worked in double the rest
    // would be 0.01 and FRAC 17.
    Model m = started();
    ASSERT_FALSE(kxr8859::calculateSynth(m, {"865.93", "19.68", "19.68"}).refused);
    EXPECT_EQ(m.values.rawR, 1);
    EXPECT_EQ(m.values.rawN, 44);
    EXPECT_EQ(m.values.rawFrac, 16);
    EXPECT_EQ(m.fields.value(F::R0N), 44u);
    EXPECT_EQ(m.fields.value(F::R0Frac), 16u);
}

TEST(Kxr8859Synth, BandEdgesAreRefusedAndChangeNothing) {
    for (const char* rf : {"861", "960", "430", "465", "700"}) {
        SCOPED_TRACE(rf);
        Model m = started();
        const Snapshot before = snapshot(m);
        const auto r = kxr8859::calculateSynth(m, {rf, "11.0592", "11.0592"});
        EXPECT_TRUE(r.refused);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(texts(r.messages), std::vector<std::string>{"Frequency outside of VCO Range for KXR8859"});
        EXPECT_EQ(r.messages[0].caption, std::optional<std::string>("Warning"));
        EXPECT_TRUE(snapshot(m) == before);
    }
}

TEST(Kxr8859Synth, VcoBiasAndAdjustTable) {
    struct Case {
        const char* rf;
        std::uint32_t bias, adjust;
    };
    // 861.5 MHz sits in the gap of the table: the values set before stay.
    for (const Case c : {Case{"861.5", 5, 1}, Case{"901.5", 12, 3}, Case{"450.5", 12, 3}, Case{"880", 10, 0},
                         Case{"915", 12, 3}}) {
        SCOPED_TRACE(c.rf);
        Model m = started();
        m.fields.set(F::R1VcoBias, 5);
        m.fields.set(F::R1VcoAdjust, 1);
        ASSERT_FALSE(kxr8859::calculateSynth(m, {c.rf, "11.0592", "11.0592"}).refused);
        EXPECT_EQ(m.fields.value(F::R1VcoBias), c.bias);
        EXPECT_EQ(m.fields.value(F::R1VcoAdjust), c.adjust);
    }
}

TEST(Kxr8859Synth, EntriesThatCannotBeUsed) {
    struct Case {
        kxeval::SynthEntries entries;
        std::string message;
    };
    const std::vector<Case> cases = {
        // A PFD of 0 or below would divide by zero.
        {{"915", "0", "11.0592"}, "Invalid entry in PFD Comparison Frequency. (Fmax = 40MHz)"},
        {{"915", "-2", "11.0592"}, "Invalid entry in PFD Comparison Frequency. (Fmax = 40MHz)"},
        {{"abc", "11.0592", "11.0592"}, "Invalid entry in RF Frequency."},
        {{"915", "11.0592", "x"}, "Invalid entry in Crystal Frequency."},
        // R 8 does not fit bits 4-6.
        {{"915", "5", "40"}, ""},
        // N 457 does not fit 8 bits.
        {{"915", "2", "2"}, ""},
        // The AFC scaling of a 1.5 MHz crystal is beyond 12 bits.
        {{"915", "3", "1.5"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries.rf + " " + c.entries.pfd + " " + c.entries.crystal);
        Model m = started();
        const Snapshot before = snapshot(m);
        const auto r = kxr8859::calculateSynth(m, c.entries);
        EXPECT_TRUE(r.refused);
        ASSERT_FALSE(r.messages.empty());
        if (!c.message.empty()) {
            EXPECT_EQ(r.messages.back().text, c.message);
        }
        EXPECT_EQ(r.messages.back().kind, kxeval::MessageKind::Refusal);
        EXPECT_TRUE(snapshot(m) == before);
    }
}

TEST(Kxr8859Synth, CrystalOfZeroTakesThePfd) {
    Model m = started();
    const auto r = kxr8859::calculateSynth(m, {"915", "11.0592", "0"});
    ASSERT_FALSE(r.refused);
    EXPECT_EQ(texts(r.messages), std::vector<std::string>{"Invalid Crystal Frequency"});
    EXPECT_EQ(m.values.crystalMHz, 11.0592f);
    EXPECT_EQ(m.values.rawR, 1);
}

TEST(Kxr8859Synth, NewCrystalRunsTheDataRateAndSetsAfcScalingOnce) {
    Model m = started();
    const auto r = kxr8859::calculateSynth(m, {"915", "11.0592", "22.1184"});
    ASSERT_FALSE(r.refused);
    EXPECT_EQ(m.values.rawR, 2);
    EXPECT_EQ(m.fields.value(F::R11AfcScaling), 379u);
    // The data rate ran with the new crystal: demod divide 2, IF filter divide 442.
    EXPECT_EQ(m.fields.value(F::R3DemodDivide), 2u);
    EXPECT_EQ(m.fields.value(F::R6IfFilterDivider), 442u);

    // Same crystal again: no data rate (a field it sets stays as put).
    m.fields.set(F::R6IfFilterDivider, 100);
    m.fields.set(F::R11AfcScaling, 7);
    ASSERT_FALSE(kxr8859::calculateSynth(m, {"915", "11.0592", "22.1184"}).refused);
    EXPECT_EQ(m.fields.value(F::R6IfFilterDivider), 100u);
    EXPECT_EQ(m.fields.value(F::R11AfcScaling), 7u);
}

TEST(Kxr8859Synth, WarningsGoOnAndStore) {
    Model m = started();
    // PFD 35 MHz: N 26 warns and still stores; a non-multiple crystal warns and moves the PFD.
    auto r = kxr8859::calculateSynth(m, {"915", "35", "35"});
    ASSERT_FALSE(r.refused);
    ASSERT_GE(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text.rfind("Minimum N divide is 31.", 0), 0u);
    EXPECT_EQ(m.values.rawN, 26);
    EXPECT_EQ(m.fields.value(F::R0N), 26u);

    r = kxr8859::calculateSynth(m, {"915", "5", "11.0592"});
    ASSERT_FALSE(r.refused);
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(texts(r.messages).front(), "Crystal frequency should be an integer multiple of PFD ");
    EXPECT_EQ(m.values.rawR, 2);
    EXPECT_FLOAT_EQ(m.values.pfdMHz, 5.5296f);
}

TEST(Kxr8859Synth, LoadShowsSixDecimalsAndLeavesTheDividers) {
    Model m = started();
    const auto l = kxr8859::synthOnLoad(m);
    EXPECT_EQ(l.boxes.rf, "915.000000");
    EXPECT_EQ(l.boxes.pfd, "11.059200");
    EXPECT_EQ(l.heading, "RF Output Frequency (MHz)");
    EXPECT_EQ(m.values.rawN, 82);
    EXPECT_EQ(m.values.rawFrac, 24135);
}

}  // namespace
