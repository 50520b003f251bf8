#include "system_hive.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "fsutil.h"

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

}  // namespace

bool HiveHeaderClean(int fd) {
    unsigned char h[12];
    if (::pread(fd, h, sizeof h, 0) != static_cast<ssize_t>(sizeof h) || std::memcmp(h, "regf", 4) != 0)
        return true;
    return std::memcmp(h + 4, h + 8, 4) == 0;
}

SystemHive::~SystemHive() {
    if (hive_ != nullptr) hivex_close(hive_);
    if (fd_ >= 0) ::close(fd_);
}

bool SystemHive::Open(const std::filesystem::path& file, bool writable, std::string& why) {
    file_ = file;
    fd_ = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        why = "SYSTEM hive cannot be opened: " + ErrnoText(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "SYSTEM hive is not a regular file";
        return false;
    }
    mode_ = st.st_mode & 07777;
    // Unequal numbers mean Windows did not finish writing the hive (hibernated,
    // Fast Startup, power lost): its logs hold changes the file lacks, and
    // writing it would lose them.
    if (!HiveHeaderClean(fd_)) {
        why = "SYSTEM hive was not shut down cleanly (hibernated or Fast Startup); "
              "start Windows and shut it down fully first";
        return false;
    }
    hive_ = hivex_open(file.c_str(), writable ? HIVEX_OPEN_WRITE : 0);
    if (hive_ == nullptr) {
        why = "SYSTEM hive cannot be read: " + ErrnoText(errno);
        return false;
    }
    const hive_node_h root = hivex_root(hive_);
    const hive_node_h select = root ? hivex_node_get_child(hive_, root, "Select") : 0;
    const hive_value_h current = select ? hivex_node_get_value(hive_, select, "Current") : 0;
    hive_node_h controlSet = 0;
    if (current != 0) {
        hive_type t{};
        std::size_t len = 0;
        if (hivex_value_type(hive_, current, &t, &len) == 0 && t == hive_t_REG_DWORD && len == 4) {
            char name[32];
            std::snprintf(name, sizeof name, "ControlSet%03u",
                          static_cast<unsigned>(static_cast<std::uint32_t>(hivex_value_dword(hive_, current))));
            controlSet = hivex_node_get_child(hive_, root, name);
        }
    }
    if (controlSet == 0) {
        why = "SYSTEM hive has no current control set";
        return false;
    }
    const hive_node_h enumKey = hivex_node_get_child(hive_, controlSet, "Enum");
    return enumKey == 0 || ReadInstances(enumKey, why);
}

bool SystemHive::ReadInstances(hive_node_h enumKey, std::string& why) {
    const auto children = [&](hive_node_h node) {
        errno = 0;
        Owned<hive_node_h> list(hivex_node_children(hive_, node));
        if (!list) why = "SYSTEM hive cannot be read: " + ErrnoText(errno ? errno : EINVAL);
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
                if (const hive_value_h v = hivex_node_get_value(hive_, *i, "HardwareID")) {
                    hive_type t{};
                    std::size_t len = 0;
                    Owned<char> data(hivex_value_value(hive_, v, &t, &len));
                    if (data && t == hive_t_REG_MULTI_SZ) inst.hardwareIds = MultiStrings(data.get(), len);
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
    for (unsigned n = 1; n <= kLastAsideNumber && out < 0; ++n) {
        backup_ = file_;
        backup_ += "." + AsideSuffix(n);
        out = ::open(backup_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_);
        if (out < 0 && errno != EEXIST) return errno;
    }
    if (out < 0) return EEXIST;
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
    if (err != 0) ::unlink(backup_.c_str());
    return err;
}

int SystemHive::Commit() {
    if (const int e = CopyToBackup()) return e;
    std::string tmp = file_.string() + ".devscrub-XXXXXX";
    const int t = ::mkstemp(tmp.data());
    if (t < 0) return errno;
    ::close(t);
    int err = 0;
    if (hivex_commit(hive_, tmp.c_str(), 0) != 0) {
        err = errno ? errno : EIO;
    } else {
        const int fd = ::open(tmp.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            err = errno;
        } else {
            (void)::fchmod(fd, mode_);  // some mounts keep no modes: not an error
            if (::fsync(fd) != 0) err = errno;
            if (::close(fd) != 0 && err == 0) err = errno;
        }
    }
    if (err == 0 && ::rename(tmp.c_str(), file_.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        return err;
    }
    changed_ = false;
    const int dir = ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return errno;
    if (::fsync(dir) != 0) err = errno;
    ::close(dir);
    return err;
}

}  // namespace devscrub
