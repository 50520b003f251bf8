// What every evaluation program's link configuration writer shares: the
// numbers it derives from the boxes and the keys with which a new file gets
// the host's defaults.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "kx/profile.h"

namespace kxeval {

// A box's number times `factor` as number text (crystal and RF in units of
// 100 Hz, a data rate in bit/s); nothing when the box is not a number or the
// product is not finite. `value` receives the product.
std::optional<std::string> boxTimes(const std::string& box, double factor, double* value = nullptr);

// The rows every writer starts with: [Config] ConfigName, [RxRegs] r00 as the
// receive word, [TxRegs] r00 as the transmit word, then [RxRegs] rNN for each
// of `registers` (1-15, in that order): its caption, or for a register without
// fields (7, 8, 14, 15) its bare number ("0x0007").
void appendRegisterRows(std::vector<kx::ProfileEntry>& writes, const std::string& rxR0, const std::string& txR0,
                        const std::array<std::string, 16>& captions, std::initializer_list<int> registers);

// The radio keys of [Phy] every writer writes next: pa_level, xtal, rdiv,
// baud_rate, use_pa_ramp "0" and use_hw_tx_clk.
void appendRadioRows(std::vector<kx::ProfileEntry>& writes, int paLevel, const std::string& xtal, int rawR,
                     const std::string& baudRate, bool hardwareTxClock);

// The values of the keys a new file gets that come from the program.
struct LinkFileDefaults {
    std::string syncRegisterKey;        // the [RxRegs] key of the chip's sync-word register
    std::uint32_t syncRegisterWord = 0; // its word for the host's sync word
    std::string rfcn0;                  // [Mac] rfcn0_freq
    std::string beaconLengthCorrection; // [Mac] beacon_length_correction
};

// Appends the create-mode keys in the order the file gets them: [Config]
// ConfigVersion, DemoSelect and PerTestLength, the preamble, the sync-word
// register, the remaining [Phy] link keys and the [Mac] keys.
void appendLinkFileDefaults(std::vector<kx::ProfileEntry>& writes, const LinkFileDefaults& d);

}  // namespace kxeval
