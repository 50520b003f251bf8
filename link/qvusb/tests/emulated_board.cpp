#include "emulated_board.h"

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <umockdev.h>

#include "kxtest/umockdev_preload.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace qvtest {

namespace {

using namespace std::chrono_literals;

constexpr const char *kDevNode = "/dev/bus/usb/001/011";

// One URB between its submission and its reaping. The memory it names lives in
// the client; umockdev keeps local copies and writes them back when the URB is
// handed back by a reap.
struct Urb {
    UMockdevIoctlData *urb = nullptr;   // the usbdevfs_urb
    UMockdevIoctlData *data = nullptr;  // its buffer (none when empty)
    gulong clientAddress = 0;
    UMockdevIoctlClient *client = nullptr;  // the open file it came through
    bool discarded = false;
    bool orphaned = false;  // its file closed while it was served: nobody reaps it
    usbdevfs_urb *u() const { return reinterpret_cast<usbdevfs_urb *>(urb->data); }
    std::uint8_t *bytes() const { return data ? data->data : nullptr; }
};

// One testbed for the whole process: libusb's context lives as long as the
// process and hears of devices through the testbed's uevents, so a second
// testbed would add devices it never learns of.
UMockdevTestbed *sharedTestbed() { return kxtest::processTestbed(); }

} // namespace

struct EmulatedBoard::Impl {
    std::shared_ptr<boardsim::SimBoard> board;
    UMockdevTestbed *testbed = nullptr;
    UMockdevIoctlBase *handler = nullptr;
    std::string syspath;
    std::vector<std::uint8_t> plugged;   // the descriptors of the device now in

    std::mutex m;
    std::condition_variable cv;
    std::shared_ptr<qvusb::UsbBackendDevice> device;   // the board, while the host has it open
    UMockdevIoctlClient *claimant = nullptr;           // the file that claimed it
    std::deque<Urb *> queued, done, reaped;
    Urb *serving = nullptr;
    bool gone = false;
    bool stopping = false;
    bool claimedElsewhere = false;
    bool transfersHeld = false;
    std::set<std::uint8_t> servedHeld;   // endpoints whose served URBs wait to complete
    int discards = 0;                    // discards of a URB while it was served
    std::string kernelDriver;
    int detaches = 0, clearedHalts = 0;
    std::set<std::uint8_t> halted, ioErrors;
    std::map<std::uint8_t, int> urbCount;
    std::thread worker;

    void finish(Urb *r, int status, int actual) {
        if (r->orphaned) return release(r);
        r->u()->status = status;
        r->u()->actual_length = actual;
        done.push_back(r);
    }

    // The host's control requests: only descriptor reads reach the board.
    void control(Urb *r, qvusb::UsbBackendDevice &dev) {
        usbdevfs_urb *u = r->u();
        std::uint8_t *b = r->bytes();
        if (!b || u->buffer_length < 8) return finish(r, -EINVAL, 0);
        const auto wValue = static_cast<std::uint16_t>(b[2] | b[3] << 8);
        const auto wIndex = static_cast<std::uint16_t>(b[4] | b[5] << 8);
        const auto wLength = static_cast<std::uint16_t>(b[6] | b[7] << 8);
        if (b[0] != 0x80 || b[1] != 6) return finish(r, -EPIPE, 0);
        const auto room = static_cast<std::uint16_t>(std::min<int>(wLength, u->buffer_length - 8));
        const int n = dev.getDescriptor(static_cast<std::uint8_t>(wValue >> 8),
                                        static_cast<std::uint8_t>(wValue), wIndex, b + 8, room);
        if (n < 0) return finish(r, -EPIPE, 0);
        finish(r, 0, n);
    }

    // Serves one URB on a data endpoint; the lock is let go while the firmware works.
    void transfer(Urb *r, const std::shared_ptr<qvusb::UsbBackendDevice> &dev, std::unique_lock<std::mutex> &lk) {
        usbdevfs_urb *u = r->u();
        const std::uint8_t ep = u->endpoint;
        const auto length = static_cast<std::size_t>(std::max(u->buffer_length, 0));
        for (;;) {
            lk.unlock();
            // The firmware model waits out a slice when it has nothing to send
            // (told by its count of such waits, not by the time the call took,
            // which a busy machine stretches); any other failure is the URB's.
            constexpr auto slice = 20ms;
            const std::uint64_t waits = board->transferWaits();
            const qvusb::TransferResult res = dev->transfer(ep, r->bytes(), length, slice);
            const bool waitedOut = board->transferWaits() != waits;
            lk.lock();
            if (res.ok && servedHeld.count(ep)) {
                // Served, not yet complete: a discard now meets a URB whose
                // data already moved.
                cv.notify_all();
                cv.wait(lk, [&] { return stopping || gone || !servedHeld.count(ep); });
            }
            // What the firmware took or gave before the device went is done.
            if (res.ok) return finish(r, 0, static_cast<int>(res.transferred));
            if (gone) return finish(r, -ESHUTDOWN, 0);
            if (r->discarded) return finish(r, -ENOENT, static_cast<int>(res.transferred));
            if ((ep & 0x80) == 0 || res.transferred > 0 || !waitedOut)
                return finish(r, -EPROTO, static_cast<int>(res.transferred));
        }
    }

    void work() {
        std::unique_lock lk(m);
        for (;;) {
            const auto servable = [&] {
                return std::find_if(queued.begin(), queued.end(), [&](Urb *q) {
                    return !transfersHeld || q->u()->type == USBDEVFS_URB_TYPE_CONTROL;
                });
            };
            cv.wait(lk, [&] { return stopping || servable() != queued.end(); });
            if (stopping) return;
            const auto next = servable();
            Urb *r = *next;
            queued.erase(next);
            const std::uint8_t ep = r->u()->endpoint;
            std::shared_ptr<qvusb::UsbBackendDevice> dev = device;
            if (gone || !dev) {
                finish(r, -ESHUTDOWN, 0);
            } else if (r->u()->type == USBDEVFS_URB_TYPE_CONTROL) {
                control(r, *dev);
            } else if (halted.count(ep)) {
                finish(r, -EPIPE, 0);
            } else if (ioErrors.erase(ep)) {
                finish(r, -EPROTO, 0);
            } else {
                serving = r;
                transfer(r, dev, lk);
                serving = nullptr;
            }
        }
    }

    // The board's firmware is open while the host holds interface 0: from the
    // claim to the release, as a board's firmware sees its host.
    void claim(UMockdevIoctlClient *client) {
        if (!device) device = board->open(0);
        claimant = client;
    }

    // As usbfs: an interface that another open file holds is busy, and only
    // the file that claimed it releases it.
    bool heldByAnother(UMockdevIoctlClient *client) const { return claimant && claimant != client; }

    void releaseInterface() {
        std::shared_ptr<qvusb::UsbBackendDevice> closing = std::move(device);
        claimant = nullptr;
    }

    // A closed file takes with it only what came through it: the host may
    // already have the device open again through a new file (its interface
    // released, the old file not yet closed), whose claim and URBs stay.
    static void vanished(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer self) {
        auto *d = static_cast<Impl *>(self);
        std::lock_guard lk(d->m);
        if (d->claimant == client) d->releaseInterface();
        for (auto *list : {&d->done, &d->queued})
            std::erase_if(*list, [&](Urb *r) {
                if (r->client != client) return false;
                release(r);
                return true;
            });
        if (d->serving && d->serving->client == client) {
            d->serving->orphaned = true;
            d->serving->discarded = true;
            if (d->device) d->device->abort(d->serving->u()->endpoint);
        }
    }

    static void release(Urb *r) {
        if (r->data) g_object_unref(r->data);
        g_object_unref(r->urb);
        delete r;
    }

    static gboolean ioctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer self) {
        auto *d = static_cast<Impl *>(self);
        const gulong request = umockdev_ioctl_client_get_request(client);
        UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
        auto answer = [&](long result, int err) {
            umockdev_ioctl_client_complete(client, result, err);
            return TRUE;
        };
        auto argWord = [&]() -> unsigned {
            UMockdevIoctlData *p = umockdev_ioctl_data_resolve(arg, 0, sizeof(unsigned), nullptr);
            unsigned v = 0;
            if (p) std::memcpy(&v, p->data, sizeof v);
            return v;
        };
        std::unique_lock lk(d->m);
        // A gone device refuses everything but handing back what it finished:
        // the URBs that were in flight end with -ESHUTDOWN and are reaped, so
        // that their transfers complete.
        if (d->gone && request != USBDEVFS_REAPURB && request != USBDEVFS_REAPURBNDELAY)
            return answer(-1, request == USBDEVFS_DISCARDURB ? EINVAL : ENODEV);
        switch (request) {
        case USBDEVFS_GET_CAPABILITIES: {
            UMockdevIoctlData *p = umockdev_ioctl_data_resolve(arg, 0, sizeof(std::uint32_t), nullptr);
            const std::uint32_t caps = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION |
                                       USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                                       USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
            if (p) std::memcpy(p->data, &caps, sizeof caps);
            return answer(0, 0);
        }
        case USBDEVFS_GETDRIVER: {
            UMockdevIoctlData *p = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_getdriver), nullptr);
            if (!p) return answer(-1, EFAULT);
            auto *g = reinterpret_cast<usbdevfs_getdriver *>(p->data);
            if (g->interface != 0 || d->kernelDriver.empty()) return answer(-1, ENODATA);
            std::snprintf(g->driver, sizeof g->driver, "%s", d->kernelDriver.c_str());
            return answer(0, 0);
        }
        case USBDEVFS_IOCTL: {
            UMockdevIoctlData *p = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_ioctl), nullptr);
            if (!p) return answer(-1, EFAULT);
            const auto *io = reinterpret_cast<usbdevfs_ioctl *>(p->data);
            if (io->ioctl_code == static_cast<int>(USBDEVFS_DISCONNECT)) {
                if (d->kernelDriver.empty()) return answer(-1, ENODATA);
                d->kernelDriver.clear();
                ++d->detaches;
                return answer(0, 0);
            }
            if (io->ioctl_code == static_cast<int>(USBDEVFS_CONNECT)) return answer(0, 0);
            return answer(-1, ENOTTY);
        }
        case USBDEVFS_DISCONNECT_CLAIM: {
            UMockdevIoctlData *p = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_disconnect_claim), nullptr);
            if (!p) return answer(-1, EFAULT);
            const auto *dc = reinterpret_cast<usbdevfs_disconnect_claim *>(p->data);
            if (dc->interface != 0) return answer(-1, EINVAL);
            if (d->claimedElsewhere || d->heldByAnother(client)) return answer(-1, EBUSY);
            const bool spared = (dc->flags & USBDEVFS_DISCONNECT_CLAIM_EXCEPT_DRIVER) &&
                                d->kernelDriver == dc->driver;
            if (!d->kernelDriver.empty() && !spared) {
                d->kernelDriver.clear();
                ++d->detaches;
            }
            d->claim(client);
            return answer(0, 0);
        }
        case USBDEVFS_CLAIMINTERFACE:
            if (argWord() != 0) return answer(-1, EINVAL);
            if (d->claimedElsewhere || d->heldByAnother(client) || !d->kernelDriver.empty())
                return answer(-1, EBUSY);
            d->claim(client);
            return answer(0, 0);
        case USBDEVFS_RELEASEINTERFACE:
            if (argWord() != 0 || d->claimant != client) return answer(-1, EINVAL);
            d->releaseInterface();
            return answer(0, 0);
        case USBDEVFS_SETINTERFACE:
        case USBDEVFS_RESETEP:
            return answer(0, 0);
        case USBDEVFS_CLEAR_HALT: {
            const auto ep = static_cast<std::uint8_t>(argWord());
            if (d->halted.erase(ep)) ++d->clearedHalts;
            return answer(0, 0);
        }
        case USBDEVFS_SUBMITURB: {
            UMockdevIoctlData *u = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
            if (!u) return answer(-1, EFAULT);
            auto *r = new Urb;
            r->urb = G_TYPE_CHECK_INSTANCE_CAST(g_object_ref(u), UMOCKDEV_TYPE_IOCTL_DATA, UMockdevIoctlData);
            r->clientAddress = u->client_addr;
            r->client = client;
            const int len = r->u()->buffer_length;
            if (len > 0) {
                UMockdevIoctlData *b = umockdev_ioctl_data_resolve(u, offsetof(usbdevfs_urb, buffer),
                                                                    static_cast<gsize>(len), nullptr);
                if (!b) {
                    release(r);
                    return answer(-1, EFAULT);
                }
                r->data = G_TYPE_CHECK_INSTANCE_CAST(g_object_ref(b), UMOCKDEV_TYPE_IOCTL_DATA, UMockdevIoctlData);
            }
            ++d->urbCount[r->u()->endpoint];
            d->queued.push_back(r);
            d->cv.notify_all();
            return answer(0, 0);
        }
        case USBDEVFS_DISCARDURB: {
            gulong address = 0;
            std::memcpy(&address, arg->data, std::min<std::size_t>(sizeof address, static_cast<std::size_t>(arg->data_len)));
            for (auto it = d->queued.begin(); it != d->queued.end(); ++it)
                if ((*it)->clientAddress == address && (*it)->client == client) {
                    Urb *r = *it;
                    d->queued.erase(it);
                    d->finish(r, -ENOENT, 0);
                    return answer(0, 0);
                }
            if (d->serving && d->serving->clientAddress == address && d->serving->client == client &&
                !d->serving->discarded) {
                d->serving->discarded = true;
                ++d->discards;
                if (d->device) d->device->abort(d->serving->u()->endpoint);
                return answer(0, 0);
            }
            return answer(-1, EINVAL);
        }
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY: {
            // Only what came through this file goes back through it.
            const auto mine = std::find_if(d->done.begin(), d->done.end(), [&](Urb *r) { return r->client == client; });
            if (mine == d->done.end()) return answer(-1, d->gone ? ENODEV : EAGAIN);
            // The argument points at the host's pointer that receives the URB.
            UMockdevIoctlData *slot = umockdev_ioctl_data_resolve(arg, 0, sizeof(void *), nullptr);
            if (!slot) return answer(-1, EFAULT);
            Urb *r = *mine;
            d->done.erase(mine);
            umockdev_ioctl_data_set_ptr(slot, 0, r->urb);
            while (d->reaped.size() > 4) {
                release(d->reaped.front());
                d->reaped.pop_front();
            }
            umockdev_ioctl_client_complete(client, 0, 0);
            // The copies go back to the client after this returns.
            d->reaped.push_back(r);
            return TRUE;
        }
        default:
            std::fprintf(stderr, "emulated board: ioctl 0x%lx not emulated\n", request);
            return answer(-1, ENOTTY);
        }
    }

    void removeDevice() {
        if (syspath.empty()) return;
        umockdev_testbed_uevent(testbed, syspath.c_str(), "remove");
        umockdev_testbed_detach_ioctl(testbed, kDevNode, nullptr);
        umockdev_testbed_remove_device(testbed, syspath.c_str());
        syspath.clear();
        plugged.clear();
    }
};

bool EmulatedBoard::available(std::string *why) {
    return kxtest::umockdevPreloaded("USB device", "GLib, libumockdev, libudev and libusb", "libusb", why);
}

EmulatedBoard::EmulatedBoard(std::shared_ptr<boardsim::SimBoard> board) : d_(std::make_unique<Impl>()) {
    d_->board = std::move(board);
    d_->testbed = sharedTestbed();
    d_->handler = umockdev_ioctl_base_new();
    g_signal_connect(d_->handler, "handle-ioctl", G_CALLBACK(Impl::ioctl), d_.get());
    g_signal_connect(d_->handler, "client-vanished", G_CALLBACK(Impl::vanished), d_.get());
    d_->worker = std::thread([d = d_.get()] { d->work(); });
    plug();
}

EmulatedBoard::~EmulatedBoard() {
    {
        std::lock_guard lk(d_->m);
        d_->stopping = true;
        d_->cv.notify_all();
    }
    d_->worker.join();
    d_->removeDevice();
    g_signal_handlers_disconnect_by_data(d_->handler, d_.get());
    std::lock_guard lk(d_->m);
    d_->device.reset();
    for (Urb *r : d_->queued) Impl::release(r);
    for (Urb *r : d_->done) Impl::release(r);
    for (Urb *r : d_->reaped) Impl::release(r);
    d_->queued.clear();
    d_->done.clear();
    d_->reaped.clear();
    // umockdev's worker thread may still be delivering a closed client's last
    // signal to the handler: the handler and this state are kept for the rest
    // of the process (one board per test program) rather than freed under it.
    static_cast<void>(d_.release());
}

void EmulatedBoard::plug() {
    // The descriptors are the board's own, read as the host would read them.
    std::vector<std::uint8_t> descriptors(18);
    bool present = false;
    if (std::unique_ptr<qvusb::UsbBackendDevice> probe = d_->board->open(0)) {
        std::uint8_t head[9];
        if (probe->getDescriptor(qvusb::kDescDevice, 0, 0, descriptors.data(), 18) == 18 &&
            probe->getDescriptor(qvusb::kDescConfiguration, 0, 0, head, 9) == 9) {
            std::vector<std::uint8_t> config(static_cast<std::size_t>(head[2] | head[3] << 8));
            const int n = probe->getDescriptor(qvusb::kDescConfiguration, 0, 0, config.data(),
                                               static_cast<std::uint16_t>(config.size()));
            if (n > 0) {
                descriptors.insert(descriptors.end(), config.begin(), config.begin() + n);
                present = true;
            }
        }
    }
    {
        std::lock_guard lk(d_->m);
        d_->halted.clear();
        d_->ioErrors.clear();
        // Nothing changed: the device stays in, open or not.
        if (!d_->gone && present && descriptors == d_->plugged) return;
        d_->gone = false;
    }
    d_->removeDevice();
    if (!present) return;
    // A device record as umockdev-record writes one; the device node's contents
    // are the descriptors, as reading a usbfs node gives them.
    std::string hex;
    char byte[3];
    for (std::uint8_t v : descriptors) {
        std::snprintf(byte, sizeof byte, "%02X", v);
        hex += byte;
    }
    char ids[160];
    std::snprintf(ids, sizeof ids, "A: idVendor=%04x\\n\nA: idProduct=%04x\\n\nA: bcdDevice=%04x\\n\n",
                  descriptors[8] | descriptors[9] << 8, descriptors[10] | descriptors[11] << 8,
                  descriptors[12] | descriptors[13] << 8);
    const std::string record = std::string("P: /devices/1-1\n") + "N: bus/usb/001/011=" + hex + "\n" +
                               "E: DEVNAME=" + kDevNode + "\n" +
                               "E: DEVTYPE=usb_device\nE: SUBSYSTEM=usb\nE: BUSNUM=001\nE: DEVNUM=011\n"
                               "A: busnum=1\\n\nA: devnum=11\\n\nA: speed=480\\n\n"
                               "A: bConfigurationValue=1\\n\nA: bNumConfigurations=1\\n\nA: dev=189:10\\n\n" +
                               ids + "H: descriptors=" + hex + "\n";
    GError *error = nullptr;
    if (!umockdev_testbed_add_from_string(d_->testbed, record.c_str(), &error)) {
        std::fprintf(stderr, "emulated board: %s\n", error ? error->message : "device not added");
        if (error) g_error_free(error);
        return;
    }
    d_->syspath = "/sys/devices/1-1";
    d_->plugged = descriptors;
    if (!umockdev_testbed_attach_ioctl(d_->testbed, kDevNode, d_->handler, &error)) {
        std::fprintf(stderr, "emulated board: %s\n", error ? error->message : "ioctl handler not attached");
        if (error) g_error_free(error);
    }
    umockdev_testbed_uevent(d_->testbed, d_->syspath.c_str(), "add");
}

void EmulatedBoard::unplug() {
    {
        std::lock_guard lk(d_->m);
        d_->gone = true;
        if (d_->device) d_->device->abort(0xFF);
        for (Urb *r : d_->queued) d_->finish(r, -ESHUTDOWN, 0);
        d_->queued.clear();
        d_->releaseInterface();
        d_->cv.notify_all();
    }
    d_->removeDevice();
}

void EmulatedBoard::stall(std::uint8_t endpoint) {
    std::lock_guard lk(d_->m);
    d_->halted.insert(endpoint);
}

void EmulatedBoard::ioError(std::uint8_t endpoint) {
    std::lock_guard lk(d_->m);
    d_->ioErrors.insert(endpoint);
}

void EmulatedBoard::holdTransfers(bool held) {
    std::lock_guard lk(d_->m);
    d_->transfersHeld = held;
    d_->cv.notify_all();
}

void EmulatedBoard::holdServed(std::uint8_t endpoint, bool held) {
    std::lock_guard lk(d_->m);
    if (held)
        d_->servedHeld.insert(endpoint);
    else
        d_->servedHeld.erase(endpoint);
    d_->cv.notify_all();
}

int EmulatedBoard::discards() const {
    std::lock_guard lk(d_->m);
    return d_->discards;
}

void EmulatedBoard::claimedElsewhere(bool claimed) {
    std::lock_guard lk(d_->m);
    d_->claimedElsewhere = claimed;
}

void EmulatedBoard::setKernelDriver(const std::string &name) {
    std::lock_guard lk(d_->m);
    d_->kernelDriver = name;
}

int EmulatedBoard::detaches() const {
    std::lock_guard lk(d_->m);
    return d_->detaches;
}

int EmulatedBoard::clearedHalts() const {
    std::lock_guard lk(d_->m);
    return d_->clearedHalts;
}

int EmulatedBoard::urbs(std::uint8_t endpoint) const {
    std::lock_guard lk(d_->m);
    const auto it = d_->urbCount.find(endpoint);
    return it == d_->urbCount.end() ? 0 : it->second;
}

} // namespace qvtest
