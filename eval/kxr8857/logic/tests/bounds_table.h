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

#include "kxeval/messages.h"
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
