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

Messages writeProfileFile(const std::string& path, const std::vector<kx::ProfileEntry>& writes,
                          std::string_view what)
{
    const kx::ProfileWritesResult r = kx::WriteProfileStrings(path, writes);
    if (r.ok)
        return {};
    std::string text = "The " + std::string(what) + " \"" + path + "\" was not written";
    if (r.failed < writes.size())
        text += ": " + keyName(writes[r.failed]) + " could not be written";
    const std::string why = kx::ProfileWriteError();
    if (!why.empty())
        text += " (" + why + ")";
    return {refusal(text + ". The file was left as it was.", MessageIcon::Exclamation)};
}

}  // namespace kxeval
