/*
 * Saves the program's settings to a profile file and loads them back into the controls. Saving
 * first turns all values into a list of entries and writes the file only if none was refused.
 * Loading checks the file's version, then walks the table of import steps in order, with one
 * Importer reading, checking and applying each step through the SettingsTarget. Steps depend on
 * earlier ones, since the crystal text and the FSK gate are remembered between them. A load that
 * stops halfway keeps what it has already applied.
 */
#include "kxr8859/settings_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "kx/conv.h"
#include "kxeval/numbers.h"

namespace kxr8859 {

namespace {

// Gives the "section/key" form that messages use to point at an entry, such as "Phy/BaudRate".
std::string name(std::string_view section, std::string_view key)
{
    return std::string(section) + "/" + std::string(key);
}

// ---- save

std::string exportValue(SettingsSource source, const SettingsExport& v, const std::string& baudRate)
{
    auto n = [](std::int64_t x) { return std::to_string(x); };
    switch (source) {
    case SettingsSource::Version: return "1";
    case SettingsSource::Path: return v.path;
    case SettingsSource::ModulationText: return v.modulationText;
    // This value does not come from the export record as it stands: settingsWrites works it out
    // from the data rate box.
    case SettingsSource::BaudRate: return baudRate;
    case SettingsSource::FrequencyBox: return v.frequencyBox;
    case SettingsSource::RawN: return n(v.rawN);
    case SettingsSource::RawFrac: return n(v.rawFrac);
    case SettingsSource::PaLevel: return n(v.paLevel);
    case SettingsSource::DeviationBox: return v.deviationBox;
    case SettingsSource::IfBwIndex: return n(v.ifbwIndex);
    case SettingsSource::MixerLinearityIndex: return n(v.mixerLinearityIndex);
    case SettingsSource::LnaMode: return n(v.lnaMode);
    case SettingsSource::ModulationIndex: return n(v.modulationIndex);
    case SettingsSource::CrystalBox: return v.crystalBox;
    case SettingsSource::IcpIndex: return n(v.icpIndex);
    case SettingsSource::RawR: return n(v.rawR);
    case SettingsSource::VcoAdjust: return n(v.vcoAdjust);
    case SettingsSource::VcoDivider: return v.vcoDivider ? "True" : "False";
    case SettingsSource::VcoBias: return n(v.vcoBias);
    case SettingsSource::SyncDetect: return n(v.syncDetect);
    case SettingsSource::SyncWordBox: return v.syncWordBox;
    case SettingsSource::WordLength: return n(v.wordLength);
    case SettingsSource::NumErrorsBox: return v.numErrorsBox;
    }
    // A source without a case above would be saved as an empty value, so a new one needs its own
    // case.
    return {};
}

// ---- load

// A value that cannot be applied: where the import stopped and why.
struct Stop {
    std::string key;
    // Worded to follow the key directly, because importSettings joins the two into one sentence.
    std::string why;
};

// Holds references to the path, target and limits, so all three must outlive it. One object has to
// serve a whole import, because key_, crystal_ and fsk_ carry over from step to step.
class Importer {
public:
    Importer(const std::string& path, SettingsTarget& target, const SettingsLimits& limits)
        : path_(path), target_(target), limits_(limits)
    {
    }

    // Runs one step; the reason when it cannot be applied.
    std::optional<Stop> run(const ImportStep& s)
    {
        // Set before any rule runs, since the Stop messages below name the entry through it.
        key_ = name(s.section, s.key);
        switch (s.rule) {
        case ImportRule::Text: {
            const std::string t = text(s);
            // Kept for a later PfdFromCrystal step, which therefore has to come after the
            // crystal's own step in the table.
            if (s.control == SettingsControl::Crystal)
                crystal_ = t;
            return setText(s, t);
        }
        // The entry holds a divider, not a frequency: a crystal of 11.0592 with a divider of 2
        // gives a PFD of 5.5296.
        case ImportRule::PfdFromCrystal: {
            const std::int32_t ref = integer(s);
            // A missing entry also reads as 0. The crystal text then passes through unparsed,
            // which avoids a division by zero.
            if (ref == 0)
                return setText(s, crystal_);
            const std::optional<double> xtal = number(crystal_);
            // The message blames the crystal's entry instead of key_, because that is the text
            // that failed to parse.
            if (!xtal)
                return Stop{"PLL/CrystalFreq", quoted("is not a number", crystal_) + ", and " + key_ + " is " +
                                                   std::to_string(ref) + " (the PFD is the crystal divided by it)"};
            return setText(s, kx::NumText(*xtal / ref));
        }
        case ImportRule::ListIndex: {
            const std::int32_t v = integer(s);
            const int items = listItems(s.control);
            // With 4 items, -1 to 3 pass and 4 stops the import. -1 is let through as the usual
            // index for no selection.
            if (v < -1 || v >= items)
                return Stop{key_, "holds " + kxeval::heldText(path_, s.section, s.key) + ", which names no entry of its list (-1 to " +
                                      std::to_string(items - 1) + ")"};
            return setNumber(s, static_cast<int>(v));
        }
        case ImportRule::Toggle: {
            // The save writes the toggle as "True" or "False", which read as
            // a number would both be 0 (off).
            std::string t = text(s);
            // The lambda takes unsigned char because tolower is undefined for negative values,
            // which a plain char can give for non-ASCII bytes.
            std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
            if (t == "true" || t == "false")
                return setNumber(s, t == "true" ? 1 : 0);
            // Other text is read as a number, and a nonzero one of either sign counts as on.
            return setNumber(s, integer(s) != 0 ? 1 : 0);
        }
        case ImportRule::Position:
        case ImportRule::NonzeroPosition: {
            const std::int32_t v = integer(s);
            // Zero, or a missing entry, leaves the control where it is instead of moving it to the
            // bottom of its range.
            if (s.rule == ImportRule::NonzeroPosition && v == 0)
                return std::nullopt;
            const int max = positionMax(s.control);
            if (v < 0 || v > max)
                return Stop{key_, "holds " + kxeval::heldText(path_, s.section, s.key) + ", outside its scroll bar (0 to " +
                                      std::to_string(max) + ")"};
            return setNumber(s, static_cast<int>(v));
        }
        case ImportRule::Calculate:
            // The target works on what the earlier steps have put into it, so moving this step in
            // the table changes the result. Nothing is reported back, and the import goes on.
            target_.calculate();
            return std::nullopt;
        case ImportRule::ModulationGate:
            // The match is exact, including case. Any other text, or a missing entry, closes the
            // gate, and importSettings then skips the steps marked fskOnly.
            fsk_ = text(s) == "FSK";
            return std::nullopt;
        case ImportRule::Deviation:
        case ImportRule::Thousandths: {
            const std::string t = text(s);
            const std::optional<double> v = number(t);
            if (!v)
                return Stop{key_, t.empty() ? std::string("is missing") : quoted("is not a number", t)};
            try {
                // Deviation keeps three decimals; Thousandths scales down, so 9600 becomes 9.6,
                // the reverse of the factor settingsWrites applies to the data rate.
                const double x = s.rule == ImportRule::Deviation ? kx::Round(*v, 3) : *v / 1000.0;
                return setText(s, kx::NumText(x));
            } catch (const kx::VbError&) {
                // A number can be finite and still too large for the rounding or the text
                // conversion; that ends as a Stop rather than an exception leaving the import.
                return Stop{key_, quoted("is beyond range", t)};
            }
        }
        case ImportRule::FixedIndex:
            // The value comes from the step table; the file is not read.
            return setNumber(s, s.fixed);
        case ImportRule::FieldBit: {
            const std::int32_t v = integer(s);
            // Stricter than Toggle: a 2 stops the import here instead of counting as on.
            if (v != 0 && v != 1)
                return Stop{key_, "holds " + std::to_string(v) + ", which does not fit its one-bit field (0 or 1)"};
            return setNumber(s, static_cast<int>(v));
        }
        case ImportRule::IntegerText:
            // Going through the integer normalises the text, so a missing entry puts "0" into the
            // control.
            return setText(s, std::to_string(integer(s)));
        case ImportRule::Assemble:
            target_.assembleRegisters();
            return std::nullopt;
        }
        return std::nullopt;
    }

    bool fsk() const { return fsk_; }

private:
    // A missing entry reads as empty text, which each rule has to handle for itself.
    std::string text(const ImportStep& s) const { return kx::GetProfileString(path_, s.section, s.key, "", 256); }
    // A missing entry cannot be told from a stored 0.
    std::int32_t integer(const ImportStep& s) const { return kx::GetProfileInt(path_, s.section, s.key, 0); }

    // A file's number: '.' (or the user's separator), finite.
    static std::optional<double> number(const std::string& t)
    {
        try {
            const double v = kx::ToDouble(t);
            // Infinity and NaN are turned away along with text that does not parse, so the callers
            // can calculate without checking again.
            if (std::isfinite(v))
                return v;
        } catch (const kx::VbError&) {
        }
        return std::nullopt;
    }
    static std::string quoted(const char* what, const std::string& t) { return std::string(what) + " (\"" + t + "\")"; }

    std::optional<Stop> setText(const ImportStep& s, const std::string& t)
    {
        // The target has the last word: a value that passed the range checks can still be refused,
        // and that stops the import too.
        if (target_.setText(s.control, t))
            return std::nullopt;
        return Stop{key_, quoted("cannot be taken by its control", t)};
    }
    std::optional<Stop> setNumber(const ImportStep& s, int v)
    {
        if (target_.setNumber(s.control, v))
            return std::nullopt;
        return Stop{key_, "cannot be taken by its control (" + std::to_string(v) + ")"};
    }

    int listItems(SettingsControl c) const
    {
        switch (c) {
        case SettingsControl::ChargePump: return limits_.chargePumpItems;
        case SettingsControl::Modulation: return limits_.modulationItems;
        case SettingsControl::IfBw: return limits_.ifbwItems;
        case SettingsControl::SyncDetect: return limits_.syncDetectItems;
        case SettingsControl::WordLength: return limits_.wordLengthItems;
        // A control without a case has no entries, so a ListIndex step for it would accept nothing
        // but -1.
        default: return 0;
        }
    }
    int positionMax(SettingsControl c) const
    {
        switch (c) {
        case SettingsControl::VcoAdjust: return limits_.vcoAdjustMax;
        case SettingsControl::VcoBias: return limits_.vcoBiasMax;
        case SettingsControl::PaLevel: return limits_.paLevelMax;
        // Without a case the range is 0 to 0, so a new Position control needs its limit added
        // here.
        default: return 0;
        }
    }

    const std::string& path_;
    SettingsTarget& target_;
    const SettingsLimits& limits_;
    std::string key_;
    std::string crystal_;
    // Stays false until a ModulationGate step has run, so an fskOnly step placed before the gate
    // is skipped.
    bool fsk_ = false;
};

}  // namespace

// Returns either messages or writes, not both; exportSettings relies on messages being empty to
// know that the list is complete.
SettingsWrites settingsWrites(const SettingsExport& values)
{
    SettingsWrites w;
    // A refusal already found for the data rate comes first, followed by the note that nothing was
    // saved.
    if (!values.dataRateRefusal.empty()) {
        w.messages = values.dataRateRefusal;
        w.messages.push_back(kxeval::refusal("The settings were not saved: Phy/BaudRate needs a data rate that the "
                                             "program takes (\"" + values.dataRateBox + "\").",
                                             kxeval::MessageIcon::Exclamation));
        return w;
    }
    const std::optional<double> rate = kxeval::readBox(values.dataRateBox);
    std::optional<std::string> baud;
    // The file holds the rate times 1000: a box of 9.6 is saved as 9600. The product is tested,
    // since a finite rate can still overflow when scaled.
    if (rate && std::isfinite(*rate * 1000))
        baud = kx::NumText(*rate * 1000);
    if (!baud) {
        w.messages.push_back(kxeval::refusal("The settings were not saved: Phy/BaudRate needs a number in the data "
                                             "rate box (\"" + values.dataRateBox + "\").",
                                             kxeval::MessageIcon::Exclamation));
        return w;
    }
    w.writes.reserve(kSettingsKeys.size());
    for (const SettingsKey& k : kSettingsKeys)
        w.writes.push_back(kx::ProfileEntry{std::string(k.section), std::string(k.key), exportValue(k.source, values, *baud)});
    return w;
}

Messages exportSettings(const std::string& path, const SettingsExport& values)
{
    const SettingsWrites w = settingsWrites(values);
    // Returns before the file is touched, so a refused save leaves an existing file as it was.
    if (!w.messages.empty())
        return w.messages;
    return kxeval::writeProfileFile(path, w.writes);
}

Messages importSettings(const std::string& path, SettingsTarget& target, const SettingsLimits& limits)
{
    // Checked before any control changes. A file without the entry reads as 0 and is refused;
    // exportValue writes the "1" expected here.
    if (kx::GetProfileInt(path, "File", "Version", 0) != 1)
        return {kxeval::importRefusal(path)};
    Importer importer(path, target, limits);
    for (const ImportStep& s : kImportSteps) {
        // Asked afresh for each step, because the gate may have been set by the step just before.
        if (s.fskOnly && !importer.fsk())
            continue;
        if (const std::optional<Stop> stop = importer.run(s)) {
            // The fields hold what was applied; the captions must show it.
            target.assembleRegisters();
            return {kxeval::refusal(kxeval::sentences({"The settings file was loaded only in part: " + stop->key + " " +
                                                           stop->why,
                                                       "What the file gave before it was applied; the import "
                                                       "stopped there."}),
                                    kxeval::MessageIcon::Exclamation)};
        }
    }
    // No messages means that every step was applied or deliberately skipped.
    return {};
}

}  // namespace kxr8859
