#include "libusb_backend.h"

#include <libusb.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

namespace qvusb {

namespace {

libusb_context *context() {
    // One context for the life of the process; libusb_init is not free and the
    // transport opens and closes the board many times in tests.
    static libusb_context *ctx = [] {
        libusb_context *c = nullptr;
        if (libusb_init(&c) != 0) return static_cast<libusb_context *>(nullptr);
        return c;
    }();
    return ctx;
}

void reportOpenFailure(const char *what, int rc) {
    std::fprintf(stderr, "QvUsbComms: %s: %s%s\n", what, libusb_strerror(static_cast<libusb_error>(rc)),
                 rc == LIBUSB_ERROR_ACCESS ? " (is the board's udev rule installed?)" : "");
}

class LibusbDevice final : public UsbBackendDevice {
public:
    LibusbDevice(libusb_device_handle *h, LibusbBackend::EventWait wait) : h_(h), wait_(wait) {
        libusb_device *dev = libusb_get_device(h_);
        libusb_config_descriptor *cfg = nullptr;
        if (libusb_get_active_config_descriptor(dev, &cfg) == 0 && cfg) {
            for (int i = 0; i < cfg->bNumInterfaces; ++i)
                for (int a = 0; a < cfg->interface[i].num_altsetting; ++a) {
                    const auto &alt = cfg->interface[i].altsetting[a];
                    for (int e = 0; e < alt.bNumEndpoints; ++e)
                        kinds_[alt.endpoint[e].bEndpointAddress] = alt.endpoint[e].bmAttributes & 3;
                }
            libusb_free_config_descriptor(cfg);
        }
    }

    ~LibusbDevice() override {
        libusb_release_interface(h_, 0);
        libusb_close(h_);
    }

    int getDescriptor(std::uint8_t type, std::uint8_t index, std::uint16_t langId, std::uint8_t *buf,
                      std::uint16_t length) override {
        const int rc = libusb_control_transfer(h_, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR,
                                               static_cast<std::uint16_t>((type << 8) | index), langId, buf,
                                               length, 5000);
        return rc < 0 ? -1 : rc;
    }

    // The interface was claimed at setting 0 and nothing here changes it.
    int alternateSetting(std::uint8_t) override { return 0; }

    // Submitted asynchronously so that abort() can end it from another thread:
    // shutdown must not wait out a long time-out of the polling thread's read.
    TransferResult transfer(std::uint8_t endpoint, std::uint8_t *buf, std::size_t length,
                            std::chrono::milliseconds timeout) override {
        libusb_transfer *t = libusb_alloc_transfer(0);
        if (!t) return {};
        const auto kind = kinds_.find(endpoint);
        // libusb reads a time-out of 0 as "wait for ever".
        const auto ms = static_cast<unsigned>(std::max<std::chrono::milliseconds::rep>(timeout.count(), 1));
        const int len = static_cast<int>(length);
        int completed = 0;
        if (kind != kinds_.end() && kind->second == LIBUSB_TRANSFER_TYPE_INTERRUPT)
            libusb_fill_interrupt_transfer(t, h_, endpoint, buf, len, done, &completed, ms);
        else
            libusb_fill_bulk_transfer(t, h_, endpoint, buf, len, done, &completed, ms);
        {
            std::lock_guard lk(m_);
            if (closing_ || libusb_submit_transfer(t) != 0) {
                libusb_free_transfer(t);
                return {};
            }
            active_ = t;
        }
        while (!completed) {
            const int rc = wait_(context(), &completed);
            // A signal that came while waiting ends the wait, not the transfer:
            // wait again, as libusb's own synchronous calls do.
            if (rc == 0 || rc == LIBUSB_ERROR_INTERRUPTED || completed) continue;
            // The event loop itself failed: take the transfer back before it is freed.
            libusb_cancel_transfer(t);
            while (!completed) libusb_handle_events_completed(context(), &completed);
        }
        {
            std::lock_guard lk(m_);
            active_ = nullptr;
        }
        const libusb_transfer_status status = t->status;
        const int moved = t->actual_length;
        libusb_free_transfer(t);
        // A stalled endpoint stays halted until the host clears it; left so, every
        // later transfer on it would fail too and the link would never recover.
        if (status == LIBUSB_TRANSFER_STALL) libusb_clear_halt(h_, endpoint);
        return {status == LIBUSB_TRANSFER_COMPLETED, moved > 0 ? static_cast<std::size_t>(moved) : 0};
    }

    void abort(std::uint8_t endpoint) override {
        std::lock_guard lk(m_);
        if (endpoint == 0xFF) closing_ = true;
        if (active_ && (endpoint == 0xFF || active_->endpoint == endpoint)) libusb_cancel_transfer(active_);
    }

private:
    static void LIBUSB_CALL done(libusb_transfer *t) { *static_cast<int *>(t->user_data) = 1; }

    libusb_device_handle *h_;
    LibusbBackend::EventWait wait_;
    std::map<std::uint8_t, int> kinds_;
    std::mutex m_;                       // guards active_ against abort() from other threads
    libusb_transfer *active_ = nullptr;  // the transfer in flight, if any
    bool closing_ = false;               // aborted as a whole: no transfer starts again
};

} // namespace

LibusbBackend::LibusbBackend(EventWait wait) : wait_(wait ? wait : libusb_handle_events_completed) {}

std::vector<libusb_device *> LibusbBackend::boards(libusb_device **list, ssize_t n) {
    std::vector<libusb_device *> found;
    const BoardIds ids = boardIds();
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(list[i], &d) == 0 && ids.matches(d.idVendor, d.idProduct))
            found.push_back(list[i]);
    }
    return found;
}

int LibusbBackend::countDevices() {
    if (!context()) return 0;
    libusb_device **list = nullptr;
    const ssize_t n = libusb_get_device_list(context(), &list);
    if (n < 0) return 0;
    const auto count = boards(list, n).size();
    libusb_free_device_list(list, 1);
    return static_cast<int>(count);
}

std::unique_ptr<UsbBackendDevice> LibusbBackend::open(int index) {
    if (!context()) return nullptr;
    libusb_device **list = nullptr;
    const ssize_t n = libusb_get_device_list(context(), &list);
    if (n < 0) return nullptr;
    const auto found = boards(list, n);
    libusb_device_handle *h = nullptr;
    if (index >= 0 && static_cast<std::size_t>(index) < found.size()) {
        const int rc = libusb_open(found[static_cast<std::size_t>(index)], &h);
        if (rc != 0) {
            reportOpenFailure("cannot open the board", rc);
            h = nullptr;
        }
    }
    libusb_free_device_list(list, 1);
    if (!h) return nullptr;
    libusb_set_auto_detach_kernel_driver(h, 1);
    if (const int rc = libusb_claim_interface(h, 0); rc != 0) {
        reportOpenFailure("cannot claim the board's interface 0", rc);
        libusb_close(h);
        return nullptr;
    }
    return std::make_unique<LibusbDevice>(h, wait_);
}

} // namespace qvusb
