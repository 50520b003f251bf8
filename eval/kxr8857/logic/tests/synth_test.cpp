/*
 * Checks calculateSynth, which turns RF, PFD and crystal texts into register fields, shared values
 * and display texts, and stepFrac, which moves the fraction by one. Both write into the fields and
 * values they are handed, so the tests read the returned result and then those two objects to see
 * what was stored. Refusals matter as much as results: they must leave the dividers alone, though
 * a band or divider refusal still lets the crystal's tones and AFC scaling through. In receive the
 * synthesizer runs 0.1 MHz below the channel, and the expected N and fraction values include that
 * offset.
 */
#include <gtest/gtest.h>

#include "kx/conv.h"
#include "kxr8857/kxr8857_layout.h"
#include "kxr8857/synth.h"
#include "snapshot.h"

namespace kxr8857 {
namespace {

// Calculate and the F step both give this text when the RF entry is outside the internal
// inductor's bands. It is compared character for character.
const char* const kInternalBand =
    "Frequency outside of VCO Range for Internal VCO inductor! Please consult the KXR8857 datasheet for "
    "achievable frequency ranges";
// The trailing space belongs to the text, because the comparison is exact.
const char* const kIntegerMultiple = "Crystal frequency should be an integer multiple of PFD ";
const char* const kLock = "PFD frequency too low to acheive lock (Nmax = 256) !";

class Synth : public ::testing::Test {
protected:
    // Pins the decimal point, so that entries such as "19.68" and expected texts such as
    // "869.499795 MHz" do not depend on the machine's settings.
    void SetUp() override { kx::SetDecimalSeparator('.'); }
    void TearDown() override { kx::SetDecimalSeparator(0); }
    // Works on the fixture's own fields and values, so a second call in the same test starts from
    // what the first one stored. Tests that need a clean start for each row build their own pair
    // instead.
    SynthResult calc(const char* rf, const char* pfd = "19.68", const char* crystal = "19.68") {
        return calculateSynth(SynthEntries{rf, pfd, crystal}, fields, values);
    }
    // Starts at the layout's own values, among them N 44, fraction 5795 and R 0. Later tests use
    // these numbers to show that nothing was written.
    Kxr8857Fields fields{kxr8857Layout()};
    SharedValues values;
};

// Reduces the messages to their texts in order, so that one comparison also catches an extra,
// missing or reordered message.
std::vector<std::string> texts(const kxeval::Messages& m) {
    std::vector<std::string> out;
    for (const auto& x : m) out.push_back(x.text);
    return out;
}

TEST_F(Synth, WorkedExamples) {
    struct Case {
        const char* rf;
        bool rx;
        int n;
        int frac;
        bool div2;
        const char* actual;
        const char* rxLo;
        const char* fstep;
        const char* mainRf;
    };
    // First row: 869.5 - 0.1 = 869.4, and 869.4 / 19.68 = 44.17683, so N is 44 and the fraction
    // 0.17683 x 32768 = 5794.3, rounded to 5794. Transmit drops the offset and gets 5960.8,
    // rounded to 5961. The 433.92 row doubles 433.82 to 867.64 before dividing, which also halves
    // the step from 600.59 to 300.29 Hz.
    const Case cases[] = {
        {"869.5", true, 44, 5794, false, "869.499795 MHz", "869.399795 MHz", "Fstep = 600.59 Hz", "869.500000MHz"},
        {"869.5", false, 44, 5961, false, "869.500093 MHz", "869.500093 MHz", "Fstep = 600.59 Hz", "869.500000MHz"},
        {"433.92", true, 44, 2864, true, "433.920039 MHz", "433.820039 MHz", "Fstep = 300.29 Hz", "433.920000MHz"},
    };
    for (const auto& c : cases) {
        Kxr8857Fields f(kxr8857Layout());
        SharedValues v;
        ASSERT_TRUE(f.set(F::R0Rx, c.rx ? 1 : 0));
        const auto r = calculateSynth(SynthEntries{c.rf, "19.68", "19.68"}, f, v);
        SCOPED_TRACE(c.rf);
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(r.messages.empty()) << r.messages.front().text;
        EXPECT_TRUE(r.dividersStored);
        EXPECT_EQ(f.value(F::R1R), 1u);
        EXPECT_EQ(f.value(F::R0N), static_cast<std::uint32_t>(c.n));
        EXPECT_EQ(f.value(F::R0Frac), static_cast<std::uint32_t>(c.frac));
        EXPECT_EQ(f.value(F::R1RfDivideBy2), c.div2 ? 1u : 0u);
        // Comparing with a filled optional demands that the toggle was set: an unset one differs
        // from false.
        EXPECT_EQ(r.display.divideBy2Toggle, std::optional<bool>(c.div2));
        EXPECT_EQ(r.display.noteVisible, std::optional<bool>(c.div2));
        EXPECT_EQ(r.display.actualChannel, c.actual);
        EXPECT_EQ(r.display.rxLo, c.rxLo);
        EXPECT_EQ(r.display.fstep, c.fstep);
        EXPECT_EQ(r.display.lblN, std::to_string(c.n));
        EXPECT_EQ(r.display.lblF, std::to_string(c.frac));
        EXPECT_EQ(r.display.lblR, "1");
        EXPECT_FALSE(r.display.synthesizer.has_value());  // internal inductor
        EXPECT_EQ(v.rawN, c.n);
        EXPECT_EQ(v.rawFrac, c.frac);
        EXPECT_EQ(r.display.mainPfd, "19.68000MHz");
        EXPECT_EQ(r.display.mainCrystal, "19.68000MHz");
        EXPECT_EQ(r.display.mainRf, c.mainRf);
        EXPECT_DOUBLE_EQ(v.rfMHz, std::stod(c.rf));
        // Calibration tones and AFC scaling from the 19.68 MHz crystal.
        EXPECT_EQ(f.value(F::R6UpperTone), 75u);
        EXPECT_EQ(f.value(F::R6LowerTone), 150u);
        EXPECT_EQ(f.value(F::R10AfcScaling), 426u);
    }
}

TEST_F(Synth, BandEdgesAreOutsideAndLeaveTheDividers) {
    // The first four are the exact edges of the direct and the divided-by-two band, so the limits
    // themselves are excluded. 600 lies between the bands and 100 below both.
    for (const char* rf : {"840", "960", "420", "480", "600", "100"}) {
        Kxr8857Fields f(kxr8857Layout());
        SharedValues v;
        // A marker that no 19.68 MHz crystal produces: finding 75 afterwards proves that the tones
        // were written although the band was refused.
        ASSERT_TRUE(f.set(F::R6UpperTone, 1));
        const auto r = calculateSynth(SynthEntries{rf, "19.68", "19.68"}, f, v);
        ASSERT_EQ(texts(r.messages), std::vector<std::string>{kInternalBand}) << rf;
        EXPECT_EQ(r.messages[0].icon, kxeval::MessageIcon::Stop);
        EXPECT_EQ(r.messages[0].caption, "Warning");
        EXPECT_FALSE(r.dividersStored);
        EXPECT_FALSE(r.refused);  // tones, AFC and assembly still follow
        // Still the layout's fraction. A stored 869.5 MHz receive channel would have left 5794, so
        // the two cannot be confused.
        EXPECT_EQ(f.value(F::R0Frac), 5795u);
        EXPECT_EQ(v.rfMHz, 869.5);
        EXPECT_EQ(f.value(F::R6UpperTone), 75u);
        EXPECT_FALSE(r.display.actualChannel.has_value());
    }
}

TEST_F(Synth, ReferenceDivideAndIntegerMultiple) {
    auto r = calc("869.5", "5");
    ASSERT_EQ(texts(r.messages), std::vector<std::string>{kIntegerMultiple});
    EXPECT_EQ(r.messages[0].icon, kxeval::MessageIcon::Exclamation);
    EXPECT_FALSE(r.messages[0].caption.has_value());
    // 19.68 / 5 = 3.936 is rounded to R 4, and the PFD is then worked back from it: 19.68 / 4 =
    // 4.92. The message only warns, and the result is stored.
    EXPECT_EQ(fields.value(F::R1R), 4u);
    EXPECT_EQ(r.display.pfdBox, "4.92000");
    EXPECT_DOUBLE_EQ(values.pfdMHz, 4.92);

    // 19.68 / 6.56 is exactly 3, so there is no message this time.
    r = calc("869.5", "6.56");
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(fields.value(F::R1R), 3u);
    EXPECT_EQ(values.rawR, 3);
}

// The PFD text takes the crystal's place, which makes R 19.68 / 19.68 = 1. This is a warning and
// the calculation goes on.
TEST_F(Synth, CrystalOutsideItsRangeBecomesThePfd) {
    for (const char* crystal : {"45", "10"}) {
        const auto r = calc("869.5", "19.68", crystal);
        ASSERT_FALSE(r.messages.empty());
        EXPECT_EQ(r.messages[0].text, "Invalid Crystal Frequency");
        EXPECT_EQ(r.messages[0].kind, kxeval::MessageKind::Warning);
        EXPECT_EQ(r.display.crystalBox, "19.68000");
        EXPECT_EQ(fields.value(F::R1R), 1u);
    }
}

TEST_F(Synth, EntriesThatAreNotPositiveNumbersAreRefused) {
    struct Case {
        SynthEntries e;
        const char* text;
        // The box the result asks to have cleared. A bad RF entry names none, while a bad PFD or
        // crystal names its own.
        SynthBox clear;
    };
    // Each row spoils one entry and keeps the other two valid, so the message can only come from
    // that one. 1e40 is a well-formed number, but larger than a float can hold.
    const Case cases[] = {
        {{"abc", "19.68", "19.68"}, "Invalid entry in RF Frequency.", SynthBox::None},
        {{"0", "19.68", "19.68"}, "Invalid entry in RF Frequency.", SynthBox::None},
        {{"-869.5", "19.68", "19.68"}, "Invalid entry in RF Frequency.", SynthBox::None},
        {{"1e40", "19.68", "19.68"}, "Invalid entry in RF Frequency.", SynthBox::None},
        {{"869.5", "", "19.68"}, "Invalid entry in PFD Comparison Frequency. (Fmax = 40MHz)", SynthBox::Pfd},
        {{"869.5", "0", "19.68"}, "Invalid entry in PFD Comparison Frequency. (Fmax = 40MHz)", SynthBox::Pfd},
        {{"869.5", "-1", "19.68"}, "Invalid entry in PFD Comparison Frequency. (Fmax = 40MHz)", SynthBox::Pfd},
        {{"869.5", "19.68", "x"}, "Invalid entry in Crystal Frequency.", SynthBox::Crystal},
        {{"869.5", "19.68", "0"}, "Invalid entry in Crystal Frequency.", SynthBox::Crystal},
    };
    for (const auto& c : cases) {
        Kxr8857Fields f(kxr8857Layout());
        SharedValues v;
        ASSERT_TRUE(f.set(F::R6UpperTone, 1));
        const auto r = calculateSynth(c.e, f, v);
        SCOPED_TRACE(c.e.rf + "/" + c.e.pfd + "/" + c.e.crystal);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].text, c.text);
        EXPECT_EQ(r.messages[0].kind, kxeval::MessageKind::Refusal);
        EXPECT_TRUE(r.messages[0].beep);
        // Here refused is true because an entry itself was unusable. Nothing follows then, not
        // even the tones, unlike a refusal of the band or of a divider.
        EXPECT_TRUE(r.refused);
        EXPECT_EQ(r.clearBox, c.clear);
        EXPECT_EQ(f.value(F::R6UpperTone), 1u);  // nothing changed
        EXPECT_EQ(f.value(F::R0Frac), 5795u);
    }
}

TEST_F(Synth, DividersThatDoNotFitAreRefused) {
    // N 265 at PFD 3.28: the field holds 0-255.
    auto r = calc("869.5", "3.28");
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, kxeval::MessageKind::Refusal);
    EXPECT_NE(r.messages[0].text.find("265"), std::string::npos);
    EXPECT_FALSE(r.dividersStored);
    EXPECT_EQ(fields.value(F::R0N), 44u);
    EXPECT_EQ(fields.value(F::R6UpperTone), 75u);

    // A low PFD warns, then its N is refused.
    r = calc("869.5", "2.3", "2.3");
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[0].text, kLock);
    EXPECT_EQ(r.messages[0].kind, kxeval::MessageKind::Warning);
    EXPECT_EQ(r.messages[1].kind, kxeval::MessageKind::Refusal);

    // R 20 does not fit three bits.
    r = calc("869.5", "0.984");
    EXPECT_EQ(r.messages.front().text, kLock);
    EXPECT_NE(r.messages.back().text.find("R1 R field"), std::string::npos);
    EXPECT_FALSE(r.dividersStored);
    // Still the layout's 0, since none of the three calculations was allowed to store its
    // dividers.
    EXPECT_EQ(fields.value(F::R1R), 0u);
}

TEST_F(Synth, FracThatRoundsToAWholeStepBecomesTheNextN) {
    // Transmit, so that no 0.1 MHz is taken off: 885.5999 / 19.68 leaves a fraction of 32767.83
    // steps. That rounds to 32768, one more than the field's top value, and has to carry into N as
    // 45 and 0.
    ASSERT_TRUE(fields.set(F::R0Rx, 0));
    const auto r = calc("885.5999");
    EXPECT_EQ(fields.value(F::R0N), 45u);
    EXPECT_EQ(fields.value(F::R0Frac), 0u);
    EXPECT_EQ(r.display.actualChannel, "885.600000 MHz");
    EXPECT_EQ(r.display.lblF, "0");
}

TEST_F(Synth, ARefusedCalculationChangesNothing) {
    // Each entry is refused in one part: the band, a divider, a calibration
    // tone or the AFC scaling. Nothing the calculation worked out may stay:
    // no raw R that R1 does not hold, no tones from two crystals.
    struct Case {
        const char* rf;
        const char* pfd;
        const char* crystal;
        bool external;
        const char* refusal;  // part of the last message
    };
    // The first three rows keep the 19.68 MHz crystal, so the tones and scaling they may write
    // equal those already held. The others change the crystal in use, and there a tone or scaling
    // that does not fit must hold back the dividers too. The lower tone grows with the crystal:
    // 150 x 36 / 19.68 is about 274.
    const Case cases[] = {
        {"600", "6.56", "19.68", false, kInternalBand},     // R would be 3
        {"869.5", "3.28", "19.68", false, "265"},          // N 265, R would be 6
        {"100", "6.56", "19.68", true, "Cannot acheive"},  // R would be 3
        {"869.5", "12", "36", false, "R6 lower tone divide field"},     // 274
        {"869.5", "45", "19.68", false, "R6 lower tone divide field"},  // the PFD becomes the crystal: 342
        {"869.5", "45", "45", false, "R6 lower tone divide field"},
        {"200", "1.9", "1.9", true, "R10 AFC scaling field"},  // 4415
    };
    for (const auto& c : cases) {
        Kxr8857Fields f(kxr8857Layout());
        SharedValues v;
        ASSERT_TRUE(f.set(F::R1ExternalInductor, c.external ? 1 : 0));
        // A successful calculation first, so that the snapshot holds real results. The channel
        // depends on the inductor, because 300 MHz is outside the internal bands and 869.5 MHz is
        // beyond the external range.
        ASSERT_TRUE(calculateSynth(SynthEntries{c.external ? "300" : "869.5", "19.68", "19.68"}, f, v).dividersStored);
        const auto before = test::snapshot(f, v);
        SCOPED_TRACE(std::string(c.rf) + " / " + c.pfd + " / " + c.crystal);
        const auto r = calculateSynth(SynthEntries{c.rf, c.pfd, c.crystal}, f, v);
        ASSERT_FALSE(r.messages.empty());
        EXPECT_EQ(r.messages.back().kind, kxeval::MessageKind::Refusal);
        EXPECT_NE(r.messages.back().text.find(c.refusal), std::string::npos) << r.messages.back().text;
        EXPECT_FALSE(r.dividersStored);
        EXPECT_FALSE(r.refused);  // the boxes themselves were numbers
        // No display text may be set either, or the window would show dividers that the registers
        // do not hold. This includes the crystal box, although the 45 MHz crystal is one that
        // Calculate replaces.
        EXPECT_FALSE(r.display.lblR || r.display.lblN || r.display.lblF || r.display.actualChannel ||
                     r.display.mainCrystal || r.display.crystalBox || r.display.divideBy2Toggle);
        EXPECT_EQ(test::snapshot(f, v), before);
    }
}

TEST_F(Synth, ExternalInductor) {
    ASSERT_TRUE(fields.set(F::R1ExternalInductor, 1));
    ASSERT_TRUE(fields.set(F::R1RfDivideBy2, 1));
    // Set to 1 so that 426 after the refused 330 MHz shows the AFC scaling was still written.
    ASSERT_TRUE(fields.set(F::R10AfcScaling, 1));
    auto r = calc("330");
    EXPECT_EQ(texts(r.messages),
              std::vector<std::string>{"Cannot acheive specified RF Channel Frequency. Refer to KXR8857 datasheet "
                                       "for RF Frequency limits"});
    EXPECT_FALSE(r.dividersStored);
    EXPECT_EQ(fields.value(F::R0N), 44u);
    EXPECT_EQ(fields.value(F::R10AfcScaling), 426u);

    r = calc("300");
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(fields.value(F::R0N), 30u);  // 2 x 299.9 / 19.68
    EXPECT_EQ(fields.value(F::R1RfDivideBy2), 1u);
    EXPECT_FALSE(r.display.divideBy2Toggle.has_value());  // the toggle decides here
    ASSERT_TRUE(r.display.synthesizer.has_value());

    // With the divide off, 199.9 / 19.68 = 10.16 gives N 10. Being below 23 only warns, and the
    // dividers are stored all the same.
    ASSERT_TRUE(fields.set(F::R1RfDivideBy2, 0));
    r = calc("200");
    EXPECT_EQ(texts(r.messages), std::vector<std::string>{"Minimum N divide is 23. Please lower the PFD frequency by "
                                                          "increasing the R-divide or changing the XTAL frequency "});
    EXPECT_TRUE(r.dividersStored);
    EXPECT_EQ(fields.value(F::R0N), 10u);

    // Calculate's own range is narrower; the VCO range shows after an F step.
    r = calc("660");
    EXPECT_EQ(texts(r.messages).back(),
              "Cannot acheive specified RF Channel Frequency. Refer to KXR8857 datasheet for RF Frequency limits");
    for (const char* rf : {"70", "660"}) {
        // The labels N 10 and F 1 alone would give a channel near 196.9 MHz, so it is the RF entry
        // that is tested against the range.
        r = stepFrac(true, FracStepEntries{{rf, "19.68", "19.68"}, "10", "1"}, fields, values);
        EXPECT_EQ(texts(r.messages), std::vector<std::string>{"Frequency outside of VCO Range for External VCO Inductor!"})
            << rf;
    }
}

// N is the whole part of the quotient and is not rounded: 22.86 gives 22 and warns, though it is
// nearer to 23.
TEST_F(Synth, MinimumNWarningIsForNBelow23Only) {
    // The external inductor allows channels down to N 10 at 19.68 MHz; in
    // receive the synthesizer runs 0.1 MHz below the channel.
    ASSERT_TRUE(fields.set(F::R1ExternalInductor, 1));
    const struct {
        const char* rf;
        std::uint32_t n;
        bool warned;
    } cases[] = {
        {"450", 22, true},    // 449.9 / 19.68 = 22.86
        {"460", 23, false},   // 459.9 / 19.68 = 23.37
        {"472.5", 24, false}, // 472.4 / 19.68 = 24.00
    };
    for (const auto& c : cases) {
        const auto r = calc(c.rf);
        SCOPED_TRACE(c.rf);
        EXPECT_TRUE(r.dividersStored);
        EXPECT_EQ(fields.value(F::R0N), c.n);
        EXPECT_EQ(texts(r.messages).size(), c.warned ? 1u : 0u);
        if (c.warned) {
            // rfind with position 0 can match only at the start, so this tests the beginning of
            // the text.
            EXPECT_EQ(texts(r.messages).front().rfind("Minimum N divide is 23.", 0), 0u);
        }
    }
}

TEST_F(Synth, FracSteps) {
    calc("869.5");
    struct Case {
        bool up;
        const char* n;
        const char* f;
        int newN;
        int newF;
    };
    // The step starts from the N and F texts passed in and not from the registers, so the rows do
    // not build on each other. The first two cross a whole step: 32767 + 1 carries to N 45, F 0,
    // and 0 - 1 borrows to N 43, F 32767.
    const Case cases[] = {
        {true, "44", "32767", 45, 0},
        {false, "44", "0", 43, 32767},
        {true, "44", "5794", 44, 5795},
        {false, "44", "5794", 44, 5793},
    };
    for (const auto& c : cases) {
        const auto r = stepFrac(c.up, FracStepEntries{{"869.500000", "19.68000", "19.68000"}, c.n, c.f}, fields, values);
        SCOPED_TRACE(std::string(c.n) + "/" + c.f);
        EXPECT_TRUE(r.messages.empty());
        EXPECT_EQ(fields.value(F::R0N), static_cast<std::uint32_t>(c.newN));
        EXPECT_EQ(fields.value(F::R0Frac), static_cast<std::uint32_t>(c.newF));
        EXPECT_EQ(r.display.lblN, std::to_string(c.newN));
        EXPECT_EQ(r.display.lblF, std::to_string(c.newF));
        EXPECT_FALSE(r.display.fstep.has_value());
        // The RF box follows the stepped channel (Rx: 0.1 MHz above the synthesizer).
        const double s = (c.newF / 32768.0 + c.newN) * 19.68;
        // For N 44, F 5795: (5795 / 32768 + 44) x 19.68 = 869.400396, so the box shows 869.500396.
        EXPECT_EQ(r.display.rfBox, kx::Format(s + 0.1, "#0.000000"));
        EXPECT_NEAR(values.rfMHz, s + 0.1, 1e-6);
    }
}

TEST_F(Synth, FracStepsThatCannotRun) {
    // Before the first Calculate the labels are empty: nothing happens.
    auto r = stepFrac(true, FracStepEntries{{"869.5", "19.68", "19.68"}, "", ""}, fields, values);
    EXPECT_TRUE(r.refused);
    EXPECT_TRUE(r.messages.empty());
    // N 255 has no N + 1 in its field.
    r = stepFrac(true, FracStepEntries{{"869.5", "19.68", "19.68"}, "255", "32767"}, fields, values);
    EXPECT_TRUE(r.refused);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, kxeval::MessageKind::Refusal);
    EXPECT_EQ(fields.value(F::R0N), 44u);
    // A box edited into something that is not a number is refused, not read.
    r = stepFrac(true, FracStepEntries{{"869.5", "abc", "19.68"}, "44", "1"}, fields, values);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(fields.value(F::R0Frac), 5795u);
    // Outside the band nothing of the step stays: labels, raw values and fields are as before.
    const auto before = test::snapshot(fields, values);
    // N 44 with F 2 would lie inside the band, but the RF entry of 600 does not, and that alone
    // stops the step.
    r = stepFrac(true, FracStepEntries{{"600", "19.68", "19.68"}, "44", "1"}, fields, values);
    EXPECT_EQ(texts(r.messages), std::vector<std::string>{kInternalBand});
    EXPECT_FALSE(r.display.lblN || r.display.lblF);
    EXPECT_EQ(test::snapshot(fields, values), before);
}

TEST_F(Synth, BoxesOnLoadAndFrontPanelLabels) {
    values.crystalMHz = 4.000035f;  // its binary value lies below the decimal the user sees
    const auto b = synthBoxesOnLoad(values);
    EXPECT_EQ(b.rf, "869.500000");
    EXPECT_EQ(b.pfd, "19.680000");
    EXPECT_EQ(b.crystal, "4.000035");
    const auto l = showFrequencies(values);
    EXPECT_EQ(l.rf, "869.50000MHz");
    EXPECT_EQ(l.pfd, "19.68000MHz");
    // Five decimals here, six in the boxes. The rounding has to start from the decimal 4.000035,
    // which goes up to 4.00004; the binary value just below it would give 4.00003.
    EXPECT_EQ(l.crystal, "4.00004MHz");
}

}  // namespace
}  // namespace kxr8857
