// The link configuration record (what a board's EEPROM holds for the radio
// link) and the link configuration file it is stored in. Chip-neutral and
// Qt-free: the host edits and downloads these records, evaluation programs
// write the files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kx::linkconfig {

// Chip type codes of the record.
enum ChipType : std::uint32_t {
    kChipKxr8853 = 1,
    kChipKxr8853_1 = 2,
    kChipKxr8857 = 3,
    kChipUnnamed = 4,  // follows the KXR8857's rules
    kChipKxr8859 = 5,
};

// Field order and widths are the record's own; "bool" fields are 32-bit integers.
struct LinkConfig {
    std::array<std::uint32_t, 16> rx_regs{};
    std::uint32_t tx_r0 = 0;
    std::uint32_t xtal = 0;  // units of 100 Hz
    std::uint8_t rdiv = 0;
    std::uint16_t baud_rate = 0;
    std::int32_t use_hw_tx_clk = 0;
    std::uint8_t preamble_byte = 0;
    std::uint8_t preamble_length = 0;
    std::uint8_t sync_word_length = 0;
    std::uint32_t sync_word = 0;
    std::uint8_t trx_turnaround = 0;
    std::uint8_t cca_num_meas = 0;
    std::uint8_t cca_meas_spacing = 0;
    std::uint32_t chip_type = 0;
    std::int8_t rssi_threshold = 0;
    std::int16_t max_cpu_sleep = 0;
    std::uint8_t pa_level = 0;
    std::array<std::uint8_t, 7> pa_ramp{};
    std::int32_t use_pa_ramp = 0;
    std::int32_t is_basestation = 0;
    std::int32_t use_cca = 0;
    std::uint8_t unit_short_address = 0;
    std::uint8_t associated_bs_short_address = 0;
    std::uint8_t max_address_value = 0;
    std::uint8_t max_payload = 0;
    std::uint8_t num_bs_tx_buffers = 0;
    std::uint8_t max_cca_attempts = 0;
    std::uint8_t max_retries = 0;
    std::uint8_t backoff_period_range = 0;
    std::int16_t backoff_period_min = 0;
    std::uint32_t rfcn0_freq = 0;  // units of 100 Hz
    std::uint16_t rfcn_spacing = 0;
    std::uint16_t ep_resync_period = 0;
    std::uint32_t hopping_mode = 0;
    std::uint8_t hopping_code = 0;
    std::int16_t beacon_length_correction = 0;
    std::uint8_t beacon_spacing = 0;
    std::uint16_t PerTestLength = 0;
    std::uint32_t DemoSelect = 0;

    bool operator==(const LinkConfig&) const = default;
};

inline constexpr std::uint32_t kConfigVersion = 2;
inline constexpr const char* kMissingConfigName = "No Config Loaded";  // a file without a name

// The seven software PA ramp steps for a PA level byte.
std::array<std::uint8_t, 7> ComputePaRamp(std::uint8_t pa_level);

struct LinkConfigReadResult {
    int status = 1;  // 0: the file is accepted and record/name are valid
    LinkConfig record;
    std::string name;  // the file's bytes, as written (8-bit text)
    // Keys that were missing or not in their form, as "Section/key", in reading order.
    std::vector<std::string> failed_keys;

    bool accepted() const { return status == 0; }
};

// Reads a link configuration file into a record of zeros. A key counts only
// when its value converts; every required key is read even after one failed.
LinkConfigReadResult ReadLinkConfigFile(const std::string& path);

struct LinkConfigWriteResult {
    bool ok = true;
    std::string failed_key;  // "Section/key" of the first write that failed
    std::string error;       // why, in the profile layer's words (names the file or folder)
};

// Writes every key of the file, in the file's key order, as one profile write
// per key would; keys the file format does not name stay as they are. The
// file is rewritten once, and only whole: when a key cannot be written the
// file stays as it was and that key is named (the first key when the file
// itself cannot be written). The name is written as its bytes.
LinkConfigWriteResult WriteLinkConfigFile(const std::string& path, const LinkConfig& record,
                                          const std::string& name);

}  // namespace kx::linkconfig
