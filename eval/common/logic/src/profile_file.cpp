#include "kxeval/profile_file.h"

namespace kxeval {

Message importVersionRefusal()
{
    return refusal("Error: Import file incompatible with this version of software. You should check the " +
                   std::string(kMakerWebSite) + " website for updates");
}

std::string heldText(const std::string& path, std::string_view section, std::string_view key)
{
    std::string t = kx::GetProfileString(path, section, key, "", 256);
    const auto first = t.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    t.erase(0, first);
    t.erase(t.find_last_not_of(" \t") + 1);
    return t;
}

std::string keyName(const kx::ProfileEntry& entry)
{
    return entry.section + "/" + entry.key;
}

namespace {

std::string fileNotWrittenText(const std::string& path, const std::string& key, std::string why)
{
    // The writer's reasons are sentences, some ending "; nothing was changed.":
    // the message says that once, at its end.
    for (const std::string_view tail : {std::string_view("; nothing was changed."), std::string_view(".")})
        if (why.ends_with(tail)) {
            why.erase(why.size() - tail.size());
            break;
        }
    std::string text = "The file \"" + path + "\" could not be written";
    if (!key.empty())
        text += " (" + key + ")";
    if (!why.empty())
        text += ": " + why;
    return text + ". Nothing was changed.";
}

}  // namespace

Messages writeProfileFile(const std::string& path, const std::vector<kx::ProfileEntry>& writes)
{
    const kx::ProfileWritesResult r = kx::WriteProfileStrings(path, writes);
    if (r.ok)
        return {};
    const std::string key = r.failed < writes.size() ? keyName(writes[r.failed]) : std::string();
    return {refusal(fileNotWrittenText(path, key, kx::ProfileWriteError()), MessageIcon::Exclamation)};
}

}  // namespace kxeval
