/* A client of the installed QvUsbComms: opens the board, asks the firmware for its
 * software version (remote call 0x01, a 32-bit reply) and closes it. Built by
 * scripts/check-install.sh against the installed header and library alone. */
#include <QvUsbComms.h>
#include <stdio.h>

int main(void) {
    char text[128];
    QV_USB_ERRCODE rc = QvUsbInitialise(NULL);
    if (rc != QV_USB_NO_ERROR) {
        QvUsbGetErrorMessage((int32_t)sizeof text, text);
        fprintf(stderr, "QvUsbInitialise: %d %s\n", (int)rc, text);
        return 1;
    }
    const unsigned char request[1] = {0x01};
    unsigned char reply[4] = {0};
    uint16_t length = sizeof reply;
    rc = QvUsbSend(request, sizeof request, reply, &length);
    QvUsbShutdown();
    if (rc != QV_USB_NO_ERROR || length != 4) {
        QvUsbGetErrorMessage((int32_t)sizeof text, text);
        fprintf(stderr, "QvUsbSend: %d (%u bytes) %s\n", (int)rc, (unsigned)length, text);
        return 1;
    }
    printf("qvusbcomms: firmware version %02X%02X%02X%02X\n", reply[0], reply[1], reply[2], reply[3]);
    return 0;
}
