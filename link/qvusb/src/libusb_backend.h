// Real boards through libusb-1.0: found by vendor and product identifiers, the
// kernel driver detached automatically, interface 0 claimed.
#pragma once

#include <sys/types.h>

#include <vector>

#include "qvusb/backend.h"

struct libusb_context;
struct libusb_device;

namespace qvusb {

class LibusbBackend final : public UsbBackend {
public:
    // Handles libusb's events until *completed is set or something happened;
    // 0 or a libusb error, as libusb_handle_events_completed (the default),
    // which tests replace to report what the system can (a signal).
    using EventWait = int (*)(libusb_context *context, int *completed);
    explicit LibusbBackend(EventWait wait = nullptr);

    int countDevices() override;
    // An access or busy error (no udev rule, another program has the board) is
    // told on stderr with libusb's reason; the caller then sees no board.
    std::unique_ptr<UsbBackendDevice> open(int index) override;

private:
    static std::vector<libusb_device *> boards(libusb_device **list, ssize_t n);
    EventWait wait_;
};

} // namespace qvusb
