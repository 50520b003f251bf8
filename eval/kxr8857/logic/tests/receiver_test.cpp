// The receiver dialogs' calculations: correlator K and discriminator, the
// post-demodulator bandwidth, clock dividers, AFC, AGC and sync word boxes.
#include <gtest/gtest.h>

#include "kx/conv.h"
#include "kxr8857/kxr8857_layout.h"
#include "kxr8857/receiver.h"

namespace {

using namespace kxr8857;

// Drives the receiver dialogs' calculations without windows: register fields and shared values go
// in, and label texts, messages and changed fields come out. The Demod tests share a fixture whose
// numbers belong together: 19.68 MHz / 3 gives the 6.56 MHz demodulator clock, and 100 kHz / 2 kHz
// deviation gives K = 50. Storing K also stores the discriminator, and the discriminator list and
// the K buttons go through the same limits. The box tests need no shared values and run tables of
// typed texts through runBoxes. Number texts depend on a global decimal separator, which is set
// before use and put back to 0 afterwards.
struct Demod : ::testing::Test {
    Demod()
    {
        kx::SetDecimalSeparator('.');
        values.crystalMHz = 19.68f;
        values.demodClockMHz = 6.56f;
        values.actualDeviationKHz = 2.0f;
        values.correlatorK = 50;
        values.discriminatorMultiplier = 1;
        fields.set(F::R4Demodulator, 1);
        fields.set(F::R3DemodDivide, 3);
    }
    ~Demod() override { kx::SetDecimalSeparator(0); }

    // Reduces messages to their texts so that a whole list can be compared at once; the kind of
    // each message has to be checked separately.
    std::vector<std::string> texts(const kxeval::Messages& ms)
    {
        std::vector<std::string> out;
        for (const kxeval::Message& m : ms)
            out.push_back(m.text);
        return out;
    }

    Kxr8857Fields fields{kxr8857Layout()};
    SharedValues values;
};

// The text is compared character for character, so a change of wording in the calculation must be
// made here too.
const std::string kWide =
    "Largest Discrim B/W setting is 660. You will need to increase the demod clock to increase the disrcim b/w. "
    "See notes on register 4 in KX8857 Datasheet";

TEST_F(Demod, ParityBitsFollowK)
{
    struct Case {
        int k;
        std::uint32_t parity, half;
    };
    // The parity field is 1 for odd K. The half parity field is 2 when K / 2, rounded up, is odd:
    // K = 5 gives 3 and so 2, K = 7 gives 4 and so 0.
    for (const Case c : {Case{5, 1, 2}, Case{6, 0, 2}, Case{7, 1, 0}, Case{8, 0, 0}, Case{1, 1, 2}}) {
        SCOPED_TRACE(c.k);
        EXPECT_TRUE(storeDiscriminator(c.k, fields, values).empty());
        EXPECT_EQ(fields.value(F::R4KParity), c.parity);
        EXPECT_EQ(fields.value(F::R4KHalfParity), c.half);
        // 16.4 is 6.56 MHz / 0.4 MHz, and CInt rounds to the nearest whole number: K = 7 gives
        // 114.8, stored as 115. These results all lie below 660, which is why no message is
        // expected above.
        EXPECT_EQ(fields.value(F::R4Discriminator), static_cast<std::uint32_t>(kx::CInt(c.k * 16.4)));
    }
}

TEST_F(Demod, DiscriminatorAbove660WarnsAndStoresAbove1023IsRefused)
{
    const kxeval::Messages warned = storeDiscriminator(50, fields, values);  // 50 x 6.56 MHz / 0.4 MHz = 820
    ASSERT_EQ(texts(warned), std::vector<std::string>{kWide});
    EXPECT_EQ(warned[0].kind, kxeval::MessageKind::Warning);
    EXPECT_EQ(fields.value(F::R4Discriminator), 820u);

    // The whole register is kept, not just the discriminator, because K = 63 gives 63 x 16.4 =
    // 1033, more than ten bits hold, and an unchecked write would spill into other R4 fields.
    const std::uint32_t r4 = fields.word(4);
    for (int k : {63, 32767}) {
        const kxeval::Messages refused = storeDiscriminator(k, fields, values);
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_TRUE(kxeval::anyRefusal(refused));
        EXPECT_EQ(fields.word(4), r4) << "nothing stored, nothing carried into the neighbouring fields";
    }
}

TEST_F(Demod, CorrelatorLabels)
{
    fields.set(F::R4Discriminator, 820);
    EXPECT_EQ(correlatorLabels(50, fields, values), (CorrelatorLabels{"50", "2.000 kHz", "100.000 kHz"}));
    // The bandwidth is 100 kHz / K, here 100 / 3; with K = 50 it is the 2.000 kHz of the case
    // above.
    EXPECT_EQ(correlatorLabels(3, fields, values).bandwidth, "33.3333 kHz");
    // A zero divisor leaves its label empty instead of failing.
    EXPECT_EQ(correlatorLabels(0, fields, values), (CorrelatorLabels{"0", "", ""}));
    fields.set(F::R4Discriminator, 0);
    // The centre label depends on the stored discriminator and on the R3 divider as well as on K,
    // so a zero in either field empties it.
    EXPECT_EQ(correlatorLabels(50, fields, values).centre, "");
    fields.set(F::R4Discriminator, 820);
    fields.set(F::R3DemodDivide, 0);
    EXPECT_EQ(correlatorLabels(50, fields, values).centre, "");
}

TEST_F(Demod, DiscriminatorListRederivesKInCorrelatorModeOnly)
{
    // The list index is one below the multiplier, so index 1 means 2x. The new K = 25 is stored at
    // once, giving a discriminator of 25 x 16.4 = 410.
    DemodStep s = discriminatorChosen(1, fields, values);  // 2x: K = 100 / (2 kHz x 2)
    EXPECT_EQ(values.discriminatorMultiplier, 2);
    EXPECT_EQ(values.correlatorK, 25);
    EXPECT_EQ(fields.value(F::R4Discriminator), 410u);
    ASSERT_TRUE(s.labels);
    EXPECT_EQ(s.labels->k, "25");

    discriminatorChosen(-1, fields, values);
    EXPECT_EQ(values.discriminatorMultiplier, 2) << "no selection leaves the multiplier";

    fields.set(F::R4Demodulator, 0);
    // The multiplier is kept in linear mode too, but K is not derived from it and no labels come
    // back, so the caller has nothing to redraw.
    s = discriminatorChosen(3, fields, values);
    EXPECT_EQ(values.discriminatorMultiplier, 4);
    EXPECT_EQ(values.correlatorK, 25) << "linear: K stays";
    EXPECT_FALSE(s.labels);
}

TEST_F(Demod, KStepsStopAt1AndBeforeTheDiscriminatorOverflows)
{
    values.correlatorK = 3;
    // Far more steps than needed, to show that K rests at 1, where the discriminator is 16.4
    // rounded to 16, and never reaches 0, which would be a zero divisor.
    for (int i = 0; i < 100; ++i)
        kDown(fields, values);
    EXPECT_EQ(values.correlatorK, 1);
    EXPECT_EQ(fields.value(F::R4Discriminator), 16u);

    // The other R4 fields are noted before stepping up, so that a discriminator running over its
    // ten bits would show as a change in them.
    const std::uint32_t demod = fields.value(F::R4Demodulator);
    const std::uint32_t ifbw = fields.value(F::R4IfBandwidth);
    const std::uint32_t post = fields.value(F::R4PostDemod);
    std::size_t refusals = 0;
    for (int i = 0; i < 100; ++i)
        refusals += kxeval::anyRefusal(kUp(fields, values).messages) ? 1 : 0;
    EXPECT_EQ(values.correlatorK, 62) << "K = 63 would need a discriminator of 1033";
    EXPECT_EQ(fields.value(F::R4Discriminator), 1017u);
    // K climbs from 1 to 62 in 61 steps and the other 39 are refused. The warnings that start
    // above 660, from K = 41 on, are not counted as refusals.
    EXPECT_EQ(refusals, 100u - 61u);
    EXPECT_EQ(fields.value(F::R4Demodulator), demod);
    EXPECT_EQ(fields.value(F::R4IfBandwidth), ifbw);
    EXPECT_EQ(fields.value(F::R4PostDemod), post);

    // Without a deviation K still steps, and nothing else changes.
    values.actualDeviationKHz = 0;
    const std::uint32_t r4 = fields.word(4);
    EXPECT_FALSE(kUp(fields, values).labels);
    EXPECT_EQ(values.correlatorK, 63);
    EXPECT_EQ(fields.word(4), r4);
    // 32767 is the top of a signed 16-bit integer, so this step is refused even though no
    // discriminator is being calculated.
    values.correlatorK = 32767;
    EXPECT_TRUE(kxeval::anyRefusal(kUp(fields, values).messages));
    EXPECT_EQ(values.correlatorK, 32767);
}

TEST_F(Demod, PostDemodBandwidthBox)
{
    PostDemodResult r = postDemodChange("20", fields, values);
    ASSERT_TRUE(r.stored);
    EXPECT_EQ(fields.value(F::R4PostDemod), 20u);
    // The label is setting x demodulator clock / (2048 x pi): 20 x 6560 kHz / 6434 = 20.3917 kHz.
    EXPECT_EQ(r.mainLabel, "20.3917");
    EXPECT_EQ(r.dialogLabel, "20.3917kHz");
    EXPECT_EQ(r.fieldLabel, "R4_DB(20:29) = 20");

    // Texts like these can stand in the box while somebody is still typing, so they change nothing
    // and bring up no message.
    for (const char* ignored : {"12.5", "", "abc", "2,", "-"}) {
        SCOPED_TRACE(ignored);
        r = postDemodChange(ignored, fields, values);
        EXPECT_FALSE(r.stored);
        EXPECT_TRUE(r.messages.empty());
        EXPECT_EQ(fields.value(F::R4PostDemod), 20u);
    }
    // These are complete whole numbers outside the field: -5 is negative and 1e4 is above the 1023
    // that bits 20 to 29 can hold. They are refused with a message.
    for (const char* refused : {"-5", "1e4"}) {
        SCOPED_TRACE(refused);
        r = postDemodChange(refused, fields, values);
        EXPECT_FALSE(r.stored);
        EXPECT_TRUE(kxeval::anyRefusal(r.messages));
        EXPECT_EQ(fields.value(F::R4PostDemod), 20u);
    }
    values.demodClockMHz = 0;
    // With no demodulator clock there is no bandwidth to calculate, so even a valid entry is
    // refused.
    EXPECT_TRUE(kxeval::anyRefusal(postDemodChange("20", fields, values).messages));
}

TEST_F(Demod, DividersAndTheirClocks)
{
    fields.set(F::R5IfFilterDivider, 394);
    // This field holds a power of two on top of 4: 2 means 4 x 2 x 2 = 16, and 19.68 MHz / 16 is
    // the 1.2300 MHz expected below.
    fields.set(F::R3BbosDivide, 2);
    fields.set(F::R3CdrDivide, 32);
    fields.set(F::R3SeqDivide, 197);
    DemodDividers d = demodDividers(fields, values, "20.3917");
    EXPECT_EQ(d, (DemodDividers{"394", "16", "3", "32", "197", "49.9492 kHz", "1.2300 MHz", "6.5600 MHz",
                                "205.0000 kHz", "99.8985 kHz", "20.3917kHz"}));
    // Field value 0 is a real divider of 4 for the baseband offset clock, 19.68 / 4 = 4.92 MHz.
    // For the demodulator and IF filter dividers it is a zero divisor, which empties their labels.
    fields.set(F::R3BbosDivide, 0);
    fields.set(F::R3DemodDivide, 0);
    fields.set(F::R5IfFilterDivider, 0);
    d = demodDividers(fields, values, "");
    EXPECT_EQ(d.bbOffset, "4");
    EXPECT_EQ(d.bbOffsetClock, "4.9200 MHz");
    EXPECT_EQ(d.ifFilterClock, "");
    EXPECT_EQ(d.demodClock, "");
    // The CDR clock is taken from the demodulator clock, 6560 kHz / 32 = 205 kHz before, so it
    // goes empty with it although its own divider is still 32.
    EXPECT_EQ(d.cdrClock, "");
    EXPECT_EQ(d.demodBandwidth, "");
}

// ---------------------------------------------------------------- box handlers

struct BoxCase {
    const char* text;
    std::int64_t stored;  // -1: the field keeps its value
    const char* message;  // nullptr: none
};

// Runs each text against a fresh field set that starts at the given value, so cases cannot affect
// each other. Choose a start value that no case stores; otherwise a missed or unwanted write would
// go unnoticed.
void runBoxes(BoxResult (*handler)(std::string_view, Kxr8857Fields&), F f, std::uint32_t start,
              std::initializer_list<BoxCase> cases)
{
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.text);
        Kxr8857Fields fields{kxr8857Layout()};
        fields.set(f, start);
        const BoxResult r = handler(c.text, fields);
        EXPECT_EQ(r.stored, c.stored >= 0);
        EXPECT_EQ(fields.value(f), c.stored >= 0 ? static_cast<std::uint32_t>(c.stored) : start);
        if (c.message) {
            // Stops the table here when the count is wrong, since the next lines index the first
            // message.
            ASSERT_EQ(r.messages.size(), 1u);
            EXPECT_EQ(r.messages[0].text, c.message);
            EXPECT_EQ(r.messages[0].kind, kxeval::MessageKind::Refusal);
        } else {
            EXPECT_TRUE(r.messages.empty());
        }
    }
}

TEST(ReceiverBoxes, AfcRange)
{
    kx::SetDecimalSeparator('.');
    // The field counts steps of 0.5, twice the number typed: 25 gives 50 and 0.5 gives 1. 128
    // would give 256, above the limit of 255, and is refused with a message, while the
    // four-character entries 25.5 and 0.25 are passed over silently.
    runBoxes(afcRangeChange, F::R10AfcRange, 7,
             {{"25", 50, nullptr}, {"30", 60, nullptr}, {"0.5", 1, nullptr}, {"127", 254, nullptr},
              {"0", 0, nullptr}, {"25.5", -1, nullptr}, {"0.25", -1, nullptr},
              {"128", -1, "Max AFC Range setting is 255"}, {"abc", -1, nullptr}, {"-1", -1, nullptr},
              {"", -1, nullptr}});
    Kxr8857Fields fields{kxr8857Layout()};
    EXPECT_EQ(afcRangeChange("30", fields).label, "= 60");
    kx::SetDecimalSeparator(0);
}

TEST(ReceiverBoxes, AfcScalingAndAgcThresholds)
{
    // Only an entry of normal length that is too large brings a message: 4096 does, the five-digit
    // 12345 does not. The threshold boxes below treat 64 and 100 in the same way.
    runBoxes(afcScalingChange, F::R10AfcScaling, 426,
             {{"4095", 4095, nullptr}, {"4096", -1, "Max AFC Scaling factor setting is 4095"},
              {"12345", -1, nullptr}, {"-12", -1, nullptr}, {"x", -1, nullptr}});
    runBoxes(agcLowChange, F::R9AgcLow, 30,
             {{"63", 63, nullptr}, {"64", -1, "Max AGC Low Threshold setting is 63"}, {"100", -1, nullptr},
              {"-1", -1, nullptr}, {"ab", -1, nullptr}});
    runBoxes(agcHighChange, F::R9AgcHigh, 70,
             {{"10", 10, nullptr}, {"80", 80, nullptr}, {"81", -1, "Max AGC High Threshold setting is 80"},
              {"100", -1, nullptr}, {"-5", -1, nullptr}});
}

TEST(ReceiverBoxes, SyncWordBoxes)
{
    // Too large a DPL value is cut to 255 without a message, unlike the other boxes, which refuse
    // it and keep the old value.
    runBoxes(dplChange, F::R12Dpl, 1,
             {{"12", 12, nullptr}, {"255", 255, nullptr}, {"300", 255, nullptr}, {"9999", 255, nullptr},
              {"abc", -1, nullptr}, {"-5", -1, nullptr}, {"12345", -1, nullptr}});
    // An empty box means 0 here and in the sync pattern box; the DPL and threshold boxes have no
    // such rule in these tables.
    runBoxes(matchingErrorsChange, F::R11MatchingErrors, 1,
             {{"3", 3, nullptr}, {"", 0, nullptr}, {"7", -1, "Matching errors permitted must be 0 to 3."},
              {"12", -1, "Matching errors permitted must be 0 to 3."}, {"x", -1, nullptr}, {"-1", -1, nullptr}});
    runBoxes(syncPatternChange, F::R11SyncWord, 0x123,
             {{"2AA", 0x2AA, nullptr}, {"FFFFFF", 0xFFFFFF, nullptr}, {"", 0, nullptr},
              {"1000000", -1, "The sync word pattern holds at most 6 hex digits (24 bits)."}});
}

TEST(ReceiverBoxes, AgcReturnWarnsForEntriesOutsideTheLimits)
{
    const std::string high = "AGC High Threshold outside of limits";
    const std::string low = "AGC Low Threshold outside of limits";
    struct Case {
        const char *lowText, *highText;
        std::vector<std::string> expected;
    };
    // Leaving the dialog judges the texts again, so entries that were passed over while typing,
    // such as 100 or x, now give a warning. The high threshold is reported before the low one, and
    // the expected lists depend on that order.
    for (const Case& c : {Case{"30", "70", {}}, Case{"30", "100", {high}}, Case{"64", "81", {high, low}},
                          Case{"x", "70", {low}}, Case{"", "", {high, low}}, Case{"-1", "0", {low}}}) {
        SCOPED_TRACE(std::string(c.lowText) + "/" + c.highText);
        std::vector<std::string> got;
        for (const kxeval::Message& m : agcReturnWarnings(c.lowText, c.highText)) {
            got.push_back(m.text);
            EXPECT_EQ(m.kind, kxeval::MessageKind::Warning);
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(ReceiverBoxes, ButtonCaptions)
{
    EXPECT_EQ(afcCaption(true), "On");
    EXPECT_EQ(afcCaption(false), "OFF");
    // An index past the known modes has no caption at all, which a caller must be ready for.
    const std::vector<std::optional<std::string>> agc{"Auto", "Manual", "Frozen", std::nullopt};
    const std::vector<std::optional<std::string>> swd{"Low", "High on SWD", "High on SWD for DPL", "High",
                                                      std::nullopt};
    for (std::uint32_t i = 0; i < agc.size(); ++i)
        EXPECT_EQ(agcCaption(i), agc[i]);
    for (std::uint32_t i = 0; i < swd.size(); ++i)
        EXPECT_EQ(swdCaption(i), swd[i]);
}

}  // namespace
