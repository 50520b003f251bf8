/*
 * Turns the controls' state into a list of INI writes, and reads such a file back into a set of
 * optional values. Reading goes through one Reader, which puts its refusal straight into the
 * import result: the first refused key sets `stopped`, and readKxr8879Settings returns with what
 * it has so far. The order of the reads therefore decides what a damaged file still gives. Both
 * directions must agree on each key's coding, above all INDEX_COUNTER, which differs between GFSK
 * and GOOK.
 */
#include "kxtx/kxr8879_settings.h"

#include <cmath>
#include <cstdint>

#include "kx/conv.h"
#include "kxeval/profile_file.h"

namespace kxtx {

namespace {

using kxeval::Message;
using kxeval::MessageIcon;

std::string n(std::int64_t x) { return std::to_string(x); }

// Reads keys in the order the program applies them; the first value a control
// would refuse stops the reading and is named in the message.
class Reader {
public:
    explicit Reader(const std::string& path, Kxr8879SettingsImport& out) : path_(path), out_(out) {}

    bool stopped() const { return out_.stopped; }

    std::string text(const char* section, const char* key) const
    {
        return kx::GetProfileString(path_, section, key, "", 256);
    }
    // An integer key (0 when missing), as the 16-bit value its control takes.
    std::optional<int> integer(const char* section, const char* key)
    {
        if (stopped())
            return std::nullopt;
        const std::int32_t v = kx::GetProfileInt(path_, section, key, 0);
        // The profile value is 32 bits wide; one such as 70000 is refused here instead of being
        // cut to 16 bits.
        if (v < -32768 || v > 32767)
            return refuse(section, key, "holds " + kxeval::heldText(path_, section, key) + ", beyond 16 bits");
        return v;
    }
    // A key that is only compared with a few values and given to no control:
    // whatever whole number the profile functions read.
    std::int32_t whole(const char* section, const char* key) const
    {
        // Unlike integer(), this neither looks at stopped() nor refuses anything, so callers must
        // have returned already after a refusal.
        return kx::GetProfileInt(path_, section, key, 0);
    }
    // A value a list, a bar or a knob takes: lo to hi.
    std::optional<int> ranged(const char* section, const char* key, int lo, int hi, const char* what)
    {
        const std::optional<int> v = integer(section, key);
        // An empty v means integer() has refused already, so the range is not tested and no second
        // message arises.
        if (v && (*v < lo || *v > hi))
            return refuse(section, key, "holds " + kxeval::heldText(path_, section, key) + ", outside its " + what + " (" + n(lo) + " to " +
                                            n(hi) + ")");
        return v;
    }
    std::optional<double> number(const char* section, const char* key, const std::string& value)
    {
        if (stopped())
            return std::nullopt;
        if (kx::IsNumeric(value)) {
            // A text that passes IsNumeric but fails to convert, or gives an infinite value, falls
            // through to the refusal below.
            try {
                const double v = kx::ToDouble(value);
                if (std::isfinite(v))
                    return v;
            } catch (const kx::VbError&) {
            }
        }
        return refuse(section, key, value.empty() ? "is missing" : "is not a number (\"" + value + "\")");
    }
    std::nullopt_t refuse(const char* section, const char* key, const std::string& why)
    {
        // Only the first refusal is recorded. The nullopt_t result lets functions returning
        // optional<int> and optional<double> share the same return statement.
        if (!out_.stopped) {
            out_.stopped = true;
            out_.messages.push_back(kxeval::refusal(
                kxeval::sentences({"The settings file was loaded only up to " + std::string(section) + "/" + key +
                                       ": it " + why,
                                   "The keys before it were applied; the rest were not read."}),
                MessageIcon::Exclamation));
        }
        return std::nullopt;
    }

private:
    const std::string& path_;
    Kxr8879SettingsImport& out_;
};

int schemeIndex(const std::string& name)
{
    static const char* const names[] = {"FSK", "GFSK", "ASK", "OOK", "GOOK"};
    // The match is exact, including case, and the index is the number readKxr8879Settings switches
    // on, so the order of the names must stay.
    for (int i = 0; i < 5; ++i)
        if (name == names[i])
            return i;
    return -1;
}

}  // namespace

std::vector<kx::ProfileEntry> kxr8879SettingsWrites(const std::string& path, const Kxr8879SettingsState& s)
{
    std::vector<kx::ProfileEntry> w = {
        {"File", "path", path},
        {"File", "Version", "1"},
        {"Phy", "Chip", "KXR8879"},
        {"Phy", "Modulation", s.modulation},
        {"Tx", "Frequency", s.rfBox},
        {"Tx", "INT", n(s.rawN)},
        {"Tx", "FRAC", n(s.rawF)},
        {"PLL", "CrystalFreq", s.crystalBox},
        {"PLL", "RefDivider", n(s.rawR)},
        {"PLL", "RefDoubler", s.doubler ? "1" : "0"},
        {"PLL", "IcpIndex", n(s.icpIndex)},
        {"PLL", "Prescaler", s.prescaler89 ? "8" : "4"},
    };
    static const char* const dividers[] = {"1", "2", "4", "8"};
    // With no entry selected the key is left out, so a value already in the file stays.
    if (s.vcoDivideIndex >= 0 && s.vcoDivideIndex <= 3)
        w.push_back({"VCO", "VCODivider", dividers[s.vcoDivideIndex]});
    w.push_back({"Tx", "PALevel", n(s.paLevel)});
    if (s.modulation == "FSK") {
        w.push_back({"Phy", "Deviation_kHz", s.deviationBox});
    } else if (s.modulation == "GFSK") {
        // The list index itself is written here, -1 included, while GOOK below writes the counter:
        // index 2 is "2" here and "64" there.
        w.push_back({"Phy", "INDEX_COUNTER", n(s.indexCountIndex)});
        w.push_back({"Phy", "DIVIDER_FACTOR", s.dividerBox});
        w.push_back({"Phy", "GFSK_MOD_CONTROL", n(s.modControlIndex)});
    } else if (s.modulation == "ASK") {
        w.push_back({"Tx", "PALevelLow", n(s.askLevel)});
    } else if (s.modulation == "GOOK") {
        if (s.indexCountIndex >= 0 && s.indexCountIndex <= 3)
            w.push_back({"Phy", "INDEX_COUNTER", n(16 << s.indexCountIndex)});
        w.push_back({"Phy", "DIVIDER_FACTOR", s.dividerBox});
    }
    const std::vector<kx::ProfileEntry> other = {
        {"Other", "OTHER_ENABLED", "1"},
        {"Other", "VCO_ADJUST", n(s.vcoAdjust)},
        {"Other", "VCO_BIAS", n(s.vcoBias)},
        {"Other", "PA_BIAS", n(s.paBias)},
        {"Other", "CLK_OUT", n(s.clockOutPosition)},
        {"Other", "MUX_OUT", n(s.muxout)},
        {"Other", "DATA_INVERT", s.dataInvert ? "1" : "0"},
        {"Other", "LOCK_DP", s.lockDetectPrecision ? "1" : "0"},
    };
    w.insert(w.end(), other.begin(), other.end());
    return w;
}

Kxr8879SettingsImport readKxr8879Settings(const std::string& path)
{
    Kxr8879SettingsImport in;
    // Only the low 16 bits count: 65537 passes as version 1, and a missing key reads 0 and is
    // refused.
    if ((kx::GetProfileInt(path, "File", "Version", 0) & 0xFFFF) != 1) {
        in.messages.push_back(kxeval::importRefusal(path));
        return in;
    }
    in.accepted = true;
    Reader r(path, in);

    in.rfBox = r.text("Tx", "Frequency");
    in.crystalBox = r.text("PLL", "CrystalFreq");
    const std::optional<int> divider = r.integer("PLL", "RefDivider");
    if (!divider)
        return in;
    std::optional<double> crystal;
    // The crystal has to be a number only when it is divided; with RefDivider 0 or missing, its
    // text becomes the PFD as it stands.
    if (*divider != 0 && !(crystal = r.number("PLL", "CrystalFreq", *in.crystalBox)))
        return in;
    const std::optional<int> doubler = r.ranged("PLL", "RefDoubler", 0, 2, "check box");
    // A file saved with the doubler on holds R = 2 x crystal / PFD.
    const double factor = doubler && *doubler == 1 ? 2.0 : 1.0;
    // Crystal 11.0592 with R = 3, or with R = 6 and the doubler on, gives 3.6864. This comes
    // before the doubler check below, so a refused RefDoubler still leaves a PFD, worked out with
    // factor 1.
    in.pfdBox = *divider != 0 ? kx::NumText(*crystal * factor / *divider) : *in.crystalBox;
    if (!doubler)
        return in;
    // The range above also accepts 2, which counts as off.
    in.doubler = *doubler == 1;

    // A missing key reads 0 and counts as divide by 1. A number not listed leaves vcoDivideIndex
    // unset and does not stop the reading.
    switch (r.whole("VCO", "VCODivider")) {
    case 0:
    case 1: in.vcoDivideIndex = 0; break;
    case 2: in.vcoDivideIndex = 1; break;
    case 4: in.vcoDivideIndex = 2; break;
    case 8: in.vcoDivideIndex = 3; break;
    default: break;
    }
    in.icpIndex = r.ranged("PLL", "IcpIndex", -1, 3, "list");
    if (!in.icpIndex)
        return in;
    // Any value but 4 chooses 8/9, and so does a missing key.
    in.prescaler89 = r.whole("PLL", "Prescaler") != 4;
    in.calculate = true;

    const int scheme = schemeIndex(r.text("Phy", "Modulation"));
    // An unknown modulation skips this whole block, PALevel included, and the reading goes on with
    // Other.
    if (scheme >= 0) {
        in.modulationIndex = scheme;
        switch (scheme) {
        case 0: {
            const std::string dev = r.text("Phy", "Deviation_kHz");
            const std::optional<double> kHz = r.number("Phy", "Deviation_kHz", dev);
            if (!kHz)
                return in;
            try {
                in.deviationBox = kx::NumText(kx::Round(*kHz, 3));
            } catch (const kx::VbError&) {
                r.refuse("Phy", "Deviation_kHz", "is not a deviation (\"" + dev + "\")");
                return in;
            }
            break;
        }
        case 1:
            in.indexCountIndex = r.ranged("Phy", "INDEX_COUNTER", -1, 3, "list");
            if (!in.indexCountIndex)
                return in;
            // The number is not range checked here: a missing key gives "0", which kxr8879Gaussian
            // raises to 1.
            in.dividerBox = std::to_string(kx::GetProfileInt(path, "Phy", "DIVIDER_FACTOR", 0));
            in.modControlIndex = r.ranged("Phy", "GFSK_MOD_CONTROL", -1, 7, "list");
            if (!in.modControlIndex)
                return in;
            in.gaussian = true;
            break;
        case 2:
            in.askLevel = r.ranged("Tx", "PALevelLow", 0, 63, "bar");
            if (!in.askLevel)
                return in;
            break;
        case 4: {
            const std::int32_t counter = r.whole("Phy", "INDEX_COUNTER");
            // A counter other than 16, 32, 64 or 128 leaves the index unset without a refusal; 64
            // gives index 2.
            for (int i = 0; i < 4; ++i)
                if (counter == 16 << i)
                    in.indexCountIndex = i;
            in.dividerBox = std::to_string(kx::GetProfileInt(path, "Phy", "DIVIDER_FACTOR", 0));
            in.gaussian = true;
            break;
        }
        default: break;
        }
        in.paLevel = r.ranged("Tx", "PALevel", 0, 63, "bar");
        if (!in.paLevel)
            return in;
    }

    // Only the low 16 bits count, as for the version.
    if ((r.whole("Other", "OTHER_ENABLED") & 0xFFFF) == 0)
        return in;
    in.other = true;
    // These tests ask whether a value was read, not whether it is nonzero, so 0 passes. `other` is
    // set already, so a refusal from here on leaves it true, with the keys read before it filled
    // in.
    if (!(in.vcoAdjust = r.ranged("Other", "VCO_ADJUST", 0, 3, "bar")))
        return in;
    if (!(in.vcoBias = r.ranged("Other", "VCO_BIAS", 0, 15, "bar")))
        return in;
    if (!(in.paBias = r.ranged("Other", "PA_BIAS", 0, 7, "bar")))
        return in;
    if (!(in.clockOutPosition = r.ranged("Other", "CLK_OUT", 0, 15, "knob")))
        return in;
    if (!(in.muxout = r.ranged("Other", "MUX_OUT", 0, 15, "MUXOUT options")))
        return in;
    // Only 1 means on; 0, a missing key or another number means off.
    in.dataInvert = r.whole("Other", "DATA_INVERT") == 1;
    in.lockDetectPrecision = r.whole("Other", "LOCK_DP") == 1;
    return in;
}

}  // namespace kxtx
