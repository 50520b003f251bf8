// The configuration dialog's data exchange without a window: a refused take
// names the first bad box in the dialog's order and changes nothing at all.
#include <gtest/gtest.h>

#include "hostdlg/config_editor.h"
#include "valid_record.h"

namespace hostdlg {
namespace {

using test::ValidRecord;

// One row of the range table. The box id serves twice: it picks the text to overwrite in BoxTexts
// and is the focus the refusal must report.
struct RangeCase {
    int box;
    const char* text;
    const char* message;
};

class RangeCheck : public ::testing::TestWithParam<RangeCase> {};

// Runs once per table row. Everything but the name and the one bad text comes from the editor's
// own boxes(), so a refusal can only be down to the row's text.
TEST_P(RangeCheck, RefusesWithTheBoxMessageAndChangesNothing)
{
    const RangeCase& c = GetParam();
    ConfigEditor editor(ValidRecord(), "name", "file.ini");
    // Held by value, so it still shows the state before the take when the records are compared at
    // the end.
    const ConfigMembers before = editor.members();
    BoxTexts boxes = editor.boxes();
    // A good change alongside the bad one. Were boxes stored as they pass their checks, this name
    // could stay behind after the refusal.
    boxes.text[cfg::kName] = "changed before the bad box";
    boxes.text[c.box] = c.text;

    const Outcome out = editor.takeBoxes(boxes);

    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.focus, c.box);
    // ASSERT rather than EXPECT, because the next lines index messages[0] and must not run on an
    // empty list.
    ASSERT_EQ(out.messages.size(), 1u);
    EXPECT_EQ(out.messages[0].text, c.message);
    EXPECT_EQ(out.messages[0].icon, host::MessageIcon::Exclamation);
    EXPECT_EQ(out.messages[0].caption, "");  // the program's title
    EXPECT_EQ(editor.members().record, before.record);
    EXPECT_EQ(editor.members().name, "name");
}

// The rows cover two kinds of refusal: text that is not wholly a decimal integer (empty, "12x",
// "1e3", "0x10") gets the message without limits, and a number outside the range gets the one
// naming them. Some numbers would pass if narrowed before the check: 256 cut to 8 bits is 0, which
// fits 0 to 63. The 64 in the two address rows is not a fixed limit but follows the max address in
// ValidRecord(), so changing that record changes these rows.
INSTANTIATE_TEST_SUITE_P(
    Boxes, RangeCheck,
    ::testing::Values(
        RangeCase{cfg::kRssi, "-121", "Please enter an integer between -120 and 0."},
        RangeCase{cfg::kRssi, "1", "Please enter an integer between -120 and 0."},
        RangeCase{cfg::kRssi, "abc", "Please enter an integer."},
        RangeCase{cfg::kRssi, "", "Please enter an integer."},
        RangeCase{cfg::kPerLength, "12x", "Please enter an integer."},
        // The record holds 16 bits: 70000 would be stored as 4464.
        RangeCase{cfg::kPerLength, "70000", "Please enter an integer between 0 and 65535."},
        RangeCase{cfg::kPerLength, "-1", "Please enter an integer between 0 and 65535."},
        RangeCase{cfg::kPaLevel, "64", "Please enter an integer between 0 and 63."},
        RangeCase{cfg::kPaLevel, "256", "Please enter an integer between 0 and 63."},
        RangeCase{cfg::kPaLevel, "-1", "Please enter an integer between 0 and 63."},
        RangeCase{cfg::kPreambleLength, "300", "Please enter an integer between 0 and 255."},
        RangeCase{cfg::kMaxCpuSleep, "30721", "Please enter an integer between 0 and 30720."},
        RangeCase{cfg::kMaxCpuSleep, "1e3", "Please enter an integer."},
        RangeCase{cfg::kUnitAddress, "65", "Please enter an integer between 0 and 64."},
        RangeCase{cfg::kBsAddress, "65", "Please enter an integer between 0 and 64."},
        RangeCase{cfg::kMaxPayload, "241", "Please enter an integer between 0 and 240."},
        RangeCase{cfg::kNumBsTxBuffers, "129", "Please enter an integer between 0 and 128."},
        RangeCase{cfg::kMaxRetries, "33", "Please enter an integer between 0 and 32."},
        RangeCase{cfg::kMaxCcaAttempts, "33", "Please enter an integer between 0 and 32."},
        RangeCase{cfg::kBackoffMin, "32768", "Please enter an integer between -32768 and 32767."},
        RangeCase{cfg::kBackoffRange, "256", "Please enter an integer between 0 and 255."},
        RangeCase{cfg::kRfFreq, "-5", "Please enter an integer between 0 and 4294967295."},
        RangeCase{cfg::kRfFreq, "0x10", "Please enter an integer."},
        RangeCase{cfg::kHopSpacing, "5001", "Please enter an integer between 0 and 5000."},
        RangeCase{cfg::kHoppingCode, "128", "Please enter an integer between 0 and 127."},
        RangeCase{cfg::kBeaconSpacing, "256", "Please enter an integer between 0 and 255."},
        RangeCase{cfg::kEpResync, "32768", "Please enter an integer between 0 and 32767."},
        RangeCase{cfg::kBeaconCorrection, "49", "Please enter an integer between 0 and 48."}));

// Four of the five cases list the later box first, so the order in which the texts are set cannot
// decide the result. The kind of error does not decide it either: with "x" in kRfFreq and 65 in
// kBsAddress, the out-of-range address is reported because its box comes first.
TEST(ConfigTake, StopsAtTheFirstBadBoxInTheDialogsOrder)
{
    struct Case {
        std::vector<std::pair<int, const char*>> bad;
        int first;
    };
    const Case cases[] = {
        {{{cfg::kPaLevel, "70"}, {cfg::kRssi, "-121"}}, cfg::kRssi},
        {{{cfg::kMaxPayload, "241"}, {cfg::kPaLevel, "70"}}, cfg::kPaLevel},
        {{{cfg::kBeaconCorrection, "49"}, {cfg::kMaxAddress, "300"}}, cfg::kMaxAddress},
        {{{cfg::kRfFreq, "x"}, {cfg::kBsAddress, "65"}}, cfg::kBsAddress},
        {{{cfg::kPerLength, "x"}, {cfg::kPaLevel, "70"}}, cfg::kPerLength},
    };
    for (const Case& c : cases) {
        // A fresh editor for each case, so no bad text carries over into the next one.
        ConfigEditor editor(ValidRecord(), "n", "p");
        BoxTexts boxes = editor.boxes();
        for (const auto& [id, text] : c.bad) boxes.text[id] = text;
        EXPECT_EQ(editor.takeBoxes(boxes).focus, c.first);
    }
}

// The upper limit for both addresses is the number in the max address box of the same take, not
// the one already in the record.
TEST(ConfigTake, AddressesAreCheckedAgainstTheMaxAddressTakenJustBefore)
{
    ConfigEditor editor(ValidRecord(), "n", "p");
    BoxTexts boxes = editor.boxes();
    boxes.text[cfg::kMaxAddress] = "100";
    // 90 is above the 64 that ValidRecord() allows, so it passes only if the new limit of 100 is
    // already in use.
    boxes.text[cfg::kUnitAddress] = "90";
    boxes.text[cfg::kBsAddress] = "100";
    ASSERT_TRUE(editor.takeBoxes(boxes).ok);
    EXPECT_EQ(editor.members().record.unit_short_address, 90);

    boxes.text[cfg::kMaxAddress] = "10";
    boxes.text[cfg::kUnitAddress] = "5";
    // 11 would fit the stored limit of 100 and fails only against the 10 entered in this take; the
    // unit address 5 fits both.
    boxes.text[cfg::kBsAddress] = "11";
    const Outcome out = editor.takeBoxes(boxes);
    EXPECT_EQ(out.focus, cfg::kBsAddress);
    EXPECT_EQ(out.messages.at(0).text, "Please enter an integer between 0 and 10.");
    // The 10 was good enough to check the addresses against, yet it must not reach the record once
    // a later box is refused.
    EXPECT_EQ(editor.members().record.max_address_value, 100);  // nothing of the failed take
}

TEST(ConfigTake, TakesEveryEditableBoxIntoItsField)
{
    // Starts from a default record rather than a valid one, so the values expected below have to
    // come from the boxes.
    ConfigEditor editor(host::LinkConfig{}, "", "");
    BoxTexts boxes = editor.boxes();
    // Many entries sit exactly on their upper limit, showing that the limits are inclusive. The
    // blanks around -99 must be accepted and dropped.
    const std::pair<int, const char*> entries[] = {
        {cfg::kRssi, " -99 "}, {cfg::kPerLength, "65535"}, {cfg::kPaLevel, "63"},
        {cfg::kPreambleLength, "9"}, {cfg::kSyncWordLength, "2"}, {cfg::kTurnaround, "200"},
        {cfg::kCcaNumMeas, "17"}, {cfg::kCcaMeasSpacing, "13"}, {cfg::kMaxCpuSleep, "30720"},
        {cfg::kMaxAddress, "254"}, {cfg::kUnitAddress, "7"}, {cfg::kBsAddress, "2"},
        {cfg::kMaxPayload, "240"}, {cfg::kNumBsTxBuffers, "128"}, {cfg::kMaxRetries, "32"},
        {cfg::kMaxCcaAttempts, "31"}, {cfg::kBackoffMin, "-5"}, {cfg::kBackoffRange, "255"},
        {cfg::kRfFreq, "4294967295"}, {cfg::kHopSpacing, "5000"}, {cfg::kHoppingCode, "127"},
        {cfg::kBeaconSpacing, "254"}, {cfg::kEpResync, "32767"}, {cfg::kBeaconCorrection, "48"},
        {cfg::kName, "Lab link"}};
    for (const auto& [id, text] : entries) boxes.text[id] = text;
    boxes.check[cfg::kSwPaRamp] = true;
    boxes.check[cfg::kUnitIsBs] = true;
    ASSERT_TRUE(editor.takeBoxes(boxes).ok);

    // A reference, not a copy: the same r reads 0 for the RSSI threshold after the take and -99
    // once leaveRssi has run.
    const host::LinkConfig& r = editor.members().record;
    // The RSSI and PER integers reach the record through their own boxes' handlers.
    EXPECT_EQ(editor.members().numbers.rssi_threshold, -99);
    EXPECT_EQ(editor.members().numbers.per_test_length, 65535);
    // The take alone leaves the record's threshold untouched; code that needs it there must call
    // leaveRssi as well, and leavePerLength for the PER length.
    EXPECT_EQ(r.rssi_threshold, 0);
    ASSERT_TRUE(editor.leaveRssi(boxes).ok);
    ASSERT_TRUE(editor.leavePerLength(boxes).ok);
    EXPECT_EQ(r.rssi_threshold, -99);
    EXPECT_EQ(r.PerTestLength, 65535);
    EXPECT_EQ(r.pa_level, 63);
    EXPECT_EQ(r.preamble_length, 9);
    EXPECT_EQ(r.sync_word_length, 2);
    EXPECT_EQ(r.trx_turnaround, 200);
    EXPECT_EQ(r.cca_num_meas, 17);
    EXPECT_EQ(r.cca_meas_spacing, 13);
    EXPECT_EQ(r.max_cpu_sleep, 30720);
    EXPECT_EQ(r.max_address_value, 254);
    EXPECT_EQ(r.unit_short_address, 7);
    EXPECT_EQ(r.associated_bs_short_address, 2);
    EXPECT_EQ(r.max_payload, 240);
    EXPECT_EQ(r.num_bs_tx_buffers, 128);
    EXPECT_EQ(r.max_retries, 32);
    EXPECT_EQ(r.max_cca_attempts, 31);
    EXPECT_EQ(r.backoff_period_min, -5);
    EXPECT_EQ(r.backoff_period_range, 255);
    // The largest unsigned 32-bit value, which a signed 32-bit conversion on the way could not
    // hold.
    EXPECT_EQ(r.rfcn0_freq, 4294967295u);
    EXPECT_EQ(r.rfcn_spacing, 5000);
    EXPECT_EQ(r.hopping_code, 127);
    EXPECT_EQ(r.beacon_spacing, 254);
    EXPECT_EQ(r.ep_resync_period, 32767);
    EXPECT_EQ(r.beacon_length_correction, 48);
    EXPECT_EQ(r.use_pa_ramp, 1);
    EXPECT_EQ(r.is_basestation, 1);
    // This check box was not ticked above, so its field stays 0 while the two ticked ones become
    // 1.
    EXPECT_EQ(r.use_hw_tx_clk, 0);
    EXPECT_EQ(editor.members().name, "Lab link");
}

// A round trip through text: it fails if a box shows a value in a form the take cannot read back,
// or if a limit is tighter than a value in the valid record.
TEST(ConfigTake, ShowingAndTakingAValidRecordChangesNothing)
{
    ConfigEditor editor(ValidRecord(), "n", "p");
    ASSERT_TRUE(editor.takeBoxes(editor.boxes()).ok);
    EXPECT_EQ(editor.members().record, ValidRecord());
}

}  // namespace
}  // namespace hostdlg
