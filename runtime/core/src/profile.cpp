#include "kx/profile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kx {

namespace {

// Why the last write on this thread was refused.
thread_local std::string tlsWriteError;

bool refuse(std::string why) {
    tlsWriteError = std::move(why);
    return false;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Names match without regard to ASCII case; other bytes match exactly.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// One line of the file: [begin, contentEnd) is its text without the line
// end, [begin, end) includes the LF or CR LF (end == contentEnd at a last
// line without a line end).
struct Line {
    std::size_t begin;
    std::size_t contentEnd;
    std::size_t end;
};

std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lf = text.find('\n', pos);
        if (lf == std::string_view::npos) {
            lines.push_back({pos, text.size(), text.size()});
            break;
        }
        std::size_t contentEnd = lf;
        if (contentEnd > pos && text[contentEnd - 1] == '\r') --contentEnd;
        lines.push_back({pos, contentEnd, lf + 1});
        pos = lf + 1;
    }
    return lines;
}

// The section name of a "[name]" line (blanks allowed around), or nothing.
std::optional<std::string_view> sectionName(std::string_view line) {
    const std::string_view t = trim(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    const std::size_t close = t.find(']');
    return trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

// A "key=value" line: the key (trimmed) and where the value starts.
struct KeyLine {
    std::string_view key;
    std::size_t valueOffset;  // offset of the byte after '=' within the line
};

std::optional<KeyLine> keyLine(std::string_view line) {
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return KeyLine{trim(line.substr(0, eq)), eq + 1};
}

// Where a key is in the file.
struct Location {
    bool sectionFound = false;
    bool keyFound = false;
    std::size_t sectionLast = 0;  // index of the section's last non-blank line
    std::size_t keyLine = 0;      // index of the key's line
};

Location locate(std::string_view text, const std::vector<Line>& lines, std::string_view section,
                std::string_view key) {
    // Blanks around a name are no part of it, in the file or in the request.
    section = trim(section);
    key = trim(key);
    Location loc;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line =
            text.substr(lines[i].begin, lines[i].contentEnd - lines[i].begin);
        if (const auto name = sectionName(line)) {
            if (inSection) break;  // the first section of that name is the one used
            if (sameName(*name, section)) {
                inSection = true;
                loc.sectionFound = true;
                loc.sectionLast = i;
            }
            continue;
        }
        if (!inSection) continue;
        if (!trim(line).empty()) loc.sectionLast = i;
        if (const auto kl = keyLine(line); kl && sameName(kl->key, key)) {
            loc.keyFound = true;
            loc.keyLine = i;
            return loc;
        }
    }
    return loc;
}

enum class ReadResult { Ok, Missing, TooLarge, Failed };

// Reads at most kMaxProfileBytes of a regular file. A capped read (TooLarge)
// drops its last, incomplete line rather than hand out a cut value.
ReadResult readFile(const std::string& path, std::string& out, struct stat* st = nullptr) {
    out.clear();
    // Non-blocking, so a FIFO named as the file cannot hang the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return ReadResult::Failed;
    }
    if (st != nullptr) *st = info;
    // One byte beyond the cap tells a file of exactly the cap from a larger one.
    const std::size_t limit = kMaxProfileBytes + 1;
    const auto expected = static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0);
    out.resize(std::min(expected + 1, limit));
    std::size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (out.size() == limit) break;
            out.resize(std::min(out.size() * 2, limit));  // the file grew while being read
        }
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            out.clear();
            return ReadResult::Failed;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > kMaxProfileBytes) {
        const std::size_t lf = std::string_view(out.data(), kMaxProfileBytes).rfind('\n');
        out.resize(lf == std::string_view::npos ? 0 : lf + 1);
        return ReadResult::TooLarge;
    }
    out.resize(got);
    return ReadResult::Ok;
}

// The raw value text of a key (trimmed, quotes stripped), or nothing when absent.
std::optional<std::string> findValue(const std::string& path, std::string_view section,
                                     std::string_view key) {
    std::string text;
    const ReadResult r = readFile(path, text);
    if (r != ReadResult::Ok && r != ReadResult::TooLarge) return std::nullopt;
    const std::vector<Line> lines = splitLines(text);
    const Location loc = locate(text, lines, section, key);
    if (!loc.keyFound) return std::nullopt;
    const Line& l = lines[loc.keyLine];
    const std::string_view line(text.data() + l.begin, l.contentEnd - l.begin);
    const auto kl = keyLine(line);
    std::string_view value = trim(line.substr(kl->valueOffset));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

bool writeAll(int fd, std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

mode_t currentUmask() {
    // /proc gives the mask without changing it (umask() would race other threads).
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            unsigned mask = 0;
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                std::fclose(f);
                return static_cast<mode_t>(mask);
            }
        }
        std::fclose(f);
    }
    return 022;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Temporaries are named after the file they replace, so that the stale ones
// of one file can be told from another file's: ".kxprofile-<hash>-XXXXXX",
// short whatever the file's own name (it may already be as long as a name can be).
constexpr const char* kTempPrefix = ".kxprofile-";
constexpr std::size_t kTempRandom = 6;  // mkstemp's XXXXXX

std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string tempStem(const std::string& path) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (const unsigned char c : baseName(path)) h = (h ^ c) * 16777619u;
    char stem[32];
    std::snprintf(stem, sizeof stem, "%s%08x-", kTempPrefix, h);
    return stem;
}

// Temporaries left beside the file by rewrites that were killed part way.
// Called with the folder's lock held, so no other rewrite of this file is under
// way: every temporary of its own name is stale. Temporaries named before names
// carried the file's hash could belong to any file; those are removed only
// once old enough that no rewrite can still be writing them.
void removeStaleTemporaries(const std::string& path) {
    const std::string folder = folderOf(path);
    const std::string own = tempStem(path);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const int dfd = ::dirfd(dir);
    const std::size_t legacyLength = std::strlen(kTempPrefix) + kTempRandom;
    const std::time_t now = std::time(nullptr);
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        const bool ownName = name.size() == own.size() + kTempRandom && name.starts_with(own);
        const bool legacy = name.size() == legacyLength && name.starts_with(kTempPrefix);
        if (!ownName && !legacy) continue;
        struct stat st {};
        // The user's own regular files only; a link is never followed.
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        if (legacy && now - st.st_mtime < 60) continue;
        ::unlinkat(dfd, e->d_name, 0);
    }
    ::closedir(dir);
}

// Replaces the file's contents by way of a temporary file in its folder,
// renamed over it, so a crash leaves the old file or the new one. A folder
// that takes no new file refuses the write: rewriting the file in place
// instead would leave it cut or empty if the program died half way.
// Stale temporaries go only when the folder is locked (see RewriteLock).
bool replaceFile(const std::string& path, std::string_view data, const struct stat* old, bool locked) {
    if (locked) removeStaleTemporaries(path);
    std::string tmpl = folderOf(path) + "/" + tempStem(path) + "XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        return refuse("No file can be made in the folder " + folderOf(path) + " (" + std::strerror(errno) +
                      "), so " + path + " cannot be replaced safely; nothing was changed.");
    }
    const mode_t mode = old != nullptr ? (old->st_mode & 07777) : (0666 & ~currentUmask());
    bool ok = ::fchmod(fd, mode) == 0;
    if (ok && old != nullptr && (old->st_uid != ::geteuid() || old->st_gid != ::getegid())) {
        // Keeping the owner needs privileges; a plain user keeps at least the mode.
        [[maybe_unused]] const int ignored = ::fchown(fd, old->st_uid, old->st_gid);
    }
    ok = ok && writeAll(fd, data) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmpl.c_str(), path.c_str()) == 0;
    // The data reached the disk before the rename, so even a power cut leaves
    // the old file or the new one whole.
    if (!ok) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        return refuse("Writing " + path + " failed (" + std::strerror(err) + "); nothing was changed.");
    }
    return true;
}

bool validName(std::string_view name) {
    if (trim(name).empty()) return false;
    for (const char c : name)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

bool validValue(std::string_view value) {
    for (const char c : value)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

}  // namespace

namespace {

// A name or value that would start a new line, or a key holding '=' or
// starting like a comment or a section, or a section holding ']', would
// change the file's structure. Trims the names on success.
bool acceptWrite(std::string_view& section, std::string_view& key, std::string_view value) {
    if (!validName(section) || !validName(key) || !validValue(value)) return false;
    section = trim(section);
    key = trim(key);
    return section.find(']') == std::string_view::npos && key.find('=') == std::string_view::npos &&
           key.front() != '[' && key.front() != ';';
}

// The file's text after one write of key=value in section (names already accepted).
std::string applyWrite(const std::string& text, std::string_view section, std::string_view key,
                       std::string_view value) {
    const std::vector<Line> lines = splitLines(text);
    const Location loc = locate(text, lines, section, key);
    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 8);
    if (loc.keyFound) {
        const Line& l = lines[loc.keyLine];
        const std::string_view line(text.data() + l.begin, l.contentEnd - l.begin);
        const std::size_t valueStart = l.begin + keyLine(line)->valueOffset;
        out.append(text, 0, valueStart);
        out.append(value);
        out.append(text, l.contentEnd, std::string::npos);
    } else if (loc.sectionFound) {
        const Line& l = lines[loc.sectionLast];
        out.append(text, 0, l.end);
        if (l.end == l.contentEnd) out.append("\r\n");  // last line had no line end
        out.append(key).append("=").append(value).append("\r\n");
        out.append(text, l.end, std::string::npos);
    } else {
        out = text;
        if (!out.empty() && out.back() != '\n') out.append("\r\n");
        out.append("[").append(section).append("]\r\n");
        out.append(key).append("=").append(value).append("\r\n");
    }
    return out;
}

// How writes wait for their turn; set by SetProfileLockTiming.
std::atomic<std::chrono::steady_clock::duration::rep> tPatience{ProfileLockTiming{}.patience.count()};
std::atomic<std::chrono::steady_clock::time_point (*)()> tNow{ProfileLockTiming{}.now};

// The advisory lock (flock) a rewrite holds from before the file is read
// until after the new file is renamed into place, so that two processes
// writing one file in turn never lose each other's keys.
//
// The lock is the folder's (flock on the folder's own descriptor), not the
// file's. Locking the file needs the file to exist: a missing one would have
// to be created empty first, and a program killed before renaming the
// finished temporary over it would leave an empty file where the user's
// settings belong. A lock file beside the target would avoid that, but every
// writer killed while holding it would leave that file in the user's folder;
// a folder's lock leaves nothing behind. It also never changes under its
// waiters, as a file renamed over does. Writers of different files in one
// folder take turns too, which costs little: a rewrite is a few milliseconds.
//
// The turns go in order of arrival. A flock grants no order: its waiters are
// woken together and race, so a writer could lose every race to later ones.
// Each writer therefore first takes a ticket, the monotonic clock's reading,
// held as a read lock (an open-file-description lock, on the same descriptor
// as the flock) on the one byte at that offset of the folder, and tries for
// the flock only once no ticket lower than its own is left. Nothing is written
// anywhere: the writer gives up its ticket and the lock when it is done, and
// they go with the descriptor when it is killed. A writer that took its
// ticket before another looked for the ones ahead goes first; writers that
// arrive at the same moment, and programs that take the flock without a
// ticket, are ordered by the flock alone.
// Where the folder takes no such lock, writers take the flock in no order.
//
// A writer waits only as long as the folder keeps changing hands. The one
// that holds the flock says so with a second read lock, at its ticket beyond
// kHolding; a waiter that sees a holder it had not seen starts its wait
// afresh. Writers ahead that give up take no turn: behind a program that
// keeps the flock without a ticket, every writer waits the patience from when
// it came, however many were ahead of it.
class RewriteLock {
public:
    RewriteLock() = default;
    RewriteLock(const RewriteLock&) = delete;
    RewriteLock& operator=(const RewriteLock&) = delete;
    ~RewriteLock() {
        if (fd_ < 0) return;
        // The flock first, so the writer next in line finds it free once the ticket is gone.
        ::flock(fd_, LOCK_UN);
        release(fd_);
    }

    bool lock(const std::string& path) {
        const std::string folder = folderOf(path);
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
        // A folder the user may write to but not list cannot be opened to be
        // locked, and some file systems (NFS among them) lock no folder.
        // Files there are rewritten unlocked: each rewrite is still whole,
        // but of two programs writing one file at the same moment, the one
        // that renames last keeps only its own keys.
        if (fd < 0 && errno == EACCES) return true;
        if (fd < 0)
            return refuse("No file can be made in the folder " + folder + " (" + std::strerror(errno) +
                          "); nothing was changed.");
        const off_t ticket = takeTicket(fd);
        const auto patience = std::chrono::steady_clock::duration(tPatience.load());
        const auto now = tNow.load();
        // Since when the folder has not changed hands, as far as this writer
        // has seen, and the last writer it saw holding it (-1: none).
        std::optional<std::chrono::steady_clock::time_point> since;
        off_t holderSeen = -1;
        for (;;) {
            const off_t ahead = ticket > 0 ? ticketIn(fd, 0, ticket) : -1;
            if (ahead < 0) {
                if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                    if (ticket > 0) {
                        struct flock holding = byteLock(F_RDLCK, kHolding + ticket, 1);
                        ::fcntl(fd, F_OFD_SETLK, &holding);
                    }
                    fd_ = fd;
                    return true;
                }
                if (errno != EWOULDBLOCK && errno != EINTR) {
                    release(fd);
                    return true;
                }
            }
            // The wait runs out only while the folder stays in one holder's
            // hands: a writer that keeps it far longer than a rewrite takes,
            // or another user's program that took it, must not hang this one.
            const off_t holder = ticket > 0 ? holderOf(fd) : -1;
            const auto t = now();
            if (!since || (holder >= 0 && holder != holderSeen)) {
                since = t;
                holderSeen = holder;
            } else if (t - *since > patience) {
                release(fd);
                return refuse("The folder " + folder + " is locked by another program; nothing was changed.");
            }
            // The first two in line look often, so the folder changes hands
            // quickly; the others need only notice that the line has moved.
            const bool soon = ahead < 0 || (ticketIn(fd, 0, ahead) < 0 && ticketIn(fd, ahead + 1, ticket) < 0);
            const timespec pause{0, soon ? 500'000 : 5'000'000};
            ::nanosleep(&pause, nullptr);
        }
    }

    // False when the rewrite goes unlocked (see above).
    bool held() const { return fd_ >= 0; }

private:
    static struct flock byteLock(short type, off_t start, off_t length) {
        struct flock l {};
        l.l_type = type;
        l.l_whence = SEEK_SET;
        l.l_start = start;
        l.l_len = length;
        return l;
    }

    // Gives up the ticket (and the holder's mark) and closes the folder. They
    // are unlocked, not only closed: a child forked meanwhile (by another
    // thread of the program) shares the descriptor, and would keep the
    // ticket, and every writer behind it waiting, for as long as it lives.
    static void release(int fd) {
        struct flock all = byteLock(F_UNLCK, 0, 0);
        ::fcntl(fd, F_OFD_SETLK, &all);
        ::close(fd);
    }

    // Where the holder's mark begins: beyond every ticket (nanoseconds of
    // the monotonic clock, which would take 146 years to reach it).
    static constexpr off_t kHolding = off_t{1} << 62;

    // This writer's ticket, or 0 when the folder takes no ticket.
    static off_t takeTicket(int fd) {
        timespec t {};
        if (::clock_gettime(CLOCK_MONOTONIC, &t) != 0) return 0;
        const off_t ticket = static_cast<off_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec + 1;
        if (ticket >= kHolding) return 0;
        struct flock l = byteLock(F_RDLCK, ticket, 1);
        return ::fcntl(fd, F_OFD_SETLK, &l) == 0 ? ticket : 0;
    }

    // The first byte of [from, from + length) (length 0: to the end) that
    // another descriptor holds locked, or -1 when none is.
    static off_t firstHeld(int fd, off_t from, off_t length) {
        struct flock l = byteLock(F_WRLCK, from, length);
        if (::fcntl(fd, F_OFD_GETLK, &l) != 0 || l.l_type == F_UNLCK) return -1;
        return l.l_start;
    }

    // A ticket in [from, to) that is still held, or -1 when none is. Of
    // several, the kernel reports the first it lists (on Linux the earliest
    // taken); it reports another only once that one is gone.
    static off_t ticketIn(int fd, off_t from, off_t to) { return to > from ? firstHeld(fd, from, to - from) : -1; }

    // The ticket of the writer that holds the folder, or -1 when no writer
    // with a ticket does.
    static off_t holderOf(int fd) {
        const off_t mark = firstHeld(fd, kHolding, 0);
        return mark < 0 ? -1 : mark - kHolding;
    }

    int fd_ = -1;
};

// A file about to be rewritten: where it really is, its text and its status.
struct Rewrite {
    std::string target;
    std::string text;
    struct stat st {};
    bool exists = false;
    RewriteLock lock;
};

// The file a name stands for: through a symbolic link, the file it names.
std::string fileNamed(const std::string& path) {
    std::string target = path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    return target;
}

// Why the file `target` is no file to read or rewrite, found without opening
// it (a FIFO is never opened); empty when it is a regular file or there is none.
std::string notAFile(const std::string& target) {
    struct stat seen {};
    if (::stat(target.c_str(), &seen) == 0)
        return S_ISREG(seen.st_mode) ? std::string() : target + " is not a regular file.";
    if (errno == ENOENT) return {};
    return target + " cannot be opened (" + std::strerror(errno) + ").";
}

std::string cannotBeRead(const std::string& target) { return target + " cannot be read."; }

// Locks and reads the file for a rewrite; false when it cannot be rewritten.
bool openRewrite(const std::string& path, Rewrite& rw) {
    if (path.empty()) return refuse("No file was named.");
    rw.target = fileNamed(path);
    // What no rewrite can replace is refused before waiting for the lock.
    if (const std::string why = notAFile(rw.target); !why.empty()) return refuse(why);
    if (!rw.lock.lock(rw.target)) return false;
    const ReadResult r = readFile(rw.target, rw.text, &rw.st);
    if (r == ReadResult::Missing) {
        // Opening found nothing, yet the name is there: a link to a missing file.
        struct stat st {};
        if (::lstat(rw.target.c_str(), &st) == 0)
            return refuse(rw.target + " is a link to a missing file; nothing was changed.");
        return true;  // made by the rename that ends the rewrite
    }
    // Unreadable, not a file, or too large to rewrite without losing its end.
    if (r == ReadResult::TooLarge) return refuse(rw.target + " is too large to be rewritten whole.");
    if (r != ReadResult::Ok) return refuse(cannotBeRead(rw.target));
    rw.exists = true;
    // A file without any write permission is read-only even for root.
    if ((::access(rw.target.c_str(), W_OK) != 0 || (rw.st.st_mode & 0222) == 0))
        return refuse(rw.target + " is read-only.");
    return true;
}

bool finishRewrite(Rewrite& rw, std::string_view text) {
    return replaceFile(rw.target, text, rw.exists ? &rw.st : nullptr, rw.lock.held());
}

const char* const kBadWrite = "A section, key or value would break the file's lines; nothing was changed.";

}  // namespace

std::string ProfileWriteError() { return tlsWriteError; }

ProfileLockTiming SetProfileLockTiming(const ProfileLockTiming& timing) {
    ProfileLockTiming was;
    was.patience = std::chrono::steady_clock::duration(tPatience.exchange(timing.patience.count()));
    was.now = tNow.exchange(timing.now != nullptr ? timing.now : ProfileLockTiming{}.now);
    return was;
}

std::string ProfileReadError(const std::string& path) {
    if (path.empty()) return "No file was named.";
    const std::string target = fileNamed(path);
    if (std::string why = notAFile(target); !why.empty()) return why;
    std::string text;
    return readFile(target, text) == ReadResult::Failed ? cannotBeRead(target) : std::string();
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
    tlsWriteError.clear();
    if (!acceptWrite(section, key, value)) return refuse(kBadWrite);
    Rewrite rw;
    if (!openRewrite(path, rw)) return false;
    return finishRewrite(rw, applyWrite(rw.text, section, key, value));
}

ProfileWritesResult WriteProfileStrings(const std::string& path,
                                        const std::vector<ProfileEntry>& writes) {
    tlsWriteError.clear();
    if (writes.empty()) return {};
    Rewrite rw;
    if (!openRewrite(path, rw)) return {false, 0};
    std::string text = std::move(rw.text);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        std::string_view section = writes[i].section;
        std::string_view key = writes[i].key;
        // One write at a time would find the file grown past what it may rewrite.
        if (!acceptWrite(section, key, writes[i].value)) {
            refuse(kBadWrite);
            return {false, i};
        }
        if (text.size() > kMaxProfileBytes) {
            refuse(rw.target + " would grow too large to be rewritten whole; nothing was changed.");
            return {false, i};
        }
        text = applyWrite(text, section, key, writes[i].value);
    }
    if (!finishRewrite(rw, text)) return {false, 0};
    return {};
}

bool ReplaceFileText(const std::string& path, std::string_view text) {
    if (path.empty()) return false;
    std::string target = path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    // Locked as the profile writes are, so neither takes the other's temporary for a stale one.
    RewriteLock lock;
    if (!lock.lock(target)) return false;
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        return errno == ENOENT && replaceFile(target, text, nullptr, lock.held());
    if (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0)
        return false;
    return replaceFile(target, text, &st, lock.held());
}

std::string GetProfileString(const std::string& path, std::string_view section,
                             std::string_view key, std::string_view def, std::size_t size) {
    if (size == 0) return {};
    std::optional<std::string> value = findValue(path, section, key);
    std::string out = value ? std::move(*value) : std::string(def);
    if (out.size() > size - 1) out.resize(size - 1);
    return out;
}

std::int32_t GetProfileInt(const std::string& path, std::string_view section,
                           std::string_view key, std::int32_t def) {
    const std::optional<std::string> value = findValue(path, section, key);
    if (!value || value->empty()) return def;
    std::size_t pos = 0;
    bool negative = false;
    if ((*value)[pos] == '+' || (*value)[pos] == '-') negative = (*value)[pos++] == '-';
    std::uint32_t n = 0;
    for (; pos < value->size() && (*value)[pos] >= '0' && (*value)[pos] <= '9'; ++pos)
        n = n * 10u + static_cast<std::uint32_t>((*value)[pos] - '0');  // wraps modulo 2^32
    if (negative) n = 0u - n;
    return static_cast<std::int32_t>(n);
}

bool HasProfileKey(const std::string& path, std::string_view section, std::string_view key) {
    return findValue(path, section, key).has_value();
}

}  // namespace kx
