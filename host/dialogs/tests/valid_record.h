// A link configuration whose every box is inside its range.
#pragma once

#include "host/link_config.h"

namespace hostdlg::test {

// The argument changes only the chip type; the other values stay the same for any chip. The record
// is returned by value, so a test can alter one field without disturbing another test's copy.
inline host::LinkConfig ValidRecord(std::uint32_t chip_type = host::kChipKxr8857)
{
    host::LinkConfig r;
    r.chip_type = chip_type;
    r.xtal = 196800;
    r.rdiv = 1;
    r.baud_rate = 4000;
    r.preamble_byte = 0x55;
    r.preamble_length = 8;
    r.sync_word = 0x123456;
    r.sync_word_length = 3;
    r.trx_turnaround = 122;
    r.cca_num_meas = 16;
    r.cca_meas_spacing = 12;
    r.rssi_threshold = -70;
    r.max_cpu_sleep = 128;
    r.pa_level = 40;
    // Computed from the same 40 as the power level above, so a test that changes one has to
    // recompute the other.
    r.pa_ramp = host::ComputePaRamp(40);
    r.use_hw_tx_clk = 1;
    r.use_cca = 1;
    r.unit_short_address = 6;
    r.associated_bs_short_address = 1;
    r.max_address_value = 64;
    r.max_payload = 64;
    r.num_bs_tx_buffers = 4;
    r.max_retries = 4;
    r.max_cca_attempts = 10;
    r.backoff_period_min = 50;
    r.backoff_period_range = 1;
    r.rfcn0_freq = 8695000;
    r.rfcn_spacing = 2031;
    r.ep_resync_period = 3;
    r.hopping_code = 0x55;
    r.beacon_length_correction = 5;
    r.beacon_spacing = 5;
    r.PerTestLength = 100;
    r.DemoSelect = 0x001FFFFF;
    return r;
}

}  // namespace hostdlg::test
