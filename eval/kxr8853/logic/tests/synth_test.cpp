/*
 * Checks the synthesizer calculation from the RF, PFD and crystal boxes to the R, N and FRAC
 * dividers, the displayed texts and the messages. Most cases start a model, set the inductor or Rx
 * state, run the calculation and compare fields and display. Two outcomes are kept apart: a
 * warning lets the calculation go on and store its result, while a refusal leaves the fields as
 * they were. The last tests cover the steps around the calculation: loading the boxes, returning
 * to the main panel and ticking the inductor.
 */
#include <gtest/gtest.h>

#include "kxr8853/synth.h"
#include "support.h"

namespace kxr8853 {
namespace {

using test::snapshot;
using test::started;
using test::texts;

// These four texts are compared whole with the messages, so spelling and even the trailing space
// of the last one count.
const char* const kInternalRange =
    "Frequency outside of VCO Range for Internal VCO inductor! If you are using the KXR8853-1 make sure this is "
    "checked on the front panel";
const char* const kExternalRange = "Frequency outside of VCO Range for KXR8853-1 External VCO Inductor!";
const char* const kPfdLow = "PFD frequency too low to acheive lock (Nmax = 256) !";
const char* const kMultiple = "Crystal frequency should be an integer multiple of PFD ";

// With the defaults, PFD and crystal are equal and R is 1, so a case that names only the RF tests
// N and FRAC alone.
SynthResult calc(Model& m, const std::string& rf, const std::string& pfd = "11.0592",
                 const std::string& crystal = "11.0592") {
    return calculateSynth(m, SynthEntries{rf, pfd, crystal});
}

// The limits themselves are outside: the internal inductor takes 420 to 480 and 840 to 960 MHz,
// the external one 134.9 to 650.1 MHz, all without their end values. 600 falls in the gap between
// the two internal bands but suits the external inductor.
TEST(Kxr8853Synth, VcoRangesAreExclusiveAndRefuseWithoutChange) {
    const struct {
        bool external;
        const char* rf;
        const char* message;  // nullptr: in range
    } rows[] = {
        {false, "840", kInternalRange}, {false, "960", kInternalRange}, {false, "420", kInternalRange},
        {false, "480", kInternalRange}, {false, "840.01", nullptr},     {false, "479.99", nullptr},
        {false, "600", kInternalRange}, {true, "134.9", kExternalRange}, {true, "650.1", kExternalRange},
        {true, "134.91", nullptr},      {true, "650.09", nullptr},     {true, "868.3", kExternalRange},
    };
    for (const auto& row : rows) {
        Model m = started();
        m.panel.inductor = row.external;
        // Taken after the inductor is set on the panel and before the calculation, so it holds
        // exactly what a refusal must keep.
        const auto before = snapshot(m);
        const SynthResult r = calc(m, row.rf);
        if (row.message) {
            ASSERT_EQ(r.messages.size(), 1u) << row.rf;
            EXPECT_EQ(r.messages[0].text, row.message);
            EXPECT_EQ(r.messages[0].icon, MessageIcon::Stop);
            EXPECT_EQ(r.messages[0].caption, std::optional<std::string>("Warning"));
            EXPECT_TRUE(r.refused);
            EXPECT_FALSE(r.dividersStored);
            EXPECT_EQ(snapshot(m), before) << row.rf;
        } else {
            EXPECT_FALSE(r.refused) << row.rf;
        }
    }
}

// In the upper band 900 / 11.0592 = 81.4 gives N 81 undoubled. In the lower band the VCO runs at
// twice the output, so the numbers are first worked out for the entered RF and then doubled.
TEST(Kxr8853Synth, DivideByTwoDoublesNAndFracForTheInternalInductor) {
    Model m = started();
    SynthResult r = calc(m, "900");
    EXPECT_EQ(m.fields.value(F::R1RfDivideBy2), 0u);
    EXPECT_EQ(m.fields.value(F::R0N), 81u);
    EXPECT_EQ(r.display.noteVisible, std::optional<bool>(false));

    r = calc(m, "433.92");
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(m.fields.value(F::R1RfDivideBy2), 1u);
    // The panel toggle is set by the calculation itself here, as the internal inductor's band
    // decides the divide-by-2.
    EXPECT_TRUE(m.panel.divideBy2Toggle);
    // 433.92 / 11.0592 = 39 rest 2.6112: FRAC 7737, then doubled.
    EXPECT_EQ(m.fields.value(F::R0N), 78u);
    EXPECT_EQ(m.fields.value(F::R0Frac), 15474u);
    EXPECT_EQ(r.display.lblN, std::optional<std::string>("78"));
    EXPECT_EQ(r.display.rxLo, std::optional<std::string>("433.920 MHz"));
    EXPECT_EQ(r.display.text1, std::optional<std::string>("867.840 MHz"));
    EXPECT_EQ(r.display.noteVisible, std::optional<bool>(true));
    EXPECT_EQ(r.display.divideBy2Toggle, std::optional<bool>(true));
    EXPECT_TRUE(r.dividersStored);
    EXPECT_EQ(r.display.rfBox, std::optional<std::string>("433.92000"));
}

// In receive the LO lies 0.2 MHz below the channel: 868.3 becomes 868.1. With the external
// inductor and divide-by-2 the offset doubles at the synthesizer, so 600 becomes 599.6 and the LO
// is half of that, 299.8.
TEST(Kxr8853Synth, ReceiveOffsets) {
    Model m = started();
    m.fields.set(F::R0Rx, 1);
    SynthResult r = calc(m, "868.3");
    EXPECT_EQ(r.display.rxLo, std::optional<std::string>("868.100 MHz"));
    EXPECT_EQ(r.display.rfBox, std::optional<std::string>("868.30000"));  // the RF entered, not the LO

    // External inductor with the toggle on: the box holds the synthesizer
    // frequency and the numbers are worked out for RF - 0.4.
    m.panel.inductor = true;
    m.panel.divideBy2Toggle = true;
    r = calc(m, "600");
    EXPECT_FALSE(r.refused);
    EXPECT_EQ(m.fields.value(F::R1RfDivideBy2), 1u);
    EXPECT_EQ(m.fields.value(F::R0N), 54u);  // Int(599.6 / 11.0592), not doubled
    EXPECT_EQ(r.display.rxLo, std::optional<std::string>("299.800 MHz"));
    EXPECT_EQ(r.display.text1, std::optional<std::string>("599.600 MHz"));
    // The channel the numbers give, raised by the offsets again.
    EXPECT_EQ(r.display.rfBox, std::optional<std::string>("599.99980"));

    // Back in transmit no offset applies, so the same entry gives exactly 600 and its half.
    m.fields.set(F::R0Rx, 0);
    r = calc(m, "600");
    EXPECT_EQ(r.display.rxLo, std::optional<std::string>("300.000 MHz"));
    EXPECT_EQ(r.display.text1, std::optional<std::string>("600.000 MHz"));
}

TEST(Kxr8853Synth, WarningsInOrderAndTheCalculationGoesOn) {
    const struct {
        const char* pfd;
        const char* crystal;
        std::vector<std::string> messages;
    } rows[] = {
        {"2.35", "2.35", {}},  // compared in single precision
        {"2.34", "2.34", {kPfdLow}},
        {"2.34", "50", {kPfdLow, "Invalid Crystal Frequency"}},
    };
    for (const auto& row : rows) {
        Model m = started();
        m.panel.inductor = true;  // divide-by-2 off, N within 8 bits
        // N stays in range even at the lowest PFD: 500 / 2.34 = 213.7, below 255. The warnings are
        // therefore the only outcome to check besides the stored R.
        const SynthResult r = calc(m, "500", row.pfd, row.crystal);
        EXPECT_FALSE(r.refused);
        EXPECT_EQ(texts(r.messages), row.messages) << row.pfd << " " << row.crystal;
        // R is 1 in all three rows, also in the one whose 50 MHz crystal draws the second warning.
        EXPECT_EQ(m.fields.value(F::R1R), 1u);
    }
}

// 12 / 5 = 2.4 gives R 2, and the PFD that counts afterwards is 12 / 2 = 6 MHz, not the 5 MHz
// entered. N follows from it: 868.3 / 6 = 144.7, so 144.
TEST(Kxr8853Synth, CrystalNotAMultipleOfThePfd) {
    Model m = started();
    const SynthResult r = calc(m, "868.3", "5", "12");
    // Only the first message is pinned down, so further ones may follow it without failing the
    // test.
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages[0].text, kMultiple);
    EXPECT_EQ(r.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(r.messages[0].caption, std::nullopt);
    EXPECT_EQ(m.values.rawR, 2);
    EXPECT_FLOAT_EQ(m.values.pfdMHz, 6.0f);
    EXPECT_EQ(m.fields.value(F::R0N), 144u);
    // The crystal changed: the data rate follows it and the AFC scaling too.
    EXPECT_EQ(m.fields.value(F::R6IfFilterDivider), 240u);
    // The scaling agrees with 2^23 over the crystal in kHz: 8388608 / 12000 = 699.05, against 759
    // at 11.0592 MHz.
    EXPECT_EQ(m.fields.value(F::R11AfcScaling), 699u);
    EXPECT_EQ(r.display.mainCrystal, std::optional<std::string>("12.00000MHz"));
    EXPECT_EQ(r.display.mainPfd, std::optional<std::string>("6.00000MHz"));
}

// FRAC has 15 bits and ends at 32767, so a value of 32768 must become one more N. For 445 MHz,
// 44.5 gives N 44 and FRAC 16384; doubled, that is 88 and 32768, which turns into 89 and 0. In the
// second row, 45 and 32768 double to 90 and 65536, two whole steps, hence 92.
TEST(Kxr8853Synth, AWholePfdStepOfFracIsTheNextN) {
    const struct {
        const char* rf;
        std::uint32_t n, frac;
    } rows[] = {
        {"445", 89, 0},        // 16384 doubled is 32768
        {"459.99998", 92, 0},  // 32768 doubled is 65536
        {"869.99996", 87, 0},  // rounds up to 32768 without doubling
    };
    for (const auto& row : rows) {
        Model m = started();
        const SynthResult r = calc(m, row.rf, "10", "10");
        EXPECT_FALSE(r.refused) << row.rf;
        EXPECT_EQ(m.fields.value(F::R0N), row.n) << row.rf;
        EXPECT_EQ(m.fields.value(F::R0Frac), row.frac) << row.rf;
        // The raw value has to be carried as well, because the raw numbers are kept beside the
        // fields.
        EXPECT_EQ(m.values.rawFrac, static_cast<std::int32_t>(row.frac));
    }
}

// Each row overflows one field: 900 / 3 = 300 exceeds the 255 of N, 40 / 5 = 8 exceeds the 7 of R,
// and a scaling of 4194 exceeds 4095. The check has to come before anything is stored, or a late
// refusal would leave half of a new setting behind.
TEST(Kxr8853Synth, DividersThatDoNotFitAreRefusedWithoutChange) {
    const struct {
        bool external;
        const char* rf;
        const char* pfd;
        const char* crystal;
        const char* what;
    } rows[] = {
        {false, "900", "3", "3", "R0 N field"},           // N 300
        {false, "433.92", "1.5", "1.5", "R0 N field"},    // N 144, doubled 288
        {false, "868.3", "5", "40", "R1 R field"},        // R 8
        {true, "400", "2", "2", "R11 AFC scaling factor field"},  // 4194 below 2.05 MHz
        {false, "868.3", "0.000001", "40", "R1 R field"},
    };
    for (const auto& row : rows) {
        Model m = started();
        m.panel.inductor = row.external;
        const auto before = snapshot(m);
        // Copied as well because crystal, PFD and raw numbers live outside the register fields and
        // are missing from the snapshot.
        const auto values = m.values;
        const SynthResult r = calc(m, row.rf, row.pfd, row.crystal);
        EXPECT_TRUE(r.refused) << row.rf << " " << row.pfd;
        ASSERT_FALSE(r.messages.empty());
        // The refusal is looked for at the end of the list because warnings, such as the one for a
        // low PFD, can come before it.
        EXPECT_NE(r.messages.back().text.find(row.what), std::string::npos) << r.messages.back().text;
        EXPECT_EQ(r.messages.back().kind, MessageKind::Refusal);
        EXPECT_EQ(snapshot(m), before);
        EXPECT_EQ(m.values.crystalMHz, values.crystalMHz);
        EXPECT_EQ(m.values.rawN, values.rawN);
    }
    // Just above 2.05 MHz the scaling fits.
    Model m = started();
    m.panel.inductor = true;
    EXPECT_FALSE(calc(m, "400", "2.05", "2.05").refused);
    // 8388608 / 2050 = 4092.0, three below the top of the 12-bit field.
    EXPECT_EQ(m.fields.value(F::R11AfcScaling), 4092u);
}

// Besides plain text and negative numbers, two rows test the single precision limits: 1e40 is too
// large for it, and 1e-46 becomes zero, which is as bad for a PFD as an entered 0.
TEST(Kxr8853Synth, BadBoxesAreRefusedWithTheirMessage) {
    const struct {
        SynthEntries entries;
        const char* message;
        SynthBox box;
    } rows[] = {
        {{"abc", "11.0592", "11.0592"}, "Invalid entry in RF Frequency.", SynthBox::Rf},
        {{"", "11.0592", "11.0592"}, "Invalid entry in RF Frequency.", SynthBox::Rf},
        {{"-868", "11.0592", "11.0592"}, "Invalid entry in RF Frequency.", SynthBox::Rf},
        {{"1e40", "11.0592", "11.0592"}, "Invalid entry in RF Frequency.", SynthBox::Rf},
        {{"868.3", "0", "11.0592"}, "Invalid entry in PFD Comparison Frequency. (Fmax = 40MHz)", SynthBox::Pfd},
        {{"868.3", "x", "11.0592"}, "Invalid entry in PFD Comparison Frequency. (Fmax = 40MHz)", SynthBox::Pfd},
        {{"868.3", "11.0592", "-1"}, "Invalid entry in Crystal Frequency.", SynthBox::Crystal},
        {{"868.3", "1e-46", "11.0592"}, "Invalid entry in PFD Comparison Frequency. (Fmax = 40MHz)", SynthBox::Pfd},
    };
    for (const auto& row : rows) {
        Model m = started();
        const auto before = snapshot(m);
        const SynthResult r = calculateSynth(m, row.entries);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].text, row.message);
        EXPECT_TRUE(r.messages[0].beep);
        // The result names the box at fault, so the caller knows which entry to clear.
        EXPECT_EQ(r.clearBox, row.box);
        EXPECT_EQ(snapshot(m), before);
    }
}

// 300 / 11.0592 = 27.1 gives N 27, below the minimum of 31 but well within the field, so it is a
// warning and not a refusal.
TEST(Kxr8853Synth, MinimumNWarnsAndStillStores) {
    Model m = started();
    m.panel.inductor = true;
    const SynthResult r = calc(m, "300", "11.0592", "11.0592");
    EXPECT_EQ(texts(r.messages),
              std::vector<std::string>{"Minimum N divide is 31. Please lower the PFD frequency by increasing the "
                                       "R-divide or changing the XTAL frequency "});
    EXPECT_EQ(m.fields.value(F::R0N), 27u);
}

// Loading only fills the boxes and must not disturb the raw numbers. The return is told apart by
// two markers planted in the fields: the deviation and R9.
TEST(Kxr8853Synth, LoadLeavesRawNumbersAndReturnRunsTheDeviationOnlyInFsk) {
    Model m = started();
    const auto n = m.values.rawN;
    const auto frac = m.values.rawFrac;
    const SynthLoad l = synthOnLoad(m);
    EXPECT_EQ(m.values.rawN, n);
    EXPECT_EQ(m.values.rawFrac, frac);
    EXPECT_EQ(l.heading, "RF Output Frequency (MHz)");
    EXPECT_EQ(l.boxes.rf, "868.300100");  // the channel N and FRAC give
    EXPECT_EQ(l.boxes.pfd, "11.059200");
    EXPECT_FALSE(l.toggleEnabled);

    m.fields.set(F::R0Rx, 1);
    EXPECT_EQ(synthOnLoad(m).heading, "Receiver LO Frequency (MHz)");

    // Not FSK: the deviation is not run and nothing is assembled.
    m.fields.set(F::R2Modulation, kAsk);
    m.fields.set(F::R2Deviation, 5);
    // Changed without assembling, so the R9 caption stays old until an assembly runs and thereby
    // shows whether one did.
    m.fields.set(F::R9AgcLow, 3);
    const std::string r9 = m.display.captions[9].text;
    synthReturn(m);
    EXPECT_EQ(m.fields.value(F::R2Deviation), 5u);
    EXPECT_EQ(m.display.captions[9].text, r9);

    m.fields.set(F::R2Modulation, kFsk);
    // In FSK the planted 5 is replaced by 30, the code for the 20 kHz still in the deviation box,
    // and the assembly brings the R9 caption up to date.
    synthReturn(m);
    EXPECT_EQ(m.fields.value(F::R2Deviation), 30u);
    EXPECT_NE(m.display.captions[9].text, r9);
}

// The start-up 868.3 MHz lies above the external range, so ticking draws the range message and N
// and FRAC stay. The inductor bit and the VCO bias change all the same, since they do not depend
// on the calculation's success.
TEST(Kxr8853Synth, TickingTheInductorRecalculatesAtOnce) {
    Model m = started();
    const auto n = m.fields.value(F::R0N);
    const auto frac = m.fields.value(F::R0Frac);
    const Messages msgs = inductorClick(m, true);
    EXPECT_EQ(texts(msgs), std::vector<std::string>{kExternalRange});
    EXPECT_EQ(m.fields.value(F::R0N), n);
    EXPECT_EQ(m.fields.value(F::R0Frac), frac);
    EXPECT_EQ(m.fields.value(F::R1VcoInductor), 1u);
    EXPECT_EQ(m.fields.value(F::R1VcoBias), 3u);
    // Unticking brings 868.3 MHz back into range, so no message appears and the bias returns to
    // its start-up 10.
    EXPECT_TRUE(inductorClick(m, false).empty());
    EXPECT_EQ(m.fields.value(F::R1VcoBias), 10u);
}

}  // namespace
}  // namespace kxr8853
