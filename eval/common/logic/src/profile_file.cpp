#include "kxeval/profile_file.h"

namespace kxeval {

namespace {

// The one text of a file a program could not write or read:
//   The file "<path>" could not be <done> (<key>): <reason>. Nothing was changed.
std::string fileRefusalText(const std::string& path, std::string_view done, const std::string& key, std::string why)
{
    // The profile's reasons are sentences, some ending "; nothing was changed.":
    // the message says that once, at its end.
    for (const std::string_view tail : {std::string_view("; nothing was changed."), std::string_view(".")})
        if (why.ends_with(tail)) {
            why.erase(why.size() - tail.size());
            break;
        }
    std::string text = "The file \"" + path + "\" could not be " + std::string(done);
    if (!key.empty())
        text += " (" + key + ")";
    if (!why.empty())
        text += ": " + why;
    return text + ". Nothing was changed.";
}

}  // namespace

Message importVersionRefusal()
{
    return refusal("Error: Import file incompatible with this version of software. You should check the " +
                   std::string(kMakerWebSite) + " website for updates");
}

Message importRefusal(const std::string& path)
{
    const std::string why = kx::ProfileReadError(path);
    if (why.empty())
        return importVersionRefusal();
    return refusal(fileRefusalText(path, "read", {}, why), MessageIcon::Exclamation);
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


Messages writeProfileFile(const std::string& path, const std::vector<kx::ProfileEntry>& writes)
{
    const kx::ProfileWritesResult r = kx::WriteProfileStrings(path, writes);
    if (r.ok)
        return {};
    const std::string key = r.failed < writes.size() ? keyName(writes[r.failed]) : std::string();
    return {refusal(fileRefusalText(path, "written", key, kx::ProfileWriteError()), MessageIcon::Exclamation)};
}

}  // namespace kxeval
