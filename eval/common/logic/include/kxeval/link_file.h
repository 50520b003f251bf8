// What every evaluation program's link configuration writer shares: the
// numbers it derives from the boxes and the keys with which a new file gets
// the host's defaults.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "kx/profile.h"
#include "kxeval/captions.h"
#include "kxeval/messages.h"

namespace kxeval {

// A box's number times `factor` as number text (crystal and RF in units of
// 100 Hz, a data rate in bit/s); nothing when the box is not a number or the
// product is not finite. `value` receives the product.
std::optional<std::string> boxTimes(const std::string& box, double factor, double* value = nullptr);

// Every writer's refusal: "The link configuration file was not written: <key> <why>".
Message linkFileRefusal(const std::string& key, const std::string& why);

// boxTimes for the file's `key`; when the box is not a number, the refusal
// naming the key and the box ("needs a number in the <boxName> ("<text>").")
// goes to `refusals` and nothing is returned.
std::optional<std::string> boxKey(const std::string& box, double factor, const std::string& key,
                                  const std::string& boxName, Messages& refusals, double* value = nullptr);

// The rows every writer starts with: [Config] ConfigName, [RxRegs] r00 as the
// receive word, [TxRegs] r00 as the transmit word, then [RxRegs] rNN for each
// of `registers` (1-15, in that order): its caption, or for a register without
// fields (7, 8, 14, 15) its bare number ("0x0007").
void appendRegisterRows(std::vector<kx::ProfileEntry>& writes, const std::string& rxR0, const std::string& txR0,
                        const std::array<std::string, 16>& captions, std::initializer_list<int> registers);

// The radio keys of [Phy] every writer writes next: pa_level, xtal, rdiv,
// baud_rate, use_pa_ramp "0" and use_hw_tx_clk.
void appendRadioRows(std::vector<kx::ProfileEntry>& writes, int paLevel, const std::string& xtal, std::int64_t rawR,
                     const std::string& baudRate, bool hardwareTxClock);

// The host needs R0 as the receive and as the transmit word, and the front
// panel holds only one: the other comes from the synthesizer calculation run
// with the Tx/Rx field flipped (a chip with a receive offset moves N and FRAC too).
struct OtherR0Steps {
    std::function<void(bool rx)> setRx;  // the register 0 Tx/Rx field
    std::function<bool()> calculate;     // the synthesizer calculation; false when it refused
    std::function<std::string()> r0;     // R0's caption as the calculation left it
};

// R0's caption for the direction `rx` is not: the field flipped, the
// calculation run, the caption taken, the field put back and the calculation
// run again (not after a refused first run). Nothing reached the chip, so a
// caption of `display` whose text ends as it was gets back its pending state:
// R0 stays pending unless its word is the one last written. Nothing when a
// calculation refused; the caller then puts its model back.
std::optional<std::string> otherR0(bool rx, RegisterDisplay& display, const OtherR0Steps& steps);

// The box when otherR0 gives nothing: the file was not written.
Message otherR0Refusal(bool rx);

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
