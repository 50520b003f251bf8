/*
 * Reads and writes settings through the kx profile functions and turns their failures into
 * refusals for the user.
 */
#include "kxeval/profile_file.h"

#include "kx/file_refusal.h"

namespace kxeval {

Message importVersionRefusal()
{
    return refusal("Error: Import file incompatible with this version of software. You should check the " +
                   std::string(kMakerWebSite) + " website for updates");
}

// An empty read error means the file itself could be read, so the import is put down to its
// version instead.
Message importRefusal(const std::string& path)
{
    const std::string why = kx::ProfileReadError(path);
    if (why.empty())
        return importVersionRefusal();
    return refusal(kx::FileRefusalText(path, "read", {}, why), MessageIcon::Exclamation);
}

// A missing key, an empty value and one of only blanks all come back as empty text, so callers
// cannot tell them apart.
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
    // A failed index at or past the end of the list points to no entry, so the message then names
    // no key.
    const std::string key = r.failed < writes.size() ? keyName(writes[r.failed]) : std::string();
    return {refusal(kx::FileRefusalText(path, "written", key, kx::ProfileWriteError()), MessageIcon::Exclamation)};
}

}  // namespace kxeval
