/*
 * Looks up, lists, opens and renames folder entries relative to an open descriptor, so the work
 * stays with the folder that was opened even if its path changes meanwhile. A run starts with
 * OpenTop and goes down through OpenChild, which refuses links. Names are matched ignoring ASCII
 * case, as Windows names need on a case-sensitive mount. Most failures come back as errno values,
 * with 0 for success.
 */
#include "fsutil.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace devscrub {

// Only A to Z change, whatever the locale; the bytes of multi-byte UTF-8 characters stay as they
// are.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

std::string Folded(std::string_view s) {
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(), FoldAscii);
    return r;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

bool EndsWithIgnoringCase(std::string_view s, std::string_view suffix) {
    // The size check must come first, since the subtraction would wrap around for a shorter s.
    return s.size() >= suffix.size() && EqualsIgnoringCase(s.substr(s.size() - suffix.size()), suffix);
}

// Names that differ only in case are ordered by their exact bytes, so INF comes before inf and the
// order is the same on each run.
bool NameBefore(const std::string& a, const std::string& b) {
    const std::string fa = Folded(a), fb = Folded(b);
    return fa != fb ? fa < fb : a < b;
}

Folder::~Folder() {
    if (fd_ >= 0) ::close(fd_);
}

// The source gives up its descriptor, so that only one destructor closes it.
Folder::Folder(Folder&& other) noexcept : fd_(other.fd_), shown_(std::move(other.shown_)) { other.fd_ = -1; }

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        shown_ = std::move(other.shown_);
        other.fd_ = -1;
    }
    return *this;
}

// The top folder may itself be reached through a link, unlike children. On failure out is left
// untouched.
int Folder::OpenTop(const std::filesystem::path& path, Folder& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    out = Folder();
    out.fd_ = fd;
    return 0;
}

int Folder::OpenChild(const std::string& name, Folder& out) const {
    const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Saved first, because the fstatat below can overwrite errno.
        const int e = errno;
        // With O_DIRECTORY a link answers ENOTDIR, without it ELOOP: ask the
        // entry itself which it is.
        struct stat st {};
        if ((e == ENOTDIR || e == ELOOP) && ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode))
            return ELOOP;
        return e;
    }
    // This closes the folder out held before. It must not be this same folder, whose shown path is
    // still needed two lines down.
    out = Folder();
    out.fd_ = fd;
    out.shown_ = Shown(name);
    return 0;
}

int Folder::List(std::vector<std::string>& names) const {
    names.clear();
    // A descriptor of its own, so the listing starts at the first entry
    // whatever listed this folder before.
    const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // Once fdopendir succeeds, closedir also closes the descriptor; only after a failure must it
    // be closed by hand.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), ::closedir);
    if (!dir) {
        const int e = errno;
        ::close(fd);
        return e;
    }
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart;
        // at the end the function thus returns 0.
        errno = 0;
        const dirent* e = ::readdir(dir.get());
        if (e == nullptr) return errno;
        const std::string_view n = e->d_name;
        if (n != "." && n != "..") names.emplace_back(n);
    }
}

std::optional<std::string> Folder::Find(std::string_view name, int& err) const {
    err = 0;
    const std::string exact(name);
    struct stat st {};
    // An exact match wins without a listing. Links are found as entries, not followed.
    if (::fstatat(fd_, exact.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return exact;
    std::vector<std::string> names;
    if ((err = List(names)) != 0) return std::nullopt;
    std::optional<std::string> best;
    for (std::string& candidate : names) {
        // Among several matches the first by NameBefore is taken, so the answer does not depend on
        // the listing order. No result with err 0 means there is no such entry.
        if (EqualsIgnoringCase(candidate, name) && (!best || NameBefore(candidate, *best))) best = std::move(candidate);
    }
    return best;
}

std::string Folder::Shown(std::string_view name) const {
    return shown_.empty() ? std::string(name) : shown_ + "/" + std::string(name);
}

std::string LinkRefusal(const std::string& shown) {
    return shown + " is a link; DevScrub follows no link inside the Windows folder";
}

int RenameNoReplace(const Folder& dir, const std::string& from, const std::string& to) {
    const int fd = dir.fd();
    if (::renameat2(fd, from.c_str(), fd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int e = errno;
    if (e != EINVAL && e != ENOSYS && e != EOPNOTSUPP) return e;
    // Some mounts refuse the flag: a hard link cannot replace either.
    if (::linkat(fd, from.c_str(), fd, to.c_str(), 0) != 0) return errno;
    // If the old name cannot be removed, the new one is taken back, so the file does not stay
    // under two names.
    if (::unlinkat(fd, from.c_str(), 0) != 0) {
        const int u = errno;
        ::unlinkat(fd, to.c_str(), 0);
        return u;
    }
    return 0;
}

// Tries name.0001, name.0002 and so on: with OEM1.INF.0001 present, oem1.inf gets .0002. The
// callback does the actual work, and taken is set only when it returns 0.
int TakeAsideName(const Folder& dir, const std::string& name,
                  const std::function<int(const std::string& candidate)>& attempt, std::string& taken) {
    std::vector<std::string> names;
    if (const int e = dir.List(names)) return e;
    std::set<std::string> present;
    for (const std::string& n : names) present.insert(Folded(n));
    for (unsigned n = 1; n <= kLastAsideNumber; ++n) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%04x", n);
        const std::string candidate = name + suffix;
        if (present.contains(Folded(candidate))) continue;
        const int e = attempt(candidate);
        if (e == 0) {
            taken = candidate;
            return 0;
        }
        // EEXIST means that the name appeared after the listing, so the next number is tried;
        // other errors end the search.
        if (e != EEXIST) return e;
    }
    return EEXIST;
}

// The path works only while the descriptor is open in this process.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace devscrub
