/*
 * Builds the rows of a link configuration file as section, key and value entries, which the append
 * functions add in call order without looking for a key already there. Numbers from text boxes are
 * scaled and turned into text first, and a box that cannot be used gives a refusal instead. The
 * r00 word of the opposite direction comes from running the caller's calculation twice, once
 * flipped and once back.
 */
#include "kxeval/link_file.h"

#include <cmath>

#include "kx/conv.h"
#include "kx/linkconfig/link_config.h"
#include "kx/linkconfig/scan.h"
#include "kxeval/numbers.h"

namespace kxeval {

// Gives nothing when the box holds no finite number or the product overflows, as 1e308 times 1000
// does. The value pointer may be null, and its target is left alone on failure.
std::optional<std::string> boxTimes(const std::string& box, double factor, double* value)
{
    const std::optional<double> v = readBox(box);
    if (!v)
        return std::nullopt;
    const double x = *v * factor;
    if (!std::isfinite(x))
        return std::nullopt;
    if (value)
        *value = x;
    return kx::NumText(x);
}

Message linkFileRefusal(const std::string& key, const std::string& why)
{
    return refusal(sentences({"The link configuration file was not written: " + key + " " + why}),
                   MessageIcon::Exclamation);
}

// Adds to refusals and returns, so a caller can try several boxes and collect a message for each
// that fails. An overflowing product gets the same wording as text that is no number.
std::optional<std::string> boxKey(const std::string& box, double factor, const std::string& key,
                                  const std::string& boxName, Messages& refusals, double* value)
{
    std::optional<std::string> text = boxTimes(box, factor, value);
    if (!text)
        refusals.push_back(linkFileRefusal(key, "needs a number in the " + boxName + " (\"" + box + "\")."));
    return text;
}

// A 0 in the list would add a second RxRegs r00 row, and a number outside 0 to 15 that reaches
// captions.at makes it throw.
void appendRegisterRows(std::vector<kx::ProfileEntry>& w, const std::string& rxR0, const std::string& txR0,
                        const std::array<std::string, 16>& captions, std::initializer_list<int> registers)
{
    w.push_back({"Config", "ConfigName", "Generated from NVR Config software"});
    w.push_back({"RxRegs", "r00", rxR0});
    w.push_back({"TxRegs", "r00", txR0});
    for (const int n : registers) {
        // These four hold just their own number as hex text and their captions are ignored;
        // register 10, by contrast, goes under r10 with its caption.
        const bool bare = n == 7 || n == 8 || n == 14 || n == 15;
        const std::string key = n < 10 ? "r0" + std::to_string(n) : "r" + std::to_string(n);
        w.push_back({"RxRegs", key,
                     bare ? kx::linkconfig::HexText(static_cast<std::uint32_t>(n), 4)
                          : captions.at(static_cast<std::size_t>(n))});
    }
}

void appendRadioRows(std::vector<kx::ProfileEntry>& w, int paLevel, const std::string& xtal, std::int64_t rawR,
                     const std::string& baudRate, bool hardwareTxClock)
{
    w.push_back({"Phy", "pa_level", std::to_string(paLevel)});
    w.push_back({"Phy", "xtal", xtal});
    w.push_back({"Phy", "rdiv", std::to_string(rawR)});
    w.push_back({"Phy", "baud_rate", baudRate});
    w.push_back({"Phy", "use_pa_ramp", "0"});
    w.push_back({"Phy", "use_hw_tx_clk", hardwareTxClock ? "1" : "0"});
}

// Calculates for the flipped direction, takes its r0, then switches back and calculates again. The
// direction is restored even when the first calculation fails, though the second is then not run.
std::optional<std::string> otherR0(bool rx, RegisterDisplay& display, const OtherR0Steps& steps)
{
    const RegisterDisplay before = display;
    steps.setRx(!rx);
    const bool flipped = steps.calculate();
    const std::string word = flipped ? steps.r0() : std::string();
    steps.setRx(rx);
    if (!flipped || !steps.calculate())
        return std::nullopt;
    // A caption whose text came out as it was gets its earlier pending flag back, so the detour
    // alone does not change it. One whose text differs keeps the flag it now has.
    for (std::size_t reg = 0; reg < display.captions.size(); ++reg) {
        Caption& cap = display.captions[reg];
        if (cap.text == before.captions[reg].text)
            cap.pending = before.captions[reg].pending;
    }
    return word;
}

// The argument is the direction in use and the refused word is the opposite one, so true names the
// transmit word and TxRegs/r00.
Message otherR0Refusal(bool rx)
{
    return refusal("The link configuration file was not written: the synthesizer calculation refused the " +
                       std::string(rx ? "transmit" : "receive") + " word for " +
                       std::string(rx ? "TxRegs/r00" : "RxRegs/r00") + ".",
                   MessageIcon::Exclamation);
}

void appendLinkFileDefaults(std::vector<kx::ProfileEntry>& w, const LinkFileDefaults& d)
{
    using kx::linkconfig::HexText;
    auto put = [&w](const char* section, std::string key, std::string value) {
        w.push_back(kx::ProfileEntry{section, std::move(key), std::move(value)});
    };
    put("Config", "ConfigVersion", std::to_string(kx::linkconfig::kConfigVersion));
    put("Config", "DemoSelect", HexText(0x001FFFFF, 8));
    put("Config", "PerTestLength", "100");
    put("Phy", "preamble_byte", HexText(0x55, 2));
    put("Phy", "preamble_length", "8");
    put("RxRegs", d.syncRegisterKey, HexText(d.syncRegisterWord, 8));
    put("Phy", "sync_word", HexText(0x123456, 6));
    put("Phy", "sync_word_length", "3");
    put("Phy", "trx_turnaround", "122");
    put("Phy", "cca_num_meas", "16");
    put("Phy", "cca_meas_spacing", "12");
    put("Phy", "rssi_threshold", "-70");
    put("Phy", "max_cpu_sleep", "128");
    put("Mac", "unit_short_address", "6");
    put("Mac", "associated_bs_short_address", "1");
    put("Mac", "is_basestation", "0");
    put("Mac", "max_address_value", "64");
    put("Mac", "max_payload", "64");
    put("Mac", "num_bs_tx_buffers", "4");
    put("Mac", "max_retries", "4");
    put("Mac", "use_cca", "1");
    put("Mac", "max_cca_attempts", "10");
    put("Mac", "backoff_period_min", "50");
    put("Mac", "backoff_period_range", "1");
    put("Mac", "rfcn0_freq", d.rfcn0);
    put("Mac", "rfcn_spacing", "2031");
    put("Mac", "hopping_code", HexText(0x55, 2));
    put("Mac", "hopping_mode", "0");
    put("Mac", "beacon_spacing", "5");
    put("Mac", "ep_resync_period", "3");
    put("Mac", "beacon_length_correction", d.beaconLengthCorrection);
}

}  // namespace kxeval
