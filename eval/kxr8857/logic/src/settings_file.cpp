/*
 * Saves the settings as profile entries and reads them back. Saving checks the one box that must
 * convert, then walks the key table in step order and leaves out keys whose settings are absent.
 * Loading goes through a Reader that keeps the first failure and turns later checked reads into
 * no-ops, so the steps can be written in a row without testing each one. A failed load can still
 * return a partly filled result, so callers have to look at ok before they use any of it.
 */
#include "kxr8857/settings_file.h"

#include <algorithm>
#include <cmath>

#include "kx/conv.h"
#include "kxeval/numbers.h"

namespace kxr8857 {

namespace {

// The file's refusals show the exclamation icon unless a message says otherwise.
kxeval::Message fileRefusal(std::string text, kxeval::MessageIcon icon = kxeval::MessageIcon::Exclamation)
{
    return kxeval::refusal(std::move(text), icon);
}

std::string name(std::string_view section, std::string_view key)
{
    return std::string(section) + "/" + std::string(key);
}

bool is(const SettingsKey& k, std::string_view section, std::string_view key)
{
    return k.section == section && k.key == key;
}

// The value key `k` gets at `step`; nothing when this save does not write it.
std::optional<std::string> exportValue(const SettingsKey& k, int step, const SettingsExport& v,
                                       const std::string& baudRate)
{
    auto n = [](std::int64_t x) { return std::to_string(x); };
    // The import accepts only this version number, so the two have to change together.
    if (is(k, "File", "Version")) return "1";
    if (is(k, "File", "path")) return v.path;
    if (is(k, "Phy", "Chip")) return v.chip;
    if (is(k, "Phy", "Modulation")) return v.modulationText;
    if (is(k, "Phy", "BaudRate")) return baudRate;
    if (is(k, "Phy", "Mode")) return v.rx ? "Rx" : "Tx";
    if (is(k, "Phy", "Deviation_kHz")) return v.deviationLabel;
    if (is(k, "Phy", "PABias")) return n(v.paBias);
    if (is(k, "Phy", "Alpha")) {
        // Indexes 5 to 7 are the raised cosine entries of modulationIndexOf. For other
        // modulations, or with no alpha chosen, the key is not written, and the import copes with
        // its absence.
        if (v.modulationIndex < 5 || v.modulationIndex > 7 || (v.alphaIndex != 0 && v.alphaIndex != 1))
            return std::nullopt;
        return v.alphaIndex == 0 ? "0.5" : "0.7";
    }
    // The first write places the key, the second gives its value.
    if (is(k, "VCO", "Lext")) return step == k.step ? (v.vcoIndex == 1 ? "1" : "0") : n(v.vcoIndex);
    if (is(k, "VCO", "VCOBand")) return v.vcoBandBias ? std::optional<std::string>(n(v.vcoBand)) : std::nullopt;
    if (is(k, "VCO", "VCODivider")) return v.divideBy2 ? "2" : "1";
    if (is(k, "VCO", "VCOBias")) return v.vcoBandBias ? std::optional<std::string>(n(v.vcoBias)) : std::nullopt;
    if (is(k, "Tx", "Frequency")) return v.frequencyBox;
    if (is(k, "Tx", "INT")) return n(v.rawN);
    if (is(k, "Tx", "FRAC")) return n(v.rawFrac);
    if (is(k, "Tx", "PALevel")) return n(v.paLevel);
    if (is(k, "Rx", "IF_BW")) return n(v.ifbwIndex);
    if (is(k, "Rx", "MIXER_LINEARITY")) return n(v.mixerLinearityIndex);
    if (is(k, "Rx", "LNA_MODE")) return kx::NumText(v.lnaMode / 32768.0);
    if (is(k, "Rx", "Demod")) return n(v.demodIndex);
    if (is(k, "PLL", "CrystalFreq")) return v.crystalBox;
    if (is(k, "PLL", "IcpIndex")) return n(v.icpIndex);
    if (is(k, "PLL", "RefDivider")) return n(v.rawR);
    if (k.section == "Sync") {
        // Without sync settings the whole section is skipped. The last return in this block, as in
        // the AFC, IF_Filter and AGC blocks, takes whatever key is left, so a key added to one of
        // these sections needs its own test above it or it gets the wrong value.
        if (!v.sync) return std::nullopt;
        if (k.key == "SyncDetect") return n(v.sync->detect);
        // The import drops the first two characters again, so this prefix must stay two characters
        // long.
        if (k.key == "SyncWord") return "0x" + v.sync->pattern;
        if (k.key == "Wordlength") return n(v.sync->length);
        return v.sync->errors;
    }
    if (k.section == "AFC") {
        if (!v.afc) return std::nullopt;
        if (k.key == "Status") return v.afc->on ? "True" : "False";
        if (k.key == "KI") return n(v.afc->ki);
        if (k.key == "KP") return n(v.afc->kp);
        return v.afc->range;
    }
    if (k.section == "IF_Filter") {
        if (!v.ifFilter) return std::nullopt;
        if (k.key == "Dwell") return v.ifFilter->dwell;
        if (k.key == "Upper") return v.ifFilter->upper;
        return v.ifFilter->lower;
    }
    if (k.section == "AGC") {
        if (!v.agc) return std::nullopt;
        if (k.key == "Mode") return n(v.agc->mode);
        if (k.key == "Low") return v.agc->low;
        if (k.key == "High") return v.agc->high;
        if (k.key == "LNAGain") return n(v.agc->lnaGain);
        return n(v.agc->filterGain);
    }
    // A table key without a branch above is left out of the save without any message.
    return std::nullopt;
}

}  // namespace

SettingsWrites settingsWrites(const SettingsExport& v)
{
    SettingsWrites out;
    // What must convert is checked before anything is written.
    const std::optional<double> rate = kxeval::readBox(v.dataRateBox);
    // The scaled rate is tested, because a finite entry can still overflow when multiplied by
    // 1000.
    if (!rate || !std::isfinite(*rate * 1000)) {
        out.messages.push_back(fileRefusal("The settings file was not written: Phy/BaudRate needs a number in the "
                                       "data rate box (\"" + v.dataRateBox + "\")."));
        return out;
    }
    // The box holds thousands of bits per second and the file holds bits per second: 9.6 becomes
    // 9600. The import divides by 1000 again.
    const std::string baudRate = kx::NumText(*rate * 1000);

    struct Step {
        int step;
        const SettingsKey* key;
    };
    std::vector<Step> steps;
    // The loop takes k by reference because its address is kept; with a copy the pointers would
    // dangle. A key with a second step is queued twice and so can be written twice.
    for (const SettingsKey& k : kSettingsKeys) {
        steps.push_back({k.step, &k});
        if (k.secondStep)
            steps.push_back({k.secondStep, &k});
    }
    // The stable sort keeps table order among keys that share a step, so the entries come out in
    // the same order on each save.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.step < b.step; });
    for (const Step& s : steps)
        if (std::optional<std::string> value = exportValue(*s.key, s.step, v, baudRate))
            out.writes.push_back(kx::ProfileEntry{std::string(s.key->section), std::string(s.key->key), *value});
    return out;
}

// ---------------------------------------------------------------- import

int modulationIndexOf(std::string_view n)
{
    struct Name {
        std::string_view text;
        int index;
    };
    // Older or alternative spellings share an index. The match is exact, including case and
    // spaces; an unknown name gives -1, and the import then leaves modulation, deviation and PA
    // level unset.
    static constexpr Name names[] = {
        {"FSK", 0}, {"2FSK", 0}, {"GFSK", 1}, {"3FSK", 2}, {"4FSK", 3}, {"Oversampled 2FSK", 4},
        {"RCFSK", 5}, {"RC2FSK", 5}, {"RC3FSK", 6}, {"RC4FSK", 7}, {"Raised Cosine 4FSK", 7},
    };
    for (const Name& m : names)
        if (m.text == n)
            return m.index;
    return -1;
}

namespace {

// Reads the file's keys, stopping at the first value that cannot be used.
class Reader {
public:
    explicit Reader(const std::string& path) : path_(path) {}

    bool failed() const { return failed_; }
    kxeval::Messages take() { return std::move(messages_); }

    std::string text(std::string_view section, std::string_view key) const
    {
        // Not guarded by the failure flag: the text is read even after a refusal, so callers that
        // branch on it also have to ask failed().
        return kx::GetProfileString(path_, section, key, "", 256);
    }
    bool present(std::string_view section, std::string_view key) const { return !text(section, key).empty(); }

    // An integer read, which must fit 16 bits.
    int integer(std::string_view section, std::string_view key)
    {
        // After a failure every checked read returns 0 at once, which keeps the first message the
        // only one.
        if (failed_)
            return 0;
        // A missing key reads as 0, so it cannot be told from a stored zero here.
        const std::int32_t v = kx::GetProfileInt(path_, section, key, 0);
        if (v < -32768 || v > 32767)
            return refuse(section, key, "holds " + kxeval::heldText(path_, section, key) + ", beyond 16 bits"), 0;
        return v;
    }
    // A list index: -1 (no selection) to items - 1.
    int index(std::string_view section, std::string_view key, int items)
    {
        const int v = integer(section, key);
        // The value is returned even when it is refused; the failure flag is what marks it as
        // unusable.
        if (!failed_ && (v < -1 || v >= items))
            refuse(section, key, "holds " + kxeval::heldText(path_, section, key) + ", outside its list (-1 to " +
                                     std::to_string(items - 1) + ")");
        return v;
    }
    // A slider position: 0 to max.
    int position(std::string_view section, std::string_view key, int max)
    {
        const int v = integer(section, key);
        // Unlike a list index, a slider has no "no selection" state, so -1 is refused.
        if (!failed_ && (v < 0 || v > max))
            refuse(section, key, "holds " + kxeval::heldText(path_, section, key) + ", outside its slider (0 to " +
                                     std::to_string(max) + ")");
        return v;
    }
    // Takes the text from the caller, so text that was already read is what gets converted, and
    // section and key serve only for the message. Infinity and NaN are refused like text that does
    // not convert.
    double number(std::string_view section, std::string_view key, const std::string& value)
    {
        if (failed_)
            return 0;
        try {
            const double v = kx::ToDouble(value);
            if (std::isfinite(v))
                return v;
        } catch (const kx::VbError&) {
        }
        refuse(section, key, value.empty() ? "is missing" : "is not a number (\"" + value + "\")");
        return 0;
    }
    void refuse(std::string_view section, std::string_view key, const std::string& why)
    {
        // The first refusal wins, since later ones may only follow from the zeros returned after
        // it.
        if (failed_)
            return;
        failed_ = true;
        messages_.push_back(fileRefusal(kxeval::sentences(
            {"The settings file was not loaded: " + name(section, key) + " " + why, "Nothing was changed."})));
    }

private:
    // A reference, not a copy: the path string has to outlive the Reader.
    const std::string& path_;
    bool failed_ = false;
    kxeval::Messages messages_;
};

std::string rounded3(double x)
{
    return kx::NumText(kx::Round(x, 3));
}

}  // namespace

SettingsImport readSettingsFile(const std::string& path, int modulationIndexNow, const SettingsReadOptions& limits)
{
    SettingsImport in;
    // A file that is missing this key gives 0 and is refused like one with a wrong version.
    if (kx::GetProfileInt(path, "File", "Version", 0) != 1) {
        in.messages.push_back(kxeval::importRefusal(path));
        return in;
    }
    if (kx::GetProfileString(path, "Phy", "Chip", "", 256) != limits.chip) {
        in.messages.push_back(fileRefusal("Error: Import file is not for " + limits.chip + " chip", kxeval::MessageIcon::None));
        return in;
    }
    Reader r(path);
    try {
        in.vcoIndex = r.index("VCO", "Lext", limits.vcoItems);
        const double divider = r.number("VCO", "VCODivider", r.text("VCO", "VCODivider"));
        // Any divider other than 1 counts as divide by 2, not only the 2 that the save writes.
        in.divideBy2 = divider - 1 != 0;
        in.frequency = r.text("Tx", "Frequency");
        // Read whole: a crystal of six decimals keeps them all.
        in.crystal = r.text("PLL", "CrystalFreq");
        const int refDivider = r.integer("PLL", "RefDivider");
        // A divider of 0 means no division, so the crystal text is passed on unchanged. A crystal
        // of 10 with divider 4 gives 2.5. The failure test matters because a failed read also
        // returns 0.
        if (refDivider != 0 && !r.failed())
            in.pfd = kx::NumText(r.number("PLL", "CrystalFreq", in.crystal) / refDivider);
        else
            in.pfd = in.crystal;
        in.icpIndex = r.index("PLL", "IcpIndex", limits.icpItems);
        if (limits.vcoBandBias) {
            in.vcoBand = r.position("VCO", "VCOBand", limits.vcoBandMax);
            // A zero or missing bias leaves vcoBias as it started. Any other value is read a
            // second time through position() to apply the slider limit.
            if (const int bias = r.integer("VCO", "VCOBias"); bias != 0)
                in.vcoBias = r.position("VCO", "VCOBias", limits.vcoBiasMax);
        }
        const std::string mode = r.text("Phy", "Mode");
        // Any other text leaves the Rx/Tx choice unset.
        if (mode == "Tx" || mode == "Rx")
            in.rx = mode == "Rx";
        const std::string modulation = r.text("Phy", "Modulation");
        // The alpha step below needs the modulation in force after the load: the file's if its
        // name is known, otherwise the one passed in.
        int modulationNow = modulationIndexNow;
        if (const int m = modulationIndexOf(modulation); m >= 0) {
            ImportedModulation im;
            im.index = m;
            const double dev = r.number("Phy", "Deviation_kHz", r.text("Phy", "Deviation_kHz"));
            if (!r.failed()) {
                try {
                    if (modulation == "RCFSK" || modulation == "RC2FSK") {
                        // For these two names the deviation passes through single precision before
                        // and after rounding, so its text can differ in the last digits from the
                        // double path below.
                        const float single = kx::ToSingle(dev);
                        im.deviation = kx::NumTextSingle(kx::ToSingle(kx::Round(static_cast<double>(single), 3)));
                    } else {
                        im.deviation = rounded3(dev);
                    }
                } catch (const kx::VbError&) {
                    r.refuse("Phy", "Deviation_kHz", "is beyond single precision");
                }
            }
            // Read only when the file names a known modulation, so a file without one does not
            // touch the PA level.
            im.paLevel = r.position("Tx", "PALevel", limits.paLevelMax);
            in.modulation = im;
            modulationNow = m;
        }
        const double baud = r.number("Phy", "BaudRate", r.text("Phy", "BaudRate"));
        if (!r.failed())
            in.dataRate = rounded3(baud / 1000);
        // The writer leaves Alpha out while no alpha entry is chosen; such a
        // file keeps the list as it is.
        if (modulationNow >= 5 && modulationNow <= 7 && !r.text("Phy", "Alpha").empty()) {
            const double alpha = r.number("Phy", "Alpha", r.text("Phy", "Alpha"));
            // Only the two values that the save writes are recognised; another number leaves
            // alphaIndex unset without a refusal.
            if (alpha == 0.5)
                in.alphaIndex = 0;
            else if (alpha == 0.7)
                in.alphaIndex = 1;
        }
        in.paBias = r.position("Phy", "PABias", limits.paBiasMax);
        in.ifbwIndex = r.index("Rx", "IF_BW", limits.ifbwItems);
        // Read as a plain integer because index() would let -1 through, and this setting has to be
        // a real choice.
        in.mixerLinearity = r.integer("Rx", "MIXER_LINEARITY");
        if (!r.failed() && (in.mixerLinearity < 0 || in.mixerLinearity >= limits.mixerItems))
            r.refuse("Rx", "MIXER_LINEARITY", "holds " + std::to_string(in.mixerLinearity) + ", neither 0 nor 1");
        in.demodIndex = r.index("Rx", "DEMOD", limits.demodItems);

        // Zero or a missing key means no sync settings, and the rest of the section is not read. A
        // stored -1, the "no selection" index, does get in.
        if (const int detect = r.integer("Sync", "SyncDetect"); detect != 0 && !r.failed()) {
            SyncSettings s;
            // The second read applies the list limits, which the first one did not check.
            s.detect = r.index("Sync", "SyncDetect", limits.swdItems);
            const std::string word = r.text("Sync", "SyncWord");
            // The two prefix characters are dropped, so "0x12AB" becomes "12AB". The length test
            // comes first because substr(2) throws on a shorter string.
            if (word.size() < 2)
                r.refuse("Sync", "SyncWord", "has fewer than two characters (\"" + word + "\")");
            else
                s.pattern = word.substr(2);
            s.length = r.index("Sync", "Wordlength", limits.syncLengthItems);
            s.errors = std::to_string(r.integer("Sync", "NumErrors"));
            in.sync = s;
        }
        // The failure test is needed because text() still returns the status after an earlier
        // refusal.
        if (const std::string status = r.text("AFC", "Status"); !status.empty() && !r.failed()) {
            AfcSettings a;
            if (status == "True")
                a.on = true;
            else if (status == "False")
                a.on = false;
            else
                a.on = r.number("AFC", "Status", status) != 0;
            a.ki = r.index("AFC", "KI", limits.kiItems);
            a.kp = r.index("AFC", "KP", limits.kpItems);
            // Read as a number: half steps ("2.5") come back as saved.
            const std::string range = r.text("AFC", "Range");
            const double v = range.empty() ? 0 : r.number("AFC", "Range", range);
            if (!r.failed() && v < 0)
                r.refuse("AFC", "Range", "is negative (\"" + range + "\")");
            if (!r.failed()) {
                // The count is twice the range, so "2.5" gives 5. Values from 127.5 up become 255
                // before the conversion, which also keeps a huge number from overflowing the int.
                a.rangeCount = v >= 127.5 ? 255 : static_cast<int>(kx::Round(2 * v));
                a.range = range.empty() ? "0" : range;
            }
            in.afc = a;
        }
        // Dwell alone decides whether the filter section exists; if Upper or Lower is then
        // missing, it reads as 0.
        if (!r.text("IF_Filter", "Dwell").empty() && !r.failed()) {
            IfFilterSettings f;
            f.dwell = std::to_string(r.integer("IF_Filter", "Dwell"));
            f.upper = std::to_string(r.integer("IF_Filter", "Upper"));
            f.lower = std::to_string(r.integer("IF_Filter", "Lower"));
            in.ifFilter = f;
        }
        // Mode plays the same part for the AGC section.
        if (!r.text("AGC", "Mode").empty() && !r.failed()) {
            AgcSettings g;
            g.mode = r.index("AGC", "Mode", limits.agcModeItems);
            g.low = std::to_string(r.integer("AGC", "Low"));
            g.high = std::to_string(r.integer("AGC", "High"));
            g.lnaGain = r.index("AGC", "LNAGain", limits.gainItems);
            g.filterGain = r.index("AGC", "FilterGain", limits.gainItems);
            in.agc = g;
        }
    } catch (const kx::VbError&) {
        // Every number was checked finite on reading; this only guards the arithmetic.
        r.refuse("File", "Version", "is followed by a number beyond range");
    }
    in.messages = r.take();
    // Taking the messages empties the Reader's list but not its failure flag, so ok can still be
    // set after it.
    in.ok = !r.failed();
    return in;
}

}  // namespace kxr8857
