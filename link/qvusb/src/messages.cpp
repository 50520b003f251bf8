/*
 * Turns a result code and its detail into English text, and copies text into a caller's buffer of
 * limited size. QvUsbGetErrorMessage chains the two: errorText builds the string from the calling
 * thread's last result, then copyCut fits it to the buffer. Neither keeps state between calls.
 */
#include "messages.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

namespace qvusb {

namespace {

// The arguments reach snprintf as C varargs, so each must match its conversion in type; output
// beyond 255 characters is cut.
template <typename... A>
std::string format(const char *fmt, A... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

} // namespace

std::string errorText(std::uint32_t code, std::uint32_t detail) {
    switch (code) {
    case 0: return "No error occurred";
    case 1: return "USB device not found";
    case 2: return "Couldn't create USB polling thread";
    case 3: return "Attempted to send while already sending";
    case 4: return "Required USB endpoint not found";
    case 5: {
        static const char *const what[] = {"while sending message", "retrieving return value data",
                                           "retrieving event data", "retrieving comms error data"};
        return std::string("Unexpected USB timeout ") + (detail < 4 ? what[detail] : "");
    }
    case 6: return format("I2C communication error (0x%02X)", detail & 0xFFu);
    case 7: return format("Received an unknown message type (0x%02X)", detail & 0xFFu);
    case 8:
        // Bits 4 to 15 of detail print as a decimal number and the low four bits pick a suffix, a
        // space for 0: 0x0061 gives 5RT03006a.
        return format("EzUSB device firmware version 5RT03%03d%c (0x%04X) is too old. "
                      "This version of QvUsbComms.dll needs >=%s (0x%04x)",
                      static_cast<int>((detail >> 4) & 0xFFFu), " abcdefghijklmno"[detail & 15u],
                      detail & 0xFFFFu, "5RT03006", 0x0060u);
    case 9:
        return "Timeout while waiting for function return value.\n\n"
               "Ensure the target board is plugged in to the PC USB port and running\n"
               "before starting this application.\n\n"
               "Close the application, disconnect the USB lead, wait at least 3s\n"
               "reconnect then try again.";
    case 10: return "Couldn't create a lock object to control DLL access";
    case 11: return "Another application is already using the QvUsbComms DLL";
    case 12: return format("Tried to send %d bytes but maximum allowed is %d", static_cast<int>(detail), 254);
    case 13: return "Invalid argument";
    case 14: return "The previous USB session is still closing; try again in a moment";
    default: return "Unknown error";
    }
}

void copyCut(const std::string &text, std::int32_t size, char *buffer) {
    // Must precede the cast below, where a negative size would become a huge count and 0 would
    // wrap when 1 is subtracted.
    if (!buffer || size <= 0) return;
    // One byte is kept for the zero: size 5 with "Unknown error" copies 4 bytes, "Unkn".
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

} // namespace qvusb
