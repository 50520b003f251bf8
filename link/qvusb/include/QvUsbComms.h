/* QvUsbComms: the USB transport to the evaluation mother board.
 *
 * Carries remote-call requests to the board and brings replies, link events and
 * user interrupts back. One request at a time; one process at a time (a lock file).
 * Every function may be called from any thread; the MAC callback and the interrupt
 * handler run on the transport's polling thread and must not call QvUsbSend. */
#ifndef QVUSBCOMMS_H
#define QVUSBCOMMS_H

#include <stdint.h>

#include "kx/msghook.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define QVUSB_EXPORT __attribute__((visibility("default")))
#else
#define QVUSB_EXPORT
#endif

/* Result of every transport call; the texts are those of QvUsbGetErrorMessage. */
typedef enum QV_USB_ERRCODE {
    QV_USB_NO_ERROR = 0,              /* "No error occurred" */
    QV_USB_DEVICE_NOT_FOUND = 1,      /* "USB device not found" */
    QV_USB_THREAD_NOT_CREATED = 2,    /* "Couldn't create USB polling thread" */
    QV_USB_ALREADY_SENDING = 3,       /* "Attempted to send while already sending" */
    QV_USB_ENDPOINT_NOT_FOUND = 4,    /* "Required USB endpoint not found" */
    QV_USB_TRANSFER_TIMEOUT = 5,      /* "Unexpected USB timeout %s", detail 0..3 */
    QV_USB_COMMS_ERROR = 6,           /* "I2C communication error (0x%02X)", detail = board's byte */
    QV_USB_UNKNOWN_MESSAGE = 7,       /* "Received an unknown message type (0x%02X)" */
    QV_USB_FIRMWARE_TOO_OLD = 8,      /* detail = the board's release number */
    QV_USB_REPLY_TIMEOUT = 9,         /* "Timeout while waiting for function return value." ... */
    QV_USB_NO_LOCK_OBJECT = 10,       /* "Couldn't create a lock object to control DLL access" */
    QV_USB_IN_USE = 11,               /* "Another application is already using the QvUsbComms DLL" */
    QV_USB_TOO_LONG = 12,             /* "Tried to send %d bytes but maximum allowed is %d" */
    QV_USB_INVALID_ARGUMENT = 13,     /* "Invalid argument": a null pointer or an empty request */
    QV_USB_PREVIOUS_SESSION_CLOSING = 14 /* the link closed last still holds the device; try again */
} QV_USB_ERRCODE;

/* Details of QV_USB_TRANSFER_TIMEOUT: which transfer failed. */
enum {
    QV_USB_DETAIL_SENDING = 0,
    QV_USB_DETAIL_RETURN_VALUE = 1,
    QV_USB_DETAIL_EVENT = 2,
    QV_USB_DETAIL_COMMS_ERROR = 3
};

/* Longest remote-call request the transport carries. */
#define QV_USB_MAX_REQUEST 254

/* A link event as the board reported it. data points into the transport's event
 * buffer and is valid only during the callback; length never exceeds the bytes
 * that actually arrived. */
typedef struct MAC_CALLBACK_T {
    uint32_t type;          /* 1 tx failed, 2 tx succeeded, 3 packet received, 4 sync change */
    uint8_t address;
    int8_t rssi;            /* dBm */
    uint8_t length;
    unsigned char *data;
} MAC_CALLBACK_T;

typedef void (*QvUsbMacCallback)(MAC_CALLBACK_T *event);
typedef void (*QvUsbIntHandler)(void);

/* Writes the text of the calling thread's last result into buffer, at most size
 * bytes including the terminating zero. Nothing is written when size <= 0. */
QVUSB_EXPORT void QvUsbGetErrorMessage(int32_t size, char *buffer);

/* Opens the board: takes the single-user lock, opens the device, starts the
 * polling thread. callback may be null. A second call while open shuts the first
 * transport down first. When the polling thread of the link closed last is still
 * letting go of the device (QvUsbShutdown gave up waiting for it), the open waits
 * up to 5 s for it, then answers QV_USB_PREVIOUS_SESSION_CLOSING. */
QVUSB_EXPORT QV_USB_ERRCODE QvUsbInitialise(QvUsbMacCallback callback);

/* Replaces the MAC callback (null: events are dropped). Always 0. */
QVUSB_EXPORT QV_USB_ERRCODE QvUsbRegisterCallback(QvUsbMacCallback callback);

/* Replaces the user-interrupt handler (null: interrupts are dropped). Always 0. */
QVUSB_EXPORT QV_USB_ERRCODE QvUsbRegisterIntHandler(QvUsbIntHandler handler);

/* Sends one request (1 to 254 bytes) and waits for its reply. *replyLength is the
 * capacity of reply on entry and the bytes copied on return; reply may be null
 * when the capacity is 0, replyLength may be null for no reply. */
QVUSB_EXPORT QV_USB_ERRCODE QvUsbSend(const unsigned char *request, uint16_t length,
                                      unsigned char *reply, uint16_t *replyLength);

/* Stops the polling thread, closes the device, releases the lock. Always 0. */
QVUSB_EXPORT QV_USB_ERRCODE QvUsbShutdown(void);

/* Routes the transport's question ("USB comms DLL in use", Retry/Cancel) to the
 * program's message box service. With no hook the answer is Cancel. */
QVUSB_EXPORT void QvUsbSetMessageHook(kx_message_hook hook, void *user);

#ifdef __cplusplus
}
#endif
#endif
