// Readback decoding and the kinds list.
#include <gtest/gtest.h>

#include "kxr8857/kxr8857_layout.h"
#include "kxr8857/readback.h"

namespace kxr8857 {
namespace {

// Feeds fixed readback words through decodeReadback and compares the texts it returns, then steps
// chooseReadbackKind through the kinds and checks the two R7 fields it sets. The decoder takes the
// kind, the word, a flag for whether the board answered and this demodulator clock of 19.68 / 3 =
// 6.56 MHz. Without the flag the word is not decoded. Decoding keeps nothing between calls, while
// the field set in the last test carries over from one kind to the next.
const float kDemodClock = 19.68f / 3.0f;

TEST(Readback, RssiWithTheCorrectionAndValueLines) {
    struct Case {
        std::uint32_t word;
        const char *level, *correction, *value;
    };
    // The low seven bits of an RSSI word are the level, the bits above them the gain code that
    // picks the correction. The result is -130 + (level + correction) / 2: 0x0230 = 4 x 128 + 48
    // gives -130 + (48 + 58) / 2 = -77, and 0x0530 = 10 x 128 + 48 with correction 0 gives -106.
    for (const Case& c : {Case{0x0230, "RSSI Level is -77.0 dBm", "Gain Correction factor is is 58.0 ",
                               "Readback Value is is 48.0 "},
                          Case{0x0530, "RSSI Level is -106.0 dBm", "Gain Correction factor is is 0.0 ",
                               "Readback Value is is 48.0 "}}) {
        SCOPED_TRACE(c.word);
        const ReadbackView v = decodeReadback(Rssi, c.word, true, kDemodClock, kxtrx::RssiLines::CorrectionAndValue);
        EXPECT_EQ(v.specific, c.level);
        EXPECT_EQ(v.gainCorrection, c.correction);
        EXPECT_EQ(v.adcValue, c.value);
        EXPECT_EQ(v.storedWord, 48u);
        // The correction and value lines take the place of the three gain labels, so a view never
        // holds both sets here.
        EXPECT_FALSE(v.lnaGain || v.filterGain || v.adcLevel);
    }
    // Another kind leaves both lines as they are.
    const ReadbackView other = decodeReadback(Battery, 63, true, kDemodClock, kxtrx::RssiLines::CorrectionAndValue);
    EXPECT_FALSE(other.gainCorrection || other.adcValue);
}

TEST(Readback, DecodesEachKind) {
    struct Case {
        int type;
        std::uint32_t word;
        const char* raw;
        const char* specific;
        std::uint32_t stored;
    };
    // RSSI and temperature store only the low seven bits: 300 becomes 300 - 256 = 44 and 200
    // becomes 200 - 128 = 72. The raw text is the whole word as a signed number, which is why
    // 0xFFFFFFFF shows as -1.
    const Case cases[] = {
        {Rssi, 300, "300", "RSSI Level is -108.0 dBm", 44},
        {Rssi, 1320, "1320", "RSSI Level is -110.0 dBm", 40},
        {Rssi, 1340, "1340", "RSSI Level is -100.0 dBm", 60},
        {Rssi, 24, "24", "RSSI Level is -75.0 dBm", 24},
        {Battery, 63, "63", "Vdd is 2.986 Volts", 63},
        {Temperature, 200, "200", "Temperature is -74 \u00B0C", 72},
        {Temperature, 61, "61", "Temperature is 29 \u00B0C", 61},
        {ExternalPin, 42, "42", "ADC Value is 0.998 Volts", 42},
        {FrequencyError, 3996, "3996", "IF frequency is -0.002 kHz", 3996},
        {FilterCal, 21, "21", "", 21},
        {Silicon, 8208, "8208", "Silicon Code is 2010h", 8208},
        {Silicon, 0xFFFFFFFF, "-1", "Silicon Code is FFFFFFFFh", 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        const ReadbackView v = decodeReadback(c.type, c.word, true, kDemodClock);
        EXPECT_EQ(v.raw, c.raw) << c.word;
        EXPECT_EQ(v.specific, c.specific) << c.word;
        EXPECT_EQ(v.storedWord, c.stored) << c.word;
        EXPECT_EQ(v.lnaGain.has_value(), c.type == Rssi) << "only RSSI touches the gain labels";
    }
}

TEST(Readback, RssiGainNames) {
    struct Case {
        std::uint32_t word;
        const char* lna;
        const char* filter;
        const char* adc;
    };
    // The gain code is word / 128, two bits for the LNA above two bits for the filter. 1320 / 128
    // is 10, binary 1010, so both are High; code 6, binary 0110, is Medium and High.
    const Case cases[] = {
        {300, "LNA gain = ", "Filter gain = ", "ADC level = 44"},  // code 2: no names, offset 0
        {1320, "LNA gain = High", "Filter gain = High", "ADC level = 40"},
        {0 * 128 + 5, "LNA gain = Low", "Filter gain = Low", "ADC level = 5"},
        {4 * 128, "LNA gain = Medium", "Filter gain = Low", "ADC level = 0"},
        {5 * 128 + 127, "LNA gain = Medium", "Filter gain = Medium", "ADC level = 127"},
        {6 * 128, "LNA gain = Medium", "Filter gain = High", "ADC level = 0"},
    };
    for (const Case& c : cases) {
        const ReadbackView v = decodeReadback(Rssi, c.word, true, kDemodClock);
        EXPECT_EQ(v.lnaGain, c.lna);
        EXPECT_EQ(v.filterGain, c.filter);
        EXPECT_EQ(v.adcLevel, c.adc);
    }
    // The level bits are 0 and no correction applies, which leaves the bare -130.
    EXPECT_DOUBLE_EQ(decodeRssi(0xFFFFFF80u).levelDbm, -130.0) << "a negative word has no gain code";
}

TEST(Readback, AnswerThatNeverReachedTheBoardShowsNoValue) {
    for (int type = 0; type < kReadbackKinds; ++type) {
        // NvrMacDll's answer with no link is the request itself.
        const ReadbackView v = decodeReadback(type, 0x14, false, kDemodClock);
        EXPECT_EQ(v.raw, "");
        // The fixed text must appear for all kinds, because decoding 0x14 would show a plausible
        // but false reading.
        EXPECT_EQ(v.specific, kReadbackNotReached);
        EXPECT_FALSE(v.lnaGain || v.filterGain || v.adcLevel);
    }
}

TEST(Readback, KindsSetModeAndSelect) {
    Kxr8857Fields f{kxr8857Layout()};
    const int expected[kReadbackKinds][2] = {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {0, 0}, {2, 0}, {3, 0}};
    for (int i = 0; i < kReadbackKinds; ++i) {
        ASSERT_TRUE(chooseReadbackKind(i, f));
        EXPECT_EQ(f.value(F::R7ReadbackMode), std::uint32_t(expected[i][0])) << i;
        EXPECT_EQ(f.value(F::R7AdcSelect), std::uint32_t(expected[i][1])) << i;
    }
    for (int bad : {-1, 7}) {
        EXPECT_FALSE(chooseReadbackKind(bad, f));
        // Mode 3 is left from the last valid kind, so a refused index has written nothing.
        EXPECT_EQ(f.value(F::R7ReadbackMode), 3u);
    }
    EXPECT_EQ(readbackItems().size(), std::size_t(kReadbackKinds));
}

}  // namespace
}  // namespace kxr8857
