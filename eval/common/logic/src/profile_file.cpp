#include "kxeval/profile_file.h"

namespace kxeval {

Message importVersionRefusal(std::string_view webSite)
{
    return refusal("Error: Import file incompatible with this version of software. You should check the " +
                   std::string(webSite) + " website for updates");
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
