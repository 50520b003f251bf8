// Placeholder while the transport is being built: every open reports no board.
#include "QvUsbComms.h"
#include "qvusb/backend.h"

#include <cstring>

namespace qvusb {
void setBackend(std::shared_ptr<UsbBackend>) {}
void setTiming(const Timing &) {}
Timing timing() { return {}; }
BoardIds boardIds() { return {}; }
} // namespace qvusb

extern "C" {
void QvUsbGetErrorMessage(int32_t size, char *buffer) {
    if (buffer && size > 0) std::strncpy(buffer, "USB device not found", static_cast<size_t>(size - 1))[size - 1] = 0;
}
QV_USB_ERRCODE QvUsbInitialise(QvUsbMacCallback) { return QV_USB_DEVICE_NOT_FOUND; }
QV_USB_ERRCODE QvUsbRegisterCallback(QvUsbMacCallback) { return QV_USB_NO_ERROR; }
QV_USB_ERRCODE QvUsbRegisterIntHandler(QvUsbIntHandler) { return QV_USB_NO_ERROR; }
QV_USB_ERRCODE QvUsbSend(const unsigned char *, uint16_t, unsigned char *, uint16_t *) { return QV_USB_REPLY_TIMEOUT; }
QV_USB_ERRCODE QvUsbShutdown(void) { return QV_USB_NO_ERROR; }
void QvUsbSetMessageHook(kx_message_hook, void *) {}
}
