// A record whose every field holds a distinct value, signed fields negative,
// so that a field written to or read from the wrong place shows.
#pragma once

#include <string>
#include <vector>

#include "kx/linkconfig/link_config.h"

namespace kx::linkconfig::samples {

inline LinkConfig DistinctRecord() {
    LinkConfig r;
    // Each register differs from the next by 0x11: r00 is 0xA0B0C000 and r15 is 0xA0B0C0FF, so two
    // swapped registers show.
    for (std::size_t n = 0; n < 16; ++n) r.rx_regs[n] = 0xA0B0C000u + static_cast<std::uint32_t>(n * 0x11);
    r.tx_r0 = 0x1234567Fu;
    r.xtal = 196800;
    r.rdiv = 2;
    r.baud_rate = 9600;
    r.use_hw_tx_clk = 1;
    r.preamble_byte = 0x55;
    r.preamble_length = 8;
    r.sync_word_length = 3;
    r.sync_word = 0x123456;
    r.trx_turnaround = 122;
    r.cca_num_meas = 16;
    r.cca_meas_spacing = 12;
    r.chip_type = 3;
    r.rssi_threshold = -70;
    r.max_cpu_sleep = -2;
    r.pa_level = 63;
    // Must be the ramp of the pa_level above. The file does not carry it and the reader derives
    // it, so any other value would break the comparison after a save and a load.
    r.pa_ramp = ComputePaRamp(63);
    r.use_pa_ramp = 1;
    r.is_basestation = 1;
    r.use_cca = 1;
    r.unit_short_address = 6;
    r.associated_bs_short_address = 7;
    r.max_address_value = 64;
    r.max_payload = 65;
    r.num_bs_tx_buffers = 4;
    r.max_cca_attempts = 10;
    r.max_retries = 5;
    r.backoff_period_range = 9;
    // Does not fit in one byte: cut to eight signed bits it would come back as -44.
    r.backoff_period_min = -300;
    r.rfcn0_freq = 8695000;
    r.rfcn_spacing = 2031;
    // Given in hexadecimal here but written to the file in decimal, as 4660.
    r.ep_resync_period = 0x1234;
    r.hopping_mode = 4;
    r.hopping_code = 0x5A;
    r.beacon_length_correction = -3;
    r.beacon_spacing = 11;
    // Written as 48879. It is above 32767, so handling it as a signed 16-bit number would show.
    r.PerTestLength = 0xBEEF;
    // The leading zeros matter: the writer must pad this to eight digits.
    r.DemoSelect = 0x001F0505;
    return r;
}

// The record of the file the KXR8857 program writes in create mode.
inline LinkConfig CreateModeRecord() {
    LinkConfig r;
    // Listed by register number, so 0x891A2B3B is r11 here although the file below puts that key
    // after r15.
    r.rx_regs = {0x09616A20, 0x000002B1, 0x007E6011, 0x2B1BC8C3, 0x00008054, 0x00001235,
                 0x05B80000, 0x00000007, 0x00000008, 0x000231E9, 0x3296355A, 0x891A2B3B,
                 0x0000008C, 0x0000000D, 0x0000000E, 0x0000000F};
    r.tx_r0 = 0x01617480;
    r.chip_type = 3;
    r.pa_level = 63;
    // Written out rather than computed, so that loading the file also checks ComputePaRamp against
    // fixed numbers. For level 63 the first step is 63 - 1.38 + 0.5 = 62.12, cut to 62; the last
    // has almost no amplitude and is held at 1.
    r.pa_ramp = {62, 60, 57, 53, 46, 35, 1};
    r.xtal = 196800;
    r.rdiv = 1;
    r.baud_rate = 9600;
    r.use_pa_ramp = 0;
    r.use_hw_tx_clk = 1;
    r.preamble_byte = 0x55;
    r.preamble_length = 8;
    r.sync_word = 0x123456;
    r.sync_word_length = 3;
    r.trx_turnaround = 122;
    r.cca_num_meas = 16;
    r.cca_meas_spacing = 12;
    // The one negative value in this record; the file holds it as "-70".
    r.rssi_threshold = -70;
    r.max_cpu_sleep = 128;
    r.unit_short_address = 6;
    r.associated_bs_short_address = 1;
    r.is_basestation = 0;
    r.max_address_value = 64;
    r.max_payload = 64;
    r.num_bs_tx_buffers = 4;
    r.max_retries = 4;
    r.use_cca = 1;
    r.max_cca_attempts = 10;
    r.backoff_period_min = 50;
    r.backoff_period_range = 1;
    r.rfcn0_freq = 8695000;
    r.rfcn_spacing = 2031;
    r.hopping_code = 0x55;
    r.hopping_mode = 0;
    r.beacon_spacing = 5;
    r.ep_resync_period = 3;
    r.beacon_length_correction = 3;
    r.PerTestLength = 100;
    r.DemoSelect = 0x001FFFFF;
    return r;
}

// One key line of a file. A list of these keeps its order, so a test can change, remove or move a
// single line before rendering.
struct Entry {
    std::string section, key, value;
};

// The file the KXR8857 program writes in create mode, in its key order.
inline std::vector<Entry> CreateModeFile() {
    // Tests rely on the first two places: ConfigName is entry 0 and ConfigVersion is entry 1. The
    // register texts vary in length, from "0x002B1" to "0x2B1BC8C3", and r11 follows r15, so a
    // reader that expected eight digits or rising numbers would fail on this file. The values must
    // stay equal to those in CreateModeRecord.
    return {
        {"Config", "ConfigName", "Generated from NVR Config software"},
        {"Config", "ConfigVersion", "2"},
        {"Config", "DemoSelect", "0x001FFFFF"},
        {"Config", "PerTestLength", "100"},
        {"RxRegs", "r00", "0x9616A20"},
        {"RxRegs", "r01", "0x002B1"},
        {"RxRegs", "r02", "0x7E6011"},
        {"RxRegs", "r03", "0x2B1BC8C3"},
        {"RxRegs", "r04", "0x8054"},
        {"RxRegs", "r05", "0x1235"},
        {"RxRegs", "r06", "0x5B80000"},
        {"RxRegs", "r07", "0x0007"},
        {"RxRegs", "r08", "0x0008"},
        {"RxRegs", "r09", "0x231E9"},
        {"RxRegs", "r10", "0x3296355A"},
        {"RxRegs", "r12", "0x008C"},
        {"RxRegs", "r13", "0x000D"},
        {"RxRegs", "r14", "0x000E"},
        {"RxRegs", "r15", "0x000F"},
        {"RxRegs", "r11", "0x891A2B3B"},
        {"TxRegs", "r00", "0x1617480"},
        {"Phy", "chip_type", "3"},
        {"Phy", "pa_level", "63"},
        {"Phy", "xtal", "196800"},
        {"Phy", "rdiv", "1"},
        {"Phy", "baud_rate", "9600"},
        {"Phy", "use_pa_ramp", "0"},
        {"Phy", "use_hw_tx_clk", "1"},
        {"Phy", "preamble_byte", "0x55"},
        {"Phy", "preamble_length", "8"},
        {"Phy", "sync_word", "0x123456"},
        {"Phy", "sync_word_length", "3"},
        {"Phy", "trx_turnaround", "122"},
        {"Phy", "cca_num_meas", "16"},
        {"Phy", "cca_meas_spacing", "12"},
        {"Phy", "rssi_threshold", "-70"},
        {"Phy", "max_cpu_sleep", "128"},
        {"Mac", "unit_short_address", "6"},
        {"Mac", "associated_bs_short_address", "1"},
        {"Mac", "is_basestation", "0"},
        {"Mac", "max_address_value", "64"},
        {"Mac", "max_payload", "64"},
        {"Mac", "num_bs_tx_buffers", "4"},
        {"Mac", "max_retries", "4"},
        {"Mac", "use_cca", "1"},
        {"Mac", "max_cca_attempts", "10"},
        {"Mac", "backoff_period_min", "50"},
        {"Mac", "backoff_period_range", "1"},
        {"Mac", "rfcn0_freq", "8695000"},
        {"Mac", "rfcn_spacing", "2031"},
        {"Mac", "hopping_code", "0x55"},
        {"Mac", "hopping_mode", "0"},
        {"Mac", "beacon_spacing", "5"},
        {"Mac", "ep_resync_period", "3"},
        {"Mac", "beacon_length_correction", "3"},
    };
}

// Turns the entries into file text with \r\n line ends. An empty list gives an empty text.
inline std::string Render(const std::vector<Entry>& entries) {
    std::string text, section;
    for (const Entry& e : entries) {
        // A header is written whenever the section differs from that of the entry before, so
        // entries of one section must stand together; otherwise its header would appear twice.
        if (e.section != section) {
            text += "[" + e.section + "]\r\n";
            section = e.section;
        }
        text += e.key + "=" + e.value + "\r\n";
    }
    return text;
}

}  // namespace kx::linkconfig::samples
