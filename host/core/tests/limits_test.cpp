// Every range the host's dialogs check, at both limits and one step past each.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "host/config_dialog.h"
#include "host/test_data.h"
#include "kx/linkconfig/sample_records.h"
#include "kxtest/limits_table.h"

namespace host {
namespace {

using Outcome = kxtest::LimitOutcome;
using Check = kxtest::LimitCheck;
using Row = kxtest::LimitRow;

std::vector<std::string> Texts(const std::vector<Message>& messages) {
    std::vector<std::string> out;
    for (const Message& m : messages) out.push_back(m.text);
    return out;
}

// A record whose every box is in range, also with a max address of 0.
LinkConfig InRange() {
    LinkConfig r = kx::linkconfig::samples::CreateModeRecord();
    r.unit_short_address = 0;
    r.associated_bs_short_address = 0;
    return r;
}

// A number box of the configuration dialog, taken with every other box as
// the record shows it: accepted when the exchange completes and the field
// holds the typed number; a refusal leaves the record and numbers untouched.
template <auto Field>
Check NumberBox(std::string ConfigBoxes::*box) {
    return [box](const std::string& text) {
        LinkConfig r = InRange();
        ConfigDialogNumbers n{-60, 100};
        ConfigBoxes boxes = ShowBoxes(r, n);
        boxes.*box = text;
        const LinkConfig before = r;
        const ConfigDialogNumbers numbers_before = n;
        const TakeBoxesResult taken = TakeBoxes(boxes, r, n);
        std::int64_t held = 0;
        if constexpr (std::is_same_v<decltype(Field), std::int32_t ConfigDialogNumbers::*>) {
            held = n.*Field;
        } else {
            held = static_cast<std::int64_t>(r.*Field);
        }
        return Outcome{taken.complete && held == std::stoll(text), Texts(taken.messages),
                       r == before && n == numbers_before};
    };
}

std::string Between(std::int64_t min, std::int64_t max) {
    return "Please enter an integer between " + std::to_string(min) + " and " + std::to_string(max) + ".";
}

// The four rows of a number box's range.
std::vector<Row> Range(const std::string& what, const Check& check, std::int64_t min, std::int64_t max) {
    const std::string refused = Between(min, max);
    return {{what, check, std::to_string(min - 1), false, {refused}},
            {what, check, std::to_string(min), true, {}},
            {what, check, std::to_string(max), true, {}},
            {what, check, std::to_string(max + 1), false, {refused}}};
}

// The sync word box forces the length into 2-3: accepted when the length
// stays as it was. The record starts as the sync word at the nearer end of
// 2-3 left it, so a length forced there has to leave it as it was.
Outcome SyncWordLength(const std::string& length) {
    const int typed = std::stoi(length);
    LinkConfig r;
    r.chip_type = kChipKxr8857;
    r.sync_word_length = typed < 3 ? 2 : 3;
    TakeSyncWordText(r, "0x123456");
    const LinkConfig before = r;
    r.sync_word_length = static_cast<std::uint8_t>(typed);
    const EntryResult e = TakeSyncWordText(r, "0x123456");
    Outcome o{r.sync_word_length == typed, Texts(e.messages), r == before};
    o.stored = r.sync_word_length;
    return o;
}

// A record shown in the dialog and taken back with OK, as the user leaves
// it: what the dialog shows (the read-back), and whether the record came
// back as it went in.
template <class Shown>
Outcome ShownAndTaken(LinkConfig r, Shown shown, bool taken) {
    const LinkConfig before = r;
    const LinkConfigView view = ShowLinkConfig(r);
    ConfigDialogNumbers numbers = view.numbers;
    EXPECT_TRUE(TakeBoxes(view.boxes, r, numbers).complete);
    Outcome o{taken, {}, r == before};
    o.stored = shown(view);
    return o;
}

// The hopping list selects the mode's item, none (-1) outside 0-6: a mode it
// cannot show stays in the record.
Outcome HoppingMode(const std::string& mode) {
    LinkConfig r = InRange();
    r.hopping_mode = static_cast<std::uint32_t>(std::stoul(mode));
    const int index = HoppingModeIndex(r.hopping_mode);
    return ShownAndTaken(r, [](const LinkConfigView& v) { return v.hopping_index; }, index == std::stoi(mode));
}

// A chip type selects its radio button 1401-1405 (there is no 1404), none
// (0) for another type, which stays in the record.
Outcome ChipButton(const std::string& type) {
    LinkConfig r = InRange();
    r.chip_type = static_cast<std::uint32_t>(std::stoul(type));
    const int id = ChipTypeButton(r.chip_type);
    return ShownAndTaken(r, [](const LinkConfigView& v) { return v.chip_button; }, id == 1400 + std::stoi(type));
}

// A radio button id outside 1401-1405 gives chip type 0 and changes nothing
// else (a KXR8853 record with its PA ramp on, which only the KXR8857 drops).
Outcome ChipTypeFromButton(const std::string& id) {
    LinkConfig r = InRange();
    r.chip_type = kChipKxr8853;
    r.use_pa_ramp = 1;
    const LinkConfig before = r;
    ApplyChipTypeButton(r, std::stoi(id));
    LinkConfig rest = r;
    rest.chip_type = before.chip_type;
    Outcome o{r.chip_type == static_cast<std::uint32_t>(std::stoi(id) - 1400), {}, rest == before};
    o.stored = r.chip_type;
    return o;
}

// The send-test-data destination box: 1 to 255 is taken and shown as
// "0x%02X"; a refusal hands the box and the stored destination no text.
Outcome Destination(const std::string& text) {
    const DestinationResult d = LeaveDestination(text);
    Outcome o{d.valid, {}, d.text.empty()};
    if (!d.text.empty()) o.stored = std::stoll(d.text, nullptr, 16);
    return o;
}

// A probe of a mapping that keeps nothing: taken when the value comes
// through as it was typed, and what it comes through as.
Outcome Mapped(const std::string& text, std::int64_t result) {
    return kxtest::mappedTo(std::stoll(text) == result, {}, result);
}

// What a button sends as the destination: 0-255 as it is, else broadcast.
Outcome DestinationSent(const std::string& text) { return Mapped(text, DestinationAddress(text)); }

// The EEPROM editor's address box: 0 to 0xFFFF is taken as a multiple of 4
// and shown; a refusal stores 0xFFFC and leaves the box's text as typed.
Outcome EepromAddress(const std::string& text) {
    const EepromAddressResult a = LeaveEepromAddress(text);
    Outcome o{a.valid, {}, a.text.empty()};
    o.stored = a.address;
    return o;
}

// What a button sends as the EEPROM address: 0xFFFF for a text beyond 0-0xFFFF.
Outcome EepromAddressSent(const std::string& text) { return Mapped(text, EepromCommandAddress(text)); }

// The EEPROM editor's data word: a value beyond 32 bits becomes 0xFFFFFFFF.
Outcome DataWord(const std::string& text) { return Mapped(text, ParseDataWord(text)); }

// A test packet carries at most 250 bytes: the rest of the text is ignored.
Outcome TestDataBytes(const std::string& count) {
    const std::string text(std::stoul(count), 'a');
    return Mapped(count, static_cast<std::int64_t>(ParseTestData(1, text, kMaxTestData).size()));
}

TEST(HostLimits, EveryRangeAtBothLimitsAndOneStepPast) {
    {
        // The rows below start from a record whose every box is in range.
        LinkConfig r = InRange();
        ConfigDialogNumbers n{-60, 100};
        ASSERT_TRUE(TakeBoxes(ShowBoxes(r, n), r, n).complete);
        ASSERT_EQ(r.max_address_value, 64);
    }
    std::vector<Row> rows;
    auto add = [&rows](std::vector<Row> more) { rows.insert(rows.end(), more.begin(), more.end()); };
    add(Range("RSSI threshold", NumberBox<&ConfigDialogNumbers::rssi_threshold>(&ConfigBoxes::rssi_threshold),
              -120, 0));
    add(Range("PER test length", NumberBox<&ConfigDialogNumbers::per_test_length>(&ConfigBoxes::per_test_length),
              0, 65535));
    add(Range("PA level", NumberBox<&LinkConfig::pa_level>(&ConfigBoxes::pa_level), 0, 63));
    add(Range("preamble length", NumberBox<&LinkConfig::preamble_length>(&ConfigBoxes::preamble_length), 0, 255));
    add(Range("sync word length box", NumberBox<&LinkConfig::sync_word_length>(&ConfigBoxes::sync_word_length),
              0, 255));
    add(Range("TxRx turnround", NumberBox<&LinkConfig::trx_turnaround>(&ConfigBoxes::trx_turnaround), 0, 255));
    add(Range("CCA measurements", NumberBox<&LinkConfig::cca_num_meas>(&ConfigBoxes::cca_num_meas), 0, 255));
    add(Range("CCA measurement time", NumberBox<&LinkConfig::cca_meas_spacing>(&ConfigBoxes::cca_meas_spacing),
              0, 255));
    add(Range("max CPU sleep", NumberBox<&LinkConfig::max_cpu_sleep>(&ConfigBoxes::max_cpu_sleep), 0, 30720));
    add(Range("max address", NumberBox<&LinkConfig::max_address_value>(&ConfigBoxes::max_address_value), 0, 255));
    add(Range("unit address, max address 64",
              NumberBox<&LinkConfig::unit_short_address>(&ConfigBoxes::unit_short_address), 0, 64));
    add(Range("BS address, max address 64",
              NumberBox<&LinkConfig::associated_bs_short_address>(&ConfigBoxes::associated_bs_short_address), 0,
              64));
    add(Range("max payload", NumberBox<&LinkConfig::max_payload>(&ConfigBoxes::max_payload), 0, 240));
    add(Range("BS Tx buffers", NumberBox<&LinkConfig::num_bs_tx_buffers>(&ConfigBoxes::num_bs_tx_buffers), 0,
              128));
    add(Range("max retries", NumberBox<&LinkConfig::max_retries>(&ConfigBoxes::max_retries), 0, 32));
    add(Range("max CCA attempts", NumberBox<&LinkConfig::max_cca_attempts>(&ConfigBoxes::max_cca_attempts), 0,
              32));
    add(Range("CCA backoff min", NumberBox<&LinkConfig::backoff_period_min>(&ConfigBoxes::backoff_period_min),
              -32768, 32767));
    add(Range("CCA backoff range",
              NumberBox<&LinkConfig::backoff_period_range>(&ConfigBoxes::backoff_period_range), 0, 255));
    add(Range("RF frequency", NumberBox<&LinkConfig::rfcn0_freq>(&ConfigBoxes::rfcn0_freq), 0, 4294967295LL));
    add(Range("hop delta frequency", NumberBox<&LinkConfig::rfcn_spacing>(&ConfigBoxes::rfcn_spacing), 0, 5000));
    add(Range("hopping code", NumberBox<&LinkConfig::hopping_code>(&ConfigBoxes::hopping_code), 0, 127));
    add(Range("beacon spacing", NumberBox<&LinkConfig::beacon_spacing>(&ConfigBoxes::beacon_spacing), 0, 255));
    add(Range("EP resync period", NumberBox<&LinkConfig::ep_resync_period>(&ConfigBoxes::ep_resync_period), 0,
              32767));
    add(Range("beacon length offset",
              NumberBox<&LinkConfig::beacon_length_correction>(&ConfigBoxes::beacon_length_correction), 0, 48));
    add({
        {"sync word length forced into 2-3", SyncWordLength, "1", false, {}, 2},
        {"sync word length forced into 2-3", SyncWordLength, "2", true, {}, 2},
        {"sync word length forced into 2-3", SyncWordLength, "3", true, {}, 3},
        {"sync word length forced into 2-3", SyncWordLength, "4", false, {}, 3},
        {"hopping mode list 0-6", HoppingMode, "0", true, {}, 0},
        {"hopping mode list 0-6", HoppingMode, "6", true, {}, 6},
        {"hopping mode list 0-6", HoppingMode, "7", false, {}, -1},
        {"chip type button 1-5", ChipButton, "0", false, {}, 0},
        {"chip type button 1-5", ChipButton, "1", true, {}, 1401},
        {"chip type button 1-5", ChipButton, "4", false, {}, 0},
        {"chip type button 1-5", ChipButton, "5", true, {}, 1405},
        {"chip type button 1-5", ChipButton, "6", false, {}, 0},
        // Below 1401 the type is 0 whether refused or not: no row tells them apart.
        {"chip type from button 1401-1405", ChipTypeFromButton, "1401", true, {}, 1},
        {"chip type from button 1401-1405", ChipTypeFromButton, "1405", true, {}, 5},
        {"chip type from button 1401-1405", ChipTypeFromButton, "1406", false, {}, 0},
        {"destination box 1-255", Destination, "0", false, {}},
        {"destination box 1-255", Destination, "1", true, {}, 1},
        {"destination box 1-255", Destination, "255", true, {}, 255},
        {"destination box 1-255", Destination, "256", false, {}},
        {"destination sent 0-255", DestinationSent, "-1", false, {}, 0xFF},
        {"destination sent 0-255", DestinationSent, "0", true, {}, 0},
        {"destination sent 0-255", DestinationSent, "255", true, {}, 0xFF},
        {"destination sent 0-255", DestinationSent, "256", false, {}, 0xFF},
        {"EEPROM address box 0-0xFFFF", EepromAddress, "-1", false, {}, 0xFFFC},
        {"EEPROM address box 0-0xFFFF", EepromAddress, "0", true, {}, 0},
        {"EEPROM address box 0-0xFFFF", EepromAddress, "65535", true, {}, 0xFFFC},
        {"EEPROM address box 0-0xFFFF", EepromAddress, "65536", false, {}, 0xFFFC},
        {"EEPROM address sent 0-0xFFFF", EepromAddressSent, "-1", false, {}, 0xFFFF},
        {"EEPROM address sent 0-0xFFFF", EepromAddressSent, "0", true, {}, 0},
        {"EEPROM address sent 0-0xFFFF", EepromAddressSent, "65535", true, {}, 0xFFFF},
        {"EEPROM address sent 0-0xFFFF", EepromAddressSent, "65536", false, {}, 0xFFFF},
        {"EEPROM data word 32 bits", DataWord, "4294967294", true, {}, 0xFFFFFFFE},
        {"EEPROM data word 32 bits", DataWord, "4294967296", false, {}, 0xFFFFFFFF},
        {"test packet bytes at most 250", TestDataBytes, "250", true, {}, 250},
        {"test packet bytes at most 250", TestDataBytes, "251", false, {}, 250},
    });
    kxtest::expectLimits(rows);
}

}  // namespace
}  // namespace host
