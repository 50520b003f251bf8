#include "fsutil.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace devscrub {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

bool EndsWithIgnoringCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && EqualsIgnoringCase(s.substr(s.size() - suffix.size()), suffix);
}

bool NameBefore(const std::string& a, const std::string& b) {
    const auto folded = [](const std::string& s) {
        std::string r(s);
        std::transform(r.begin(), r.end(), r.begin(), FoldAscii);
        return r;
    };
    const std::string fa = folded(a), fb = folded(b);
    return fa != fb ? fa < fb : a < b;
}

std::optional<std::string> FindNameIgnoringCase(const std::filesystem::path& dir,
                                                std::string_view name, int& err) {
    err = 0;
    const std::string exact(name);
    struct stat st {};
    if (::lstat((dir / exact).c_str(), &st) == 0) return exact;
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
    if (!d) {
        if (errno != ENOENT) err = errno;
        return std::nullopt;
    }
    std::optional<std::string> best;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(d.get());
        if (e == nullptr) {
            if (errno != 0) {
                err = errno;
                return std::nullopt;
            }
            break;
        }
        const std::string candidate(e->d_name);
        if (EqualsIgnoringCase(candidate, name) && (!best || NameBefore(candidate, *best))) best = candidate;
    }
    return best;
}

int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int e = errno;
    if (e != EINVAL && e != ENOSYS && e != EOPNOTSUPP) return e;
    // Some mounts refuse the flag: a hard link cannot replace either.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    if (::unlink(from.c_str()) != 0) {
        const int u = errno;
        ::unlink(to.c_str());
        return u;
    }
    return 0;
}

std::string AsideSuffix(unsigned n) {
    char b[16];
    std::snprintf(b, sizeof b, "%04x", n);
    return b;
}

}  // namespace devscrub
