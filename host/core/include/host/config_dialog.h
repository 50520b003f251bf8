// The link configuration dialog's algorithms: the register words tied to the
// RF frequency, PA level, sync word and AFC boxes, the values derived from
// the registers by chip type, the beacon correction, the box texts, and the
// questions of the EEPROM buttons. The window reads its boxes, calls these
// and shows the record, the texts and the messages.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/link_config.h"
#include "host/message.h"

namespace host {

// Register box ids: 1100 + n for receive register n, 1200 for the transmit R0.
inline constexpr int kRxRegBoxBase = 1100;
inline constexpr int kTxR0Box = 1200;
// The receive registers that have a box (R7, R8, R14, R15 have none).
inline constexpr std::array<int, 12> kRegistersWithBox = {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13};

// Texts of the register, sync word and preamble boxes for a record.
std::string RegisterText(std::uint32_t word);  // "0x%08X"
std::string SyncWordText(std::uint32_t sync_word);  // "0x%06X"
std::string PreambleText(std::uint8_t preamble_byte);  // "0x%02X"

// A register box left (box = 1100 + n or 1200): the text read with "0x%x".
// Refused: "Registers must be 32bit hex values" and nothing changes. The
// caller then runs UpdateDerivedFields; the box keeps the text as typed.
EntryResult TakeRegisterText(LinkConfig& record, int box, std::string_view text);

// The sync word box left (also run after the preamble byte and the sync word
// length change): reads "0x%06X", forces the length into 2-3, keeps the value's
// low 16 or 24 bits and puts it, with the last preamble bit, into R11
// (KXR8857 rules) or R5 (KXR8853, KXR8859).
EntryResult TakeSyncWordText(LinkConfig& record, std::string_view text);
// The sync-word register without its address bits, for a value, length and preamble byte.
std::uint32_t SyncWordRegisterBits(std::uint32_t value, std::uint8_t length,
                                   std::uint8_t preamble_byte);

// The preamble byte box left: reads "0x%02X"; taken: then the sync word
// algorithm runs on sync_text.
EntryResult TakePreambleText(LinkConfig& record, std::string_view preamble_text,
                             std::string_view sync_text);

// The RF frequency box left: transmit R0 and receive R0 synthesizer bits
// (4-26) from rfcn0_freq, xtal and rdiv. Returns false when xtal or rdiv is 0
// and nothing changes.
bool ApplyRfFrequency(LinkConfig& record);
// N × 2^15 + FRAC for a frequency f (units of 100 Hz), before doubling.
struct SynthWord {
    std::int64_t n = 0;
    std::int64_t frac = 0;
};
SynthWord ComputeSynthWord(std::int64_t f, std::uint32_t xtal, std::uint8_t rdiv);

// The PA level box left: pa_level keeps its low 6 bits, the ramp is renewed
// and the PA field of R2 follows by chip type.
void ApplyPaLevel(LinkConfig& record);

// The AFC check box clicked: R10 bit 4 (KXR8857 rules) or R11 bit 20 (KXR8853, KXR8859).
void ApplyAfc(LinkConfig& record, bool checked);

// A device type radio button (1401-1405) clicked.
void ApplyChipTypeButton(LinkConfig& record, int id);
// The radio button to select for a chip type, 0 for none.
int ChipTypeButton(std::uint32_t chip_type);

// The read-only boxes derived from the registers.
struct DerivedFields {
    std::string modulation = "None";
    std::string demodulator = "None";
    std::int64_t deviation_hz = 0;
    int if_bandwidth_khz = 0;
    bool afc = false;

    bool operator==(const DerivedFields&) const = default;
};
// For a chip type outside 1-5 the previous values stay; so does the
// deviation of a KXR8853 modulation other than FSK and GFSK.
DerivedFields UpdateDerivedFields(const LinkConfig& record, const DerivedFields& previous);

// The turnaround plus the air time of preamble, sync word and 8 bytes, in
// ticks of 1/128 s. A baud rate of 0 leaves the value as it was.
void UpdateBeaconCorrection(LinkConfig& record);

// The demonstration select list confirmed or left: the selected item's text,
// or the typed text, read with "0x%x".
// Refused: "Failed to find a 32bit Demo Select value".
EntryResult TakeDemoSelectText(LinkConfig& record, std::string_view text);
// The list item to select for a DemoSelect word: the index of the first item
// that begins with "0x%08X" of it (either case), or items.size() when the text
// must be appended as a new item. Word 0 shows as well ("0x00000000"), so that
// the list never shows a word other than the one the record holds.
struct DemoSelectShow {
    int index = -1;  // -1: the list stays
    bool append = false;
    std::string text;  // the item to append
};
DemoSelectShow ShowDemoSelect(std::uint32_t demo_select, const std::vector<std::string>& items);

// The hopping mode list: its items, and the index to select (-1 for none).
inline constexpr std::array<const char*, 7> kHoppingModes = {
    "No Hopping", "FCC", "FCC debug 1", "FCC debug 2", "ETSI", "ETSI debug 1", "ETSI debug 2"};
int HoppingModeIndex(std::uint32_t hopping_mode);

// The RSSI and PER boxes left: the integer's low bits.
void TakeRssiThreshold(LinkConfig& record, std::int32_t value);
void TakePerTestLength(LinkConfig& record, std::int64_t value);

// The questions of the EEPROM buttons. ask shows a message and returns true
// for OK or Yes.
using AskFunction = std::function<bool(const Message&)>;

struct DownloadChoice {
    bool proceed = false;
    bool stop_tasks = false;   // call sched_initialise_target first
    bool erase_first = false;  // queue the full erase ahead of the download
};
DownloadChoice AskDownload(const AskFunction& ask);
// Read-back: whether to stop the board's tasks first.
bool AskReadBackStopTasks(const AskFunction& ask);
// Demo select write: whether to go on.
bool AskDemoSelectWrite(const AskFunction& ask);

inline constexpr const char* kReadBackName = "Config read back from EEPROM.";
inline constexpr const char* kNoParamsMemory = "Couldn't allocate memory for parameter structures";
inline constexpr const char* kNoParamMemory = "Couldn't allocate memory for parameter structure";


// The editable number boxes and check boxes of the dialog, as texts and
// states the window reads. The read-only boxes (crystal, divider, baud rate,
// derived values) only show the record and are not taken back.
struct ConfigBoxes {
    std::string rssi_threshold;             // 1044, -120 to 0
    std::string per_test_length;            // 1465
    bool use_pa_ramp = false;               // 1080
    bool use_hw_tx_clk = false;             // 1070
    bool is_basestation = false;            // 1057
    bool use_cca = false;                   // 1042
    std::string pa_level;                   // 1066, 0-63
    std::string preamble_length;            // 1038
    std::string sync_word_length;           // 1053
    std::string trx_turnaround;             // 1040
    std::string cca_num_meas;               // 1041
    std::string cca_meas_spacing;           // 1043
    std::string max_cpu_sleep;              // 1467, 0-30720
    std::string max_address_value;          // 1036
    std::string unit_short_address;         // 1034, 0 to max_address_value
    std::string associated_bs_short_address;// 1035, 0 to max_address_value
    std::string max_payload;                // 1046, 0-240
    std::string num_bs_tx_buffers;          // 1047, 0-128
    std::string max_retries;                // 1054, 0-32
    std::string max_cca_attempts;           // 1049, 0-32
    std::string backoff_period_min;         // 1050
    std::string backoff_period_range;       // 1051, 0-255
    std::string rfcn0_freq;                 // 1037
    std::string rfcn_spacing;               // 1045, 0-5000
    std::string hopping_code;               // 1058, 0-127
    std::string beacon_spacing;             // 1060, 0-255
    std::string ep_resync_period;           // 1059, 0-32767
    std::string beacon_length_correction;   // 1061, 0-48

    bool operator==(const ConfigBoxes&) const = default;
};

// The dialog's own integers behind the RSSI and PER boxes; their focus
// handlers copy them into the record (TakeRssiThreshold, TakePerTestLength).
struct ConfigDialogNumbers {
    std::int32_t rssi_threshold = 0;
    std::int32_t per_test_length = 0;

    bool operator==(const ConfigDialogNumbers&) const = default;
};

// The boxes' texts for a record (the exchange to the dialog).
ConfigBoxes ShowBoxes(const LinkConfig& record, const ConfigDialogNumbers& numbers);

struct TakeBoxesResult {
    bool complete = true;  // false: stopped at failed_box, which keeps the focus
    int failed_box = 0;
    std::vector<Message> messages;
};
// Takes the boxes into the record and numbers in the dialog's exchange order
// and stops at the first box that is not a whole number of its range; that
// box's value and every later one stay as they were.
TakeBoxesResult TakeBoxes(const ConfigBoxes& boxes, LinkConfig& record,
                          ConfigDialogNumbers& numbers);


// Everything ShowLinkConfig puts into the dialog for a record (the
// demonstration select list: ShowDemoSelect).
struct LinkConfigView {
    std::array<std::string, 16> rx_texts;  // "0x%08X"; only kRegistersWithBox have a box
    std::string tx_r0_text;
    std::string sync_word_text;
    std::string preamble_text;
    int chip_button = 0;     // 1401-1405, 0 for none
    int hopping_index = -1;  // -1 for none
    ConfigDialogNumbers numbers;
    ConfigBoxes boxes;
};
LinkConfigView ShowLinkConfig(const LinkConfig& record);

}  // namespace host
