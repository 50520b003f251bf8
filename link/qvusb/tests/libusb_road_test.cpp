// What only the libusb road has: a kernel driver to take off, an interface
// another program holds, endpoints that stall or fail below the firmware, and
// a device that leaves the bus. The transport's other cases run on this road
// from transport_test.cpp.
#include <libusb.h>

#include <atomic>
#include <future>

#include "transport_fixture.h"

using namespace qvtest;

namespace {

constexpr std::uint8_t kStatusEp = 0x81, kOutEp = 0x04, kInEp = 0x88;

// A signal caught while a transfer waits for libusb's events ends the wait
// with LIBUSB_ERROR_INTERRUPTED, as poll() does. Here every other wait is so
// ended, and the emulated device serves nothing until the wait after it: the
// interrupted transfer is surely still in flight.
EmulatedBoard *signalled = nullptr;
std::atomic<int> interruptions{0};
int interruptedEveryOtherWait(libusb_context *context, int *completed) {
    static std::atomic<unsigned> waits{0};
    if (waits++ % 2 == 0) {
        ++interruptions;
        return LIBUSB_ERROR_INTERRUPTED;
    }
    signalled->holdTransfers(false);
    const int rc = libusb_handle_events_completed(context, completed);
    signalled->holdTransfers(true);
    return rc;
}

} // namespace

using LibusbRoad = SimTransport;

TEST_F(LibusbRoad, KernelDriverIsTakenOffAndTheInterfaceClaimed) {
    emulated->setKernelDriver("usbtest");
    open();
    EXPECT_EQ(emulated->detaches(), 1);
    board->setChipRegister(7, 0x0A0B0C07);
    std::vector<std::uint8_t> reply;
    ASSERT_EQ(call({0x10, 7}, &reply, 4), QV_USB_NO_ERROR) << lastText();
    EXPECT_EQ(reply, (std::vector<std::uint8_t>{0x0A, 0x0B, 0x0C, 0x07}));
}

TEST_F(LibusbRoad, RemoteCallsReachTheFirmwareThroughUsb) {
    board->setVersion(0x00060102);
    open();
    std::vector<std::uint8_t> reply;
    ASSERT_EQ(call({0x01}, &reply, 4), QV_USB_NO_ERROR) << lastText();
    EXPECT_EQ(reply, (std::vector<std::uint8_t>{0x00, 0x06, 0x01, 0x02}));
    // Register write and readback.
    ASSERT_EQ(call({0x11, 0x12, 0x34, 0x56, 0x7B}), QV_USB_NO_ERROR);
    EXPECT_EQ(board->chipRegister(0xB), 0x1234567Bu);
    ASSERT_EQ(call({0x10, 0x0B}, &reply, 4), QV_USB_NO_ERROR);
    EXPECT_EQ(reply, (std::vector<std::uint8_t>{0x12, 0x34, 0x56, 0x7B}));
    // EEPROM word round trip.
    ASSERT_EQ(call({0x1B, 0x00, 0x24, 0xDE, 0xAD, 0xBE, 0xEF}), QV_USB_NO_ERROR);
    EXPECT_EQ(board->eepromWord(0x24), 0xDEADBEEFu);
    ASSERT_EQ(call({0x1A, 0x00, 0x24}, &reply, 4), QV_USB_NO_ERROR);
    EXPECT_EQ(reply, (std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_GT(emulated->urbs(kOutEp), 0);
    EXPECT_GT(emulated->urbs(kInEp), 0);
}

TEST_F(LibusbRoad, InterfaceHeldByAnotherProgramIsNoBoardAndStderrSaysWhy) {
    emulated->claimedElsewhere(true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(QvUsbInitialise(nullptr), QV_USB_DEVICE_NOT_FOUND);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lastText(), "USB device not found");
    EXPECT_NE(err.find("cannot claim the board's interface 0: Resource busy"), std::string::npos) << err;
    EXPECT_TRUE(eventually([&] { return board->openDevices() == 0; })) << "the refused device stayed open";
    emulated->claimedElsewhere(false);
    open();
}

// A status read that fails posts nothing; a stalled status endpoint must not
// stay halted, or every later call would time out.
TEST_F(LibusbRoad, StatusEndpointFaultsPostNothingAndTheLinkGoesOn) {
    for (const bool stall : {true, false}) {
        SCOPED_TRACE(stall ? "stall" : "I/O error");
        open();
        if (stall)
            emulated->stall(kStatusEp);
        else
            emulated->ioError(kStatusEp);
        std::vector<std::uint8_t> reply;
        EXPECT_EQ(call({0x01}, &reply, 4), QV_USB_NO_ERROR) << lastText();
        QvUsbShutdown();
    }
    EXPECT_GE(emulated->clearedHalts(), 1);
}

// A request whose write shutdown cancels just as it reached the board: the
// transfer comes back cancelled, yet the board has the request and owes its
// reply. The next session holds its first request back until that reply came
// and was dropped, as after any cut-off request: taken as that request's
// answer, it would be another call's reply. The transport's waits run on a
// clock moved by hand, so that the held request can go out only once the
// owed reply came.
TEST_F(LibusbRoad, AWriteCancelledAsItReachedTheBoardStillOwesItsReply) {
    qvusb::ManualClock clock;
    qvusb::setClock(&clock);
    std::future<QV_USB_ERRCODE> cut, next;
    std::future<void> shutdown;
    std::vector<std::uint8_t> reply;
    struct Restore {
        EmulatedBoard *emulated;
        ~Restore() {
            emulated->holdServed(kOutEp, false);
            QvUsbShutdown();
            qvusb::setClock(nullptr);
        }
    } restore{emulated.get()};
    board->setVersion(0x00060000);
    board->setChipRegister(3, 0x33333333);
    board->holdReplies(true);
    emulated->holdServed(kOutEp, true);
    open();
    cut = std::async(std::launch::async, [&] { return call({0x01}); });
    ASSERT_TRUE(board->waitForCalls(1, kHangGuard));
    shutdown = std::async(std::launch::async, [] { QvUsbShutdown(); });
    ASSERT_TRUE(eventually([&] { return emulated->discards() > 0; }));
    emulated->holdServed(kOutEp, false);
    ASSERT_EQ(shutdown.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(cut.get(), QV_USB_REPLY_TIMEOUT);
    board->clearCalls();

    std::uint64_t waits = clock.waitsBegun();
    open();
    ASSERT_TRUE(eventually([&] { return clock.waitsBegun() > waits; }));  // the polling thread idles
    waits = clock.waitsBegun();
    next = std::async(std::launch::async, [&] { return call({0x10, 3}, &reply, 4); });
    // The sender waits, and the polling thread, handed the request, waits too.
    ASSERT_TRUE(eventually([&] { return clock.waitsBegun() >= waits + 2; }));
    EXPECT_TRUE(board->calls().empty()) << "written while the cut-off request's reply was owed";
    board->releaseReplies();
    clock.advance(qvusb::timing().busyPollInterval);
    ASSERT_EQ(next.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(next.get(), QV_USB_NO_ERROR) << lastText();
    EXPECT_EQ(reply, (std::vector<std::uint8_t>{0x33, 0x33, 0x33, 0x33}));
}

// A signal is no transfer failure: the frames go and come as without one, and
// nothing is posted.
TEST_F(LibusbRoad, SignalWhileATransferWaitsIsNoFailure) {
    isolated([&] {
        qvusb::setBackend(std::make_shared<qvusb::LibusbBackend>(&interruptedEveryOtherWait));
        signalled = emulated.get();
        board->setVersion(0x00060102);
        emulated->holdTransfers(true);
        open();
        std::vector<std::uint8_t> reply;
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(call({0x01}, &reply, 4), QV_USB_NO_ERROR) << lastText();
            EXPECT_EQ(reply, (std::vector<std::uint8_t>{0x00, 0x06, 0x01, 0x02}));
        }
        EXPECT_GT(interruptions.load(), 0);
    });
}

struct EndpointFault {
    const char *name;
    std::uint8_t endpoint;
    bool stall;   // else an I/O error
    const char *text;
};

void PrintTo(const EndpointFault &c, std::ostream *os) { *os << c.name; }

class EndpointFaults : public SimTransport, public ::testing::WithParamInterface<EndpointFault> {};

TEST_P(EndpointFaults, FailedTransferIsPostedWithItsText) {
    const EndpointFault &c = GetParam();
    isolated([&] {
        open();
        if (c.stall)
            emulated->stall(c.endpoint);
        else
            emulated->ioError(c.endpoint);
        EXPECT_EQ(call({0x01}), QV_USB_TRANSFER_TIMEOUT);
        EXPECT_EQ(lastText(), c.text);
    });
}

INSTANTIATE_TEST_SUITE_P(
    LibusbRoad, EndpointFaults,
    ::testing::Values(
        EndpointFault{"OutStall", kOutEp, true, "Unexpected USB timeout while sending message"},
        EndpointFault{"OutIoError", kOutEp, false, "Unexpected USB timeout while sending message"},
        EndpointFault{"InStall", kInEp, true, "Unexpected USB timeout retrieving return value data"},
        EndpointFault{"InIoError", kInEp, false, "Unexpected USB timeout retrieving return value data"}),
    [](const auto &param) { return std::string(param.param.name); });

// The board pulled while a call waits for its reply: the status reads fail
// (which posts nothing), so the call ends with the reply time-out, whose text
// tells the user to plug the board in; nothing hangs or crashes, and the board
// plugged in again opens.
TEST_F(LibusbRoad, BoardPulledMidCallEndsTheCallWithTheTimeoutAndComesBackWhenPluggedIn) {
    qvusb::setTiming(shortSendTiming());
    board->holdReplies(true);
    open();
    auto waiting = std::async(std::launch::async, [&] {
        const QV_USB_ERRCODE rc = call({0x01});
        return std::make_pair(rc, lastText());
    });
    ASSERT_TRUE(board->waitForCalls(1, kHangGuard));
    emulated->unplug();
    const auto [result, text] = waiting.get();
    EXPECT_EQ(result, QV_USB_REPLY_TIMEOUT);
    EXPECT_EQ(text.rfind("Timeout while waiting for function return value.", 0), 0u) << text;
    QvUsbShutdown();
    EXPECT_TRUE(eventually([&] { return board->openDevices() == 0; }));

    EXPECT_EQ(QvUsbInitialise(nullptr), QV_USB_DEVICE_NOT_FOUND);
    board->forgetReports();
    board->holdReplies(false);
    open();
    EXPECT_EQ(call({0x01}), QV_USB_NO_ERROR) << lastText();
}
