// A table of limits for the KXR8857 family: every range an entry, a field or
// a calculated value has, probed at each limit and one step past it. A probe
// that is accepted stores what its row says; one that is refused says exactly
// its message and leaves every register word and shared value as it was.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kxeval/messages.h"
#include "kx/conv.h"
#include "kxr8857/fields.h"
#include "kxr8857/ifcal.h"
#include "kxr8857/kxr8857_layout.h"
#include "kxr8857/settings_file.h"
#include "kxr8857/shared_values.h"
#include "kxr8857/synth.h"
#include "snapshot.h"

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

inline constexpr std::int64_t kUnchecked = INT64_MIN;

inline std::int64_t fieldOf(const Kxr8857Fields& f, F field) { return static_cast<std::int64_t>(f.value(field)); }

// Numbers are typed with a decimal point.
class BoundsFixture : public ::testing::Test {
protected:
    void SetUp() override { kx::SetDecimalSeparator('.'); }
    void TearDown() override { kx::SetDecimalSeparator(0); }
};

struct BoundProbe {
    const BoundCheck* check;
    const char* value;
    bool accepted;
    const char* message;  // the one message given, or none
    std::int64_t stored = kUnchecked;
};

inline void expectBound(const BoundProbe& p, const RegisterLayout& layout)
{
    SCOPED_TRACE(std::string(p.check->what) + " at " + p.value);
    Kxr8857Fields fields(layout);
    SharedValues values;
    if (p.check->prepare)
        p.check->prepare(p.value, fields, values);
    const Snapshot before = snapshot(fields, values);
    const kxeval::Messages messages = p.check->run(p.value, fields, values);
    if (p.message) {
        ASSERT_EQ(messages.size(), 1u) << (messages.empty() ? std::string("no message") : messages.back().text);
        EXPECT_EQ(messages[0].text, p.message);
    } else {
        EXPECT_TRUE(messages.empty()) << messages.front().text;
    }
    if (p.accepted) {
        EXPECT_FALSE(kxeval::anyRefusal(messages));
        if (p.stored != kUnchecked) {
            EXPECT_EQ(p.check->result(fields, values), p.stored);
        }
    } else {
        EXPECT_EQ(snapshot(fields, values), before);
    }
}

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
    static std::vector<BoundProbe> kxr8857Rows()
    {
        static const char* const cannotAchieve =
            "Cannot acheive specified RF Channel Frequency. Refer to KXR8857 datasheet for RF Frequency limits";
        static const char* const pfdTooLow = "PFD frequency too low to acheive lock (Nmax = 256) !";
        return {
            {&dividedRf, "70", false, cannotAchieve},
            {&dividedRf, "70.000001", true, nullptr, 28},
            {&dividedRf, "330", false, cannotAchieve},
            {&dividedRf, "329.999999", true, nullptr, 134},
            {&undividedRf, "150", false, cannotAchieve},
            {&undividedRf, "150.000001", true, nullptr, 30},
            {&undividedRf, "660", false, cannotAchieve},
            {&undividedRf, "659.999999", true, nullptr, 134},
            {&pfdUndivided, "2.35", true, nullptr, 4},
            {&pfdUndivided, "2.34999", true, pfdTooLow, 4},
            {&pfdDivided, "1.2", true, nullptr, 4},
            {&pfdDivided, "1.19999", true, pfdTooLow, 4},
        };
    }
};

// Reads a settings file that holds what a file needs to be read through, with
// `entry` ("Section/Key=value") in it, and gives the reader's messages.
inline kxeval::Messages importWith(const char* entry, const SettingsReadOptions& limits, const char* fileName)
{
    std::map<std::string, std::map<std::string, std::string>> ini{
        {"File", {{"Version", "1"}}},
        {"Phy", {{"Chip", limits.chip}, {"Modulation", "2FSK"}, {"Deviation_kHz", "2"}, {"BaudRate", "4000"}}},
        {"VCO", {{"VCODivider", "1"}}},
        {"Sync", {{"SyncDetect", "1"}, {"SyncWord", "0x2AA"}}},
        {"AFC", {{"Status", "True"}}},
        {"AGC", {{"Mode", "0"}}}};
    const std::string e = entry;
    const auto slash = e.find('/');
    const auto equals = e.find('=');
    ini[e.substr(0, slash)][e.substr(slash + 1, equals - slash - 1)] = e.substr(equals + 1);
    const std::string path = ::testing::TempDir() + fileName;
    {
        std::ofstream out(path, std::ios::trunc);
        for (const auto& [section, keys] : ini) {
            out << '[' << section << "]\r\n";
            for (const auto& [key, value] : keys)
                out << key << '=' << value << "\r\n";
        }
    }
    return readSettingsFile(path, 0, limits).messages;
}

}  // namespace kxr8857::test
