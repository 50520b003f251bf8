#include "kxr8857/link_file.h"

#include <cmath>

#include "kx/conv.h"
#include "kx/linkconfig/link_config.h"
#include "kx/linkconfig/scan.h"
#include "numbers.h"

namespace kxr8857 {

namespace {

using kx::linkconfig::HexText;

Message refusal(std::string text)
{
    return Message{MessageKind::Refusal, std::move(text), MessageIcon::Exclamation, std::nullopt, false};
}

std::string notWritten(const char* key, const std::string& why)
{
    return "The link configuration file was not written: " + std::string(key) + " " + why;
}

// Box text times a factor as number text; nothing when the box is not a number.
std::optional<std::string> scaled(const std::string& box, double factor, double* value = nullptr)
{
    const std::optional<double> v = detail::readBox(box);
    if (!v)
        return std::nullopt;
    const double x = *v * factor;
    if (!std::isfinite(x))
        return std::nullopt;
    if (value)
        *value = x;
    return kx::NumText(x);
}

}  // namespace

LinkFileNumbersResult linkFileNumbers(const std::string& crystalBox, const std::string& dataRateBox,
                                      const std::string& rfBox, bool create)
{
    LinkFileNumbersResult r;
    LinkFileNumbers n;
    const auto xtal = scaled(crystalBox, 10000);
    if (!xtal) {
        r.messages.push_back(refusal(notWritten("Phy/xtal", "needs a number in the crystal frequency box (\"" +
                                                                crystalBox + "\").")));
        return r;
    }
    n.xtal = *xtal;
    double baud = 0;
    const auto rate = scaled(dataRateBox, 1000, &baud);
    if (!rate) {
        r.messages.push_back(
            refusal(notWritten("Phy/baud_rate", "needs a number in the data rate box (\"" + dataRateBox + "\").")));
        return r;
    }
    // The host keeps the rate in 16 bits and divides by it.
    const double b = detail::readFormatted(*rate);
    if (!(b >= 1 && b <= 65535)) {
        r.messages.push_back(refusal(notWritten("Phy/baud_rate", "must be 1 to 65535 bit/s; the data rate box gives " +
                                                                     *rate + ".")));
        return r;
    }
    n.baudRate = *rate;
    if (create) {
        const auto rf = scaled(rfBox, 10000);
        if (!rf) {
            r.messages.push_back(refusal(
                notWritten("Mac/rfcn0_freq", "needs a number in the RF channel frequency box (\"" + rfBox + "\").")));
            return r;
        }
        n.rfcn0 = *rf;
        try {
            const std::int16_t beacon = kx::CInt((152.0 / b + 0.00496) * 128.0);
            n.beaconLengthCorrection = std::to_string(beacon);
        } catch (const kx::VbError&) {
            r.messages.push_back(refusal(notWritten("Mac/beacon_length_correction",
                                                    "does not fit 16 bits for a baud_rate of " + *rate + ".")));
            return r;
        }
    }
    r.numbers = n;
    return r;
}

void appendCreateDefaults(std::vector<kx::ProfileEntry>& w, const char* syncRegister, std::uint32_t syncRegisterWord,
                          const LinkFileNumbers& numbers)
{
    auto put = [&w](const char* section, const char* key, std::string value) {
        w.push_back(kx::ProfileEntry{section, key, std::move(value)});
    };
    put("Config", "ConfigVersion", std::to_string(kx::linkconfig::kConfigVersion));
    put("Config", "DemoSelect", HexText(0x001FFFFF, 8));
    put("Config", "PerTestLength", "100");
    put("Phy", "preamble_byte", HexText(0x55, 2));
    put("Phy", "preamble_length", "8");
    put("RxRegs", syncRegister, HexText(syncRegisterWord, 8));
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
    put("Mac", "rfcn0_freq", numbers.rfcn0);
    put("Mac", "rfcn_spacing", "2031");
    put("Mac", "hopping_code", HexText(0x55, 2));
    put("Mac", "hopping_mode", "0");
    put("Mac", "beacon_spacing", "5");
    put("Mac", "ep_resync_period", "3");
    put("Mac", "beacon_length_correction", numbers.beaconLengthCorrection);
}

std::vector<kx::ProfileEntry> linkFileWrites(const LinkFileInputs& in, bool create)
{
    std::vector<kx::ProfileEntry> w;
    auto put = [&w](const char* section, const char* key, std::string value) {
        w.push_back(kx::ProfileEntry{section, key, std::move(value)});
    };
    auto reg = [&](int n) { return in.captions[static_cast<std::size_t>(n)]; };
    put("Config", "ConfigName", "Generated from NVR Config software");
    put("RxRegs", "r00", in.rxR0);
    put("TxRegs", "r00", in.txR0);
    put("RxRegs", "r01", reg(1));
    put("RxRegs", "r02", reg(2));
    put("RxRegs", "r03", reg(3));
    put("RxRegs", "r04", reg(4));
    put("RxRegs", "r05", reg(5));
    put("RxRegs", "r06", reg(6));
    // Registers without fields go as their bare numbers.
    put("RxRegs", "r07", HexText(7, 4));
    put("RxRegs", "r08", HexText(8, 4));
    put("RxRegs", "r09", reg(9));
    put("RxRegs", "r10", reg(10));
    put("RxRegs", "r12", reg(12));
    put("RxRegs", "r13", reg(13));
    put("RxRegs", "r14", HexText(14, 4));
    put("RxRegs", "r15", HexText(15, 4));
    put("Phy", "chip_type", std::to_string(kx::linkconfig::kChipKxr8857));
    put("Phy", "pa_level", std::to_string(in.paLevel));
    put("Phy", "xtal", in.numbers.xtal);
    put("Phy", "rdiv", std::to_string(in.rawR));
    put("Phy", "baud_rate", in.numbers.baudRate);
    put("Phy", "use_pa_ramp", "0");
    put("Phy", "use_hw_tx_clk", "1");
    if (!create)
        return w;
    appendCreateDefaults(w, "r11", 0x891A2B3B, in.numbers);
    return w;
}

std::string entryName(const std::vector<kx::ProfileEntry>& writes, std::size_t index)
{
    if (index >= writes.size())
        return {};
    return writes[index].section + "/" + writes[index].key;
}

Messages writeLinkFile(const std::string& path, const std::vector<kx::ProfileEntry>& writes)
{
    const kx::ProfileWritesResult r = kx::WriteProfileStrings(path, writes);
    if (r.ok)
        return {};
    std::string text = "The file \"" + path + "\" could not be written";
    if (r.failed > 0)
        text += " (" + entryName(writes, r.failed) + ")";
    return {refusal(text + "; it was left as it was.")};
}

}  // namespace kxr8857
