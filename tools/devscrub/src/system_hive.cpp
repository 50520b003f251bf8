#include "system_hive.h"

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

std::string Damaged(int e) { return "SYSTEM hive is damaged: " + ErrnoText(e ? e : EINVAL); }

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

SystemHive::~SystemHive() {
    if (hive_ != nullptr) hivex_close(hive_);
    if (fd_ >= 0) ::close(fd_);
}

bool SystemHive::Open(Folder folder, const std::string& name, bool writable, std::string& why) {
    folder_ = std::move(folder);
    name_ = name;
    fd_ = ::openat(folder_.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        why = errno == ELOOP ? LinkRefusal(folder_.Shown(name)) : "SYSTEM hive cannot be opened: " + ErrnoText(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "SYSTEM hive is not a regular file";
        return false;
    }
    mode_ = st.st_mode & 07777;
    // hivex reads the whole file into memory before it looks at it: a file
    // that is no hive must be turned away from its first page.
    why = HiveHeaderRefusal(fd_, st.st_size);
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
        why = Damaged(errno);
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
            why = Damaged(errno);
            return false;
        }
        if (t == hive_t_REG_DWORD && len == 4) {
            errno = 0;
            const std::int32_t number = hivex_value_dword(hive_, current);
            if (number == -1 && errno != 0) {
                why = Damaged(errno);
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
        why = Damaged(errno);
        return false;
    }
    return true;
}

bool SystemHive::ReadInstances(hive_node_h enumKey, std::string& why) {
    const auto children = [&](hive_node_h node) {
        errno = 0;
        Owned<hive_node_h> list(hivex_node_children(hive_, node));
        if (!list) why = Damaged(errno);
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
                        why = Damaged(errno);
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

int SystemHive::Delete(DeviceInstance& instance) {
    if (hivex_node_delete_child(hive_, instance.node) != 0) {
        spoiled_ = true;
        return errno ? errno : EIO;
    }
    instance.removed = true;
    changed_ = true;
    return 0;
}

int SystemHive::CopyToBackup() {
    int out = -1;
    const int taken = TakeAsideName(
        folder_, name_,
        [&](const std::string& candidate) {
            out = ::openat(folder_.fd(), candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           mode_);
            return out < 0 ? errno : 0;
        },
        backup_);
    if (taken != 0) return taken;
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
    if (err != 0) ::unlinkat(folder_.fd(), backup_.c_str(), 0);
    return err;
}

int SystemHive::WriteTemporary(std::string& tmp) {
    std::random_device random;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".devscrub-%08x", static_cast<unsigned>(random()));
        tmp = name_ + suffix;
        fd = ::openat(folder_.fd(), tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && (errno != EEXIST || attempt == 100)) return errno;
    }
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

int SystemHive::Commit() {
    if (const int e = CopyToBackup()) return e;
    std::string tmp;
    if (const int e = WriteTemporary(tmp)) return e;
    if (::renameat(folder_.fd(), tmp.c_str(), folder_.fd(), name_.c_str()) != 0) {
        const int e = errno;
        ::unlinkat(folder_.fd(), tmp.c_str(), 0);
        return e;
    }
    changed_ = false;
    return ::fsync(folder_.fd()) == 0 ? 0 : errno;
}

}  // namespace devscrub
