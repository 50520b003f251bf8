// File-system helpers for working on a Windows folder from Linux, where the
// names' case may differ from what Windows code expects, and where the tree
// may hold links that lead out of it (a mounted disk is not ours to trust).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devscrub {

char FoldAscii(char c);
std::string Folded(std::string_view s);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool EndsWithIgnoringCase(std::string_view s, std::string_view suffix);
// Orders names the way NTFS lists them (case folded), ties by bytes.
bool NameBefore(const std::string& a, const std::string& b);

// A folder of the Windows installation, held open by descriptor. Everything
// below the Windows folder is reached one name at a time from its parent's
// descriptor with O_NOFOLLOW, so no link inside the tree is followed, on the
// way or at the end, and nothing outside it is read or changed.
class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The Windows folder itself, opened as the user named it: a link in the
    // path the user typed is the user's own choice. 0 or errno.
    static int OpenTop(const std::filesystem::path& path, Folder& out);
    // The subfolder `name` (one entry): 0, ELOOP when the entry is a link,
    // ENOTDIR when it is no folder, or another errno.
    int OpenChild(const std::string& name, Folder& out) const;
    // The entries' names without "." and "..": 0 or errno.
    int List(std::vector<std::string>& names) const;
    // The entry named `name` ignoring case: the exact spelling when it
    // exists, else the first in name order. Nothing with err 0 when there is
    // no such entry; nothing with err set for any other failure.
    std::optional<std::string> Find(std::string_view name, int& err) const;

    bool open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // An entry's path below the Windows folder, for messages ("INF/other").
    std::string Shown(std::string_view name) const;
    // The folder's own path below the Windows folder, for messages.
    std::string Shown() const { return shown_.empty() ? "Windows folder" : shown_; }

private:
    int fd_ = -1;
    std::string shown_;  // empty for the Windows folder itself
};

// The reason given when an entry of the tree is a link.
std::string LinkRefusal(const std::string& shown);

// Renames inside one folder without ever replacing an existing `to`: 0,
// EEXIST when `to` is taken, or another errno.
int RenameNoReplace(const Folder& dir, const std::string& from, const std::string& to);

// Tries "<name>.%04x" with n = 1, 2, … up to kLastAsideNumber. A number is
// taken when any entry has that name ignoring case (Windows would see the
// two as one file) or when `attempt` answers EEXIST. Returns 0 with the name
// used in `taken`, or the first other errno of `attempt`, or EEXIST when all
// numbers are taken.
int TakeAsideName(const Folder& dir, const std::string& name,
                  const std::function<int(const std::string& candidate)>& attempt, std::string& taken);
inline constexpr unsigned kLastAsideNumber = 0xFFFF;

// A path through which a library that wants a file name opens exactly the
// file or folder already open as `fd`.
std::string DescriptorPath(int fd);

}  // namespace devscrub
