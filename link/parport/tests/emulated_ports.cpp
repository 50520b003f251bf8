#include "emulated_ports.h"

#include <sys/ioctl.h>
#include <linux/ppdev.h>
#include <fcntl.h>
#include <unistd.h>
#include <umockdev.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "kxtest/umockdev_preload.h"

namespace kxtest {

namespace {

constexpr int kMaxPorts = 8;
// ppdev's character-device major.
constexpr int kPpdevMajor = 99;

} // namespace

struct EmulatedPorts::Impl {
    struct Slot {
        Impl *owner = nullptr;
        int index = 0;                         // parport<index>
        UMockdevIoctlBase *handler = nullptr;  // made once, attached while the slot is in use
        bool attached = false;
        bool present = false;                  // in /dev and /proc
        bool gone = false;                     // open files answer ENODEV
        // The files open on the port, by the device's life they were opened
        // in: a file from before the port vanished stays dead after it is back.
        std::map<UMockdevIoctlClient *, int> clients;
        int life = 0;
        std::uint16_t base = 0;
        UMockdevIoctlClient *holder = nullptr; // the open file that claimed the port
        std::string heldBy;                    // another driver holds it
        unsigned long failing = 0;            // the request that fails after failAfter more
        int failAfter = -1, failError = 0;
        std::map<unsigned long, int> requests;
        int activeFile = -1;                   // /proc's devices/active, kept open
        std::string syspath() const { return "/sys/devices/platform/parport_pc/ppdev/parport" + std::to_string(index); }
        std::string devNode() const { return "/dev/parport" + std::to_string(index); }
    };

    UMockdevTestbed *testbed = nullptr;
    std::filesystem::path procDir;   // the testbed's /proc/sys/dev/parport
    mutable std::mutex m;
    kx::parport::SimulatedBus *bus = nullptr;
    std::array<Slot, kMaxPorts> slots;

    static Impl &shared() {
        static Impl *impl = [] {
            auto *d = new Impl;
            d->testbed = kxtest::processTestbed();
            d->procDir = std::filesystem::path(umockdev_testbed_get_root_dir(d->testbed)) / "proc/sys/dev/parport";
            for (int i = 0; i < kMaxPorts; ++i) {
                Slot &s = d->slots[static_cast<std::size_t>(i)];
                s.owner = d;
                s.index = i;
                s.handler = umockdev_ioctl_base_new();
                g_signal_connect(s.handler, "handle-ioctl", G_CALLBACK(ioctl), &s);
                g_signal_connect(s.handler, "client-vanished", G_CALLBACK(vanished), &s);
            }
            return d;
        }();
        return *impl;
    }

    std::filesystem::path procEntry(const Slot &s) const { return procDir / ("parport" + std::to_string(s.index)); }

    // What /proc says holds the port: another driver, a ppdev client, or none.
    // Rewritten in place at every claim and release: making the file anew
    // each time costs milliseconds on some file systems.
    void showHolder(const Slot &s) {
        if (!s.present || s.gone || s.activeFile < 0) return;
        std::string holder = s.heldBy;
        if (holder.empty()) holder = s.holder ? "ppdev" + std::to_string(s.index) : "none";
        holder += "\n";
        if (pwrite(s.activeFile, holder.data(), holder.size(), 0) != static_cast<ssize_t>(holder.size()) ||
            ftruncate(s.activeFile, static_cast<off_t>(holder.size())) != 0)
            std::fprintf(stderr, "emulated parallel port: cannot show the port's holder\n");
    }

    void add(Slot &s) {
        const std::string n = std::to_string(s.index);
        // The node gets contents of its own: a node without any is made a
        // terminal, which umockdev cannot take away again.
        const std::string record = "P: " + s.syspath().substr(4) + "\nN: parport" + n + "=00\nE: DEVNAME=" +
                                   s.devNode() + "\nE: SUBSYSTEM=ppdev\nE: MAJOR=" + std::to_string(kPpdevMajor) +
                                   "\nE: MINOR=" + n + "\nA: dev=" + std::to_string(kPpdevMajor) + ":" + n + "\\n\n";
        GError *error = nullptr;
        if (!umockdev_testbed_add_from_string(testbed, record.c_str(), &error)) {
            std::fprintf(stderr, "emulated parallel port: %s\n", error ? error->message : "device not added");
            if (error) g_error_free(error);
            return;
        }
        if (!s.attached) {
            if (!umockdev_testbed_attach_ioctl(testbed, s.devNode().c_str(), s.handler, &error)) {
                std::fprintf(stderr, "emulated parallel port: %s\n", error ? error->message : "handler not attached");
                if (error) g_error_free(error);
            } else {
                s.attached = true;
            }
        }
        s.present = true;
        addProcEntry(s);
    }

    void remove(Slot &s) {
        if (!s.present) return;
        umockdev_testbed_remove_device(testbed, s.syspath().c_str());
        removeProcEntry(s);
        s.present = false;
    }

    void removeProcEntry(Slot &s) {
        if (s.activeFile >= 0) ::close(s.activeFile);
        s.activeFile = -1;
        std::error_code ec;
        std::filesystem::remove_all(procEntry(s), ec);
    }

    void addProcEntry(Slot &s) {
        // As the kernel shows a PC-style port: the base and the upper (ECP) base.
        std::filesystem::create_directories(procEntry(s) / "devices");
        std::ofstream(procEntry(s) / "base-addr") << s.base << "\t" << s.base + 0x400 << "\n";
        s.activeFile = ::open((procEntry(s) / "devices" / "active").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        showHolder(s);
    }

    void detach(Slot &s) {
        if (!s.attached) return;
        umockdev_testbed_detach_ioctl(testbed, s.devNode().c_str(), nullptr);
        s.attached = false;
    }

    Slot *slot(int number) {
        return number >= 1 && number <= kMaxPorts && slots[static_cast<std::size_t>(number - 1)].base
                   ? &slots[static_cast<std::size_t>(number - 1)]
                   : nullptr;
    }

    // The kernel gives the claim up when its file is closed.
    static void vanished(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer p) {
        auto *s = static_cast<Slot *>(p);
        Impl &d = *s->owner;
        std::lock_guard lk(d.m);
        if (s->clients.erase(client)) g_object_unref(client);
        if (s->holder != client) return;
        s->holder = nullptr;
        if (d.bus && !s->gone) d.bus->release(s->base);
        d.showHolder(*s);
    }

    static gboolean ioctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer p) {
        auto *s = static_cast<Slot *>(p);
        Impl &d = *s->owner;
        const gulong request = umockdev_ioctl_client_get_request(client);
        UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
        const auto answer = [&](long result, int err) {
            umockdev_ioctl_client_complete(client, result, err);
            return TRUE;
        };
        std::lock_guard lk(d.m);
        ++s->requests[request];
        // Each file is held on to: a closed file's client must not be taken
        // for a new one that umockdev happens to make at the same address.
        const auto [known, fresh] = s->clients.emplace(client, s->life);
        if (fresh) g_object_ref(client);
        const int life = known->second;
        if (s->gone || life != s->life || !d.bus) return answer(-1, ENODEV);
        kx::parport::SimulatedBus &bus = *d.bus;
        const bool mine = s->holder == client;
        switch (request) {
        case PPCLAIM:
            if (mine) return answer(-1, EINVAL);
            // The kernel waits for a port that another driver or file holds;
            // a test must not hang on it, so such a claim is refused as busy.
            // A simulated bus that refuses claims stands for the same holder.
            if (!s->heldBy.empty() || s->holder || !bus.claim(s->base)) return answer(-1, EBUSY);
            s->holder = client;
            d.showHolder(*s);
            return answer(0, 0);
        case PPRELEASE:
            if (!mine) return answer(-1, EINVAL);
            s->holder = nullptr;
            bus.release(s->base);
            d.showHolder(*s);
            return answer(0, 0);
        default:
            break;
        }
        // Everything else needs the claim first.
        if (!mine) return answer(-1, EINVAL);
        if (request == s->failing && s->failAfter >= 0) {
            if (s->failAfter == 0) return answer(-1, s->failError);
            --s->failAfter;
        }
        const auto control = static_cast<std::uint16_t>(s->base + kx::parport::kControlOffset);
        switch (request) {
        case PPWDATA:
        case PPWCONTROL:
        case PPRDATA:
        case PPRSTATUS:
        case PPRCONTROL: {
            UMockdevIoctlData *b = umockdev_ioctl_data_resolve(arg, 0, 1, nullptr);
            if (!b) return answer(-1, EFAULT);
            std::uint8_t &byte = b->data[0];
            if (request == PPWDATA)
                return bus.write(s->base, byte) ? answer(0, 0) : answer(-1, EIO);
            if (request == PPWCONTROL) {
                // ppdev sets the four control lines; the other bits are the
                // driver's. A write that changes no line is not a change on
                // the wire and is not passed on.
                const std::uint8_t now = bus.controlRegister(s->base);
                const auto next = static_cast<std::uint8_t>((now & ~0x0F) | (byte & 0x0F));
                return next == now || bus.write(control, next) ? answer(0, 0) : answer(-1, EIO);
            }
            const std::uint16_t address = request == PPRDATA     ? s->base
                                          : request == PPRSTATUS ? static_cast<std::uint16_t>(s->base + 1)
                                                                 : control;
            const std::optional<std::uint8_t> v = bus.read(address);
            if (!v) return answer(-1, EIO);
            byte = request == PPRCONTROL ? static_cast<std::uint8_t>(*v & 0x0F) : *v;
            return answer(0, 0);
        }
        case PPDATADIR: {
            UMockdevIoctlData *b = umockdev_ioctl_data_resolve(arg, 0, sizeof(int), nullptr);
            if (!b) return answer(-1, EFAULT);
            int reverse = 0;
            std::memcpy(&reverse, b->data, sizeof reverse);
            const std::uint8_t now = bus.controlRegister(s->base);
            const auto next = static_cast<std::uint8_t>(reverse ? now | kx::parport::kControlReverse
                                                                : now & ~kx::parport::kControlReverse);
            return next == now || bus.write(control, next) ? answer(0, 0) : answer(-1, EIO);
        }
        default:
            std::fprintf(stderr, "emulated parallel port: ioctl 0x%lx not emulated\n", request);
            return answer(-1, ENOTTY);
        }
    }
};

bool EmulatedPorts::available(std::string *why) {
    return kxtest::umockdevPreloaded("parallel port", "GLib and libumockdev", "ppdev", why);
}

EmulatedPorts::EmulatedPorts(kx::parport::SimulatedBus &bus) : d_(&Impl::shared()) {
    std::lock_guard lk(d_->m);
    if (d_->bus) std::fprintf(stderr, "emulated parallel ports: one bank at a time; the last one wins\n");
    d_->bus = &bus;
    for (int n = 1; n <= kMaxPorts; ++n) {
        Impl::Slot &s = d_->slots[static_cast<std::size_t>(n - 1)];
        d_->remove(s);
        s.base = bus.portBase(n);
        s.gone = false;
        s.holder = nullptr;
        s.heldBy.clear();
        s.failAfter = -1;
        s.requests.clear();
        for (auto &c : s.clients) g_object_unref(c.first);
        s.clients.clear();
        if (s.base) d_->add(s);
    }
}

EmulatedPorts::~EmulatedPorts() {
    std::lock_guard lk(d_->m);
    for (Impl::Slot &s : d_->slots) {
        // The handler first: umockdev keeps a node that has one.
        d_->detach(s);
        d_->remove(s);
        s.base = 0;
        s.holder = nullptr;
    }
    d_->bus = nullptr;
}

void EmulatedPorts::heldBy(int number, const std::string &holder) {
    std::lock_guard lk(d_->m);
    if (Impl::Slot *s = d_->slot(number)) {
        s->heldBy = holder;
        d_->showHolder(*s);
    }
}

void EmulatedPorts::vanish(int number) {
    std::lock_guard lk(d_->m);
    if (Impl::Slot *s = d_->slot(number)) {
        if (s->holder && d_->bus) d_->bus->release(s->base);
        s->holder = nullptr;
        s->gone = true;
        ++s->life;
        // The kernel keeps the minor's node: opening it still works and the
        // claim is what fails. /proc no longer lists the port.
        d_->removeProcEntry(*s);
    }
}

void EmulatedPorts::reappear(int number) {
    std::lock_guard lk(d_->m);
    if (Impl::Slot *s = d_->slot(number); s && s->gone) {
        s->gone = false;
        d_->addProcEntry(*s);
    }
}

void EmulatedPorts::failAfter(int number, unsigned long request, int count, int error) {
    std::lock_guard lk(d_->m);
    if (Impl::Slot *s = d_->slot(number)) {
        s->failing = request;
        s->failAfter = count;
        s->failError = error;
    }
}

int EmulatedPorts::requests(int number, unsigned long request) const {
    std::lock_guard lk(d_->m);
    Impl::Slot *s = d_->slot(number);
    if (!s) return 0;
    const auto it = s->requests.find(request);
    return it == s->requests.end() ? 0 : it->second;
}

} // namespace kxtest
