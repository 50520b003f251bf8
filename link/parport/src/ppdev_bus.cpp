// Parallel ports through the kernel's ppdev driver: no raw port I/O, the
// kernel arbitrates the port between drivers and processes.
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "kx/parport.h"

namespace kx::parport {

namespace {

class PpdevBus : public PortBus {
public:
    PpdevBus(const std::string &procDir, const std::string &devDir) { scan(procDir, devDir); }
    ~PpdevBus() override {
        for (Dev &d : devs_) {
            if (d.fd < 0)
                continue;
            if (d.claimed)
                ioctl(d.fd, PPRELEASE);
            ::close(d.fd);
        }
    }

    std::optional<uint8_t> read(uint16_t address) override {
        unsigned char v = kFloatingBus;
        const bool ok = access(address, [&](Dev &d) {
            switch (address - d.base) {
            case kDataOffset:
                return ioctl(d.fd, PPRDATA, &v) == 0;
            case kStatusOffset:
                return ioctl(d.fd, PPRSTATUS, &v) == 0;
            default:
                // ppdev hands out the four output lines; the direction bit is
                // ours to remember.
                if (ioctl(d.fd, PPRCONTROL, &v) != 0)
                    return false;
                v = static_cast<unsigned char>((v & 0x0F) | (d.reverse ? kControlReverse : 0));
                return true;
            }
        });
        return ok ? std::optional<uint8_t>(v) : std::nullopt;
    }

    bool write(uint16_t address, uint8_t value) override {
        return access(address, [&](Dev &d) {
            unsigned char v = value;
            switch (address - d.base) {
            case kDataOffset:
                return ioctl(d.fd, PPWDATA, &v) == 0;
            case kStatusOffset:
                return true;  // read-only: the register ignores it
            default: {
                v = static_cast<unsigned char>(value & 0x0F);
                if (ioctl(d.fd, PPWCONTROL, &v) != 0)
                    return false;
                // The direction is part of the byte written: a write whose
                // direction was refused did not reach the port as written.
                int reverse = (value & kControlReverse) ? 1 : 0;
                if (ioctl(d.fd, PPDATADIR, &reverse) != 0)
                    return false;
                d.reverse = reverse != 0;
                return true;
            }
            }
        });
    }

    bool claim(uint16_t address) override {
        std::lock_guard lock(m_);
        Dev *d = find(address);
        return d && (d->claimed || claimDev(*d));
    }

    void release(uint16_t address) override {
        std::lock_guard lock(m_);
        if (Dev *d = find(address); d && d->claimed)
            releaseDev(*d);
    }

    bool claimed(uint16_t address) const override {
        std::lock_guard lock(m_);
        const Dev *d = const_cast<PpdevBus *>(this)->find(address);
        return d && d->claimed;
    }

    uint16_t portBase(int number) const override {
        std::lock_guard lock(m_);
        return number >= 1 && static_cast<size_t>(number) <= devs_.size()
                   ? devs_[static_cast<size_t>(number - 1)].base
                   : uint16_t{0};
    }

private:
    struct Dev {
        uint16_t base;
        std::string path;
        std::string activeFile;  // names the driver that holds the port, or "none"
        int fd = -1;
        bool claimed = false;
        bool reverse = false;
        bool reported = false;
    };

    void scan(const std::string &procDir, const std::string &devDir) {
        std::error_code ec;
        std::vector<std::pair<int, Dev>> found;
        for (const auto &entry : std::filesystem::directory_iterator(procDir, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("parport", 0) != 0)
                continue;
            char *end = nullptr;
            const long index = std::strtol(name.c_str() + 7, &end, 10);
            if (end == name.c_str() + 7 || *end != '\0' || index < 0)
                continue;
            std::ifstream f(entry.path() / "base-addr");
            long base = -1;
            if (!(f >> base) || base <= 0 || base > 0xFFFF)
                continue;
            found.push_back({static_cast<int>(index),
                             Dev{static_cast<uint16_t>(base), devDir + "/" + name,
                                 (entry.path() / "devices" / "active").string()}});
        }
        std::sort(found.begin(), found.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        for (auto &f : found)
            devs_.push_back(std::move(f.second));
    }

    Dev *find(uint16_t address) {
        for (Dev &d : devs_)
            if (static_cast<uint16_t>(address - d.base) <= kControlOffset)
                return &d;
        return nullptr;
    }

    // Runs op on the port of `address`, claiming it for just this access
    // unless it is claimed already. Nothing happens without a port. True
    // when op reached the port.
    template <class Op>
    bool access(uint16_t address, Op op) {
        std::lock_guard lock(m_);
        Dev *d = find(address);
        if (!d)
            return false;
        const bool temporary = !d->claimed;
        if (temporary && !claimDev(*d))
            return false;
        const bool ok = op(*d);
        if (!ok && gone(errno)) {
            // The port went away: its file is dead and so is the claim. The
            // next claim opens the port afresh, so a port that comes back
            // (an adapter plugged in again) is used again.
            report(*d, "gone");
            closeDev(*d);
            return false;
        }
        if (temporary)
            releaseDev(*d);
        return ok;
    }

    // What ppdev answers on a file whose port has been removed.
    static bool gone(int error) { return error == ENODEV || error == ENXIO; }

    void closeDev(Dev &d) {
        if (d.claimed)
            ioctl(d.fd, PPRELEASE);
        if (d.fd >= 0)
            ::close(d.fd);
        d.fd = -1;
        d.claimed = false;
        d.reverse = false;
    }

    void report(Dev &d, const char *what) {
        if (d.reported)
            return;
        d.reported = true;
        std::fprintf(stderr, "parallel port %s: %s: %s\n", d.path.c_str(), what, std::strerror(errno));
    }

    // The kernel's claim waits for as long as another driver or process
    // holds the port; a program must not hang on it, so a busy port is
    // refused instead.
    bool busyElsewhere(Dev &d) {
        std::ifstream f(d.activeFile);
        std::string holder;
        if (!(f >> holder) || holder == "none")
            return false;
        if (!d.reported) {
            d.reported = true;
            std::fprintf(stderr, "parallel port %s: in use by %s\n", d.path.c_str(), holder.c_str());
        }
        return true;
    }

    bool claimDev(Dev &d) {
        if (busyElsewhere(d))
            return false;
        if (d.fd < 0) {
            d.fd = ::open(d.path.c_str(), O_RDWR | O_CLOEXEC);
            if (d.fd < 0) {
                report(d, "cannot open");
                return false;
            }
        }
        if (ioctl(d.fd, PPCLAIM) != 0) {
            const int error = errno;
            report(d, "cannot claim");
            if (gone(error))
                closeDev(d);
            return false;
        }
        d.claimed = true;
        // The port works again: its next trouble is worth a line of its own.
        d.reported = false;
        return true;
    }

    void releaseDev(Dev &d) {
        const bool released = ioctl(d.fd, PPRELEASE) == 0;
        d.claimed = false;
        if (!released && gone(errno))
            closeDev(d);
    }

    mutable std::mutex m_;
    std::vector<Dev> devs_;
};

}  // namespace

std::unique_ptr<PortBus> makePpdevBus(const std::string &procDir, const std::string &devDir) {
    return std::make_unique<PpdevBus>(procDir, devDir);
}

}  // namespace kx::parport
