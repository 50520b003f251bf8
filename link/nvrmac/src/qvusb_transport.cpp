/*
 * Binds the function pointers of Transport to the QvUsb library, so that the link and the
 * scheduler's interrupt listener reach the USB driver through one shared constant table and never
 * call it by name.
 */
#include "QvUsbComms.h"
#include "transport.h"

namespace nvrmac {

const Transport &qvUsbTransport() {
    static const Transport transport{
        [](rpc_mac_callback_t callback) -> int32_t { return QvUsbInitialise(callback); },
        [](const uint8_t *request, uint16_t length, uint8_t *reply, uint16_t *replyLength) -> int32_t {
            return QvUsbSend(request, length, reply, replyLength);
        },
        []() -> int32_t { return QvUsbShutdown(); },
        [](void (*handler)()) -> int32_t { return QvUsbRegisterIntHandler(handler); },
        [](int32_t size, char *buffer) { QvUsbGetErrorMessage(size, buffer); },
    };
    return transport;
}

}  // namespace nvrmac
