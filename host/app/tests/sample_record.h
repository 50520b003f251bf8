// A link configuration with a value in most fields, including the signed and
// 16-bit ones whose bytes are easy to get wrong.
#pragma once

#include "host/link_config.h"

namespace hostapp::testing {

inline host::LinkConfig sampleConfig()
{
    host::LinkConfig c;
    for (unsigned n = 0; n < 16; ++n) c.rx_regs[n] = 0x01010100u * n + n;
    c.tx_r0 = 0x01617480;
    c.xtal = 196800;
    c.rdiv = 1;
    c.baud_rate = 9600;
    c.preamble_byte = 0x55;
    c.preamble_length = 4;
    c.sync_word = 0x123456;
    c.sync_word_length = 3;
    c.rssi_threshold = -70;
    c.max_cpu_sleep = 30720;
    c.chip_type = host::kChipKxr8857;
    c.pa_level = 63;
    c.pa_ramp = host::ComputePaRamp(63);
    c.use_pa_ramp = 1;
    c.unit_short_address = 6;
    c.associated_bs_short_address = 1;
    c.backoff_period_min = -2;
    c.rfcn0_freq = 8695000;
    c.rfcn_spacing = 250;
    c.beacon_length_correction = -3;
    c.DemoSelect = 0x001F0505;
    c.PerTestLength = 100;
    return c;
}

}  // namespace hostapp::testing
