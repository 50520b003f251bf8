// File-system helpers for working on a Windows folder from Linux, where the
// names' case may differ from what Windows code expects.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace devscrub {

char FoldAscii(char c);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool EndsWithIgnoringCase(std::string_view s, std::string_view suffix);
// Orders names the way NTFS lists them (case folded), ties by bytes.
bool NameBefore(const std::string& a, const std::string& b);

// The entry of `dir` named `name` ignoring case: the exact spelling when it
// exists, else the first in name order. Nothing with err 0 when there is no
// such entry or no such folder; nothing with err set for any other failure.
std::optional<std::string> FindNameIgnoringCase(const std::filesystem::path& dir,
                                                std::string_view name, int& err);

// Renames without ever replacing an existing `to`: 0, EEXIST when `to` is
// taken, or another errno.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// "%04x" of n.
std::string AsideSuffix(unsigned n);
inline constexpr unsigned kLastAsideNumber = 0xFFFF;

}  // namespace devscrub
