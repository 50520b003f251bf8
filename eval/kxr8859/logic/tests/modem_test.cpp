/*
 * Exercises the data rate, deviation, demodulator and lock handling on a model fresh from
 * started(). A test puts text in a panel box, runs the handler and then looks at register fields,
 * assembled captions and messages. Refusals are checked by comparing a snapshot taken before the
 * call with one taken after, since a refused value must not leave some fields changed. The
 * expected numbers follow from the 11.0592 MHz crystal unless a test sets another. The lock tests
 * cover two dialogs that add their parts into the same bits of R4.
 */
#include <gtest/gtest.h>

#include "support.h"
#include "kxr8859/modem.h"
#include "kxr8859/synth.h"

namespace {

using kxr8859::F;
using kxr8859::Model;
using namespace kxr8859::test;

// The handler reads its text from the panel, so the box has to be filled before the call, as it
// would be after typing.
kxr8859::DataRateResult rate(Model& m, const std::string& text) {
    m.panel.dataRate = text;
    return kxr8859::dataRateChange(m);
}

kxr8859::DeviationResult deviation(Model& m, const std::string& text) {
    m.panel.deviation = text;
    return kxr8859::deviationChange(m);
}

// The texts cover values just outside the range, such as 386 where 385 is accepted, as well as
// text without a number. All are ignored without a message, unlike a rate that is valid but cannot
// be reached.
TEST(Kxr8859DataRate, TextsThatAreNoRateChangeNothing) {
    for (const char* text : {"0", "0.4", "386", "", "abc", "-5", "123456", "-", "."}) {
        SCOPED_TRACE(text);
        Model m = started();
        const Snapshot before = snapshot(m);
        const auto r = rate(m, text);
        EXPECT_FALSE(r.calculated);
        EXPECT_TRUE(r.messages.empty());
        EXPECT_TRUE(snapshot(m) == before);
    }
}

TEST(Kxr8859DataRate, AcceptedRates) {
    Model m = started();
    auto r = rate(m, "385");
    EXPECT_TRUE(r.calculated);
    EXPECT_EQ(m.fields.value(F::R3CdrDivide), 1u);

    // 100 kbit/s: divide 3, a clock 15 % off 32 x the rate.
    r = rate(m, "100");
    EXPECT_TRUE(r.calculated);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].caption, std::optional<std::string>("Excessive Jitter Warning"));
    EXPECT_EQ(m.fields.value(F::R3CdrDivide), 3u);

    r = rate(m, "172.8");
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(caption(m, 3), "0x6F0253");
    EXPECT_EQ(m.panel.lblRxClk, "172.80");
    EXPECT_EQ(m.fields.value(F::R6KHalfParity), 0u);
}

// The divide for 1.2 kbit/s is 11059.2 / 38.4 = 288, too large for its field, while 1.4 gives
// 246.9, rounded to 247. dataRateRefusal must follow the last rate entered, so it clears once a
// rate fits.
TEST(Kxr8859DataRate, RateWhoseClockDivideDoesNotFitIsRefusedUntilOneFits) {
    Model m = started();
    const Snapshot before = snapshot(m);
    auto r = rate(m, "1.2");  // CDR divide 288
    EXPECT_FALSE(r.calculated);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].text.find("288"), std::string::npos);
    EXPECT_TRUE(snapshot(m) == before);
    EXPECT_TRUE(kxr8859::dataRateRefusal(m).has_value());

    EXPECT_TRUE(rate(m, "1.4").calculated);  // divide 247
    EXPECT_EQ(m.fields.value(F::R3CdrDivide), 247u);
    EXPECT_FALSE(kxr8859::dataRateRefusal(m).has_value());
}

// The IF filter divide is the crystal over 50 kHz, rounded: 25.575 MHz gives 511.5 and so 512, one
// more than nine bits hold, while 25.57 MHz gives 511.4 and so 511.
TEST(Kxr8859DataRate, CrystalFrom25575GivesAnIfFilterDivideBeyondNineBits) {
    Model m = started();
    m.values.crystalMHz = 25.575f;
    const Snapshot before = snapshot(m);
    const auto r = rate(m, "100");
    EXPECT_FALSE(r.calculated);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].text.find("512"), std::string::npos);
    EXPECT_TRUE(snapshot(m) == before);

    m.values.crystalMHz = 25.57f;
    EXPECT_TRUE(rate(m, "100").calculated);
    EXPECT_EQ(m.fields.value(F::R6IfFilterDivider), 511u);
}

// One code step is 0.675 kHz here. 200 kHz is 296.3 steps, stored as 296, and the label shows what
// that really gives: 296 x 0.675 = 199.8.
TEST(Kxr8859Deviation, CodesAndRefusals) {
    Model m = started();
    auto r = deviation(m, "200");
    EXPECT_TRUE(r.calculated);
    EXPECT_EQ(m.fields.value(F::R2Deviation), 296u);
    EXPECT_EQ(m.panel.lblFskDev, "199.800");

    // 345.6 kHz is code 512: refused, nothing changed and nothing assembled.
    m.fields.set(F::R2PaLevel, 3);
    Snapshot before = snapshot(m);
    r = deviation(m, "345.6");
    EXPECT_EQ(texts(r.messages), std::vector<std::string>{"Deviation frequency is too large. Increase the PFD "
                                                          "frequency to allow a a larger FSK deviation."});
    EXPECT_TRUE(snapshot(m) == before);
    EXPECT_EQ(m.panel.lblFskDev, "199.800");

    // Above 700 kHz: the first message, then the assembly.
    r = deviation(m, "700.1");
    EXPECT_EQ(texts(r.messages), std::vector<std::string>{"Deviation frequency too large"});
    EXPECT_EQ(m.fields.value(F::R2Deviation), 296u);
    // Deviation 296 shifted by 15 is 0x940000 and level 3 shifted by 9 is 0x600. The word
    // therefore has the old deviation and the new level, so it was assembled although the text was
    // refused.
    EXPECT_EQ(caption(m, 2), "0x80940612");

    for (const char* text : {"-3", "x", "", "1234567"}) {
        SCOPED_TRACE(text);
        before = snapshot(m);
        r = deviation(m, text);
        EXPECT_FALSE(r.calculated);
        EXPECT_TRUE(r.messages.empty());
        EXPECT_EQ(m.fields.value(F::R2Deviation), 296u);
    }
}

// At 440 MHz the field holds twice the code: 100 kHz is 148 steps and is stored as 296, the same
// field value that 200 kHz gives without the doubling.
TEST(Kxr8859Deviation, DivideByTwoDoublesTheField) {
    Model m = started();
    ASSERT_FALSE(kxr8859::calculateSynth(m, {"440", "11.0592", "11.0592"}).refused);
    EXPECT_TRUE(deviation(m, "100").calculated);
    EXPECT_EQ(m.fields.value(F::R2Deviation), 296u);
    // 200 kHz doubles to 592, beyond the nine bits of the field.
    const auto r = deviation(m, "200");
    EXPECT_FALSE(r.calculated);
    EXPECT_EQ(m.fields.value(F::R2Deviation), 296u);
}

TEST(Kxr8859Deviation, DiscriminatorBeyondTenBitsIsRefusedWithTheCode) {
    Model m = started();
    const Snapshot before = snapshot(m);
    // Code 1: 0.675 kHz asks for a discriminator of 4096.
    const auto r = deviation(m, "0.675");
    EXPECT_FALSE(r.calculated);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, kxeval::MessageKind::Refusal);
    EXPECT_TRUE(snapshot(m) == before);
}

TEST(Kxr8859Modem, DemodulatorListAndModulationList) {
    Model m = started();
    m.fields.set(F::R6KHalfParity, 1);
    const auto words = snapshot(m).fields;
    kxr8859::chooseDemodulator(m, 0);
    EXPECT_EQ(m.fields.value(F::R4Demodulator), 0u);
    EXPECT_EQ(m.fields.value(F::R6KHalfParity), 0u);
    auto after = snapshot(m).fields;
    // Puts the two fields that are meant to change back to their old values, so that one
    // comparison of the whole array proves no other field moved.
    after[static_cast<std::size_t>(F::R4Demodulator)] = words[static_cast<std::size_t>(F::R4Demodulator)];
    after[static_cast<std::size_t>(F::R6KHalfParity)] = words[static_cast<std::size_t>(F::R6KHalfParity)];
    EXPECT_EQ(after, words);

    // A divide that does not belong to the present rate. Choosing entry 1 must calculate it again
    // and arrive at 2.
    m.fields.set(F::R3CdrDivide, 9);
    kxr8859::chooseDemodulator(m, 1);
    EXPECT_EQ(m.fields.value(F::R4Demodulator), 1u);
    EXPECT_EQ(m.fields.value(F::R3CdrDivide), 2u);

    const auto fsk = kxr8859::chooseModulation(m, 0);
    EXPECT_TRUE(fsk.acted);
    EXPECT_EQ(fsk.view.frameCaption, "FSK");
    EXPECT_FALSE(fsk.view.demodBwVisible);
    EXPECT_FALSE(kxr8859::chooseModulation(m, 1).acted);
}

// The texts are derived from the fields: divide 2 gives 11059.2 / 2 = 5529.6 kHz, and a T4 delay
// of 14 gives 11059.2 / 14 = 789.943 kHz. Loading is not read-only, as it clears R6KHalfParity.
TEST(Kxr8859Demod, LoadAtStartUp) {
    Model m = started();
    m.fields.set(F::R6KHalfParity, 1);
    const auto l = kxr8859::demodOnLoad(m, m.lock);
    EXPECT_EQ(l.ifFilter, 221);
    EXPECT_EQ(l.bbOffset, 8);
    EXPECT_EQ(l.demod, 1);
    EXPECT_EQ(l.cdr, 2);
    EXPECT_EQ(l.seq, 111);
    EXPECT_EQ(l.lblCdrClk, "5529.6000 kHz");
    EXPECT_EQ(l.txtDemodBw, "130.6341");
    EXPECT_EQ(l.txtT4Delay, "14");
    EXPECT_EQ(l.lblT4Frequency, "789.943 kHz");
    EXPECT_EQ(l.lblDemodBwDisp, "R4_DB(6:15) = 76");
    EXPECT_EQ(l.lockModeIndex, 0);
    EXPECT_EQ(m.fields.value(F::R6KHalfParity), 0u);
    EXPECT_TRUE(l.messages.empty());
}

// A deviation of 0 is accepted and leads to a T4 delay of 0. The frequency is the crystal divided
// by that delay, so its label stays empty.
TEST(Kxr8859Demod, ZeroDeviationLeavesTheDiscriminatorBandwidthEmpty) {
    Model m = started();
    deviation(m, "0");
    EXPECT_EQ(m.values.actualDeviationKHz, 0.0f);
    const auto l = kxr8859::demodOnLoad(m, m.lock);
    EXPECT_EQ(l.txtT4Delay, "0");
    EXPECT_EQ(l.lblT4Frequency, "");
}

TEST(Kxr8859Demod, FoldShowsAPairThatFits) {
    EXPECT_EQ(kxr8853::shownDividers(1, 600), (kxr8853::DividerPair{3, 200}));
}

// One step is 130.6341 / 76, about 1.719 kHz, so 100 kHz is stored as 58, and 58 shifted by 6 is
// the 0xE80 in the caption. 2000 kHz needs 1163, beyond the 1023 that bits 6 to 15 can hold.
TEST(Kxr8859Demod, BandwidthBoxStoresAndAssemblesOrRefuses) {
    Model m = started();
    auto r = kxr8859::demodBandwidthChange(m, "100");
    ASSERT_TRUE(r.lblDemodBw.has_value());
    EXPECT_EQ(m.fields.value(F::R4PostDemod), 58u);
    EXPECT_EQ(caption(m, 4), "0x00E94");
    EXPECT_EQ(*r.lblDemodBwDisp, "R4_DB(6:15) = 58");

    const Snapshot before = snapshot(m);
    r = kxr8859::demodBandwidthChange(m, "2000");  // setting 1163
    EXPECT_FALSE(r.lblDemodBw.has_value());
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_TRUE(snapshot(m) == before);
}

// The lock list and the sync-word dialog each own one part, and R4 bits 23 to 25 hold the sum.
// Counted in units of bit 23, the list entries are 0 to 3.
TEST(Kxr8859Lock, TwoPartsAreSummedIntoTheWord) {
    Model m = started();
    struct Case {
        int entry;
        std::uint32_t sum;
    };
    for (const Case c : {Case{1, 1u << 23}, Case{2, 1u << 24}, Case{3, 3u << 23}, Case{0, 0}}) {
        SCOPED_TRACE(c.entry);
        ASSERT_TRUE(kxr8859::lockModeChange(m, m.lock, c.entry));
        EXPECT_EQ(m.lock.sum(), c.sum);
        EXPECT_EQ(m.fields.word(4) & 0x03800000u, c.sum);
        EXPECT_EQ(kxr8859::lockModeIndexFor(m.lock), c.entry);
    }
    EXPECT_FALSE(kxr8859::lockModeChange(m, m.lock, 4));

    // The lock list's bit 23 with the sync-word dialog's lock mode reaches bit 25.
    kxr8859::lockModeChange(m, m.lock, 1);
    ASSERT_TRUE(kxr8859::swdModeClick(m, m.lock, 2));
    EXPECT_EQ(m.lock.sum(), 1u << 25);
    EXPECT_EQ(m.fields.word(4) & 0x03800000u, 1u << 25);
    // List part 1 plus sync-word part 3 makes 4 units, which matches none of the list's entries,
    // so nothing is selected there. The sync-word dialog still finds its own mode.
    EXPECT_EQ(kxr8859::demodOnLoad(m, m.lock).lockModeIndex, -1);
    EXPECT_EQ(kxr8859::swdOnLoad(m, m.lock).modeIndex, 2);
    EXPECT_EQ(kxr8859::swdReturn(m, m.lock), std::optional<std::string>("SWD On - Lock"));
    EXPECT_EQ(caption(m, 4), "0x2001314");

    // The free-running sync-word mode with entry 0: 2^24 selects entry 2.
    kxr8859::lockModeChange(m, m.lock, 0);
    kxr8859::swdModeClick(m, m.lock, 1);
    EXPECT_EQ(kxr8859::demodOnLoad(m, m.lock).lockModeIndex, 2);
    EXPECT_EQ(kxr8859::swdOnLoad(m, m.lock).modeIndex, 1);
}

}  // namespace
