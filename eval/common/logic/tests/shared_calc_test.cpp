// The calculation helpers the chips share: the synthesizer's box check, the
// clock-out and bias texts, the data-rate messages.
#include <gtest/gtest.h>

#include "kxeval/dialog_texts.h"
#include "kxeval/rate_messages.h"
#include "kxeval/readback_texts.h"
#include "kxeval/synth_entries.h"

namespace kxeval {
namespace {

// The boxes are checked in the order RF, PFD, crystal, and the first bad one ends the check, so
// three bad entries still give one message.
TEST(SynthEntryCheck, TheFirstBadBoxInOrderIsRefused) {
    // The limits are those of a single, about 3.4e38. An RF of 1e33 MHz is 1e39 Hz and a PFD of
    // 1e36 MHz is 1e39 kHz, both too large. 1e-46 is below the smallest single and becomes 0.
    const struct {
        SynthEntries entries;
        SynthBox bad;
    } rows[] = {
        {{"868.3", "11.0592", "11.0592"}, SynthBox::None},
        {{"x", "y", "z"}, SynthBox::Rf},
        {{"868.3", "0", "-1"}, SynthBox::Pfd},
        {{"868.3", "1e-46", "11"}, SynthBox::Pfd},  // 0 as a single
        {{"868.3", "1e36", "11"}, SynthBox::Pfd},   // beyond a single in kHz
        {{"1e33", "11", "11"}, SynthBox::Rf},       // beyond a single in Hz
        {{"868.3", "11", ""}, SynthBox::Crystal},
    };
    for (const auto& row : rows) {
        const SynthCheck c = checkSynthEntries(row.entries);
        EXPECT_EQ(c.badBox, row.bad) << row.entries.rf << " " << row.entries.pfd;
        // Numbers come only when every box is good, so a caller never gets a partly filled set.
        EXPECT_EQ(c.numbers.has_value(), row.bad == SynthBox::None);
        if (row.bad != SynthBox::None) {
            ASSERT_EQ(c.messages.size(), 1u);
            EXPECT_TRUE(c.messages[0].beep);
            EXPECT_EQ(c.messages[0].icon, MessageIcon::Exclamation);
            EXPECT_EQ(c.messages[0].kind, MessageKind::Refusal);
        }
    }
}

TEST(SharedTexts, ClockOutAndBias) {
    EXPECT_EQ(clockOutOnLoad(11.0592f, 3, "#0.00").crystal, "11.06 MHz");
    EXPECT_EQ(clockOutOnLoad(11.0592f, 3, "#0.000").crystal, "11.059 MHz");
    // 11.0592 / (2 x 3) = 1.8432. The text on load has no blank before the unit and the later one
    // has, and both spellings are kept.
    EXPECT_EQ(clockOutOnLoad(11.0592f, 3, "#0.00").frequency, "1.84MHz");
    EXPECT_EQ(clockOutFrequency(11.0592f, 3), "1.84 MHz");
    // A divider setting of 0 means off, so nothing is divided by it.
    EXPECT_EQ(clockOutFrequency(11.0592f, 0), "OFF");
    // The caption shows the real divider, twice the setting.
    EXPECT_EQ(clockOutCaption(15), "30");
    // The two labels differ only in the number of blanks.
    EXPECT_EQ(vcoAdjustLabel(1), "Setting  1");
    EXPECT_EQ(vcoAdjustLoadLabel(1), "Setting 1");
    EXPECT_EQ(paBiasLabel(2), " 9uA");
    EXPECT_EQ(vcoBiasCurrentLabel(10), "2.75 mA");
}

TEST(SharedTexts, JitterWarning) {
    const Message m = jitterWarning();
    EXPECT_EQ(m.kind, MessageKind::Warning);
    EXPECT_EQ(m.icon, MessageIcon::Information);
    EXPECT_EQ(m.caption, std::optional<std::string>("Excessive Jitter Warning"));
    // rfind from position 0 matches only at the start, so this compares the beginning of the text.
    EXPECT_EQ(m.text.rfind("Clock Recovery Frequency and (32 x Desired Datarate)", 0), 0u);
}

TEST(SharedTexts, ReadbackKindsAndDecodings) {
    // Both tables are indexed by readback kind. The first four kinds share mode 1 and differ in
    // the select bits. The tables have to grow with kReadbackKinds, or the loop below reads past
    // their end.
    const int modes[] = {1, 1, 1, 1, 0, 2, 3};
    const int selects[] = {0, 1, 2, 3, 0, 0, 0};
    for (int i = 0; i < kReadbackKinds; ++i) {
        const auto k = readbackKindBits(i);
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->mode, modes[i]);
        EXPECT_EQ(k->select, selects[i]);
    }
    EXPECT_FALSE(readbackKindBits(-1).has_value());
    EXPECT_FALSE(readbackKindBits(7).has_value());
    EXPECT_EQ(readbackItems().size(), static_cast<std::size_t>(kReadbackKinds));
    // 211 / 21.1 = 10.000, and all bits set counts as -1, giving -1 / 21.1 = -0.047.
    EXPECT_EQ(batteryText(211), "Vdd is 10.000 Volts");
    EXPECT_EQ(batteryText(0xFFFFFFFFu), "Vdd is -0.047 Volts");  // a signed word
    EXPECT_EQ(temperatureText(72), "Temperature is -74 \u00B0C");
    EXPECT_EQ(externalPinText(421), "ADC Value is 10.000 Volts");
    // 8216 is 0x2018. Unlike the voltages, the code is shown as a plain bit pattern, so a set top
    // bit gives no minus sign.
    EXPECT_EQ(siliconCodeText(8216), "Silicon Code is 2018h");
    EXPECT_EQ(siliconCodeText(0x80000000u), "Silicon Code is 80000000h");
}

}  // namespace
}  // namespace kxeval
