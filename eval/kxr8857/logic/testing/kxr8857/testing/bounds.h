// The probes of the KXR8857 family's limits tables: every range an entry, a
// field or a calculated value has, probed at each limit and one step past it.
// A probe reads back what an accepted entry stores; a refused one has to give
// exactly its message and leave every register word and shared value as it was.
// The settings reader's rows read back what the import keeps of their key.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kx/conv.h"
#include "kxeval/messages.h"
#include "kxeval/testing/message_texts.h"
#include "kxr8857/fields.h"
#include "kxr8857/ifcal.h"
#include "kxr8857/kxr8857_layout.h"
#include "kxr8857/settings_file.h"
#include "kxr8857/shared_values.h"
#include "kxr8857/synth.h"
#include "kxr8857/testing/snapshot.h"
#include "kxtest/limits_table.h"

namespace kxr8857::test {

// One check: how an entry is set up, made and read back.
struct BoundCheck {
    const char* what;
    // Puts the model where the limit can be reached (may be null).
    void (*prepare)(const char* value, Kxr8857Fields&, SharedValues&);
    // Makes the entry; returns every message it gave.
    kxeval::Messages (*run)(const char* value, Kxr8857Fields&, SharedValues&);
    // What an accepted entry stores.
    std::int64_t (*result)(const Kxr8857Fields&, const SharedValues&);
};

inline std::int64_t fieldOf(const Kxr8857Fields& f, F field) { return static_cast<std::int64_t>(f.value(field)); }

// Numbers are typed with a decimal point.
class BoundsFixture : public ::testing::Test {
protected:
    void SetUp() override { kx::SetDecimalSeparator('.'); }
    void TearDown() override { kx::SetDecimalSeparator(0); }
};

// The rows of a table whose probes work on models of one layout.
class BoundRows {
public:
    explicit BoundRows(const RegisterLayout& layout) : layout_(&layout) {}
    // The probes outlive the rows' construction: a layout has to outlive them.
    explicit BoundRows(const RegisterLayout&&) = delete;

    kxtest::LimitRow operator()(const BoundCheck& check, std::string value, bool accepted,
                                std::vector<std::string> messages = {},
                                std::optional<std::int64_t> stored = {}) const
    {
        const RegisterLayout* layout = layout_;
        const BoundCheck* c = &check;
        kxtest::LimitCheck probe = [layout, c](const std::string& v) {
            Kxr8857Fields fields(*layout);
            SharedValues values;
            if (c->prepare)
                c->prepare(v.c_str(), fields, values);
            const Snapshot before = snapshot(fields, values);
            const kxeval::Messages shown = c->run(v.c_str(), fields, values);
            kxtest::LimitOutcome o;
            // An entry ignored in silence shows nothing, as a taken one does:
            // only a refusal's message says it was not taken.
            if (kxeval::anyRefusal(shown))
                o.accepted = false;
            o.messages = kxeval::testing::texts(shown);
            o.untouched = snapshot(fields, values) == before;
            if (c->result)
                o.stored = c->result(fields, values);
            return o;
        };
        return {check.what, std::move(probe), std::move(value), accepted, std::move(messages), stored};
    }

private:
    const RegisterLayout* layout_;
};

// A calibration's ports that reach a board which takes every word.
inline CalibrationPorts quietPorts()
{
    CalibrationPorts p;
    p.assemble = [] {};
    p.write = [](std::uint8_t) { return true; };
    p.pause = [] {};
    p.setRawText = [](const std::string&) {};
    return p;
}

// The tone dividers and AFC scaling as the crystal in force gives them, so
// that a refused calculation, which works them out again, changes nothing.
inline void settleTones(const SynthRule& rule, Kxr8857Fields& fields, const SharedValues& values)
{
    const ToneAndAfc t = toneAndAfc(values.crystalMHz, rule);
    if (rule.ifbwTones)
        fields.setAll(ifbwToneWrites(*rule.ifbwTones, ifbwToneRow(*rule.ifbwTones, fields.value(F::R4IfBandwidth)),
                                     values.crystalMHz));
    if (rule.upperToneDivisor)
        fields.set(F::R6UpperTone, t.upperTone);
    if (rule.lowerToneDivisor)
        fields.set(F::R6LowerTone, t.lowerTone);
    if (rule.afcScaling)
        fields.set(F::R10AfcScaling, t.afcScaling);
}

// The synthesizer's checks over one program's rule. The RF checks work at a
// 4.92 MHz PFD from a 19.68 MHz crystal (N stays between 23 and 255); every
// check starts from the tones the crystal gives.
template <const SynthRule& (*rule)()>
struct SynthBounds {
    static kxeval::Messages synth(const SynthEntries& e, Kxr8857Fields& f, SharedValues& s)
    {
        return calculateSynth(e, f, s, rule()).messages;
    }
    static void internal(const char*, Kxr8857Fields& f, SharedValues& s) { settleTones(rule(), f, s); }
    static void external(const char*, Kxr8857Fields& f, SharedValues& s)
    {
        f.set(F::R1ExternalInductor, 1);
        settleTones(rule(), f, s);
    }
    static void externalDivided(const char* v, Kxr8857Fields& f, SharedValues& s)
    {
        external(v, f, s);
        f.set(F::R1RfDivideBy2, 1);
    }
    static std::int64_t n(const Kxr8857Fields& f, const SharedValues&) { return f.value(F::R0N); }
    static std::int64_t r(const Kxr8857Fields& f, const SharedValues&) { return f.value(F::R1R); }

    static inline const BoundCheck dividedRf{
        "external inductor RF with divide-by-2 (MHz)", externalDivided,
        [](const char* v, Kxr8857Fields& f, SharedValues& s) { return synth({v, "4.92", "19.68"}, f, s); }, n};
    static inline const BoundCheck undividedRf{
        "external inductor RF without divide-by-2 (MHz)", external,
        [](const char* v, Kxr8857Fields& f, SharedValues& s) { return synth({v, "4.92", "19.68"}, f, s); }, n};
    static inline const BoundCheck pfdUndivided{
        "PFD without divide-by-2 (MHz)", external,
        [](const char* v, Kxr8857Fields& f, SharedValues& s) { return synth({"300", v, "9.4"}, f, s); }, r};
    static inline const BoundCheck pfdDivided{
        "PFD with divide-by-2 (MHz)", externalDivided,
        [](const char* v, Kxr8857Fields& f, SharedValues& s) { return synth({"100", v, "4.8"}, f, s); }, r};

    // The KXR8857's external channel ranges, exclusive: 70-330 MHz with the
    // divide-by-2, 150-660 MHz without; and the lock warning below 2.35 MHz
    // direct, below 1.2 MHz divided.
    static std::vector<kxtest::LimitRow> kxr8857Rows(const BoundRows& at)
    {
        static const char* const cannotAchieve =
            "Cannot acheive specified RF Channel Frequency. Refer to KXR8857 datasheet for RF Frequency limits";
        static const char* const pfdTooLow = "PFD frequency too low to acheive lock (Nmax = 256) !";
        return {
            at(dividedRf, "70", false, {cannotAchieve}),
            at(dividedRf, "70.000001", true, {}, 28),
            at(dividedRf, "330", false, {cannotAchieve}),
            at(dividedRf, "329.999999", true, {}, 134),
            at(undividedRf, "150", false, {cannotAchieve}),
            at(undividedRf, "150.000001", true, {}, 30),
            at(undividedRf, "660", false, {cannotAchieve}),
            at(undividedRf, "659.999999", true, {}, 134),
            at(pfdUndivided, "2.35", true, {}, 4),
            at(pfdUndivided, "2.34999", true, {pfdTooLow}, 4),
            at(pfdDivided, "1.2", true, {}, 4),
            at(pfdDivided, "1.19999", true, {pfdTooLow}, 4),
        };
    }
};

// Reads a settings file that holds what a file needs to be read through, with
// `entry` ("Section/Key=value") in it.
inline SettingsImport importWith(const std::string& entry, const SettingsReadOptions& limits,
                                 const std::string& fileName)
{
    std::map<std::string, std::map<std::string, std::string>> ini{
        {"File", {{"Version", "1"}}},
        {"Phy", {{"Chip", limits.chip}, {"Modulation", "2FSK"}, {"Deviation_kHz", "2"}, {"BaudRate", "4000"}}},
        {"VCO", {{"VCODivider", "1"}}},
        {"Sync", {{"SyncDetect", "1"}, {"SyncWord", "0x2AA"}}},
        {"AFC", {{"Status", "True"}}},
        {"AGC", {{"Mode", "0"}}}};
    const auto slash = entry.find('/');
    const auto equals = entry.find('=');
    ini[entry.substr(0, slash)][entry.substr(slash + 1, equals - slash - 1)] = entry.substr(equals + 1);
    const std::string path = ::testing::TempDir() + fileName;
    {
        std::ofstream out(path, std::ios::trunc);
        for (const auto& [section, keys] : ini) {
            out << '[' << section << "]\r\n";
            for (const auto& [key, value] : keys)
                out << key << '=' << value << "\r\n";
        }
    }
    return readSettingsFile(path, 0, limits);
}

// A key of the settings file and what the reader keeps of it for the program
// to apply, empty while it keeps nothing.
struct ImportedKey {
    const char* key;  // "Section/Key"
    std::optional<std::int64_t> (*kept)(const SettingsImport&);
};

// The rows of the settings reader, one key at a time. A value it takes has to
// come back as the program would apply it; a refusal has to leave the import
// with nothing to apply at all.
class SettingsRows {
public:
    SettingsRows(SettingsReadOptions limits, std::string fileName)
        : limits_(std::move(limits)), fileName_(std::move(fileName))
    {
    }

    kxtest::LimitRow operator()(const ImportedKey& key, std::string value, bool accepted,
                                std::vector<std::string> messages = {},
                                std::optional<std::int64_t> stored = {}) const
    {
        kxtest::LimitCheck probe = [limits = limits_, fileName = fileName_, key](const std::string& v) {
            const SettingsImport in = importWith(std::string(key.key) + "=" + v, limits, fileName);
            kxtest::LimitOutcome o;
            o.accepted = !kxeval::anyRefusal(in.messages);
            o.messages = kxeval::testing::texts(in.messages);
            o.untouched = !in.ok;
            o.stored = key.kept(in);
            return o;
        };
        return {std::string("settings file, ") + key.key, std::move(probe), std::move(value), accepted,
                std::move(messages), stored};
    }

private:
    SettingsReadOptions limits_;
    std::string fileName_;
};

}  // namespace kxr8857::test
