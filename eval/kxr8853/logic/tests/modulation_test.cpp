/*
 * Checks how data rate, deviation, modulation and demodulator choices become register fields. Most
 * cases take a fresh started() model, put text on the panel or pass a list index, run the handler,
 * then read back fields, values, captions and messages. The handlers share the model: the
 * modulation decides what the deviation field holds, the crystal sets the clock the data rate
 * divides, and the data rate hands the K bits back after a demodulator change. Steps inside the
 * longer tests therefore depend on their order.
 */
#include <gtest/gtest.h>

#include "kxr8853/modulation.h"
#include "kxr8853/synth.h"
#include "support.h"

namespace kxr8853 {
namespace {

using test::snapshot;
using test::started;
using test::texts;

// Compared whole with the message text, so spelling, spacing and punctuation have to match
// character by character.
const char* const kJitter =
    "Clock Recovery Frequency and (32 x Desired Datarate) have more than 3% difference.. Less than 2% "
    "difference is reccomended";

// The handler takes its entry from the panel, so the text must be stored before the call. It stays
// there for later steps that run the data rate again.
DataRateResult rate(Model& m, const std::string& text) {
    m.panel.dataRate = text;
    return dataRateChange(m);
}

// The text stays on the panel afterwards, so a later return to FSK still finds the entry that
// gives the deviation code.
DeviationResult deviation(Model& m, const std::string& text) {
    m.panel.deviation = text;
    return deviationChange(m);
}

// The expected divide is the demodulator clock over 32 times the rate, rounded: 11059.2 kHz /
// (12.5 x 32 kHz) = 27.648 gives 28, and 1.4 gives 246.9, so 247, just inside the 8-bit field. A
// rate of 1 would need 346 and is refused. Ignored entries leave 35, the divide for the 10 kbit/s
// of the start-up state.
TEST(Kxr8853DataRate, WhichEntriesAreActedOn) {
    const struct {
        const char* text;
        bool calculated;
        bool refused;
        std::uint32_t cdr;  // R3 CDR divide afterwards
    } rows[] = {
        {"201", true, false, 2},  {"202", false, false, 35}, {"0.4", false, false, 35},
        {"0.6", false, true, 35}, {"1", false, true, 35},    {"1.4", true, false, 247},
        {"", false, false, 35},   {"abc", false, false, 35}, {"123456", false, false, 35},
        {"-5", false, false, 35}, {"12.5", true, false, 28}, {"1e3", false, false, 35},
    };
    for (const auto& row : rows) {
        Model m = started();
        const auto before = snapshot(m);
        const DataRateResult r = rate(m, row.text);
        // Calculated and refused are checked apart because an entry can be neither: 202 is passed
        // over without a refusal, while 1 is answered with one.
        EXPECT_EQ(r.calculated, row.calculated) << row.text;
        EXPECT_EQ(kxeval::anyRefusal(r.messages), row.refused) << row.text;
        EXPECT_EQ(m.fields.value(F::R3CdrDivide), row.cdr) << row.text;
        // Ignored and refused entries alike must leave the whole register image as it was, not
        // just the CDR divide.
        if (!row.calculated) {
            EXPECT_EQ(snapshot(m), before) << row.text;
        }
    }
    // 0.6 kbit/s needs a CDR divide of 576, which the field cannot hold.
    Model m = started();
    const DataRateResult r = rate(m, "0.6");
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].text.find("576"), std::string::npos);
}

// At 150 kbit/s the divide is 11059.2 / 4800 = 2.304, rounded to 2, so the recovered clock is
// 172.80 kHz, about 15 % off. That is far beyond the limit, yet the first run stays silent because
// it changes the clock caption.
TEST(Kxr8853DataRate, JitterWarningOnlyWhenTheClockCaptionStays) {
    Model m = started();
    EXPECT_TRUE(rate(m, "150").messages.empty());  // the caption moved
    EXPECT_EQ(m.panel.lblRxClk, "172.80");
    const DataRateResult again = rate(m, "150.0");  // the same rate written differently
    ASSERT_EQ(again.messages.size(), 1u);
    EXPECT_EQ(again.messages[0].text, kJitter);
    EXPECT_EQ(again.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(again.messages[0].caption, std::optional<std::string>("Excessive Jitter Warning"));
    EXPECT_EQ(again.messages[0].kind, MessageKind::Warning);
    // Within 3 %: no message however often it runs.
    EXPECT_TRUE(rate(m, "10").messages.empty());
    // The caption stays at 9.87 on this second run, so only the small error keeps it quiet: 315.98
    // kHz against 320 kHz is about 1.3 %.
    EXPECT_TRUE(rate(m, "10").messages.empty());
}

// The two-bit demodulator divide field stores a divide by 4 as 0: a 20 MHz crystal with field 0
// gives 5 MHz. The other rows divide by the field value itself, as in 24 MHz / 3 = 8 MHz.
TEST(Kxr8853DataRate, DemodClockByDemodulatorAndCrystal) {
    const struct {
        const char* crystal;
        int demodIndex;
        std::uint32_t field;
        float clock;
        std::uint32_t bbos;
    } rows[] = {
        {"11.0592", 1, 1, 11.0592f, 1}, {"12", 1, 2, 6.0f, 1},  {"24", 0, 3, 8.0f, 2},
        {"11.0592", 2, 2, 5.5296f, 1},  {"12", 2, 3, 4.0f, 1},  {"20", 2, 0, 5.0f, 2},
        {"5", 2, 1, 5.0f, 0},           {"6", 1, 1, 6.0f, 0},
    };
    for (const auto& row : rows) {
        Model m = started();
        m.panel.inductor = true;  // N stays within its field for every crystal here
        m.panel.demodIndex = row.demodIndex;
        // PFD and crystal are equal in each row, which keeps R at 1, and 300 MHz lies inside the
        // external inductor's range.
        const SynthResult s = calculateSynth(m, SynthEntries{"300", row.crystal, row.crystal});
        ASSERT_FALSE(s.refused) << row.crystal;
        // The demodulator index was written straight to the panel, so the data rate is run
        // explicitly to work out the clocks with it, even where the crystal is the start-up one.
        ASSERT_TRUE(rate(m, "20").calculated) << row.crystal;
        EXPECT_EQ(m.fields.value(F::R3DemodDivide), row.field) << row.crystal << " " << row.demodIndex;
        EXPECT_FLOAT_EQ(m.values.demodClockMHz, row.clock) << row.crystal;
        EXPECT_EQ(m.fields.value(F::R3BbosDivide), row.bbos) << row.crystal;
    }
}

// The divider matches the crystal over 50 kHz: 11.0592 MHz gives 221 and 26 MHz would need 520,
// more than the 511 its nine bits hold. The synthesizer part is kept while the data rate part
// changes nothing.
TEST(Kxr8853DataRate, CrystalAboveTheIfFilterDividerIsRefusedThere) {
    Model m = started();
    const auto r3 = m.fields.value(F::R3CdrDivide);
    const SynthResult s = calculateSynth(m, SynthEntries{"868.3", "13", "26"});
    EXPECT_FALSE(s.refused);  // the synthesizer's own numbers are stored
    EXPECT_EQ(m.values.rawR, 2);
    ASSERT_FALSE(s.messages.empty());
    EXPECT_NE(s.messages.back().text.find("R6 IF filter divider field"), std::string::npos);
    EXPECT_EQ(m.fields.value(F::R6IfFilterDivider), 221u);
    EXPECT_EQ(m.fields.value(F::R3CdrDivide), r3);
}

TEST(Kxr8853DataRate, ARateTooHighForTheCrystalIsRefused) {
    Model m = started();
    m.panel.inductor = true;
    ASSERT_FALSE(calculateSynth(m, SynthEntries{"400", "2.05", "2.05"}).refused);
    const auto before = snapshot(m);
    const DataRateResult r = rate(m, "201");  // 2.05 MHz / (201 x 32 kHz) rounds to 0
    EXPECT_FALSE(r.calculated);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, MessageKind::Refusal);
    EXPECT_EQ(snapshot(m), before);
    // The same crystal still serves a lower rate: 2050 / (50 x 32) = 1.28 rounds to a divide of 1.
    EXPECT_TRUE(rate(m, "50").calculated);
    EXPECT_EQ(m.fields.value(F::R3CdrDivide), 1u);
}

TEST(Kxr8853Deviation, CodesKBitsAndDiscriminator) {
    const struct {
        const char* text;
        std::uint32_t code;
        float actual;
        std::uint32_t parity, half, discriminator;
    } rows[] = {
        {"20", 30, 20.25f, 0, 1, 138},   // K 10
        {"25", 37, 24.975f, 0, 0, 111},  // K 8
        {"40", 59, 39.825f, 1, 1, 69},   // K 5
        {"28.5", 42, 28.35f, 1, 0, 97},  // K 7
    };
    for (const auto& row : rows) {
        Model m = started();
        const DeviationResult r = deviation(m, row.text);
        EXPECT_TRUE(r.messages.empty()) << row.text;
        EXPECT_EQ(m.fields.value(F::R2Deviation), row.code) << row.text;
        EXPECT_FLOAT_EQ(m.values.actualDeviationKHz, row.actual) << row.text;
        EXPECT_EQ(m.fields.value(F::R6KParity), row.parity) << row.text;
        EXPECT_EQ(m.fields.value(F::R6KHalfParity), row.half) << row.text;
        EXPECT_EQ(m.fields.value(F::R6Discriminator), row.discriminator) << row.text;
    }
}

TEST(Kxr8853Deviation, RefusalsAndIgnoredTexts) {
    const struct {
        const char* text;
        bool divideBy2;
        const char* message;  // nullptr: none
    } rows[] = {
        {"501", false, "Deviation frequency too large"},
        {"500", false, "R2 deviation field"},  // code 741
        {"340", true, "R2 deviation field"},   // code 504, doubled 1008
        {"1", false, "R6 discriminator bandwidth field"},  // K 296
        {"-5", false, nullptr},
        {"abc", false, nullptr},
        {"", false, nullptr},
        {"1234567", false, nullptr},
    };
    for (const auto& row : rows) {
        Model m = started();
        // Set before the snapshot, so this preparation is not taken for a change made by the
        // handler.
        m.fields.set(F::R1RfDivideBy2, row.divideBy2 ? 1 : 0);
        const auto before = snapshot(m);
        // The actual deviation is a value, not a register field, so the snapshot does not cover
        // it.
        const float actual = m.values.actualDeviationKHz;
        const DeviationResult r = deviation(m, row.text);
        EXPECT_FALSE(r.calculated) << row.text;
        EXPECT_EQ(snapshot(m), before) << row.text;
        EXPECT_EQ(m.values.actualDeviationKHz, actual);
        if (row.message) {
            ASSERT_EQ(r.messages.size(), 1u) << row.text;
            EXPECT_NE(r.messages[0].text.find(row.message), std::string::npos) << r.messages[0].text;
        } else {
            EXPECT_TRUE(r.messages.empty()) << row.text;
        }
    }
    // The doubled code in range.
    Model m = started();
    m.fields.set(F::R1RfDivideBy2, 1);
    deviation(m, "20");
    EXPECT_EQ(m.fields.value(F::R2Deviation), 60u);
}

// One model runs through the whole list of modulations, because the point is what survives from
// one choice to the next. The R2 deviation field carries the FSK code, the ASK low level or the
// Gaussian divider, depending on the modulation.
TEST(Kxr8853Modulation, TheDeviationFieldHoldsWhatTheModulationNeeds) {
    Model m = started();
    deviation(m, "100");  // code 148: low six bits 20
    ASSERT_EQ(m.fields.value(F::R2Deviation), 148u);

    int gaussianCalls = 0;
    // The callback stands in for the Gaussian step and counts its runs; ASK must not call it.
    ModulationResult r = chooseModulation(m, 2, [&] { ++gaussianCalls; return Messages{}; });
    EXPECT_EQ(gaussianCalls, 0);
    EXPECT_EQ(m.fields.value(F::R2Modulation), 2u);
    EXPECT_EQ(m.fields.value(F::R2Deviation), 20u);
    EXPECT_EQ(r.view.lowLevel, std::optional<int>(20));
    EXPECT_EQ(r.view.lblPower0, std::optional<std::string>("Setting 20"));
    EXPECT_EQ(r.view.lblPower1, std::optional<std::string>("Setting 48"));
    EXPECT_EQ(r.view.askCaption, std::optional<std::string>("PA Output Power ASK Mode"));
    EXPECT_EQ(m.fields.value(F::R4Demodulator), 2u);
    EXPECT_EQ(m.fields.value(F::R6KHalfParity), 0u);
    EXPECT_EQ(m.panel.demodIndex, 2);
    EXPECT_EQ(m.fields.value(F::R3SeqDivide), 255u);  // ASK: crystal / 40 kHz, at most 255

    // The Tx button runs the deviation in any modulation: the ASK level stays.
    deviation(m, "100");
    EXPECT_EQ(m.fields.value(F::R2Deviation), 20u);

    // Back to FSK: the deviation code returns.
    r = chooseModulation(m, 0, {});
    EXPECT_EQ(m.fields.value(F::R2Deviation), 148u);
    EXPECT_EQ(m.fields.value(F::R4Demodulator), 1u);
    EXPECT_EQ(r.view.frameCaption, "PA Output Power FSK Mode");

    // GFSK: the Gaussian step runs before the data rate; its divider survives
    // the deviation box.
    r = chooseModulation(m, 1, [&] {
        ++gaussianCalls;
        m.fields.set(F::R2Deviation, 64);
        return Messages{};
    });
    EXPECT_EQ(gaussianCalls, 1);
    // Outside GFSK this entry would give code 2.7 / 0.675 = 4. Here only the actual deviation and
    // its label follow the box.
    deviation(m, "2.700");
    EXPECT_EQ(m.fields.value(F::R2Deviation), 64u);
    EXPECT_FLOAT_EQ(m.values.actualDeviationKHz, 2.7f);
    EXPECT_EQ(m.panel.lblFskDev, "2.700");

    // The list index is not the field value: entry 4 is stored as 7.
    r = chooseModulation(m, 4, [&] { ++gaussianCalls; return Messages{}; });
    EXPECT_EQ(gaussianCalls, 2);
    EXPECT_EQ(m.fields.value(F::R2Modulation), 7u);
    EXPECT_EQ(r.view.frameCaption, "GOOK");
    EXPECT_FALSE(r.view.lowLevel.has_value());
    EXPECT_TRUE(r.view.highLevel.has_value());

    r = chooseModulation(m, 3, {});
    EXPECT_EQ(m.fields.value(F::R2Modulation), 3u);
    EXPECT_FALSE(r.view.askCaption.has_value());
    EXPECT_FALSE(r.view.lowLevelVisible);

    // The list ends at 4, and an index on either side of it is not acted on.
    EXPECT_FALSE(chooseModulation(m, 5, {}).acted);
    EXPECT_FALSE(chooseModulation(m, -1, {}).acted);
}

TEST(Kxr8853Modulation, PaSlidersAndDemodulatorList) {
    Model m = started();
    // This caption has two spaces before the number, whereas the labels from chooseModulation have
    // one.
    SliderResult s = paSliderChange(m, PaSlider::FskPower, 48);
    EXPECT_EQ(s.caption, std::optional<std::string>("Setting  48"));
    paSliderChange(m, PaSlider::AskHigh, 63);
    EXPECT_EQ(m.fields.value(F::R2PaLevel), 63u);
    paSliderChange(m, PaSlider::AskLow, 7);
    EXPECT_EQ(m.fields.value(F::R2Deviation), 7u);
    // 63 fills the six-bit level field, so 64 yields no caption and leaves the earlier level.
    s = paSliderChange(m, PaSlider::AskHigh, 64);
    EXPECT_FALSE(s.caption.has_value());
    EXPECT_EQ(m.fields.value(F::R2PaLevel), 63u);

    chooseDemodulator(m, 0);
    EXPECT_EQ(m.fields.value(F::R4Demodulator), 0u);
    EXPECT_EQ(m.fields.value(F::R6KHalfParity), 0u);
    chooseDemodulator(m, 1);  // the data rate gives the K bits back
    EXPECT_EQ(m.fields.value(F::R6KHalfParity), 1u);
    // An index outside the list raises no message and keeps the demodulator chosen before.
    EXPECT_TRUE(chooseDemodulator(m, 7).empty());
    EXPECT_EQ(m.fields.value(F::R4Demodulator), 1u);
}

}  // namespace
}  // namespace kxr8853
