/*
 * Loads a link configuration record from an INI-style profile file and saves one back. Loading
 * checks the version first, then reads every key even after a failure, so that the result names
 * all the bad keys at once; a single failure discards the whole record. Saving turns the record
 * into one ordered list of entries and hands it over in a single call. The two directions must
 * agree on section, key and number form, so a new field needs a line in both.
 */
#include "kx/linkconfig/link_config.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "kx/linkconfig/scan.h"
#include "kx/profile.h"

namespace kx::linkconfig {

namespace {

constexpr std::size_t kValueSize = 1024;  // at most 1023 characters are read

// Two digits padded with zero, so 0 to 15 give "r00" to "r15", the names used both for reading and
// for writing.
std::string RegisterKey(int n) {
    char key[8];
    std::snprintf(key, sizeof key, "r%02d", n);
    return key;
}

// Ties one file to one result, so that each lookup can note its own failure. It holds references
// only: the path and the result must outlive it.
class Reader {
public:
    Reader(const std::string& path, LinkConfigReadResult& result) : path_(path), result_(result) {}

    // The value when the key converts; otherwise the key is noted as failed.
    std::optional<std::uint32_t> Read(std::string_view section, std::string_view key,
                                      ScanForm form, bool required = true) {
        const std::string text = kx::GetProfileString(path_, section, key, "", kValueSize);
        auto value = ScanValue(text, form);
        // An optional key that does not convert is passed over silently; the caller sees only the
        // empty return.
        if (!value && required) {
            result_.failed_keys.push_back(std::string(section) + "/" + std::string(key));
        }
        return value;
    }

    // Leaves the field as it was when the value does not convert. The cast keeps only the bits
    // that fit the field: 100000 read into baud_rate becomes 34464, and "-70", which arrives as
    // 0xFFFFFFBA, becomes -70 again in a signed field.
    template <class Field>
    void Into(Field& field, std::string_view section, std::string_view key, ScanForm form,
              bool required = true) {
        if (auto v = Read(section, key, form, required)) field = static_cast<Field>(*v);
    }

private:
    const std::string& path_;
    LinkConfigReadResult& result_;
};

}  // namespace

LinkConfigReadResult ReadLinkConfigFile(const std::string& path) {
    LinkConfigReadResult result;
    Reader in(path, result);
    LinkConfig& r = result.record;
    using F = ScanForm;

    // Read as not required because the branch below adds the key itself; otherwise a version that
    // does not convert would be listed twice.
    const auto version = in.Read("Config", "ConfigVersion", F::Unsigned, false);
    if (!version || *version != kConfigVersion) {
        result.failed_keys.emplace_back("Config/ConfigVersion");
        result.record = LinkConfig{};
        return result;
    }
    // The name is kept as the bytes in the file, with no code page conversion here, so it can be
    // written back unchanged.
    result.name = kx::GetProfileString(path, "Config", "ConfigName", kMissingConfigName, kValueSize);
    in.Into(r.DemoSelect, "Config", "DemoSelect", F::Hex8, false);
    in.Into(r.PerTestLength, "Config", "PerTestLength", F::Unsigned, false);

    // Hex sets no limit on digits, so "0x7" and "0x00000007" give the same register value.
    for (int n = 0; n < 16; ++n) in.Into(r.rx_regs[static_cast<std::size_t>(n)], "RxRegs", RegisterKey(n), F::Hex);
    in.Into(r.tx_r0, "TxRegs", "r00", F::Hex);

    in.Into(r.chip_type, "Phy", "chip_type", F::Unsigned);
    in.Into(r.xtal, "Phy", "xtal", F::Unsigned);
    in.Into(r.pa_level, "Phy", "pa_level", F::Unsigned);
    // The ramp has no key of its own and is derived from the level, so this must follow the read
    // of pa_level. It uses the stored value: "356" is kept as 100, and the ramp is that of 100.
    r.pa_ramp = ComputePaRamp(r.pa_level);
    in.Into(r.rdiv, "Phy", "rdiv", F::Unsigned);
    in.Into(r.baud_rate, "Phy", "baud_rate", F::Unsigned);
    // ScanValue converts Signed and Unsigned alike; the sign comes back through the cast to the
    // field's type.
    in.Into(r.use_pa_ramp, "Phy", "use_pa_ramp", F::Signed);
    in.Into(r.use_hw_tx_clk, "Phy", "use_hw_tx_clk", F::Signed);
    // The width keeps the first digits, not the low ones: "0x155" gives 0x15. In the same way
    // sync_word reads "0x1234567" as 0x123456.
    in.Into(r.preamble_byte, "Phy", "preamble_byte", F::Hex2);
    in.Into(r.preamble_length, "Phy", "preamble_length", F::Unsigned);
    in.Into(r.sync_word, "Phy", "sync_word", F::Hex6);
    in.Into(r.sync_word_length, "Phy", "sync_word_length", F::Unsigned);
    in.Into(r.trx_turnaround, "Phy", "trx_turnaround", F::Unsigned);
    in.Into(r.cca_num_meas, "Phy", "cca_num_meas", F::Unsigned);
    in.Into(r.cca_meas_spacing, "Phy", "cca_meas_spacing", F::Unsigned);
    in.Into(r.rssi_threshold, "Phy", "rssi_threshold", F::Signed);
    in.Into(r.max_cpu_sleep, "Phy", "max_cpu_sleep", F::Signed);

    in.Into(r.unit_short_address, "Mac", "unit_short_address", F::Unsigned);
    in.Into(r.associated_bs_short_address, "Mac", "associated_bs_short_address", F::Unsigned);
    in.Into(r.is_basestation, "Mac", "is_basestation", F::Signed);
    in.Into(r.max_address_value, "Mac", "max_address_value", F::Unsigned);
    in.Into(r.max_payload, "Mac", "max_payload", F::Unsigned);
    in.Into(r.num_bs_tx_buffers, "Mac", "num_bs_tx_buffers", F::Unsigned);
    in.Into(r.max_retries, "Mac", "max_retries", F::Unsigned);
    in.Into(r.use_cca, "Mac", "use_cca", F::Signed);
    in.Into(r.max_cca_attempts, "Mac", "max_cca_attempts", F::Unsigned);
    in.Into(r.backoff_period_min, "Mac", "backoff_period_min", F::Signed);
    in.Into(r.backoff_period_range, "Mac", "backoff_period_range", F::Unsigned);
    in.Into(r.rfcn0_freq, "Mac", "rfcn0_freq", F::Unsigned);
    in.Into(r.rfcn_spacing, "Mac", "rfcn_spacing", F::Unsigned);
    in.Into(r.hopping_code, "Mac", "hopping_code", F::Hex2);
    in.Into(r.hopping_mode, "Mac", "hopping_mode", F::Unsigned);
    in.Into(r.beacon_spacing, "Mac", "beacon_spacing", F::Unsigned);
    in.Into(r.ep_resync_period, "Mac", "ep_resync_period", F::Unsigned);
    in.Into(r.beacon_length_correction, "Mac", "beacon_length_correction", F::Signed);

    // Decided only here, after the last key, so failed_keys is complete.
    result.status = result.failed_keys.empty() ? 0 : 1;
    // Fields read before or after the bad key are dropped too, so no half-filled record gets out;
    // failed_keys stays for the caller.
    if (!result.accepted()) {
        result.record = LinkConfig{};
        result.name.clear();
    }
    return result;
}

namespace {

std::string Unsigned(std::uint32_t v) { return std::to_string(v); }
// Keeps the sign in the text: -70 is written as "-70", where Unsigned would give 4294967226.
std::string Signed(std::int32_t v) { return std::to_string(v); }

}  // namespace

// Writes the name byte for byte as given. The ramp is left out, since reading works it out again
// from pa_level.
LinkConfigWriteResult WriteLinkConfigFile(const std::string& path, const LinkConfig& r,
                                          const std::string& name) {
    using Key = kx::ProfileEntry;
    // The order of this list is the order of the keys in a newly made file.
    std::vector<Key> keys = {
        {"Config", "ConfigName", name},
        {"Config", "ConfigVersion", Unsigned(kConfigVersion)},
        {"Config", "DemoSelect", HexText(r.DemoSelect, 8)},
        {"Config", "PerTestLength", Unsigned(r.PerTestLength)},
    };
    // Always eight digits, so a register holding 7 is written as 0x00000007.
    for (int n = 0; n < 16; ++n) {
        keys.push_back({"RxRegs", RegisterKey(n), HexText(r.rx_regs[static_cast<std::size_t>(n)], 8)});
    }
    keys.push_back({"TxRegs", RegisterKey(0), HexText(r.tx_r0, 8)});
    // The hexadecimal digits asked for here match the widths the reader accepts: two for
    // preamble_byte and hopping_code, six for sync_word.
    const std::vector<Key> rest = {
        {"Phy", "chip_type", Unsigned(r.chip_type)},
        {"Phy", "pa_level", Unsigned(r.pa_level)},
        {"Phy", "xtal", Unsigned(r.xtal)},
        {"Phy", "rdiv", Unsigned(r.rdiv)},
        {"Phy", "baud_rate", Unsigned(r.baud_rate)},
        {"Phy", "use_pa_ramp", Signed(r.use_pa_ramp)},
        {"Phy", "use_hw_tx_clk", Signed(r.use_hw_tx_clk)},
        {"Phy", "preamble_byte", HexText(r.preamble_byte, 2)},
        {"Phy", "preamble_length", Unsigned(r.preamble_length)},
        {"Phy", "sync_word", HexText(r.sync_word, 6)},
        {"Phy", "sync_word_length", Unsigned(r.sync_word_length)},
        {"Phy", "trx_turnaround", Unsigned(r.trx_turnaround)},
        {"Phy", "cca_num_meas", Unsigned(r.cca_num_meas)},
        {"Phy", "cca_meas_spacing", Unsigned(r.cca_meas_spacing)},
        {"Phy", "rssi_threshold", Signed(r.rssi_threshold)},
        {"Phy", "max_cpu_sleep", Signed(r.max_cpu_sleep)},
        {"Mac", "unit_short_address", Unsigned(r.unit_short_address)},
        {"Mac", "associated_bs_short_address", Unsigned(r.associated_bs_short_address)},
        {"Mac", "is_basestation", Signed(r.is_basestation)},
        {"Mac", "max_address_value", Unsigned(r.max_address_value)},
        {"Mac", "max_payload", Unsigned(r.max_payload)},
        {"Mac", "num_bs_tx_buffers", Unsigned(r.num_bs_tx_buffers)},
        {"Mac", "max_retries", Unsigned(r.max_retries)},
        {"Mac", "use_cca", Signed(r.use_cca)},
        {"Mac", "max_cca_attempts", Unsigned(r.max_cca_attempts)},
        {"Mac", "backoff_period_min", Signed(r.backoff_period_min)},
        {"Mac", "backoff_period_range", Unsigned(r.backoff_period_range)},
        {"Mac", "rfcn0_freq", Unsigned(r.rfcn0_freq)},
        {"Mac", "rfcn_spacing", Unsigned(r.rfcn_spacing)},
        {"Mac", "hopping_code", HexText(r.hopping_code, 2)},
        {"Mac", "hopping_mode", Unsigned(r.hopping_mode)},
        {"Mac", "beacon_spacing", Unsigned(r.beacon_spacing)},
        {"Mac", "ep_resync_period", Unsigned(r.ep_resync_period)},
        {"Mac", "beacon_length_correction", Signed(r.beacon_length_correction)},
    };
    keys.insert(keys.end(), rest.begin(), rest.end());

    // One rewrite of the file for all keys: as fast as one key, and a save
    // that fails leaves the file as it was.
    const kx::ProfileWritesResult written = kx::WriteProfileStrings(path, keys);
    // The failure is reported as an index into the list passed in, so keys must stay unchanged
    // until it is looked up. A failure at index 0 is named "Config/ConfigName".
    if (!written.ok) {
        const Key& k = keys[written.failed];
        return {false, k.section + "/" + k.key, kx::ProfileWriteError()};
    }
    return {};
}

}  // namespace kx::linkconfig
