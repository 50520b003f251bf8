/*
 * These tests drive the data-rate calculation through deviationChange and dataRateChange and
 * compare the resulting divides, clocks, labels and messages with worked numbers. A deviation
 * entry is first turned into a step code and an actual deviation, and the data rate is then
 * calculated from that actual value, not from the typed one. Results land in the register fields
 * and in the shared values, which both persist between calls, so a later call starts from what an
 * earlier one left. Unusable entries are covered too: some are ignored silently, others come back
 * as one refusal message with the state unchanged.
 */
#include <gtest/gtest.h>

#include "kx/conv.h"
#include "kxr8857/datarate.h"
#include "kxr8857/kxr8857_layout.h"
#include "snapshot.h"

namespace kxr8857 {
namespace {

// Compared whole with the text the calculation returns, so the wording here and in the code must
// change together.
const char* const kJitter =
    "Clock Recovery Frequency and (32 x Desired Datarate) have more than 3% difference.. Less than 2% "
    "difference is reccomended";
// Expected for rates that are too low, but also for negative rates and for a deviation so small
// that the demodulator divide no longer fits.
const char* const kTooLow =
    "Desired datrate is too low for the given xtal. Minimum datarate is XTAL/12,240. Please re-adjust.";

// Fields start at their power-on values and the shared values at their defaults, a 19.68 MHz
// crystal among them.
class DataRate : public ::testing::Test {
protected:
    // The entries are texts such as "9.6", so the decimal point has to be in force before a test
    // parses one; the setting lives outside the fixture and is put back in TearDown.
    void SetUp() override { kx::SetDecimalSeparator('.'); }
    void TearDown() override { kx::SetDecimalSeparator(0); }
    // Selects the demodulator, then enters both boxes with Viterbi detection and path memory entry
    // 2. Calls within one test share fields and values. The check on set() is an EXPECT because
    // ASSERT macros cannot be used in a function that returns a value.
    DeviationResult run(const char* dev, const char* rate, int demod = 1) {
        EXPECT_TRUE(fields.set(F::R4Demodulator, demod));
        return deviationChange(ModulationEntries{dev, rate, true, 2}, fields, values);
    }
    Kxr8857Fields fields{kxr8857Layout()};
    SharedValues values;
};

TEST_F(DataRate, WorkedExamples) {
    // A nullptr label or a -1 number means that the row does not check that value. The demod
    // number also sets the multiplier checked at the end of the loop: 1, 2 and 4 for demod 1, 2
    // and 3.
    struct Case {
        const char* dev;
        const char* rate;
        int demod;
        const char* actualDev;
        int d, c;
        const char* rxClk;
        const char* demodBw;
        int post;
        int k, disc, parity, half;
        int threshold, cdrThreshold, preamble, threeFsk, viterbi;
        int jitterWarnings;
    };
    // First row: 2 kHz is 6.66 steps of 0.3003 kHz, so code 7 and 2.1021 kHz. 19.68 MHz / 4 / 38 =
    // 129.47 kHz, and a 32nd of that is 4.0461 kbps. K is 100 / 2.1021 = 47.6, so 48, and the
    // discriminator is 48 x 4.92 / 0.4 = 590.4, so 590. For 12.2 kbps a demodulator divide of 4
    // would need 12.6; 13 misses by just over 3 %, while 5 x 10 gives 393.6 kHz against the wanted
    // 390.4.
    const Case cases[] = {
        {"2", "4", 1, "2.1021", 4, 38, "4.0461", "3.0588", 4, 48, 590, 0, 0, 0, 0, 0, 0, 0, 0},
        {"2", "9.6", 1, "2.1021", 4, 16, "9.6094", "7.6469", 10, 48, 590, 0, 0, 0, 0, 0, 0, 0, 0},
        // 4.92 MHz / (7 x 32 kHz) = 21.96: the nearest divide 22, not 21 (which
        // would miss by 4.6 % and start the jitter search).
        {"2", "7", 1, "2.1021", 4, 22, "6.9886", "5.3528", 7, 48, 590, 0, 0, 0, 0, 0, 0, 0, 0},
        {"2", "12.2", 1, "2.1021", 5, 10, "12.3000", nullptr, -1, 48, -1, 0, 0, 0, 0, 0, 0, 0, 0},
        {"2", "64", 1, "2.1021", 4, 2, nullptr, nullptr, -1, 48, 590, 0, 0, 0, 0, 0, 0, 0, 1},
        {"2", "0.5", 1, "2.1021", 5, 246, nullptr, nullptr, -1, 48, -1, 0, 0, 0, 0, 0, 0, 0, 0},
        {"2", "9.6", 2, "2.1021", 2, 32, nullptr, nullptr, -1, 24, 590, 0, 0, 29, 31, 15, 1, 1, 0},
        {"1", "9.6", 3, "0.9009", 3, 21, nullptr, nullptr, -1, 28, 459, 0, 0, 59, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Kxr8857Fields f(kxr8857Layout());
        SharedValues v;
        ASSERT_TRUE(f.set(F::R4Demodulator, c.demod));
        // Seeded with 1 so that the check at the end can tell a written 2 (demod 2) and a cleared
        // 0 (demod 1 and 3) from a field nobody touched.
        ASSERT_TRUE(f.set(F::R13PathMemory, 1));
        const auto r = deviationChange(ModulationEntries{c.dev, c.rate, true, 2}, f, v);
        SCOPED_TRACE(std::string(c.rate) + " kbps, demod " + std::to_string(c.demod));
        EXPECT_EQ(r.lblFskDev, c.actualDev);
        ASSERT_TRUE(r.dataRate.calculated);
        int jitter = 0;
        // Whatever message appears must be the jitter warning, so a refusal fails here as well.
        // Only 64 kbps expects one: 19680 / 8 = 2460 kHz against 32 x 64 = 2048 kHz, about 20 %
        // off.
        for (const auto& m : r.messages) {
            EXPECT_EQ(m.text, kJitter);
            EXPECT_EQ(m.caption, "Excessive Jitter Warning");
            EXPECT_EQ(m.icon, kxeval::MessageIcon::Information);
            ++jitter;
        }
        EXPECT_EQ(jitter, c.jitterWarnings);
        // At 19.68 MHz these three do not depend on the row: 394 brings the crystal down to about
        // 50 kHz and 197 to about 100 kHz.
        EXPECT_EQ(f.value(F::R5IfFilterDivider), 394u);
        EXPECT_EQ(f.value(F::R3BbosDivide), 2u);
        EXPECT_EQ(f.value(F::R3SeqDivide), 197u);
        EXPECT_EQ(f.value(F::R3DemodDivide), static_cast<std::uint32_t>(c.d));
        EXPECT_EQ(f.value(F::R3CdrDivide), static_cast<std::uint32_t>(c.c));
        // The clocks are recomputed from the expected divides, which ties the shared values to the
        // same pair the fields hold.
        EXPECT_NEAR(v.cdrClockKHz, 19680.0 / (c.d * c.c), 1e-3);
        EXPECT_NEAR(v.demodClockMHz, 19.68 / c.d, 1e-6);
        if (c.rxClk) {
            EXPECT_EQ(r.dataRate.lblRxClk, c.rxClk);
        }
        if (c.demodBw) {
            EXPECT_EQ(r.dataRate.lblDemodBw, c.demodBw);
        }
        if (c.post >= 0) {
            EXPECT_EQ(f.value(F::R4PostDemod), static_cast<std::uint32_t>(c.post));
        }
        EXPECT_EQ(v.correlatorK, c.k);
        if (c.disc >= 0) {
            EXPECT_EQ(f.value(F::R4Discriminator), static_cast<std::uint32_t>(c.disc));
        }
        EXPECT_EQ(f.value(F::R4KParity), static_cast<std::uint32_t>(c.parity));
        EXPECT_EQ(f.value(F::R4KHalfParity), static_cast<std::uint32_t>(c.half));
        EXPECT_EQ(f.value(F::R13Threshold), static_cast<std::uint32_t>(c.threshold));
        EXPECT_EQ(f.value(F::R13ThreeFskCdrThreshold), static_cast<std::uint32_t>(c.cdrThreshold));
        EXPECT_EQ(f.value(F::R13ThreeFskPreamble), static_cast<std::uint32_t>(c.preamble));
        EXPECT_EQ(f.value(F::R13ThreeFsk), static_cast<std::uint32_t>(c.threeFsk));
        EXPECT_EQ(f.value(F::R13Viterbi), static_cast<std::uint32_t>(c.viterbi));
        EXPECT_EQ(f.value(F::R13PathMemory), c.demod == 2 ? 2u : 0u);
        EXPECT_EQ(v.discriminatorMultiplier, c.demod == 3 ? 4 : c.demod);
    }
}

TEST_F(DataRate, SingleValuesAreShownByTheirOwnDigits) {
    // The actual deviation and the post-demodulator bandwidth are singles: the
    // labels round the digits a single shows, not the binary value behind them
    // (10.810546875 shows as 10.81055, 13.6253500... as 13.62535).
    struct Case {
        const char* dev;
        const char* rate;
        const char* actualDev;
        const char* demodBw;
    };
    // Rounding the binary value 10.810546875 directly would give 10.8105; going through the digits
    // 10.81055 gives 10.8106.
    const Case cases[] = {
        {"10.8", "9.6", "10.8106", "9.1763"},
        {"1", "18.1", "0.9009", "13.6254"},
    };
    for (const auto& c : cases) {
        const auto r = run(c.dev, c.rate);
        SCOPED_TRACE(std::string(c.dev) + " kHz, " + c.rate + " kbps");
        EXPECT_TRUE(r.messages.empty());
        EXPECT_EQ(r.lblFskDev.value_or(""), c.actualDev);
        EXPECT_EQ(r.dataRate.lblDemodBw.value_or(""), c.demodBw);
    }
}

// K moves by at most one to reach a usable value, and the pattern repeats every 16: 3 becomes 4
// and 19 becomes 20. Applying the adjustment twice is not the same as once, since 6 becomes 7 but
// 7 becomes 8. Entry 0 of the table just makes the index equal to K and is not checked.
TEST_F(DataRate, FourFskKAdjustment) {
    const int expected[41] = {0,  1,  1,  4,  4,  4,  7,  8,  8,  8,  11, 12, 12, 13, 14, 15, 16, 17, 17, 20, 20,
                              20, 23, 24, 24, 24, 27, 28, 28, 29, 30, 31, 32, 33, 33, 36, 36, 36, 39, 40, 40};
    for (int k = 1; k <= 40; ++k) EXPECT_EQ(adjustK4fsk(k), expected[k]) << k;
}

// Parity is 1 for an odd K. The half-parity field is 2 when K / 2, or (K + 1) / 2 for an odd K, is
// odd: 26 / 2 = 13 gives 2, 48 / 2 = 24 gives 0, (33 + 1) / 2 = 17 gives 2 and (83 + 1) / 2 = 42
// gives 0.
TEST_F(DataRate, KParityRule) {
    // 2FSK correlator: K = 100 / actual deviation; the deviation code picks K.
    struct Case {
        const char* dev;  // kHz
        int k, parity, half;
    };
    const Case cases[] = {{"2", 48, 0, 0}, {"4", 26, 0, 2}, {"3", 33, 1, 2}, {"1.2", 83, 1, 0}};
    for (const auto& c : cases) {
        run(c.dev, "9.6");
        EXPECT_EQ(values.correlatorK, c.k) << c.dev;
        EXPECT_EQ(fields.value(F::R4KParity), static_cast<std::uint32_t>(c.parity)) << c.dev;
        EXPECT_EQ(fields.value(F::R4KHalfParity), static_cast<std::uint32_t>(c.half)) << c.dev;
    }
}

// Discriminator and half-parity are not zero at power-on, so the zeros show that demodulator 0
// really writes them. The seeded threshold of 5 shows that R13 is skipped here, whereas demod 1
// clears it.
TEST_F(DataRate, LinearDemodulatorClearsTheCorrelator) {
    ASSERT_TRUE(fields.set(F::R13Threshold, 5));
    const auto r = run("2", "9.6", 0);
    ASSERT_TRUE(r.dataRate.calculated);
    EXPECT_EQ(values.correlatorK, 0);
    EXPECT_EQ(fields.value(F::R4Discriminator), 0u);
    EXPECT_EQ(fields.value(F::R4KHalfParity), 0u);
    EXPECT_EQ(fields.value(F::R13Threshold), 5u);  // R13 untouched
}

// Both calls work on the same fields: the first leaves the Viterbi bit at 0 and the second has to
// set it again.
TEST_F(DataRate, ThreeFskDetectorChoices) {
    ASSERT_TRUE(fields.set(F::R4Demodulator, 2));
    ASSERT_TRUE(fields.set(F::R13PathMemory, 1));
    // No path memory entry selected keeps the field; "Threshold" clears the Viterbi bit.
    const auto r = deviationChange(ModulationEntries{"2", "9.6", false, -1}, fields, values);
    ASSERT_TRUE(r.dataRate.calculated);
    EXPECT_EQ(fields.value(F::R13PathMemory), 1u);
    EXPECT_EQ(fields.value(F::R13Viterbi), 0u);
    EXPECT_EQ(fields.value(F::R13ThreeFsk), 1u);
    // Path memory 3 and the 3FSK bit land in bits 13-14 and 12 of the R13 word.
    deviationChange(ModulationEntries{"2", "9.6", true, 3}, fields, values);
    // The mask 0x7800 covers bits 11 to 14. Bit 11 is the Viterbi choice, so with path memory 3
    // the whole mask is set.
    EXPECT_EQ(fields.word(13) & 0x7800u, (3u << 13) | (1u << 12) | (1u << 11));
}

// Zeros, half-typed entries such as "-" or "." and finite rates above the maximum stop the
// calculation without a message. "-0" belongs with zero rather than with the negative rates,
// because negative zero compares equal to zero.
TEST_F(DataRate, GatesChangeNothingAndSayNothing) {
    struct Case {
        const char* dev;
        const char* rate;
    };
    const Case cases[] = {
        {"2", "80"}, {"2", "0"}, {"2", "-0"}, {"2", "1234567"}, {"2", ""}, {"2", "abc"}, {"2", "-"},
        {"0", "4"}, {"0.0", "4"}, {"-", "4"}, {".", "4"},
    };
    for (const auto& c : cases) {
        Kxr8857Fields f(kxr8857Layout());
        SharedValues v;
        const auto r = deviationChange(ModulationEntries{c.dev, c.rate, true, -1}, f, v);
        SCOPED_TRACE(std::string(c.dev) + " / " + c.rate);
        EXPECT_FALSE(r.dataRate.calculated);
        EXPECT_TRUE(r.messages.empty());
        // 32 and the 19.68 / 3 clock are start values, so they reveal a stray write. 394 is also
        // what a calculation gives at this crystal and proves less.
        EXPECT_EQ(f.value(F::R3CdrDivide), 32u);
        EXPECT_EQ(f.value(F::R5IfFilterDivider), 394u);
        EXPECT_EQ(v.demodClockMHz, static_cast<float>(19.68 / 3));
    }
}

TEST_F(DataRate, RefusedEntriesSayWhyAndChangeNothing) {
    // From a calculated state. A refused deviation keeps the deviation in
    // force and the data rate runs again on it, which gives the same words.
    const std::string tooSmall =
        "Deviation frequency too small. The smallest deviation at this PFD frequency is 0.3003 kHz.";
    const std::string tooLarge = "Deviation frequency too large";
    const std::string aboveMaximum = "Desired datarate is too high. Maximum datarate is 75 kbps. Please re-adjust.";
    struct Case {
        const char* dev;
        const char* rate;
        bool rateBox;  // typed into the data-rate box, else into the deviation box
        std::string text;
        double pfd = 19.68;
    };
    // One step is 0.3003 kHz at 19.68 MHz, so 0.15 is 0.4995 steps and rounds to 0. At a 40 MHz
    // PFD the step is 0.6104 kHz and even 0.3 rounds to 0. Among the rates, 3.5e38 lies just
    // beyond the largest single and 1e-50 below the smallest one above zero.
    const Case cases[] = {
        {"0.1", "4", false, tooSmall},  // below half a deviation step: code 0
        {"0.15", "4", false, tooSmall},
        {"-4", "4", false, tooSmall},
        {"-1e40", "4", false, tooSmall},
        {"1e-30", "4", false, tooSmall},
        {"0.3", "4", false,
         "Deviation frequency too small. The smallest deviation at this PFD frequency is 0.6104 kHz.", 40},
        {"1e40", "4", false, tooLarge},
        {"2", "-4", true, kTooLow},
        {"2", "-0.5", true, kTooLow},
        {"2", "-1e40", true, kTooLow},
        {"2", "1e-50", true, kTooLow},
        {"2", "1e40", true, aboveMaximum},
        {"2", "3.5e38", true, aboveMaximum},
    };
    for (const auto& c : cases) {
        Kxr8857Fields f(kxr8857Layout());
        SharedValues v;
        v.pfdMHz = c.pfd;
        ASSERT_TRUE(f.set(F::R4Demodulator, 1));
        // Brings the model into a calculated state first; otherwise the data-rate run that follows
        // a refused deviation would change the words and the comparison with the snapshot would
        // fail.
        ASSERT_TRUE(deviationChange(ModulationEntries{"2", "4", true, -1}, f, v).dataRate.calculated);
        const auto before = test::snapshot(f, v);
        const ModulationEntries e{c.dev, c.rate, true, -1};
        SCOPED_TRACE(std::string(c.dev) + " / " + c.rate);
        kxeval::Messages messages;
        if (c.rateBox) {
            const auto r = dataRateChange(e, f, v);
            EXPECT_FALSE(r.calculated);
            EXPECT_FALSE(r.lblRxClk.has_value());
            messages = r.messages;
        } else {
            const auto r = deviationChange(e, f, v);
            EXPECT_FALSE(r.lblFskDev.has_value());
            messages = r.messages;
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.text);
        EXPECT_EQ(messages[0].kind, kxeval::MessageKind::Refusal);
        EXPECT_EQ(messages[0].icon, kxeval::MessageIcon::None);
        EXPECT_FALSE(messages[0].caption.has_value());
        EXPECT_EQ(test::snapshot(f, v), before);
    }
}

// The deviation box still holds the refused 0.1 while the rate is typed. The calculation must take
// the deviation in force, code 7, and must not parse the box again and refuse the rate too.
TEST_F(DataRate, RateEntriesStillCountAfterARefusedDeviation) {
    run("2", "4");
    run("0.1", "4");
    const auto r = dataRateChange(ModulationEntries{"0.1", "9.6", true, 2}, fields, values);
    EXPECT_TRUE(r.calculated);
    EXPECT_EQ(fields.value(F::R3CdrDivide), 16u);
    EXPECT_EQ(fields.value(F::R2Deviation), 7u);
    EXPECT_EQ(r.lblRxClk, "9.6094");
}

// 150 kHz is 499.5 steps, code 500, which the nine-bit field could still hold, so this refusal
// comes from a lower limit than the field width.
TEST_F(DataRate, DeviationTooLargeKeepsTheDeviationAndStillRunsTheDataRate) {
    run("2", "9.6");
    const std::uint32_t code = fields.value(F::R2Deviation);
    const auto r = run("150", "4");
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages[0].text, "Deviation frequency too large");
    EXPECT_EQ(r.messages[0].kind, kxeval::MessageKind::Refusal);
    EXPECT_FALSE(r.lblFskDev.has_value());
    EXPECT_EQ(fields.value(F::R2Deviation), code);
    EXPECT_TRUE(r.dataRate.calculated);
    EXPECT_EQ(fields.value(F::R3CdrDivide), 38u);  // 4 kbps with the previous actual deviation
}

// With the divide by 2 on, 2 kHz is stored as 2 x 7 = 14 while the label keeps the undoubled
// 2.1021 kHz. The width check has to look at the doubled code.
TEST_F(DataRate, DivideBy2DoublesTheCodeOnly) {
    ASSERT_TRUE(fields.set(F::R1RfDivideBy2, 1));
    const auto r = run("2", "9.6");
    EXPECT_EQ(fields.value(F::R2Deviation), 14u);
    EXPECT_EQ(r.lblFskDev, "2.1021");
    // 100 kHz is code 333, doubled 666: too wide for the nine-bit field.
    const auto big = run("100", "9.6");
    ASSERT_EQ(big.messages.size(), 1u);
    EXPECT_EQ(big.messages[0].text, "Deviation frequency too large");
    EXPECT_EQ(fields.value(F::R2Deviation), 14u);
}

// 30 MHz would need 600 for the IF filter divide and 300 for the SEQ divide. Both are held at the
// largest value of their fields, and the calculation carries on without refusing.
TEST_F(DataRate, IfFilterAndSeqDividesAreClamped) {
    values.crystalMHz = 30.0f;
    const auto r = run("2", "9.6");
    ASSERT_TRUE(r.dataRate.calculated);
    EXPECT_EQ(fields.value(F::R5IfFilterDivider), 511u);
    EXPECT_EQ(fields.value(F::R3SeqDivide), 255u);
    EXPECT_EQ(fields.value(F::R3BbosDivide), 2u);
}

TEST_F(DataRate, DividesBeyondTheirFieldsAreRefused) {
    // A tiny deviation drives the demodulator divide past 15.
    Kxr8857Fields f(kxr8857Layout());
    SharedValues v;
    // 0.2 kHz is 0.67 steps and rounds up to code 1, so the deviation is accepted and labelled
    // although the data rate is then refused. The demodulator divide keeps its power-on 2.
    auto r = deviationChange(ModulationEntries{"0.2", "4", true, -1}, f, v);
    EXPECT_EQ(r.lblFskDev, "0.3003");
    EXPECT_FALSE(r.dataRate.calculated);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, kTooLow);
    EXPECT_EQ(f.value(F::R3DemodDivide), 2u);

    // A rate below XTAL/12,240 needs a divide above 15.
    r = run("2", "0.1");
    // 32 x 0.1 kbps = 3.2 kHz needs a total divide of 6150, five times the 1230 that 0.5 kbps gets
    // by with.
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, kTooLow);
    EXPECT_FALSE(r.dataRate.calculated);

    // A small crystal at a high rate rounds the clock-recovery divide to 0.
    values.crystalMHz = 0.5f;
    // 75 kbps is itself allowed, but 500 kHz / (32 x 75 kHz) is 0.21, which rounds to 0 even with
    // a demodulator divide of 1.
    r = run("40", "75");
    EXPECT_FALSE(r.dataRate.calculated);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, kxeval::MessageKind::Refusal);
}

}  // namespace
}  // namespace kxr8857
