// A settings file's round trip, whatever the program: what a program shows of
// a loaded file (one entry per control or value, and what it holds), the check
// that a load shows what the save had, and the check that the load reads every
// key the save wrote. A key whose name the writer and the reader spell
// differently is then named, even though the rest of the file loads.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "kx/profile.h"

namespace kxeval::testing {

// Control or value, by name, to what it holds.
using SettingsShown = std::map<std::string, std::string>;

// An optional value as shown: "(none)" when it was not set.
template <class T>
std::string shownValue(const std::optional<T>& v)
{
    if (!v)
        return "(none)";
    if constexpr (std::is_same_v<T, std::string>)
        return *v;
    else if constexpr (std::is_same_v<T, bool>)
        return *v ? "true" : "false";
    else
        return std::to_string(*v);
}

// Every entry of `saved` the same after the load; one failure names all that differ.
inline void expectSameSettings(const SettingsShown& loaded, const SettingsShown& saved)
{
    std::string differ;
    for (const auto& [name, shown] : saved) {
        const auto it = loaded.find(name);
        const std::string now = it == loaded.end() ? "(not shown)" : "\"" + it->second + "\"";
        if (it == loaded.end() || it->second != shown)
            differ += "\n  " + name + ": saved \"" + shown + "\", loaded " + now;
    }
    EXPECT_TRUE(differ.empty()) << "after the load:" << differ;
}

// What a fresh program shows after loading the file at a path.
using SettingsLoad = std::function<SettingsShown(const std::string& path)>;

// The section/key=value entries of an INI text, in file order.
inline std::vector<kx::ProfileEntry> settingsEntries(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<kx::ProfileEntry> out;
    std::string section, line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 1 && line.front() == '[' && line.back() == ']')
            section = line.substr(1, line.size() - 2);
        else if (const auto eq = line.find('='); eq != std::string::npos)
            out.push_back({section, line.substr(0, eq), line.substr(eq + 1)});
    }
    return out;
}

// For every key of the saved file at `path` (but those in `unread`, which the
// load is not meant to read), the file without that key must load to
// something else than the whole file: otherwise the load never read the key
// (a name spelt one way by the writer and another by the reader), or the
// value saved is one the load takes for a missing key, which a round trip
// cannot tell from a lost one. The file is rewritten for each key and removed
// at the end.
inline void expectEveryKeyIsRead(const std::string& path, const SettingsLoad& load,
                                 const std::set<std::string>& unread = {})
{
    const std::vector<kx::ProfileEntry> saved = settingsEntries(path);
    ASSERT_FALSE(saved.empty()) << path;
    const SettingsShown whole = load(path);
    std::set<std::string> keys;
    for (const kx::ProfileEntry& e : saved)
        keys.insert(e.section + "/" + e.key);
    std::string unreadKeys;
    for (const std::string& key : keys) {
        if (unread.count(key))
            continue;
        std::vector<kx::ProfileEntry> kept;
        for (const kx::ProfileEntry& e : saved)
            if (e.section + "/" + e.key != key)
                kept.push_back(e);
        std::remove(path.c_str());
        ASSERT_TRUE(kx::WriteProfileStrings(path, kept).ok) << key;
        if (load(path) == whole)
            unreadKeys += "\n  " + key;
    }
    for (const std::string& key : unread)
        EXPECT_TRUE(keys.count(key)) << key << " is not saved at all";
    EXPECT_TRUE(unreadKeys.empty()) << "the load shows the same without these keys:" << unreadKeys;
    std::remove(path.c_str());
}

}  // namespace kxeval::testing
