// Parallel ports that the ppdev backend finds, claims and talks to without a
// port in the machine: a umockdev testbed holds /dev/parport0, /dev/parport1,
// ... and their /proc/sys/dev/parport entries (base address, the driver that
// holds the port), one for each port of a simulated bus, and an ioctl handler
// answers ppdev's requests on the simulated bus's registers. Whatever is wired
// to the simulated bus (the simulated chip) sees exactly the bytes ppdev would
// put on the wire.
//
// Needs the process to run with libumockdev-preload in LD_PRELOAD
// (umockdev-wrapper); available() tells why it cannot run otherwise.
#pragma once

#include <string>

#include "kx/parport.h"

namespace kxtest {

class EmulatedPorts {
public:
    // Whether ports can be emulated in this process; if not, why.
    static bool available(std::string *why);

    // /dev/parportN for the N+1-th port of `bus`, which must outlive this.
    explicit EmulatedPorts(kx::parport::SimulatedBus &bus);
    ~EmulatedPorts();
    EmulatedPorts(const EmulatedPorts &) = delete;
    EmulatedPorts &operator=(const EmulatedPorts &) = delete;

    // Port numbers count from 1, as PortBus::portBase does.

    // Another driver holds the port, as /proc shows it (`holder`, e.g. "lp");
    // empty: nobody but ppdev's own clients.
    void heldBy(int number, const std::string &holder);
    // The port goes away: /proc no longer lists it and every request on its
    // node answers ENODEV, on files already open included.
    void vanish(int number);
    // The port is back; files opened before it went stay dead.
    void reappear(int number);
    // After `count` more of `request` (PPWDATA, PPDATADIR, ...) each one
    // fails with `error` (negative `count`: none fails).
    void failAfter(int number, unsigned long request, int count, int error);
    // The requests ppdev was asked for on the port, refused ones included.
    int requests(int number, unsigned long request) const;

    struct Impl;

private:
    // The testbed and its handlers live as long as the process (umockdev may
    // still deliver a closed file's last signal after this is gone); each
    // instance binds them to its bus.
    Impl *d_;
};

} // namespace kxtest
