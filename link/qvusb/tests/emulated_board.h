// The simulated board's firmware behind a USB device that libusb finds, opens
// and talks to: a umockdev testbed holds the device in a fake sysfs and
// /dev/bus/usb, and an ioctl handler answers libusb's usbdevfs requests,
// passing each bulk or interrupt URB to the board's firmware model and each
// descriptor request to its descriptors. The libusb backend then runs exactly
// as with a real board, down to the ioctls.
//
// Needs the process to run with libumockdev-preload in LD_PRELOAD
// (umockdev-wrapper); available() tells why it cannot run otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "boardsim/sim_board.h"

namespace qvtest {

class EmulatedBoard {
public:
    // Whether a device can be emulated in this process; if not, why.
    static bool available(std::string *why);

    explicit EmulatedBoard(std::shared_ptr<boardsim::SimBoard> board);
    ~EmulatedBoard();
    EmulatedBoard(const EmulatedBoard &) = delete;
    EmulatedBoard &operator=(const EmulatedBoard &) = delete;

    // Puts the device in (again) with the board's current identity and
    // descriptors; a board that is not present is left out.
    void plug();
    // Pulls the device: it leaves sysfs and /dev, and every URB in flight or
    // submitted later fails as the kernel fails them for a gone device.
    void unplug();

    // Endpoint faults, by endpoint address with its direction bit (0x81, 0x04, 0x88).
    // A stall halts the endpoint until the host clears the halt.
    void stall(std::uint8_t endpoint);
    // The next URB on the endpoint ends with an I/O (protocol) error.
    void ioError(std::uint8_t endpoint);
    // While held, URBs on the data endpoints stay queued, not served (control
    // requests still are): a transfer the host submitted is then surely in
    // flight.
    void holdTransfers(bool held);
    // While held, a URB on the endpoint that the firmware has served (its
    // data moved) waits before it completes: a discard that comes then meets
    // a transfer that already reached the board. discards() counts the
    // discards of a URB while it was served.
    void holdServed(std::uint8_t endpoint, bool held);
    int discards() const;
    // Another program has claimed interface 0: claims are refused as busy.
    void claimedElsewhere(bool claimed);
    // A kernel driver bound to interface 0 (empty: none); detaches() counts
    // how often the host took it off.
    void setKernelDriver(const std::string &name);
    int detaches() const;
    // Halts the host cleared.
    int clearedHalts() const;
    // URBs the host submitted on an endpoint.
    int urbs(std::uint8_t endpoint) const;

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

} // namespace qvtest
