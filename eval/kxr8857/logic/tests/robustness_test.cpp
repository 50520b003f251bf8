// Whatever the boxes hold, the calculations answer with values and messages:
// no exception escapes and every stored field stays inside its bits.
#include <gtest/gtest.h>

#include "kx/conv.h"
#include "kxr8857/datarate.h"
#include "kxr8857/kxr8857_layout.h"
#include "kxr8857/synth.h"
#include "kxr8857/testing/snapshot.h"

namespace kxr8857 {
namespace {

// Runs awkward texts and extreme numbers through the synthesizer, fraction step and deviation
// calculations, and checks that nothing throws and that the fields still fit their bits. The texts
// are combined in all three synthesizer boxes, and include half-typed numbers, values near the
// ends of the float range and 1e39 beyond it. Each combination starts from a copy or a new state,
// so failures do not depend on earlier ones. After a refusal the state must equal the snapshot
// taken before.
const char* const kTexts[] = {"",     "-",     ".",    "0",     "-1",   "1e-45", "1e-30", "0.001", "2.3",
                              "19.68", "40",   "1000", "1e30",  "3.4e38", "1e39", "abc", "&H10", "869.5"};

void expectFieldsInside(const Kxr8857Fields& f) {
    const auto& specs = f.layout().fields;
    // An ASSERT in a helper leaves only the helper, so the calling loop goes on unless it looks
    // for failures itself.
    for (std::size_t i = 0; i < specs.size(); ++i) ASSERT_LE(f.value(i), specs[i].maxValue()) << specs[i].name;
}

// The raw dividers are what R0 and R1 hold, and the calibration tones and AFC
// scaling are those of the crystal frequency in force.
void expectOneCalculation(const Kxr8857Fields& f, const SharedValues& v, bool tones) {
    EXPECT_EQ(f.value(F::R1R), static_cast<std::uint32_t>(v.rawR));
    EXPECT_EQ(f.value(F::R0N), static_cast<std::uint32_t>(v.rawN));
    EXPECT_EQ(f.value(F::R0Frac), static_cast<std::uint32_t>(v.rawFrac));
    if (!tones) return;
    // The reference is worked out again from the stored crystal value, so tones left over from a
    // previous crystal would be caught.
    const ToneAndAfc t = toneAndAfc(v.crystalMHz);
    EXPECT_EQ(f.value(F::R6UpperTone), t.upperTone);
    EXPECT_EQ(f.value(F::R6LowerTone), t.lowerTone);
    EXPECT_EQ(f.value(F::R10AfcScaling), t.afcScaling);
}

TEST(Robustness, SynthesizerEntries) {
    kx::SetDecimalSeparator('.');
    for (bool external : {false, true}) {
        // Start from a calculated state, as the program does after start-up.
        Kxr8857Fields base(kxr8857Layout());
        SharedValues baseValues;
        ASSERT_TRUE(base.set(F::R1ExternalInductor, external ? 1 : 0));
        // The start frequency has to suit the inductor setting: this step must succeed, or the
        // snapshot would not describe a calculated state.
        ASSERT_TRUE(calculateSynth(SynthEntries{external ? "300" : "869.5", "19.68", "19.68"}, base, baseValues)
                        .dividersStored);
        const auto before = test::snapshot(base, baseValues);
        for (const char* rf : kTexts)
            for (const char* pfd : kTexts)
                for (const char* crystal : kTexts) {
                    // With 18 texts in three boxes there are 5832 combinations for each inductor
                    // setting, all beginning at the same base.
                    Kxr8857Fields f = base;
                    SharedValues v = baseValues;
                    SCOPED_TRACE(std::string(rf) + " / " + pfd + " / " + crystal);
                    SynthResult r;
                    ASSERT_NO_THROW(r = calculateSynth(SynthEntries{rf, pfd, crystal}, f, v));
                    expectOneCalculation(f, v, true);
                    // A refusal must be all or nothing: even one divider stored before the refusal
                    // would make the snapshots differ.
                    if (kxeval::anyRefusal(r.messages)) {
                        EXPECT_EQ(test::snapshot(f, v), before);
                    }
                    // The steps start at the extremes, up from 32767 and down from 0, and the
                    // second works on what the first left behind. Afterwards only the dividers are
                    // compared, not the tones.
                    ASSERT_NO_THROW(stepFrac(true, FracStepEntries{{rf, pfd, crystal}, "44", "32767"}, f, v));
                    ASSERT_NO_THROW(stepFrac(false, FracStepEntries{{rf, pfd, crystal}, "0", "0"}, f, v));
                    expectOneCalculation(f, v, false);
                    expectFieldsInside(f);
                    // One bad rule would otherwise repeat its failure thousands of times. The
                    // separator is put back first, because this return skips the line at the end.
                    if (::testing::Test::HasFailure()) {
                        kx::SetDecimalSeparator(0);
                        return;
                    }
                }
    }
    kx::SetDecimalSeparator(0);
}

TEST(Robustness, DeviationAndDataRateEntries) {
    kx::SetDecimalSeparator('.');
    // The lists cross four comparison frequencies, six crystals, four demodulator settings and 81
    // pairs of texts, 7776 cases in all, with limits such as 75 and 100 followed by a value just
    // above.
    const double pfds[] = {1e-30, 0.5, 19.68, 1e6};
    const float crystals[] = {1e-30f, 0.5f, 2.0f, 19.68f, 40.0f, 1e30f};
    const char* const rates[] = {"", "-1", "0.0001", "0.5", "4", "75", "75.1", "1e-30", "abc"};
    const char* const devs[] = {"", "0", "0.0001", "0.2", "2", "100", "100.1", "-3", "1e-30"};
    for (double pfd : pfds)
        for (float crystal : crystals)
            for (int demod = 0; demod < 4; ++demod)
                for (const char* dev : devs)
                    for (const char* rate : rates) {
                        // New fields and values for each case, so the deviation checked at the end
                        // cannot come from an earlier entry.
                        Kxr8857Fields f(kxr8857Layout());
                        SharedValues v;
                        v.pfdMHz = pfd;
                        v.crystalMHz = crystal;
                        ASSERT_TRUE(f.set(F::R4Demodulator, demod));
                        SCOPED_TRACE(std::to_string(pfd) + " / " + std::to_string(crystal) + " / " + dev + " / " + rate);
                        ASSERT_NO_THROW(deviationChange(ModulationEntries{dev, rate, true, 3}, f, v));
                        expectFieldsInside(f);
                        // Later rates must have a deviation to work with.
                        ASSERT_GT(v.actualDeviationKHz, 0.0f);
                    }
    kx::SetDecimalSeparator(0);
}

}  // namespace
}  // namespace kxr8857
