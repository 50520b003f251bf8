/*
 * Turns the evaluation settings into ordered section, key and value rows, reads such a settings
 * file back, and prepares the rows of a link file. On export the data rate is checked before the
 * first row is added, so a refusal comes back with messages and no rows. On import SettingsReader
 * hands out checked values one at a time; the first bad one stops the reader, and its later
 * checked reads return nothing. For the link file, linkNumbers has to succeed first, because
 * linkFileWrites takes the checked numbers as they are, and both must be given the same create
 * flag.
 */
#include "kxr8853/files.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "kx/conv.h"
#include "kx/linkconfig/link_config.h"
#include "kx/linkconfig/scan.h"
#include "kxeval/captions.h"
#include "kxeval/link_file.h"
#include "kxeval/numbers.h"
#include "kxeval/profile_file.h"

namespace kxr8853 {

namespace {

Message fileRefusal(std::string text) { return kxeval::refusal(std::move(text), MessageIcon::Exclamation); }

std::string name(std::string_view section, std::string_view key)
{
    return std::string(section) + "/" + std::string(key);
}

std::string lower(std::string s)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can have.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

// ---------------------------------------------------------------- export

SettingsWrites settingsWrites(const SettingsExport& v)
{
    SettingsWrites out;
    const std::optional<double> rate = kxeval::readBox(v.dataRateBox);
    // The product is tested, not just the box: 1e306 is finite, but times 1000 it overflows to
    // infinity.
    if (!rate || !std::isfinite(*rate * 1000)) {
        out.messages.push_back(fileRefusal("The settings file was not written: Phy/BaudRate needs a number in the "
                                           "data rate box (\"" + v.dataRateBox + "\")."));
        return out;
    }
    auto n = [](std::int64_t x) { return std::to_string(x); };
    // An alias of out.writes, so put and gaussian append straight to the result and the file order
    // is the order of the calls below.
    std::vector<kx::ProfileEntry>& w = out.writes;
    auto put = [&w](const char* section, const char* key, std::string value) {
        w.push_back(kx::ProfileEntry{section, key, std::move(value)});
    };
    put("File", "Version", "1");
    put("File", "path", v.path);
    put("Phy", "Chip", v.inductor ? "KXR8853-1" : "KXR8853");
    put("Phy", "Modulation", v.modulationText);
    // The box is in thousands of the unit stored: 9.6 in the box comes to 9600 here.
    put("Phy", "BaudRate", kx::NumText(*rate * 1000));
    put("Tx", "Frequency", v.frequencyBox);
    put("Tx", "INT", n(v.rawN));
    put("Tx", "FRAC", n(v.rawFrac));
    const std::string& m = v.modulationText;
    // Rows shared by GFSK and GOOK, kept in one place so the two cannot drift apart.
    auto gaussian = [&] {
        put("Phy", "INDEX_COUNTER", n(v.indexCounter));
        put("Phy", "DIVIDER_FACTOR", n(v.dividerFactor));
        put("Phy", "GFSK_MOD_CONTROL", n(v.modControl));
    };
    // The text is compared exactly, so one that matches none of the five names adds no PALevel
    // row. PALevel takes its value from fskPaLevel for FSK and GFSK, but from askHigh for ASK, OOK
    // and GOOK.
    if (m == "FSK") {
        put("Tx", "PALevel", n(v.fskPaLevel));
        put("Phy", "Deviation_kHz", v.deviationBox);
    }
    if (m == "GFSK") {
        put("Tx", "PALevel", n(v.fskPaLevel));
        // GFSK writes the deviation from the label, where FSK above writes what is in the box.
        put("Phy", "Deviation_kHz", v.deviationLabel);
        gaussian();
    }
    if (m == "ASK") {
        put("Tx", "PALevel", n(v.askHigh));
        put("Tx", "PALevelLow", n(v.askLow));
    }
    if (m == "OOK")
        put("Tx", "PALevel", n(v.askHigh));
    if (m == "GOOK") {
        put("Tx", "PALevel", n(v.askHigh));
        gaussian();
    }
    put("Rx", "IF_BW", n(v.ifbwIndex));
    put("Rx", "MIXER_LINEARITY", n(v.mixerIndex));
    put("Rx", "LNA_MODE", n(v.lnaMode));
    put("PLL", "CrystalFreq", v.crystalBox);
    put("PLL", "IcpIndex", n(v.icpIndex));
    put("PLL", "RefDivider", n(v.rawR));
    put("VCO", "VCOBand", n(v.vcoBand));
    // Written as a word; SettingsReader::divider accepts both words in either case.
    put("VCO", "VCODivider", v.divideBy2 ? "True" : "False");
    put("VCO", "Lext", v.inductor ? "1" : "0");
    put("VCO", "VCOBias", n(v.vcoBias));
    put("Sync", "SyncDetect", n(v.syncDetect));
    put("Sync", "SyncWord", v.syncWord);
    put("Sync", "Wordlength", n(v.wordLength));
    put("Sync", "NumErrors", v.numErrors);
    return out;
}

// ---------------------------------------------------------------- import

bool SettingsReader::versionOk() const { return kx::GetProfileInt(path_, "File", "Version", 0) == 1; }

// The default is an empty string, so a missing key and a key with no value look the same to the
// callers.
std::string SettingsReader::text(std::string_view section, std::string_view key) const
{
    return kx::GetProfileString(path_, section, key, "", 256);
}

// Latches the reader. Once stopped_ is set, further calls return at once, so the message names the
// first key that failed and later failures add nothing.
void SettingsReader::stop(std::string_view section, std::string_view key, const std::string& why)
{
    if (stopped_)
        return;
    stopped_ = true;
    messages_.push_back(fileRefusal(kxeval::sentences({"The settings file was not loaded completely: " +
                                                           name(section, key) + " " + why,
                                                       "The import stopped there; what it had set before stays."})));
}

// A missing key reads as 0 and is accepted as such; callers that need the key present must exclude
// 0 through within.
std::optional<int> SettingsReader::integer(std::string_view section, std::string_view key)
{
    if (stopped_)
        return std::nullopt;
    const std::int32_t v = kx::GetProfileInt(path_, section, key, 0);
    // The profile call gives 32 bits, and the settings hold 16: 32767 passes, 32768 stops the
    // import.
    if (v < -32768 || v > 32767) {
        stop(section, key, "holds " + kxeval::heldText(path_, section, key) + ", beyond 16 bits");
        return std::nullopt;
    }
    return v;
}

// Both limits are inclusive. When integer has already stopped the import, v is empty and passes
// through without a second message. A missing key counts as 0, so it is refused when lo is above
// 0.
std::optional<int> SettingsReader::within(std::string_view section, std::string_view key, int lo, int hi,
                                          std::string_view what)
{
    const std::optional<int> v = integer(section, key);
    if (v && (*v < lo || *v > hi)) {
        stop(section, key, "holds " + kxeval::heldText(path_, section, key) + ", outside " + std::string(what) + " (" +
                               std::to_string(lo) + " to " + std::to_string(hi) + ")");
        return std::nullopt;
    }
    return v;
}

// Converts text the caller has already read; section and key serve just to name the entry in the
// message.
std::optional<double> SettingsReader::number(std::string_view section, std::string_view key, const std::string& value)
{
    if (stopped_)
        return std::nullopt;
    try {
        const double v = kx::ToDouble(value);
        if (std::isfinite(v))
            return v;
    } catch (const kx::VbError&) {
    }
    stop(section, key, value.empty() ? "is missing" : "is not a number (\"" + value + "\")");
    return std::nullopt;
}

// Accepts the words True and False, an empty entry, or a numeric divider. Numbers from 0 up to but
// not including 2 mean false and 2 or more means true, so "1" gives false, "2" gives true and "-1"
// stops the import.
std::optional<bool> SettingsReader::divider(std::string_view section, std::string_view key)
{
    if (stopped_)
        return std::nullopt;
    const std::string t = text(section, key);
    // The lower-case copy is for comparing; t keeps the spelling of the file for the messages.
    const std::string l = lower(t);
    if (l == "true")
        return true;
    if (l == "false" || t.empty())
        return false;
    const std::optional<double> v = number(section, key, t);
    if (!v)
        return std::nullopt;
    if (*v < 0) {
        stop(section, key, "holds " + t + ", neither True, False nor a divider");
        return std::nullopt;
    }
    return *v >= 2;
}

std::optional<std::string> SettingsReader::syncWord(std::string_view section, std::string_view key)
{
    if (stopped_)
        return std::nullopt;
    const std::string t = text(section, key);
    // The first two characters are skipped as the prefix, and shorter text is returned without a
    // range check. The comparison is negated so that a NaN would be refused too; 0xFFFFFF is the
    // largest value that passes.
    if (t.size() >= 2 && !(kxeval::hexTextToValue(std::string_view(t).substr(2)) <= 0xFFFFFF)) {
        stop(section, key, "holds " + t + ", beyond 24 bits");
        return std::nullopt;
    }
    return t;
}

// ---------------------------------------------------------------- link file

namespace {


}  // namespace

// Checks the numbers in turn and returns at the first refusal. The result's numbers are assigned
// at the very end, so an early return carries messages but no half-checked values.
LinkNumbersResult linkNumbers(const std::string& crystalBox, const std::string& rxClockCaption,
                              const std::string& dataRateBox, const std::string& rfBox, bool create)
{
    LinkNumbersResult r;
    // Adds the message and returns a copy of r, so a caller can record the refusal and leave in
    // one statement.
    auto refuse = [&r](const char* key, const std::string& why) {
        r.messages.push_back(kxeval::linkFileRefusal(key, why));
        return r;
    };
    LinkNumbers n;
    const auto xtal = kxeval::boxKey(crystalBox, 10000, "Phy/xtal", "crystal frequency box", r.messages);
    if (!xtal)
        return r;
    n.xtal = *xtal;
    const auto baud = kxeval::boxKey(rxClockCaption, 1000, "Phy/baud_rate", "TxRx Clock label", r.messages);
    if (!baud)
        return r;
    n.baudRate = *baud;
    // The host keeps the rate in 16 bits and divides by it.
    const double b = kxeval::readFormatted(n.baudRate);
    // Tested on the formatted text, so the value checked is the one that gets written. The negated
    // form also turns down NaN.
    if (!(b >= 1 && b <= 65535))
        return refuse("Phy/baud_rate", "must be 1 to 65535 bit/s; the TxRx Clock gives " + n.baudRate + ".");
    // These two values go into the defaults of a new file; without create their boxes are not even
    // read.
    if (create) {
        const auto rf = kxeval::boxKey(rfBox, 10000, "Mac/rfcn0_freq", "RF channel frequency box", r.messages);
        if (!rf)
            return r;
        n.rfcn0 = *rf;
        const auto rate = kxeval::boxKey(dataRateBox, 1000, "Mac/beacon_length_correction", "data rate box", r.messages);
        if (!rate)
            return r;
        const double d = kxeval::readFormatted(*rate);
        // Caught before the division, which would give infinity and then the less helpful range
        // message below.
        if (d == 0)
            return refuse("Mac/beacon_length_correction", "divides by the data rate, which is 0.");
        // At 9600 bit/s this is (0.01583 + 0.00496) * 128 = 2.66, stored as 3. At 0.5 bit/s it is
        // about 38913 and is refused.
        const double c = (152.0 / d + 0.00496) * 128.0;
        // The limits sit on halves because CLng rounds ties to even: -32768.5 becomes -32768 and
        // fits, while 32767.5 would become 32768 and does not.
        if (!(c >= -32768.5 && c < 32767.5))
            return refuse("Mac/beacon_length_correction",
                          "does not fit 16 bits for a data rate of " + *rate + " bit/s.");
        n.beaconLengthCorrection = std::to_string(kx::CLng(c));
    }
    r.numbers = n;
    return r;
}

std::vector<kx::ProfileEntry> linkFileWrites(const LinkInputs& in, bool create)
{
    std::vector<kx::ProfileEntry> w;
    // The list leaves out 0, whose receive and transmit words are passed separately, and 5, whose
    // r05 entry is passed with the defaults further down.
    kxeval::appendRegisterRows(w, in.rxR0, in.txR0, in.captions, {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    w.push_back({"Phy", "chip_type",
                 std::to_string(in.inductor ? kx::linkconfig::kChipKxr8853_1 : kx::linkconfig::kChipKxr8853)});
    kxeval::appendRadioRows(w, in.paLevel, in.numbers.xtal, in.rawR, in.numbers.baudRate, in.gfsk);
    // Without create the rows end here, so linkNumbers may leave rfcn0 and beaconLengthCorrection
    // unset in that case.
    if (!create)
        return w;
    kxeval::appendLinkFileDefaults(w, {"r05", 0x891A2B35, in.numbers.rfcn0, in.numbers.beaconLengthCorrection});
    return w;
}

}  // namespace kxr8853
