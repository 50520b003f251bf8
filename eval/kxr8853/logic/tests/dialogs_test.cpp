/*
 * Exercises the dialog functions on a started model, checking stored fields, returned texts and
 * the register words behind the captions. A recording board stands in for the hardware: it
 * supplies the readback answer and keeps the requests and words sent to it. Most expected numbers
 * follow from the 11.0592 MHz crystal of the started model. Rejected entries are checked as
 * closely as accepted ones, usually by reading the field again to see that it kept its value.
 */
#include <gtest/gtest.h>

#include "kxeval/testing/recording_board.h"
#include "kxr8853/dialogs.h"
#include "kxr8853/modulation.h"
#include "support.h"

namespace kxr8853 {
namespace {

using kxeval::testing::RecordingBoard;
using test::snapshot;
using test::started;
using test::texts;

// Gets the register's word back from its caption text, so a test sees what assembleRegisters
// produced and not just the field values.
std::uint32_t captionWord(const Model& m, int reg) {
    return kxeval::captionWord(m.display.captions[static_cast<std::size_t>(reg)].text);
}

// The clocks are the crystal divided by the settings: 11059.2 kHz over 221 is 50.0416, over 35 is
// 315.9771, and over the discriminator 138 is 80.139. The bandwidth is 5 * 11059.2 / (1024 *
// 6.2832) = 8.5943 kHz.
TEST(Kxr8853Demod, StartUpLoad) {
    Model m = started();
    const DemodLoad l = demodOnLoad(m);
    EXPECT_TRUE(l.messages.empty());
    EXPECT_EQ(l.txtDemodBw, "8.5943");
    EXPECT_EQ(l.lblDemodBw, "8.5943kHz");
    EXPECT_EQ(l.ifFilter, 221);
    EXPECT_EQ(l.bbOffset, 8);
    EXPECT_EQ(l.demod, 1);
    EXPECT_EQ(l.cdr, 35);
    EXPECT_EQ(l.seq, 111);
    EXPECT_EQ(l.lblIfFilterClk, "50.0416 kHz");
    EXPECT_EQ(l.lblDemodClk, "11.0592 MHz");
    EXPECT_EQ(l.lblCdrClk, "315.9771 kHz");
    EXPECT_EQ(l.txtT4Delay, "138");
    EXPECT_EQ(l.lblT4Frequency, "80.139 kHz");
    EXPECT_EQ(l.lblDemodBwDisp, "R4_DB(6:15) = 5");
    EXPECT_EQ(l.lockModeIndex, 0);
}

TEST(Kxr8853Demod, ShownDividerPair) {
    // The shown pair keeps the product of both dividers where it can, raising the first until the
    // second is at most 255: 600 becomes 3 times 200, as 2 times 300 is still too large. From 2
    // and 600 the product of 1200 is out of reach, so the pair stops at 4 and 255.
    const struct {
        int demod, cdr;
        DividerPair shown;
    } rows[] = {
        {1, 35, {1, 35}},   {1, 255, {1, 255}},   {1, 600, {3, 200}}, {1, 300, {2, 150}},
        {1, 2000, {4, 255}}, {2, 600, {4, 255}},  {3, 256, {4, 192}}, {4, 300, {4, 255}},
    };
    for (const auto& row : rows) EXPECT_EQ(shownDividers(row.demod, row.cdr), row.shown) << row.demod << "/" << row.cdr;
}

TEST(Kxr8853Demod, DiscriminatorEntry) {
    Model m = started();
    // 601 is accepted and stored; the message is only a warning.
    DiscriminatorEntry e = discriminatorChange(m, "601");
    EXPECT_EQ(m.fields.value(F::R6Discriminator), 601u);
    ASSERT_EQ(e.messages.size(), 1u);
    EXPECT_EQ(e.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(e.box, std::optional<std::string>("601"));

    // Zero is a valid entry, but no clock can be divided by it, so the label is set to an empty
    // text and not left unset.
    e = discriminatorChange(m, "0");
    EXPECT_EQ(m.fields.value(F::R6Discriminator), 0u);
    EXPECT_EQ(e.lblT4Frequency, std::optional<std::string>(""));  // no clock to show

    // The field's largest value is 1023, so 1024 is the first number too large. The snapshot
    // compares the model before and after, which shows that a rejected entry has no side effects.
    for (const char* bad : {"", "abc", "1024", "-3", "1e300"}) {
        const auto before = snapshot(m);
        discriminatorChange(m, bad);
        EXPECT_EQ(snapshot(m), before) << bad;
    }

    // A computed discriminator above 600 warns on opening; a deviation of 0
    // gives discriminator 0 and no clock.
    m.values.actualDeviationKHz = 2.7f;  // K 74: 1023
    DemodLoad l = demodOnLoad(m);
    // 200 / 2.7 rounds to K 74, and 11059200 * 74 / 800000 is 1022.98, which just fits the field.
    EXPECT_EQ(m.fields.value(F::R6Discriminator), 1023u);
    EXPECT_EQ(l.messages.size(), 1u);
    m.values.actualDeviationKHz = 0;
    l = demodOnLoad(m);
    EXPECT_EQ(l.txtT4Delay, "0");
    EXPECT_EQ(l.lblT4Frequency, "");
}

TEST(Kxr8853Demod, BandwidthAndLockMode) {
    Model m = started();
    // 10 kHz asks for 10 * 1024 * 6.2832 / 11059.2 = 5.82 steps. Step 6 is stored, and the label
    // shows the 10.3132 kHz it gives.
    DemodBandwidth b = demodBandwidthChange(m, "10");
    EXPECT_EQ(m.fields.value(F::R4PostDemod), 6u);
    EXPECT_EQ(b.lblDemodBw, std::optional<std::string>("10.3132kHz"));
    EXPECT_EQ(m.panel.lblDemodBw, "10.3132");
    EXPECT_EQ(b.lblDemodBwDisp, std::optional<std::string>("R4_DB(6:15) = 6"));
    for (const char* bad : {"5000", "-10", "x", ""}) {
        b = demodBandwidthChange(m, bad);
        EXPECT_EQ(m.fields.value(F::R4PostDemod), 6u) << bad;
    }

    // Lock mode 1 from this dialog, then "SWD On - Lock Threshold": the field
    // is replaced whole, nothing reaches bit 25.
    EXPECT_TRUE(lockModeChange(m, 1));
    // Lock mode 1 matches no entry of the sync word dialog's list, so the dialog selects none and
    // has no caption to return.
    EXPECT_EQ(swdOnLoad(m).modeIndex, -1);
    EXPECT_EQ(swdReturn(m), std::nullopt);
    // Index 2 of this list stores 3 in the field, which the demodulator dialog then shows as its
    // own index 3.
    EXPECT_TRUE(swdModeClick(m, 2));
    EXPECT_EQ(m.fields.value(F::R4LockMode), 3u);
    assembleRegisters(m);
    // Shifting by 23 leaves the lock mode and all bits above it, so the comparison with 3 also
    // proves that those higher bits are clear.
    EXPECT_EQ(captionWord(m, 4) >> 23, 3u);
    EXPECT_EQ(demodOnLoad(m).lockModeIndex, 3);
    EXPECT_FALSE(lockModeChange(m, -1));
    EXPECT_EQ(m.fields.value(F::R4LockMode), 3u);
}

// Position 3 divides the crystal by 6: 11.0592 / 6 is 1.84 MHz. Position 0 turns the output off,
// and 16 is beyond the last position, so it returns nothing and leaves the field at 0.
TEST(Kxr8853ClockOut, LoadAndTurn) {
    Model m = started();
    EXPECT_EQ(updateClockOut(m, 3), std::optional<std::string>("1.84 MHz"));
    EXPECT_EQ(m.fields.value(F::R1ClkoutDivide), 3u);
    const kxeval::ClockOutLoad l = clockOutOnLoad(m);
    EXPECT_EQ(l.crystal, "11.06 MHz");
    EXPECT_EQ(l.frequency, "1.84MHz");
    EXPECT_EQ(l.position, 3);
    EXPECT_EQ(updateClockOut(m, 0), std::optional<std::string>("OFF"));
    EXPECT_EQ(m.panel.lblClockOut, "OFF");
    EXPECT_EQ(clockOutOnLoad(m).frequency, "OFF");
    EXPECT_EQ(updateClockOut(m, 16), std::nullopt);
    EXPECT_EQ(m.fields.value(F::R1ClkoutDivide), 0u);
}

TEST(Kxr8853Readback, Decodings) {
    // In the RSSI rows the word splits at bit 7. 300 is gain code 2 and level 44, with no offset:
    // 44 / 2 - 120 = -98.0. Word 0 has gain code 0 and offset 105, which gives -67.5.
    const struct {
        int kind;
        std::uint32_t word;
        const char* decoded;
        std::uint32_t wordAfter;
        std::size_t messages;
        const char* request;  // enable, mode and ADC select as the board gets them
    } rows[] = {
        {0, 0, "RSSI Level is -67.5 dBm", 0, 0, "read 20"},
        {0, 300, "RSSI Level is -98.0 dBm", 44, 0, "read 20"},
        {0, 1320, "RSSI Level is -88.0 dBm", 40, 0, "read 20"},
        {0, 1900, "RSSI Level is -66.0 dBm", 108, 0, "read 20"},
        {1, 211, "Vdd is 10.000 Volts", 211, 0, "read 21"},
        {2, 200, "Temperature is -74 \u00B0C", 72, 0, "read 22"},
        {3, 421, "ADC Value is 10.000 Volts", 421, 0, "read 23"},
        {4, 1093, "IF frequency error is 0.134 kHz", 1093, 1, "read 16"},
        {4, 0, "IF frequency error is -200.000 kHz", 0, 1, "read 16"},
        {5, 77, "", 77, 0, "read 24"},
    };
    for (const auto& row : rows) {
        // Each row starts from a new model, because a readback leaves its enable bit, kind and
        // word behind.
        Model m = started();
        // The IF error depends on this clock: 6 * 1093 * 1000 / 32768 - 200 is 0.134.
        m.values.demodClockMHz = 6.0f;
        RecordingBoard board(true);
        board.readAnswer = row.word;
        ASSERT_TRUE(chooseReadbackKind(m, row.kind));
        const ReadbackResult r = readback(m, board);
        EXPECT_EQ(r.raw, std::optional<std::string>(std::to_string(row.word)));
        EXPECT_EQ(r.decoded, std::optional<std::string>(row.decoded)) << row.kind << " " << row.word;
        // RSSI and temperature keep only the low seven bits in the model, so 1320 becomes 40 and
        // 200 becomes 72, while the raw text still shows the full word.
        EXPECT_EQ(m.readbackWord, row.wordAfter);
        EXPECT_EQ(r.messages.size(), row.messages);
        EXPECT_EQ(m.fields.value(F::R7ReadbackEnable), 1u);
        // The number is 16 for the enable bit, plus four times the mode, plus the ADC select: 21
        // is mode 1 with select 1, and 24 is mode 2 with select 0.
        EXPECT_EQ(board.calls.back(), row.request) << row.kind;
    }
}

TEST(Kxr8853Readback, SiliconRevisionAndTheFrontPanel) {
    Model m = started();
    RecordingBoard board(true);
    chooseReadbackKind(m, 6);
    // 8216 is 2018 in hexadecimal, one of the two codes of the -1 variant.
    board.readAnswer = 8216;
    ReadbackResult r = readback(m, board);
    EXPECT_EQ(board.calls.back(), "read 28");  // enable, mode 3
    EXPECT_EQ(r.decoded, std::optional<std::string>("Silicon Code is 2018h"));
    EXPECT_EQ(r.labelRev, std::optional<std::string>("2018"));
    EXPECT_EQ(r.devInUse, std::optional<std::string>("KXR8853-1"));
    EXPECT_TRUE(r.messages.empty());

    // 8208, hexadecimal 2010, belongs to no known chip. The revision label follows it, but the
    // device name stays that of the last recognised chip.
    board.readAnswer = 8208;
    r = readback(m, board);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text.rfind("Warning - not a valid readback code.", 0), 0u);
    EXPECT_EQ(r.decoded, std::nullopt);  // the dialog keeps "Silicon Code is 2018h"
    EXPECT_EQ(r.labelRev, std::optional<std::string>("2010"));
    EXPECT_EQ(r.devInUse, std::optional<std::string>("KXR8853-1"));

    board.readAnswer = 8199;
    EXPECT_EQ(readback(m, board).devInUse, std::optional<std::string>("KXR8853"));
}

TEST(Kxr8853Readback, AnAnswerThatDidNotComeFromTheBoardIsNotDecoded) {
    Model m = started();
    // This board reports that nothing was reached, so the revision must keep its start-up text.
    RecordingBoard board(false);
    chooseReadbackKind(m, 6);
    const ReadbackResult r = readback(m, board);
    EXPECT_FALSE(r.reached);
    EXPECT_EQ(r.raw, std::nullopt);
    EXPECT_EQ(r.decoded, std::nullopt);
    EXPECT_EQ(r.labelRev, std::nullopt);
    EXPECT_EQ(m.values.siliconRevision, kCheckReadback);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, MessageKind::Refusal);
}

TEST(Kxr8853Readback, LoadAndAdcToggle) {
    Model m = started();
    RecordingBoard board(true);
    ReadbackLoad l = readbackOnLoad(m, board);
    EXPECT_EQ(l.adcFrameEnabled, std::optional<bool>(true));
    EXPECT_FALSE(l.adcToggle);
    EXPECT_FALSE(l.write.has_value());

    adcToggle(m, true, board);
    // The low four bits of the word are the register number, 8, and bit 8 is the ADC enable.
    EXPECT_EQ(board.reached.back(), 0x108u);
    m.fields.set(F::R0Rx, 1);
    // Loading the dialog with the enable bit set writes the register without a click. With Rx set
    // the word carries further bits besides the ADC enable.
    l = readbackOnLoad(m, board);
    EXPECT_EQ(l.adcFrameEnabled, std::optional<bool>(false));
    EXPECT_TRUE(l.adcToggle);
    ASSERT_TRUE(l.write.has_value());
    EXPECT_EQ(board.reached.back(), 0x7C8u);
    // Kind 7 does not exist; the stored kind stays as it was, so a later readback still decodes
    // consistently.
    EXPECT_FALSE(chooseReadbackKind(m, 7));
    EXPECT_EQ(m.values.readbackType, 0);
}

TEST(Kxr8853Afc, LoadTogglesListsAndReturn) {
    Model m = started();
    const AfcLoad l = afcOnLoad(m);
    // The scaling is 16777216 * 500 / 11059200 = 758.5, rounded to 759.
    EXPECT_EQ(l.scaling, "759");
    EXPECT_EQ(l.kp, 2);
    EXPECT_EQ(l.ki, 3);
    ifCalToggle(m, true);
    const AfcReturn r = afcReturn(m);
    EXPECT_EQ(r.command8, "OFF");
    EXPECT_EQ(r.command10, "On");
    EXPECT_EQ(m.fields.value(F::R6IfCalEnable), 1u);

    EXPECT_TRUE(kiClick(m, 15));
    EXPECT_TRUE(kpClick(m, 7));
    EXPECT_FALSE(kpClick(m, 8));
    EXPECT_FALSE(kiClick(m, -1));
    afcToggle(m, true);
    EXPECT_EQ(afcReturn(m).command8, "On");
    // Read from the right, the word holds register number D, the kp of 7 and the ki of 15 as F.
    // The rejected clicks on 8 and -1 left no trace in it.
    EXPECT_EQ(captionWord(m, 13), 0x00000F7Du);

    // A value above 4095 and a negative one each draw one message, while the five-digit text is
    // passed over in silence. The field keeps 759 through all three.
    EXPECT_EQ(texts(afcScalingChange(m, "5000")), std::vector<std::string>{"Max AFC Scaling factor setting is 4095"});
    EXPECT_TRUE(afcScalingChange(m, "12345").empty());
    EXPECT_TRUE(afcScalingChange(m, "-1").size() == 1);
    EXPECT_EQ(m.fields.value(F::R11AfcScaling), 759u);
    EXPECT_TRUE(afcScalingChange(m, "800").empty());
    EXPECT_EQ(m.fields.value(F::R11AfcScaling), 800u);
}

TEST(Kxr8853Agc, ModesThresholdsAndReturn) {
    Model m = started();
    AgcLoad l = agcOnLoad(m);
    EXPECT_EQ(l.modeIndex, 0);
    EXPECT_EQ(l.gainsEnabled, std::optional<bool>(false));
    EXPECT_EQ(l.lnaIndex, 2);
    EXPECT_EQ(l.filterIndex, 2);
    EXPECT_EQ(l.high, "70");
    EXPECT_EQ(l.low, "30");

    // The returned flag tells whether the gain lists are enabled, which is so in mode 2 alone. An
    // unknown mode returns no flag.
    EXPECT_EQ(agcModeClick(m, 1), std::optional<bool>(false));
    EXPECT_EQ(agcReturn(m, "30", "70").command9, std::optional<std::string>("Frozen"));
    EXPECT_EQ(agcModeClick(m, 2), std::optional<bool>(true));
    EXPECT_EQ(agcReturn(m, "30", "70").command9, std::optional<std::string>("Manual"));
    EXPECT_EQ(agcModeClick(m, 0), std::optional<bool>(false));
    EXPECT_EQ(agcReturn(m, "30", "70").command9, std::optional<std::string>("Auto"));
    EXPECT_EQ(agcModeClick(m, 3), std::nullopt);

    // The two thresholds have different limits, 63 for low and 80 for high, and each is tested
    // with the first value above it.
    EXPECT_EQ(texts(agcLowChange(m, "64")), std::vector<std::string>{"Max AGC Low Threshold setting is 63"});
    EXPECT_EQ(texts(agcHighChange(m, "81")), std::vector<std::string>{"Max AGC High Threshold setting is 80"});
    EXPECT_EQ(agcLowChange(m, "-1").size(), 1u);
    EXPECT_TRUE(agcLowChange(m, "123").empty());
    EXPECT_EQ(m.fields.value(F::R9AgcLow), 30u);
    EXPECT_EQ(m.fields.value(F::R9AgcHigh), 70u);
    EXPECT_TRUE(agcHighChange(m, "80").empty());
    EXPECT_EQ(m.fields.value(F::R9AgcHigh), 80u);

    // The low text comes before the high one in the call, but the message about the high threshold
    // is first in the result.
    const AgcReturn r = agcReturn(m, "70", "90");
    EXPECT_EQ(texts(r.messages), (std::vector<std::string>{"AGC High Threshold outside of limits",
                                                          "AGC Low Threshold outside of limits"}));
    EXPECT_TRUE(lnaGainClick(m, 0));
    // List index 0 stores 1 in the gain field, so index and field value are not interchangeable.
    EXPECT_EQ(m.fields.value(F::R9LnaGain), 1u);
    EXPECT_FALSE(filterGainClick(m, 3));
}

TEST(Kxr8853SyncWord, PatternLengthAndErrors) {
    Model m = started();
    SwdLoad l = swdOnLoad(m);
    EXPECT_EQ(l.pattern, "0x2AA");
    EXPECT_EQ(l.modeIndex, 0);
    EXPECT_EQ(l.errors, "0");

    EXPECT_TRUE(syncPatternChange(m, "0x123456").empty());
    EXPECT_TRUE(syncLengthClick(m, 3));
    EXPECT_TRUE(matchingErrorsChange(m, "2").empty());
    EXPECT_EQ(swdReturn(m), std::optional<std::string>("Off"));
    // The top 24 bits are the pattern and the last digit is the register number. The B between
    // them holds the errors, 2, in its upper two bits and the length index, 3, in its lower two.
    EXPECT_EQ(captionWord(m, 5), 0x123456B5u);

    // Short texts and overlong patterns change nothing.
    for (const char* text : {"", "0", "0x1234567", "0xFFFFFFFF"}) {
        syncPatternChange(m, text);
        EXPECT_EQ(m.fields.value(F::R5SyncWord), 0x123456u) << text;
    }
    // The overlong pattern needs more than 24 bits, so besides changing nothing it draws a
    // message.
    EXPECT_EQ(syncPatternChange(m, "0x1234567").size(), 1u);
    EXPECT_EQ(matchingErrorsChange(m, "4").size(), 1u);
    EXPECT_TRUE(matchingErrorsChange(m, "x").empty());
    EXPECT_EQ(m.fields.value(F::R5MatchingErrors), 2u);
    // An empty box counts as zero errors and is stored, whereas the x before it left the field at
    // 2.
    EXPECT_TRUE(matchingErrorsChange(m, "").empty());
    EXPECT_EQ(m.fields.value(F::R5MatchingErrors), 0u);

    EXPECT_TRUE(swdModeClick(m, 1));
    EXPECT_EQ(swdReturn(m), std::optional<std::string>("SWD On - Free"));
    EXPECT_EQ(swdOnLoad(m).modeIndex, 1);
    EXPECT_FALSE(swdModeClick(m, 3));
}

// GFSK chosen right after start-up, as the modulation list does it.
Model inGfsk() {
    // Sets the modulation field alone, so the demodulator and data rate settings remain those of
    // start-up.
    Model m = started();
    m.fields.set(F::R2Modulation, kGfsk);
    return m;
}

TEST(Kxr8853Gaussian, WorkedExamples) {
    Model m = inGfsk();
    const GaussianLoad l = gaussianOnLoad(m);
    EXPECT_EQ(l.divider, "30");
    EXPECT_EQ(l.indexCount, 0);
    EXPECT_EQ(l.modCtrl, 0);
    EXPECT_TRUE(l.label6Visible);
    EXPECT_FALSE(l.labelGookVisible);

    // With counter index 0 the rate is 11059.2 / (16 * 30) = 23.04, and with modulation control 0
    // the deviation is 11059.2 / 4096 = 2.7 kHz.
    GaussianResult r = gaussianCalculate(m, 0, 0, l.divider);
    EXPECT_TRUE(r.calculated);
    EXPECT_EQ(r.lblFdev, std::optional<std::string>("2.700 kHz"));
    EXPECT_EQ(r.lblDatarate, std::optional<std::string>("23.040 kbits/s"));
    EXPECT_EQ(m.panel.dataRate, "23.04");
    EXPECT_EQ(m.panel.deviation, "2.700");
    EXPECT_EQ(m.panel.lblFskDev, "2.700");
    EXPECT_FLOAT_EQ(m.values.actualDeviationKHz, 2.7f);
    // The divider survives the deviation box: a GFSK save gives it back.
    EXPECT_EQ(m.fields.value(F::R2Deviation), 30u);

    // Each step of the modulation control doubles the deviation, so 3 gives 2.7 * 8 = 21.6 kHz.
    // Each step of the counter index halves the rate: index 3 with divider 127 gives 11059.2 /
    // (128 * 127) = 0.68.
    const struct {
        int mod, count;
        const char* divider;
        const char* fdev;
        const char* rate;
        std::uint32_t field;
    } rows[] = {
        {3, 0, "64", "21.600 kHz", "10.8", 64},
        {0, 0, "64", "2.700 kHz", "10.8", 64},
        {0, 3, "127", "2.700 kHz", "0.68", 127},
        {7, 1, "1", "345.600 kHz", "345.6", 1},
    };
    for (const auto& row : rows) {
        Model g = inGfsk();
        r = gaussianCalculate(g, row.mod, row.count, row.divider);
        EXPECT_EQ(r.lblFdev, std::optional<std::string>(row.fdev)) << row.mod;
        EXPECT_EQ(g.panel.dataRate, row.rate);
        EXPECT_EQ(g.fields.value(F::R2Deviation), row.field);
        EXPECT_EQ(g.fields.value(F::R2GaussModCtrl), static_cast<std::uint32_t>(row.mod));
        EXPECT_EQ(g.fields.value(F::R2GaussIndex), static_cast<std::uint32_t>(row.count));
    }
}

TEST(Kxr8853Gaussian, DividerEntries) {
    // Numbers outside 1 to 127 are brought to the nearer limit, and the box is rewritten to show
    // it. An entry that can be used as typed leaves the box text unset, and text that is no number
    // is refused with the divider still at 30.
    const struct {
        const char* text;
        std::optional<std::string> box;
        std::uint32_t field;
        bool refused;
    } rows[] = {
        {"0", " 1", 1, false},    {"-5", " 1", 1, false},       {"200", " 127", 127, false},
        {"1e30", " 127", 127, false}, {"127.5", " 127", 127, false}, {"64", std::nullopt, 64, false},
        {"abc", std::nullopt, 30, true}, {"", std::nullopt, 30, true},
    };
    for (const auto& row : rows) {
        Model m = inGfsk();
        const GaussianResult r = gaussianCalculate(m, 0, 0, row.text);
        EXPECT_EQ(r.dividerBox, row.box) << row.text;
        EXPECT_EQ(m.fields.value(F::R2Deviation), row.field) << row.text;
        EXPECT_EQ(kxeval::anyRefusal(r.messages), row.refused) << row.text;
    }
    // No index counter selected: nothing more is done.
    Model m = inGfsk();
    EXPECT_FALSE(gaussianCalculate(m, 0, -1, "64").calculated);
    EXPECT_EQ(m.fields.value(F::R2Deviation), 30u);
}

TEST(Kxr8853Gaussian, DivideByTwoHalvesAndGookLeavesTheFrontPanel) {
    Model m = inGfsk();
    m.fields.set(F::R1RfDivideBy2, 1);
    // The output divider halves the deviation too: 2.7 kHz becomes 1.35.
    EXPECT_EQ(gaussianCalculate(m, 0, 0, "30").lblFdev, std::optional<std::string>("1.350 kHz"));

    Model g = started();
    g.fields.set(F::R2Modulation, kGook);
    EXPECT_TRUE(gaussianOnLoad(g).labelGookVisible);
    const GaussianResult r = gaussianCalculate(g, 0, 0, "30");
    // GOOK has no frequency deviation to report, so the label is unset and both deviation values
    // keep their start-up contents, while the data rate is still updated.
    EXPECT_EQ(r.lblFdev, std::nullopt);
    EXPECT_FLOAT_EQ(g.values.actualDeviationKHz, 50.0f);
    EXPECT_EQ(g.panel.deviation, "20");
    EXPECT_EQ(g.panel.dataRate, "23.04");
    gaussianUpdate(g);
    // The deviation field is nine bits wide from bit 15, and in GOOK it carries the divider.
    EXPECT_EQ((captionWord(g, 2) >> 15) & 0x1FFu, 30u);
}

TEST(Kxr8853Bias, LabelsOnLoadAndOnMoves) {
    Model m = started();
    BiasLoad l = biasOnLoad(m);
    EXPECT_EQ(l.lblVcoBias, "2.75 mA");
    EXPECT_EQ(l.lblVcoB, std::optional<std::string>("Setting 10"));
    EXPECT_EQ(l.lblPaBias, " 9uA");
    EXPECT_EQ(l.lblVcoAdjust, "Setting 0");

    // The caption returned by a move has two blanks before the number, the one shown on loading
    // has one. The tests hold both forms.
    EXPECT_EQ(vcoAdjustChange(m, 1), std::optional<std::string>("Setting  1"));
    EXPECT_EQ(biasOnLoad(m).lblVcoAdjust, "Setting 1");
    // 4 is out of range: no caption comes back and the field keeps 1.
    EXPECT_EQ(vcoAdjustChange(m, 4), std::nullopt);
    EXPECT_EQ(m.fields.value(F::R1VcoAdjust), 1u);
    // Setting 0 gives 0.25 mA and the start-up setting of 10 gives 2.75 mA, which fits 0.25 mA for
    // each step, counted from one.
    const auto bias = vcoBiasChange(m, 0);
    ASSERT_TRUE(bias.has_value());
    EXPECT_EQ(bias->current, "0.25 mA");
    EXPECT_EQ(bias->setting, "Setting 0");
    EXPECT_EQ(paBiasChange(m, 3), std::optional<std::string>(" 11uA"));

    // The caption is saved beforehand because this change alters the field without assembling the
    // registers.
    const std::string r6 = m.display.captions[6].text;
    mixerLinearityChange(m, 1);
    EXPECT_EQ(m.fields.value(F::R6MixerLinearity), 1u);
    EXPECT_EQ(m.display.captions[6].text, r6);  // until the next assembly
    mixerLinearityChange(m, 5);
    EXPECT_EQ(m.fields.value(F::R6MixerLinearity), 1u);
}

}  // namespace
}  // namespace kxr8853
