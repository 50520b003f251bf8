// The USB link's timing for tests that run it on a simulated board. Include
// only where the link's in-process knobs are reachable (qvusb_testing, which
// every program linking boardsim gets).
#pragma once

#include <chrono>

#include "kxtest/hang_guard.h"
#include "qvusb/backend.h"

namespace kxtest {

using namespace std::chrono_literals;

// Polling shrunk to milliseconds, so a call costs what the board takes; but a
// send whose whole wait (101 x 1 s) no load can use up: a reply or a posted
// error always ends it first, however long the machine takes to move the
// frames, and a send that wrongly waits it out takes 101 s, far past
// kHangGuard. The endpoint time-out is short: the simulated board answers a
// transfer at once from memory whenever it has something to give, so only a
// board made silent waits it out. An open waits for a polling thread that a
// busy machine kept past shutdown's wait up to the hang guard.
inline qvusb::Timing linkTiming() {
    qvusb::Timing t;
    t.sendStep = 1s;
    t.pollInterval = 2ms;
    t.busyPollInterval = 1ms;
    t.endpointTimeout = 20ms;
    t.closingWait = kHangGuard;
    return t;
}

// For a send that must run out of its wait (a reply held back until the send
// gave up, a silent board): 101 x 2 ms.
inline qvusb::Timing shortSendLinkTiming() {
    qvusb::Timing t = linkTiming();
    t.sendStep = 2ms;
    return t;
}

} // namespace kxtest
