/*
 * Checks the logic behind the configuration dialog without a window: a text or number goes in, a
 * LinkConfig is changed in place, and entry functions return a taken flag and the messages to
 * show. The single entries come first, checked mostly through packed register words per chip type,
 * with refusals compared against a copy of the record made before the call. Later tests treat the
 * dialog as a whole: ShowBoxes turns a record into box texts, and TakeBoxes reads them back in a
 * fixed order until one is refused. Questions to the user go through a callback that the Answers
 * struct scripts.
 */
#include "host/config_dialog.h"
#include "host/eeprom.h"

#include <gtest/gtest.h>

#include <deque>

#include "kx/linkconfig/sample_records.h"

namespace host {
namespace {

// Frequencies count in units of 100 Hz, so 8695000 is 869.5 MHz and the crystal is 19.68 MHz. Both
// xtal and rdiv must be non-zero for ApplyRfFrequency to do anything.
LinkConfig Kxr8857Record() {
    LinkConfig r;
    r.chip_type = kChipKxr8857;
    r.xtal = 196800;
    r.rdiv = 1;
    r.rfcn0_freq = 8695000;
    return r;
}

// The first six steps lie 1, 3, 6, 10, 17 and 28 under the level and the seventh is 1. Level 40
// gives 39, 37, 34, 30, 23, 12. A step that would fall below 1 is held at 1, as 20 - 28 is for
// level 20. For level 100 the first step is 99 & 63 = 35.
TEST(ComputePaRamp, StepsFallFromJustBelowTheLevelToOne) {
    using Ramp = std::array<std::uint8_t, 7>;
    const struct {
        std::uint8_t level;
        Ramp steps;
    } cases[] = {
        {63, {62, 60, 57, 53, 46, 35, 1}},
        {40, {39, 37, 34, 30, 23, 12, 1}},
        {20, {19, 17, 14, 10, 3, 1, 1}},
        {0, {1, 1, 1, 1, 1, 1, 1}},
        {100, {35, 33, 30, 26, 19, 8, 1}},  // above 63: each step keeps its low 6 bits
    };
    // The cast makes the level print as a number; a uint8_t would stream as a character.
    for (const auto& c : cases) EXPECT_EQ(ComputePaRamp(c.level), c.steps) << int(c.level);
}

// The word N * 32768 + frac sits at bits 4-26. For 8695000, 44 * 196800 leaves 35800, and 35800 *
// 32768 / 196800 truncates to 5960. The joined word is 0x161748, which shifted left by 4 gives
// 0x01617480.
TEST(RfFrequency, PutsNAndFracIntoTransmitAndReceiveR0) {
    LinkConfig r = Kxr8857Record();
    r.tx_r0 = 0xF800000Fu;  // bits outside 4-26 stay
    r.rx_regs[0] = 0x08000000u;
    ASSERT_TRUE(ApplyRfFrequency(r));
    // The preset bits and the field do not overlap, so a plain sum shows both that the field is
    // right and that the other bits survived.
    EXPECT_EQ(r.tx_r0, 0xF800000Fu + 0x01617480u);
    EXPECT_EQ(r.rx_regs[0], 0x08000000u + 0x01616A20u);  // 100 kHz below for the KXR8857

    // The divider multiplies the ratio: with rdiv 2, 17390000 / 196800 gives 88 and leaves 71600,
    // hence a frac of 11921.
    const struct {
        std::int64_t f;
        std::uint8_t rdiv;
        std::int64_t n, frac;
    } cases[] = {
        {8695000, 1, 44, 5960},
        {8694000, 1, 44, 5794},
        {8800000, 1, 44, 23443},
        {8695000, 2, 88, 11921},
    };
    for (const auto& c : cases) {
        const SynthWord w = ComputeSynthWord(c.f, 196800, c.rdiv);
        EXPECT_EQ(w.n, c.n) << c.f;
        EXPECT_EQ(w.frac, c.frac) << c.f;
    }
}

// The receive frequency lies 100 kHz under the transmit one for the KXR8857, 200 kHz under it for
// the KXR8853 types, the unnamed chip and type 0, and level with it for the KXR8859. Doubling
// hangs on one bit of R1: bit 18 for the KXR8857, bit 13 for kChipKxr8853_1. Rows that set a bit
// the chip does not use check that it is ignored.
TEST(RfFrequency, ReceiveOffsetAndDoublingFollowTheChip) {
    const struct {
        std::uint32_t chip;
        std::uint32_t r1;
        std::int64_t rx_f;
        bool doubled;
    } cases[] = {
        {kChipKxr8859, 0, 8695000, false},
        {kChipKxr8853, 0, 8693000, false},
        {kChipUnnamed, 0, 8693000, false},
        {kChipKxr8857, 1u << 18, 8694000, true},
        {kChipKxr8857, 1u << 13, 8694000, false},
        {kChipKxr8853_1, 1u << 13, 8693000, true},
        {0, 1u << 18, 8693000, false},
    };
    for (const auto& c : cases) {
        LinkConfig r = Kxr8857Record();
        r.chip_type = c.chip;
        r.rx_regs[1] = c.r1;
        ASSERT_TRUE(ApplyRfFrequency(r));
        const SynthWord w = ComputeSynthWord(c.rx_f, 196800, 1);
        // The doubling applies to the joined word, so an overflow of frac would carry into N. The
        // mask keeps the 23 bits that fit at 4-26.
        std::uint32_t v = static_cast<std::uint32_t>(w.n * 32768 + w.frac) * (c.doubled ? 2u : 1u);
        EXPECT_EQ(r.rx_regs[0], (v & 0x7FFFFFu) << 4) << c.chip;
    }
}

// The false return is how a caller learns that the registers still hold the earlier frequency.
TEST(RfFrequency, NoCrystalOrDividerChangesNothing) {
    LinkConfig no_xtal = Kxr8857Record();
    no_xtal.xtal = 0;
    LinkConfig no_rdiv = Kxr8857Record();
    no_rdiv.rdiv = 0;
    for (LinkConfig r : {no_xtal, no_rdiv}) {
        const LinkConfig before = r;
        EXPECT_FALSE(ApplyRfFrequency(r));
        EXPECT_EQ(r, before);
    }
}

// The register takes the sync word without its lowest bit, topped by the last bit of the preamble.
// 0x123456 >> 1 is 0x091A2B, the 1 that ends 0x55 makes it 0x891A2B, and that moves up by 8. The
// low four bits of the word equal the register's number, 11 or 5.
TEST(SyncWord, GoesIntoTheChipsSyncRegisterWithTheLastPreambleBit) {
    const struct {
        std::uint32_t chip;
        std::size_t reg;
        std::uint32_t word;
    } cases[] = {
        {kChipKxr8857, 11, 0x891A2B3B},
        {kChipUnnamed, 11, 0x891A2B3B},
        {kChipKxr8853, 5, 0x891A2B35},
        {kChipKxr8859, 5, 0x891A2B35},
    };
    for (const auto& c : cases) {
        LinkConfig r;
        r.chip_type = c.chip;
        r.sync_word_length = 3;
        r.preamble_byte = 0x55;
        // Both candidate registers start with the same marker, so a write to the wrong one shows.
        r.rx_regs[5] = r.rx_regs[11] = 0xDEADBEEF;
        EXPECT_TRUE(TakeSyncWordText(r, "0x123456").taken);
        EXPECT_EQ(r.rx_regs[c.reg], c.word) << c.chip;
        EXPECT_EQ(r.rx_regs[c.reg == 5 ? 11 : 5], 0xDEADBEEFu);
        EXPECT_EQ(r.sync_word, 0x123456u);
    }
    // With the chip type left at its default there is no sync register to fill, so the registers
    // stay as they were.
    LinkConfig other;
    other.sync_word_length = 3;
    const LinkConfig before = other;
    TakeSyncWordText(other, "0x123456");
    EXPECT_EQ(other.rx_regs, before.rx_regs);
}

// The length is clamped to 2 or 3 bytes before the value is cut to it: 4 becomes 3 and 0 becomes
// 2. With length 2 the low 16 bits survive, so 0x12345 is stored as 0x2345. The shown text is
// padded to six digits even then.
TEST(SyncWord, LengthIsForcedAndTheValueCut) {
    LinkConfig r;
    r.chip_type = kChipKxr8857;
    r.sync_word_length = 4;
    TakeSyncWordText(r, "0x123456");
    EXPECT_EQ(r.sync_word_length, 3);

    r.sync_word_length = 2;
    r.preamble_byte = 0x54;  // last bit 0
    TakeSyncWordText(r, "0x12345");
    EXPECT_EQ(r.sync_word, 0x2345u);
    EXPECT_EQ(SyncWordText(r.sync_word), "0x002345");
    // 0x2345 is odd, and its lowest bit is shifted out. The low byte is 0x1B here but 0x3B for
    // three bytes, so the length has to be settled before the register is built.
    EXPECT_EQ(r.rx_regs[11], ((0x2345u >> 1) << 8) + 0x10 + 0x0B);

    r.sync_word_length = 0;
    TakeSyncWordText(r, "0xABCD");
    EXPECT_EQ(r.sync_word_length, 2);
}

// The text needs a lowercase 0x and at least one digit after it. One record serves all four texts,
// so a change that slipped through for one would also fail the comparisons after it.
TEST(SyncWord, RefusedTextChangesNothing) {
    LinkConfig r;
    r.chip_type = kChipKxr8857;
    r.sync_word = 0x111111;
    r.sync_word_length = 3;
    const LinkConfig before = r;
    for (const char* text : {"123456", "0X123456", "0x", ""}) {
        const EntryResult result = TakeSyncWordText(r, text);
        EXPECT_FALSE(result.taken);
        ASSERT_EQ(result.messages.size(), 1u);
        EXPECT_EQ(result.messages[0].text, "Sync word must be a 16 or 24bit hex value");
        EXPECT_EQ(result.messages[0].caption, "Error");
        EXPECT_EQ(result.messages[0].icon, MessageIcon::Stop);
        EXPECT_EQ(r, before);
    }
}

// Two hex digits after the 0x are read and the rest is dropped: 0x155 becomes 0x15, not the 0x55 a
// mask would give. The last preamble bit is the top bit of the sync register, so 0x15 gives 0x89
// at the top and 0xAA gives 0x09. That is why the sync word text is passed along.
TEST(Preamble, TakenByteRebuildsTheSyncRegister) {
    LinkConfig r;
    r.chip_type = kChipKxr8857;
    r.sync_word_length = 3;
    EXPECT_TRUE(TakePreambleText(r, "0x155", "0x123456").taken);
    EXPECT_EQ(r.preamble_byte, 0x15);
    EXPECT_EQ(PreambleText(r.preamble_byte), "0x15");
    EXPECT_EQ(r.rx_regs[11], 0x891A2B3Bu);
    TakePreambleText(r, "0xAA", "0x123456");
    EXPECT_EQ(r.rx_regs[11], 0x091A2B3Bu);

    const LinkConfig before = r;
    const EntryResult bad = TakePreambleText(r, "55", "0x123456");
    EXPECT_FALSE(bad.taken);
    ASSERT_EQ(bad.messages.size(), 1u);
    EXPECT_EQ(bad.messages[0].text, "Preamble byte must be an 8bit hex value");
    EXPECT_EQ(r, before);

    // The byte is taken even when the sync word box then refuses its text.
    const EntryResult half = TakePreambleText(r, "0x55", "junk");
    // The taken flag speaks for the preamble alone. A caller has to look at the messages to learn
    // that the sync word was refused.
    EXPECT_TRUE(half.taken);
    EXPECT_EQ(r.preamble_byte, 0x55);
    ASSERT_EQ(half.messages.size(), 1u);
    EXPECT_EQ(half.messages[0].text, "Sync word must be a 16 or 24bit hex value");
}

// The box id picks the register: 1103 is rx_regs[3], while the transmit register has an id of its
// own. Fewer than eight digits are enough, but an uppercase 0X is refused. Showing a register pads
// it to eight digits.
TEST(RegisterBoxes, TakeHexTextOrRefuseIt) {
    LinkConfig r;
    EXPECT_TRUE(TakeRegisterText(r, 1103, "0x7").taken);
    EXPECT_EQ(r.rx_regs[3], 7u);
    EXPECT_TRUE(TakeRegisterText(r, kTxR0Box, "0xabcdef01").taken);
    EXPECT_EQ(r.tx_r0, 0xABCDEF01u);
    const LinkConfig before = r;
    const EntryResult bad = TakeRegisterText(r, 1104, "0X1234");
    EXPECT_FALSE(bad.taken);
    ASSERT_EQ(bad.messages.size(), 1u);
    EXPECT_EQ(bad.messages[0].text, "Registers must be 32bit hex values");
    EXPECT_EQ(r, before);
    EXPECT_EQ(RegisterText(7), "0x00000007");
}

// The level goes to bit 13 of R2 for the KXR8857 and the unnamed chip, and to bit 9 for the
// KXR8853 and KXR8859; the preset 0x80000001 must survive. For type 0 R2 is left alone, yet the
// level is still cut and the ramp still rebuilt.
TEST(PaLevel, SetsTheChipsR2FieldAndTheRamp) {
    const struct {
        std::uint32_t chip;
        std::uint32_t expected_r2;
    } cases[] = {
        {kChipKxr8857, 0x80000001u | (63u << 13)},
        {kChipUnnamed, 0x80000001u | (63u << 13)},
        {kChipKxr8853, 0x80000001u | (63u << 9)},
        {kChipKxr8859, 0x80000001u | (63u << 9)},
        {0, 0x80000001u},
    };
    for (const auto& c : cases) {
        LinkConfig r;
        r.chip_type = c.chip;
        r.rx_regs[2] = 0x80000001u;
        // Uncut, 127 << 13 would spill into bit 19, where the KXR8857's deviation word starts.
        r.pa_level = 63 + 64;  // only the low 6 bits count
        ApplyPaLevel(r);
        EXPECT_EQ(r.pa_level, 63);
        EXPECT_EQ(r.rx_regs[2], c.expected_r2) << c.chip;
        EXPECT_EQ(r.pa_ramp, (std::array<std::uint8_t, 7>{62, 60, 57, 53, 46, 35, 1}));
    }
}

// The enable bit is bit 4 of R10 on the KXR8857 and bit 20 of R11 on the KXR8853. Starting from
// all ones shows that clearing it disturbs no neighbour, and the last check shows that
// UpdateDerivedFields reads the bit ApplyAfc writes.
TEST(Afc, TogglesTheChipsEnableBitOnly) {
    LinkConfig r;
    r.chip_type = kChipKxr8857;
    r.rx_regs[10] = 0xFFFFFFFF;
    ApplyAfc(r, false);
    EXPECT_EQ(r.rx_regs[10], 0xFFFFFFEFu);
    r.chip_type = kChipKxr8853;
    ApplyAfc(r, true);
    EXPECT_EQ(r.rx_regs[11], 1u << 20);
    EXPECT_TRUE(UpdateDerivedFields(r, {}).afc);
}

// A button id is 1400 plus the chip type. 1406 is out of range and falls back to type 0. In the
// other direction 0 means no button, which is the answer for type 4 as well as for 0 and 6.
TEST(ChipType, ButtonsSetTheTypeAndTheKxr8857DropsTheSoftwareRamp) {
    LinkConfig r;
    r.use_pa_ramp = 1;
    ApplyChipTypeButton(r, 1401);
    EXPECT_EQ(r.chip_type, 1u);
    EXPECT_EQ(r.use_pa_ramp, 1);
    ApplyChipTypeButton(r, 1403);
    EXPECT_EQ(r.chip_type, 3u);
    EXPECT_EQ(r.use_pa_ramp, 0);
    ApplyChipTypeButton(r, 1406);
    EXPECT_EQ(r.chip_type, 0u);
    EXPECT_EQ(ChipTypeButton(5), 1405);
    EXPECT_EQ(ChipTypeButton(4), 0);
    EXPECT_EQ(ChipTypeButton(0), 0);
    EXPECT_EQ(ChipTypeButton(6), 0);
}

// The chips keep these settings at different bit positions, so one record is reworked for each.
// The deviation is a fraction of the crystal frequency in Hz, truncated: 19680000 * 100 / 65536 is
// 30029.
TEST(DerivedFields, FollowTheRegistersByChip) {
    LinkConfig k57;
    k57.chip_type = kChipKxr8857;
    k57.xtal = 196800;
    k57.rdiv = 1;
    k57.rx_regs[2] = (1u << 4) | (100u << 19);   // GFSK, deviation word 100
    k57.rx_regs[4] = (1u << 4) | (2u << 30);     // correlator, 25 kHz
    k57.rx_regs[10] = 1u << 4;
    const DerivedFields d57 = UpdateDerivedFields(k57, {});
    EXPECT_EQ(d57.modulation, "GFSK");
    EXPECT_EQ(d57.demodulator, "Correlator");
    EXPECT_EQ(d57.deviation_hz, 19680000LL * 100 / 65536);
    EXPECT_EQ(d57.if_bandwidth_khz, 25);
    EXPECT_TRUE(d57.afc);

    // The copy still has bit 4 of R10 set. That bit enables AFC on the KXR8857 only, so afc must
    // come out false here.
    LinkConfig k59 = k57;
    k59.chip_type = kChipKxr8859;
    k59.rx_regs[1] = 3u << 22;  // 1500 kHz is beyond the chip: 0
    k59.rx_regs[2] = 50u << 15;
    k59.rx_regs[4] = 3u << 4;
    const DerivedFields d59 = UpdateDerivedFields(k59, {});
    EXPECT_EQ(d59.modulation, "FSK");
    EXPECT_EQ(d59.demodulator, "Invalid");
    // The divisor is 16384 for this chip, not 65536: 19680000 * 50 / 16384 is 60058.
    EXPECT_EQ(d59.deviation_hz, 19680000LL * 50 / 16384);
    EXPECT_EQ(d59.if_bandwidth_khz, 0);
    EXPECT_FALSE(d59.afc);

    LinkConfig k53 = k57;
    k53.chip_type = kChipKxr8853;
    k53.rx_regs[1] = 2u << 22;
    k53.rx_regs[2] = (1u << 6) | (3u << 24);  // GFSK, index 3
    k53.rx_regs[4] = 2u << 4;
    const DerivedFields d53 = UpdateDerivedFields(k53, {});
    EXPECT_EQ(d53.modulation, "GFSK");
    EXPECT_EQ(d53.demodulator, "ASK/OOK");
    // For GFSK the KXR8853 uses an index in place of a deviation word. Index 3 gives the factor 8,
    // and 8 * 19680000 / 4096 truncates to 38437.
    EXPECT_EQ(d53.deviation_hz, 8LL * 19680000 / 4096);
    EXPECT_EQ(d53.if_bandwidth_khz, 200);

    // The second argument supplies what the registers do not settle. GOOK keeps the earlier 1234,
    // but a zero rdiv takes precedence and gives 0.
    DerivedFields previous;
    previous.deviation_hz = 1234;
    k53.rx_regs[2] = 7u << 6;  // GOOK: the deviation stays
    const DerivedFields gook = UpdateDerivedFields(k53, previous);
    EXPECT_EQ(gook.modulation, "GOOK");
    EXPECT_EQ(gook.deviation_hz, 1234);
    k53.rdiv = 0;
    EXPECT_EQ(UpdateDerivedFields(k53, previous).deviation_hz, 0);

    // An unknown chip type returns the earlier fields whole, although the registers copied from
    // k57 hold valid settings.
    LinkConfig unknown = k57;
    unknown.chip_type = 9;
    previous.modulation = "kept";
    EXPECT_EQ(UpdateDerivedFields(unknown, previous), previous);
}

// Preamble and sync lengths stay the same in all rows, so the rate alone moves the result: slower
// data is longer on the air, from 3 ticks at 9600 baud to 20 at 1000.
TEST(BeaconCorrection, IsTurnaroundPlusAirTimeInTicks) {
    const struct {
        std::uint16_t baud;
        std::int16_t ticks;
    } cases[] = {{9600, 3}, {4000, 5}, {1000, 20}};
    for (const auto& c : cases) {
        LinkConfig r;
        r.trx_turnaround = 122;
        r.preamble_length = 8;
        r.sync_word_length = 3;
        r.baud_rate = c.baud;
        UpdateBeaconCorrection(r);
        EXPECT_EQ(r.beacon_length_correction, c.ticks) << c.baud;
    }
    LinkConfig none;
    none.beacon_length_correction = 7;
    none.trx_turnaround = 122;
    UpdateBeaconCorrection(none);  // no data rate: nothing to divide by
    EXPECT_EQ(none.beacon_length_correction, 7);
}

// An item is matched by the hex word at its start, in either case, and the text after it is
// ignored. Without a match the index is the place the new item will have once the caller appends
// it: 16 for a list of 16.
TEST(DemoSelect, ListFindsOrAppendsTheWord) {
    const std::vector<std::string> items(kDemoSelectItems.begin(), kDemoSelectItems.end());
    const DemoSelectShow found = ShowDemoSelect(0x001F0505, items);
    EXPECT_EQ(found.index, 14);
    EXPECT_FALSE(found.append);
    EXPECT_EQ(ShowDemoSelect(0xFFFFFFFF, items).index, 0);
    const DemoSelectShow added = ShowDemoSelect(0x12345678, items);
    EXPECT_TRUE(added.append);
    EXPECT_EQ(added.index, 16);
    EXPECT_EQ(added.text, "0x12345678");
    EXPECT_EQ(ShowDemoSelect(0xABCDEF01, {"0xabcdef01 typed before"}).index, 0);
    // Word 0 (a file without DemoSelect) shows too: the list never keeps a
    // word other than the one a download writes.
    const DemoSelectShow zero = ShowDemoSelect(0, items);
    EXPECT_EQ(zero.index, 16);
    EXPECT_TRUE(zero.append);
    EXPECT_EQ(zero.text, "0x00000000");
}

// The description after the word is skipped, so a picked list item and a typed value take the same
// path. A refusal keeps the word taken before.
TEST(DemoSelect, TextIsReadAsHex) {
    LinkConfig r;
    EXPECT_TRUE(TakeDemoSelectText(r, "0x009F0200 Persistent serial # Tx every 2s").taken);
    EXPECT_EQ(r.DemoSelect, 0x009F0200u);
    const EntryResult bad = TakeDemoSelectText(r, "Proto");
    EXPECT_FALSE(bad.taken);
    ASSERT_EQ(bad.messages.size(), 1u);
    EXPECT_EQ(bad.messages[0].text, "Failed to find a 32bit Demo Select value");
    EXPECT_EQ(r.DemoSelect, 0x009F0200u);
}

// These two setters wrap instead of refusing: 200 in a signed byte is 200 - 256 = -56, and 70000
// in 16 bits is 70000 - 65536 = 4464. The hopping list ends at mode 6, and -1 means no selection.
TEST(SmallBoxes, KeepTheLowBitsOfTheirIntegers) {
    LinkConfig r;
    TakeRssiThreshold(r, -70);
    EXPECT_EQ(r.rssi_threshold, -70);
    TakeRssiThreshold(r, 200);
    EXPECT_EQ(r.rssi_threshold, -56);
    TakePerTestLength(r, 70000);
    EXPECT_EQ(r.PerTestLength, 4464);
    EXPECT_EQ(HoppingModeIndex(6), 6);
    EXPECT_EQ(HoppingModeIndex(7), -1);
}

// Answers the questions in turn and records them.
struct Answers {
    // Queue one answer per expected question: front() and pop_front() need a non-empty deque.
    std::deque<bool> answers;
    std::vector<Message> asked;
    // The callback keeps a pointer to this object, so the object must stay in place for as long as
    // the callback is used.
    AskFunction fn() {
        return [this](const Message& m) {
            asked.push_back(m);
            const bool a = answers.front();
            answers.pop_front();
            return a;
        };
    }
};

// The mixed answers tie each question to its own field: the No in the middle must reach stop_tasks
// and not erase_first.
TEST(EepromQuestions, DownloadAsksThreeQuestionsInOrder) {
    Answers all{{true, false, true}, {}};
    const DownloadChoice c = AskDownload(all.fn());
    EXPECT_TRUE(c.proceed);
    EXPECT_FALSE(c.stop_tasks);
    EXPECT_TRUE(c.erase_first);
    ASSERT_EQ(all.asked.size(), 3u);
    EXPECT_EQ(all.asked[0].text,
              "This will destroy all existing EEprom values.\n        Do you wish to proceed ?");
    EXPECT_EQ(all.asked[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(all.asked[1].text, "Do you want to stop all tasks running on the target?");
    EXPECT_EQ(all.asked[1].buttons, MessageButtons::YesNo);
    EXPECT_EQ(all.asked[2].text, "Erase whole EEprom before downloading?");

    // Cancel at the first question ends the exchange, so a single answer is enough.
    Answers cancel{{false}, {}};
    EXPECT_FALSE(AskDownload(cancel.fn()).proceed);
    EXPECT_EQ(cancel.asked.size(), 1u);

    Answers demo{{false}, {}};
    EXPECT_FALSE(AskDemoSelectWrite(demo.fn()));
    EXPECT_EQ(demo.asked[0].text,
              "This will update just the demo select word in EEPROM.\n        Do you wish to proceed ?");
    Answers rb{{true}, {}};
    EXPECT_TRUE(AskReadBackStopTasks(rb.fn()));
    EXPECT_EQ(rb.asked[0].buttons, MessageButtons::YesNo);
}


// The create-mode record with some boxes at the ends of their ranges.
LinkConfig InRangeRecord() {
    LinkConfig r = kx::linkconfig::samples::CreateModeRecord();
    r.use_pa_ramp = 1;
    r.max_cpu_sleep = 30720;
    // 64 is the sample's maximum address, which is the upper limit for this box.
    r.associated_bs_short_address = 64;
    r.max_payload = 240;
    r.num_bs_tx_buffers = 128;
    r.backoff_period_min = -50;
    // The largest unsigned 32-bit value does not fit a signed 32-bit integer, so the box has to be
    // read through a wider or unsigned type.
    r.rfcn0_freq = 4294967295u;
    r.rfcn_spacing = 5000;
    r.hopping_code = 127;
    r.beacon_length_correction = 48;
    return r;
}

// Starting from a copy keeps the fields that have no box equal. Taking the zeros first moves the
// others away from their values; without that, a box that was never stored would still compare
// equal at the end.
TEST(TakeBoxes, WhatIsShownIsTakenBack) {
    const LinkConfig shown = InRangeRecord();
    const ConfigDialogNumbers numbers{-120, 65535};
    // Every box first taken as 0, then as shown: each lands in its own field.
    LinkConfig r = shown;
    ConfigDialogNumbers n;
    ASSERT_TRUE(TakeBoxes(ShowBoxes(LinkConfig{}, {}), r, n).complete);
    ASSERT_NE(r, shown);
    const TakeBoxesResult result = TakeBoxes(ShowBoxes(shown, numbers), r, n);
    EXPECT_TRUE(result.complete);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_EQ(r, shown);
    EXPECT_EQ(n, numbers);
}

// A refusal halts the exchange without undoing the boxes already taken. use_cca and beacon_spacing
// serve as markers: the first is stored in all rows, the second only in the row that fails at box
// 1061, which is read after it. Text that is no whole number has its own message, while twenty
// nines, too big for 64 bits, still count as a number out of range.
TEST(TakeBoxes, StopsAtTheFirstBoxOutOfItsRange) {
    const struct {
        std::string ConfigBoxes::*box;
        const char* text;
        int id;
        const char* message;
    } cases[] = {
        {&ConfigBoxes::pa_level, "70", 1066, "Please enter an integer between 0 and 63."},
        {&ConfigBoxes::pa_level, "", 1066, "Please enter an integer."},
        {&ConfigBoxes::pa_level, "12x", 1066, "Please enter an integer."},
        {&ConfigBoxes::max_cpu_sleep, "30721", 1467, "Please enter an integer between 0 and 30720."},
        {&ConfigBoxes::unit_short_address, "65", 1034, "Please enter an integer between 0 and 64."},
        {&ConfigBoxes::max_payload, "241", 1046, "Please enter an integer between 0 and 240."},
        {&ConfigBoxes::trx_turnaround, "256", 1040, "Please enter an integer between 0 and 255."},
        {&ConfigBoxes::rfcn0_freq, "-1", 1037, "Please enter an integer between 0 and 4294967295."},
        {&ConfigBoxes::rfcn0_freq, "99999999999999999999", 1037,
         "Please enter an integer between 0 and 4294967295."},
        {&ConfigBoxes::beacon_length_correction, "49", 1061, "Please enter an integer between 0 and 48."},
    };
    for (const auto& c : cases) {
        LinkConfig before = InRangeRecord();
        ConfigBoxes boxes = ShowBoxes(before, {});
        boxes.use_cca = false;       // taken before any number box of the record
        boxes.*c.box = c.text;
        boxes.beacon_spacing = "9";
        LinkConfig r = before;
        ConfigDialogNumbers n;
        const TakeBoxesResult result = TakeBoxes(boxes, r, n);
        EXPECT_FALSE(result.complete) << c.text;
        EXPECT_EQ(result.failed_box, c.id) << c.text;
        ASSERT_EQ(result.messages.size(), 1u);
        EXPECT_EQ(result.messages[0].text, c.message);
        // Boxes before the failing one are taken; it and the later ones not.
        before.use_cca = 0;
        if (c.id == 1061) before.beacon_spacing = 9;
        EXPECT_EQ(r, before) << c.text;
    }
}

// The limit for the unit address is the maximum taken in the same exchange, not the record's
// earlier one: once 200 is stored, 150 passes although the old maximum was 64. The maximum
// therefore has to be read before the addresses.
TEST(TakeBoxes, AddressesFollowTheMaximumJustTakenAndNumbersTakeBlanks) {
    LinkConfig r = InRangeRecord();
    ConfigBoxes boxes = ShowBoxes(r, {});
    boxes.max_address_value = " 200 ";
    boxes.unit_short_address = "150";
    boxes.rssi_threshold = "-70";
    ConfigDialogNumbers n;
    EXPECT_TRUE(TakeBoxes(boxes, r, n).complete);
    EXPECT_EQ(r.unit_short_address, 150);
    EXPECT_EQ(n.rssi_threshold, -70);

    boxes.rssi_threshold = "5";
    boxes.use_cca = false;
    const TakeBoxesResult rssi = TakeBoxes(boxes, r, n);
    EXPECT_EQ(rssi.failed_box, 1044);
    ASSERT_EQ(rssi.messages.size(), 1u);
    EXPECT_EQ(rssi.messages[0].text, "Please enter an integer between -120 and 0.");
    EXPECT_EQ(r.use_cca, 1);  // nothing after the RSSI box was taken
}

// Values that no control can show do not stop the display: mode 7 gives index -1 and the unnamed
// chip gives button 0. The unchanged sample selects 1403.
TEST(ShowLinkConfig, FillsTheBoxesFromTheRecord) {
    LinkConfig r = kx::linkconfig::samples::CreateModeRecord();
    r.hopping_mode = 7;
    r.chip_type = kChipUnnamed;
    const LinkConfigView v = ShowLinkConfig(r);
    EXPECT_EQ(v.rx_texts[7], "0x00000007");
    EXPECT_EQ(v.rx_texts[11], "0x891A2B3B");
    EXPECT_EQ(v.tx_r0_text, "0x01617480");
    EXPECT_EQ(v.sync_word_text, "0x123456");
    EXPECT_EQ(v.preamble_text, "0x55");
    EXPECT_EQ(v.chip_button, 0);
    EXPECT_EQ(v.hopping_index, -1);
    // The RSSI threshold comes out twice, as a number here and as text in its box.
    EXPECT_EQ(v.numbers, (ConfigDialogNumbers{-70, 100}));
    EXPECT_EQ(v.boxes.rssi_threshold, "-70");
    EXPECT_EQ(v.boxes.pa_level, "63");
    EXPECT_EQ(v.boxes.hopping_code, "85");
    EXPECT_EQ(ShowLinkConfig(kx::linkconfig::samples::CreateModeRecord()).chip_button, 1403);
}

}  // namespace
}  // namespace host
