#include "system_hive.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "devscrub/devscrub.h"

namespace devscrub {
namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;

std::string ErrnoText(int e) { return std::strerror(e); }

int WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return 0;
}

// A REG_MULTI_SZ in UTF-16LE, up to its first empty string.
std::vector<std::string> MultiStrings(const char* data, std::size_t len) {
    std::vector<std::string> out;
    std::string current;
    for (std::size_t i = 0; i + 1 < len; i += 2) {
        const unsigned unit = static_cast<unsigned char>(data[i]) |
                              (static_cast<unsigned>(static_cast<unsigned char>(data[i + 1])) << 8);
        if (unit == 0) {
            if (current.empty()) return out;
            out.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(unit < 0x80 ? FoldAscii(static_cast<char>(unit)) : '\x01');
        }
    }
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

// What hivex's errno says about a damaged hive, in the words of the hive.
std::string DamageText(int e) {
    switch (e) {
    case ELOOP: return "its keys loop back on themselves";
    case ENOTSUP: return "a key's list of subkeys or values is not what the key says it holds";
    case EFAULT: return "a key or value points outside the hive";
    case 0:
    case EINVAL: return "a record is malformed";
    default: return ErrnoText(e);
    }
}

constexpr char kTemporaryMark[] = ".devscrub-";
constexpr std::size_t kTemporaryDigits = 8;

std::uint32_t Word(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

std::string HiveHeaderRefusal(int fd, long long size) {
    constexpr long long kPage = 0x1000;
    unsigned char h[0x200];
    if (size < 2 * kPage || ::pread(fd, h, sizeof h, 0) != static_cast<ssize_t>(sizeof h) ||
        std::memcmp(h, "regf", 4) != 0)
        return "SYSTEM hive is not a registry hive (no regf signature)";
    std::uint32_t sum = 0;
    for (std::size_t at = 0; at < 0x1FC; at += 4) sum ^= Word(h + at);
    // Windows stores 1 for a sum of 0 and 0xFFFFFFFE for all ones; hivex
    // compares the plain sum: either is a sound header.
    const std::uint32_t stored = Word(h + 0x1FC);
    if (stored != sum && stored != (sum == 0 ? 1u : sum == 0xFFFFFFFFu ? 0xFFFFFFFEu : sum))
        return "SYSTEM hive header is damaged (wrong checksum)";
    const long long data = Word(h + 0x28);
    if (data == 0 || data % kPage != 0 || kPage + data > size)
        return "SYSTEM hive header is damaged (its data size does not fit the file)";
    // Unequal numbers mean Windows did not finish writing the hive (hibernated,
    // Fast Startup, power lost): its logs hold changes the file lacks, and
    // writing it would lose them.
    if (std::memcmp(h + 4, h + 8, 4) != 0)
        return "SYSTEM hive was not shut down cleanly (hibernated or Fast Startup); "
               "start Windows and shut it down fully first";
    return {};
}

std::string SystemHive::KeyPath(hive_node_h node) {
    // Walked up from the key: a hive whose keys loop has no end, so the walk
    // has one.
    std::vector<std::string> names;
    const hive_node_h root = hivex_root(hive_);
    for (int depth = 0; node != 0 && node != root && depth < 32; ++depth) {
        Owned<char> name(hivex_node_name(hive_, node));
        // Each name escaped on its own: the backslashes between them are the
        // path's, a backslash inside one is shown escaped.
        names.emplace_back(name ? EscapeName(name.get()) : "?");
        node = hivex_node_parent(hive_, node);
    }
    std::string path;
    for (auto n = names.rbegin(); n != names.rend(); ++n) path += (path.empty() ? "" : "\\") + *n;
    return path.empty() ? "its root key" : path;
}

std::string SystemHive::Damaged(int e, hive_node_h node, const char* where) {
    return "SYSTEM hive is damaged " + std::string(where) + " " + KeyPath(node) + ": " + DamageText(e);
}

SystemHive::~SystemHive() {
    if (hive_ != nullptr) hivex_close(hive_);
    if (fd_ >= 0) ::close(fd_);
}

bool SystemHive::Open(Folder folder, const std::string& name, bool writable, std::string& why) {
    folder_ = std::move(folder);
    name_ = name;
    fd_ = ::openat(folder_.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0 || ::fstat(fd_, &read_) != 0) {
        why = errno == ELOOP ? LinkRefusal(folder_.Shown(name)) : "SYSTEM hive cannot be opened: " + ErrnoText(errno);
        return false;
    }
    if (!S_ISREG(read_.st_mode)) {
        why = "SYSTEM hive is not a regular file";
        return false;
    }
    // Only now: a link or a non-file named SYSTEM gets no writes beside it.
    if (writable) RemoveLeftovers();
    mode_ = read_.st_mode & 07777;
    // hivex reads the whole file into memory before it looks at it: a file
    // that is no hive must be turned away from its first page.
    why = HiveHeaderRefusal(fd_, read_.st_size);
    if (!why.empty()) return false;
    // Through the descriptor: hivex opens exactly the file checked above.
    errno = 0;
    hive_ = hivex_open(DescriptorPath(fd_).c_str(), writable ? HIVEX_OPEN_WRITE : 0);
    if (hive_ == nullptr) {
        why = "SYSTEM hive cannot be read: " + ErrnoText(errno ? errno : EINVAL);
        return false;
    }
    errno = 0;
    const hive_node_h root = hivex_root(hive_);
    if (root == 0) {
        why = Damaged(errno, 0, "at");
        return false;
    }
    hive_node_h select = 0, controlSet = 0, enumKey = 0;
    hive_value_h current = 0;
    if (!Lookup(hivex_node_get_child, root, "Select", select, why) ||
        (select != 0 && !Lookup(hivex_node_get_value, select, "Current", current, why)))
        return false;
    if (current != 0) {
        hive_type t{};
        std::size_t len = 0;
        errno = 0;
        if (hivex_value_type(hive_, current, &t, &len) != 0) {
            why = Damaged(errno, select, "at");
            return false;
        }
        if (t == hive_t_REG_DWORD && len == 4) {
            errno = 0;
            const std::int32_t number = hivex_value_dword(hive_, current);
            if (number == -1 && errno != 0) {
                why = Damaged(errno, select, "at");
                return false;
            }
            char setName[32];
            std::snprintf(setName, sizeof setName, "ControlSet%03u",
                          static_cast<unsigned>(static_cast<std::uint32_t>(number)));
            if (!Lookup(hivex_node_get_child, root, setName, controlSet, why)) return false;
        }
    }
    if (controlSet == 0) {
        why = "SYSTEM hive has no current control set";
        return false;
    }
    if (!Lookup(hivex_node_get_child, controlSet, "Enum", enumKey, why)) return false;
    return enumKey == 0 || ReadInstances(enumKey, why);
}

bool SystemHive::Lookup(Getter get, hive_node_h node, const char* name, std::size_t& out, std::string& why) {
    errno = 0;
    out = get(hive_, node, name);
    if (out == 0 && errno != 0) {
        why = Damaged(errno, node, "at");
        return false;
    }
    return true;
}

bool SystemHive::ReadInstances(hive_node_h enumKey, std::string& why) {
    const auto children = [&](hive_node_h node) {
        errno = 0;
        Owned<hive_node_h> list(hivex_node_children(hive_, node));
        if (!list) why = Damaged(errno, node, "at");
        return list;
    };
    const auto enumerators = children(enumKey);
    if (!enumerators) return false;
    for (const hive_node_h* e = enumerators.get(); *e; ++e) {
        const auto devices = children(*e);
        if (!devices) return false;
        for (const hive_node_h* d = devices.get(); *d; ++d) {
            const auto list = children(*d);
            if (!list) return false;
            for (const hive_node_h* i = list.get(); *i; ++i) {
                DeviceInstance inst;
                inst.node = *i;
                hive_value_h v = 0;
                if (!Lookup(hivex_node_get_value, *i, "HardwareID", v, why)) return false;
                if (v != 0) {
                    hive_type t{};
                    std::size_t len = 0;
                    errno = 0;
                    Owned<char> data(hivex_value_value(hive_, v, &t, &len));
                    if (!data) {
                        why = Damaged(errno, *i, "at");
                        return false;
                    }
                    if (t == hive_t_REG_MULTI_SZ) inst.hardwareIds = MultiStrings(data.get(), len);
                }
                instances_.push_back(std::move(inst));
            }
        }
    }
    return true;
}

std::string SystemHive::Delete(DeviceInstance& instance) {
    errno = 0;
    if (hivex_node_delete_child(hive_, instance.node) != 0) {
        spoiled_ = true;
        return Damaged(errno, instance.node, "below");
    }
    instance.removed = true;
    changed_ = true;
    return {};
}

int SystemHive::OpenTemporary(std::string& tmp) {
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%s%08x", kTemporaryMark, static_cast<unsigned>(random()));
        tmp = name_ + suffix;
        const int fd = ::openat(folder_.fd(), tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST || attempt == 100) return -1;
    }
}

void SystemHive::RemoveLeftovers() {
    // Runs take turns under the Windows folder's lock, so a temporary here
    // is what a run that was killed left: a backup or a new hive cut short.
    std::vector<std::string> names;
    if (folder_.List(names) != 0) return;
    const std::string mark = name_ + kTemporaryMark;
    for (const std::string& n : names) {
        if (n.size() != mark.size() + kTemporaryDigits || !n.starts_with(mark) ||
            !std::all_of(n.begin() + static_cast<std::ptrdiff_t>(mark.size()), n.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
            continue;
        struct stat st {};
        if (::fstatat(folder_.fd(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(folder_.fd(), n.c_str(), 0);
    }
}

int SystemHive::CopyToBackup() {
    // Copied under a temporary name and synced before it takes a backup's
    // name: a backup is whole or not there.
    std::string tmp;
    const int out = OpenTemporary(tmp);
    if (out < 0) return errno;
    (void)::fchmod(out, mode_);  // some mounts keep no modes: not an error
    std::vector<char> buf(1 << 20);
    int err = 0;
    for (off_t at = 0; err == 0;) {
        const ssize_t r = ::pread(fd_, buf.data(), buf.size(), at);
        if (r < 0) {
            if (errno != EINTR) err = errno;
            continue;
        }
        if (r == 0) break;
        err = WriteAll(out, buf.data(), static_cast<std::size_t>(r));
        at += r;
    }
    if (err == 0 && ::fsync(out) != 0) err = errno;
    if (::close(out) != 0 && err == 0) err = errno;
    if (err == 0) {
        err = TakeAsideName(
            folder_, name_, [&](const std::string& candidate) { return RenameNoReplace(folder_, tmp, candidate); },
            backup_);
    }
    if (err != 0) {
        ::unlinkat(folder_.fd(), tmp.c_str(), 0);
        backup_.clear();
    }
    return err;
}

int SystemHive::WriteTemporary(std::string& tmp) {
    const int fd = OpenTemporary(tmp);
    if (fd < 0) return errno;
    int err = 0;
    // hivex writes to a name: the descriptor's own, so the bytes land in the
    // file just created inside the config folder and nowhere else.
    if (hivex_commit(hive_, DescriptorPath(fd).c_str(), 0) != 0) err = errno ? errno : EIO;
    if (err == 0) {
        (void)::fchmod(fd, mode_);  // some mounts keep no modes: not an error
        if (::fsync(fd) != 0) err = errno;
    }
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) ::unlinkat(folder_.fd(), tmp.c_str(), 0);
    return err;
}

std::string SystemHive::ChangedSinceRead() const {
    const auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    struct stat now {};
    if (::fstatat(folder_.fd(), name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? "SYSTEM hive was removed by another program while DevScrub ran"
                               : "SYSTEM hive cannot be checked before it is replaced: " + ErrnoText(errno);
    }
    // A rewrite in place may keep the size, and a program may set the
    // modification time back; the change time only the kernel sets.
    if (now.st_dev == read_.st_dev && now.st_ino == read_.st_ino && now.st_size == read_.st_size &&
        same(now.st_mtim, read_.st_mtim) && same(now.st_ctim, read_.st_ctim))
        return {};
    return "SYSTEM hive was changed by another program while DevScrub ran; left as that program wrote it";
}

std::string SystemHive::Commit(const std::function<void()>& beforeRename) {
    if (const int e = CopyToBackup()) return "SYSTEM hive cannot be backed up: " + ErrnoText(e);
    // From here on the backup may be the only copy of the hive as it was
    // read (another program may remove SYSTEM meanwhile): whatever goes
    // wrong, it stays, and the message says where it is.
    const std::string kept = "; the hive as DevScrub read it is kept in " + folder_.Shown(backup_);
    if (::fsync(folder_.fd()) != 0) return "SYSTEM hive's backup cannot be synced: " + ErrnoText(errno) + kept;
    std::string tmp;
    if (const int e = WriteTemporary(tmp)) return "SYSTEM hive cannot be written: " + ErrnoText(e) + kept;
    if (beforeRename) beforeRename();
    // Other DevScrub runs wait for the lock; this catches anything else.
    if (const std::string changed = ChangedSinceRead(); !changed.empty()) {
        ::unlinkat(folder_.fd(), tmp.c_str(), 0);
        return changed + kept;
    }
    if (::renameat(folder_.fd(), tmp.c_str(), folder_.fd(), name_.c_str()) != 0) {
        const int e = errno;
        ::unlinkat(folder_.fd(), tmp.c_str(), 0);
        return "SYSTEM hive cannot be replaced: " + ErrnoText(e) + kept;
    }
    changed_ = false;
    return ::fsync(folder_.fd()) == 0 ? std::string()
                                      : "SYSTEM hive's folder cannot be synced: " + ErrnoText(errno) + kept;
}

}  // namespace devscrub
