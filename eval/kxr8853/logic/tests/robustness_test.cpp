// Extreme and garbage entries through every entry point: nothing escapes,
// every field stays in its bits and the frequencies stay usable.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "kxeval/testing/recording_board.h"
#include "kxr8853/dialogs.h"
#include "kxr8853/modulation.h"
#include "kxr8853/synth.h"
#include "support.h"

namespace kxr8853 {
namespace {

// Built once, on the first call. Many entries sit in pairs around an edge, such as 1023 and 1024
// or 201 and 202. Others strain the number parsing: 1e309 exceeds a double, and 1e-46 is above
// zero as a double but becomes zero in single precision.
const std::vector<std::string>& garbage() {
    static const std::vector<std::string> texts{
        "", " ", "-", ".", "+", "e", "abc", "0", "-0", "0.0", "1", "-1", "5", "127.5", "1e308", "-1e308",
        "1e-308", "1e-40", "1e-46", "1e309", "NaN", "inf", "-inf", "99999999999999999999", "0x10", "&HFFFF", "&H", "1,5",
        "  5  ", "\x01", "\xD9\xA3", "2147483648", "-2147483649", "4294967296", "32768", "-32769",
        "1.5e10", "0.000001", "433.92", "868.3", "11.0592", "40", "40.1", std::string(1000, '9'),
        "0x123456", "0xFFFFFF", "0x1000000", "0x", "0xZZ", "600", "601", "1023", "1024", "4095", "4096",
        "63", "64", "80", "81", "201", "202", "0.4", "0.6", "500", "501", "2.35", "2.34"};
    return texts;
}

// The small numbers cover valid list indices and their neighbours; INT_MIN and INT_MAX expose
// arithmetic or narrowing done before a range check.
const std::vector<int>& numbers() {
    static const std::vector<int> values{INT_MIN, -65536, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 63, 64, 255, 256, INT_MAX};
    return values;
}

// Every captioned word is the sum of its fields, each inside its bits.
void expectSound(Model& m, const std::string& where) {
    // The ASSERT macros return from this helper only, so after a failure the calling test still
    // goes on to its next input.
    const auto& layout = m.fields.layout();
    for (std::size_t i = 0; i < m.fields.size(); ++i)
        ASSERT_LE(m.fields.value(i), layout.fields[i].maxValue()) << where << " " << layout.fields[i].name;
    // Captions show the fields as of the last assembly, so they are rebuilt before being compared.
    // This is why the model is taken by non-const reference, and it also leaves the selector at
    // zero.
    assembleRegisters(m);
    for (int reg : kAssemblyOrder) {
        // The low four bits of a word carry the register number, so the sum starts there. It is 64
        // bits wide so that a field running past bit 31 shows up instead of wrapping.
        std::uint64_t sum = static_cast<std::uint64_t>(reg);
        for (std::size_t i = 0; i < m.fields.size(); ++i)
            if (layout.fields[i].reg == reg) sum += m.fields.shifted(i);
        ASSERT_LE(sum, 0xFFFFFFFFu) << where;
        // Adding rather than combining with OR makes overlapping fields visible, since two set
        // bits in one place would carry into the next.
        ASSERT_EQ(kxeval::captionWord(m.display.captions[static_cast<std::size_t>(reg)].text), sum)
            << where << " R" << reg;
    }
    // Zero is rejected for the crystal, PFD and demodulator clock, whereas the actual deviation
    // below only has to be finite.
    ASSERT_TRUE(std::isfinite(m.values.crystalMHz) && m.values.crystalMHz > 0) << where;
    ASSERT_TRUE(std::isfinite(m.values.pfdMHz) && m.values.pfdMHz > 0) << where;
    ASSERT_TRUE(std::isfinite(m.values.demodClockMHz) && m.values.demodClockMHz > 0) << where;
    ASSERT_TRUE(std::isfinite(m.values.actualDeviationKHz)) << where;
}

// The model is shared by all texts on purpose of accumulation: each entry meets whatever state the
// earlier ones left, not a fresh start-up.
TEST(Kxr8853Robustness, GarbageThroughEveryTextEntry) {
    Model m = test::started();
    kxeval::testing::RecordingBoard board(true);
    for (const std::string& t : garbage()) {
        const std::string at = "'" + t + "'";
        // Each box gets the text while the other two hold good numbers, so that a refusal of one
        // box cannot hide the handling of another. Only then do all three get it.
        EXPECT_NO_THROW({
            calculateSynth(m, SynthEntries{t, "11.0592", "11.0592"});
            calculateSynth(m, SynthEntries{"433.92", t, "11.0592"});
            calculateSynth(m, SynthEntries{"868.3", "11.0592", t});
            calculateSynth(m, SynthEntries{t, t, t});
        }) << at;
        expectSound(m, "synth " + at);
        // Both ticks are set directly on the panel, so the two VCO ranges are tried with the text
        // as RF and R = 10 / 5 = 2.
        for (bool ticked : {true, false}) {
            m.panel.inductor = ticked;
            m.panel.divideBy2Toggle = ticked;
            EXPECT_NO_THROW(calculateSynth(m, SynthEntries{t, "5", "10"})) << at;
        }
        // Cleared before the check and the next text, since the calculation can set the
        // divide-by-2 toggle itself.
        m.panel.inductor = false;
        m.panel.divideBy2Toggle = false;
        expectSound(m, "synth inductor " + at);

        m.panel.dataRate = t;
        EXPECT_NO_THROW(dataRateChange(m)) << at;
        m.panel.deviation = t;
        EXPECT_NO_THROW(deviationChange(m)) << at;
        expectSound(m, "rate/deviation " + at);

        EXPECT_NO_THROW({
            demodBandwidthChange(m, t);
            discriminatorChange(m, t);
            demodOnLoad(m);
        }) << at;
        expectSound(m, "demod " + at);

        EXPECT_NO_THROW({
            afcScalingChange(m, t);
            agcLowChange(m, t);
            agcHighChange(m, t);
            agcReturn(m, t, t);
            syncPatternChange(m, t);
            syncPatternChange(m, "0x" + t);
            matchingErrorsChange(m, t);
        }) << at;
        expectSound(m, "loops " + at);

        // The counts reach past both ends of the small range on purpose, and the text serves as
        // the last argument in three modulations.
        for (int count : {-1, 0, 3, 4}) {
            for (int scheme : {kGfsk, kGook, kFsk}) {
                m.fields.set(F::R2Modulation, scheme);
                EXPECT_NO_THROW(gaussianCalculate(m, 7, count, t)) << at;
            }
        }
        expectSound(m, "gaussian " + at);
        // Valid entries and FSK are put back because a new crystal in the next round runs the data
        // rate again from the panel.
        m.panel.dataRate = "10";
        m.panel.deviation = "20";
        m.fields.set(F::R2Modulation, kFsk);
    }
}

TEST(Kxr8853Robustness, ExtremeNumbersThroughEveryListSliderAndSelector) {
    Model m = test::started();
    kxeval::testing::RecordingBoard board(true);
    for (int v : numbers()) {
        const std::string at = std::to_string(v);
        // The whole group runs before one soundness check, so a failure names the number and not
        // the handler.
        EXPECT_NO_THROW({
            chooseModulation(m, v, [] { return Messages{}; });
            chooseDemodulator(m, v);
            paSliderChange(m, PaSlider::FskPower, v);
            paSliderChange(m, PaSlider::AskHigh, v);
            paSliderChange(m, PaSlider::AskLow, v);
            lockModeChange(m, v);
            updateClockOut(m, v);
            kpClick(m, v);
            kiClick(m, v);
            agcModeClick(m, v);
            lnaGainClick(m, v);
            filterGainClick(m, v);
            swdModeClick(m, v);
            syncLengthClick(m, v);
            vcoAdjustChange(m, v);
            vcoBiasChange(m, v);
            paBiasChange(m, v);
            mixerLinearityChange(m, v);
            shownDividers(v, v);
            gaussianCalculate(m, v, v, "64");
            afcOnLoad(m);
            agcOnLoad(m);
            swdOnLoad(m);
            biasOnLoad(m);
            clockOutOnLoad(m);
        }) << at;
        expectSound(m, "lists " + at);
    }
    for (std::uint32_t word : {0u, 1u, 127u, 128u, 8216u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        board.readAnswer = word;
        // The kinds run past both ends of the list, and each is chosen before the board is read,
        // so every answer word meets every choice.
        for (int kind = -1; kind <= 7; ++kind) {
            chooseReadbackKind(m, kind);
            EXPECT_NO_THROW(readback(m, board)) << word << " " << kind;
        }
        expectSound(m, "readback " + std::to_string(word));
    }
    // All values the 8-bit selector can hold are tried. The counter is an int because an 8-bit one
    // would wrap after 255 and never end the loop.
    for (int sel = 0; sel <= 255; ++sel) {
        m.selector = static_cast<std::uint8_t>(sel);
        EXPECT_NO_THROW(writeRegister(m, board)) << sel;
    }
    expectSound(m, "selectors");
}

}  // namespace
}  // namespace kxr8853
