#include <atomic>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <new>

#include "transport_fixture.h"

using namespace qvtest;
using boardsim::SimBoard;

namespace {

std::vector<std::uint8_t> sequence(std::size_t n, std::uint8_t first = 0) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(first + i);
    return v;
}

// config_set carrying n data bytes: a request of n + 3 bytes.
std::vector<std::uint8_t> configSet(std::size_t n) {
    std::vector<std::uint8_t> r{0x22, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    auto data = sequence(n, 0x40);
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

// Splits a transfer of n bytes as the endpoint packet size demands.
std::vector<std::size_t> pieces(std::size_t n, std::size_t mps) {
    std::vector<std::size_t> p;
    for (; n > mps; n -= mps) p.push_back(mps);
    p.push_back(n);
    return p;
}

} // namespace

// ---- frames and packets ----------------------------------------------------

class PacketSize : public SimTransport, public ::testing::WithParamInterface<std::uint16_t> {};

TEST_P(PacketSize, LongestRequestAndLongReplyTravelInPiecesOfThePacketSize) {
    const std::uint16_t mps = GetParam();
    board->setMaxPacketSize(mps);
    open();

    // 254 bytes is the longest request: a frame of 255 bytes.
    std::vector<std::uint8_t> reply;
    ASSERT_EQ(call(configSet(251), &reply, 1), QV_USB_NO_ERROR) << lastText();
    EXPECT_EQ(board->outPieces(), pieces(255, mps));
    EXPECT_EQ(board->lastConfig(), sequence(251, 0x40));

    // A reply of 200 payload bytes comes back as a frame of 202 bytes.
    board->clearPieces();
    board->setReply(0x01, sequence(200, 7));
    ASSERT_EQ(call({0x01}, &reply, 256), QV_USB_NO_ERROR) << lastText();
    EXPECT_EQ(reply, sequence(200, 7));
    EXPECT_EQ(board->inPieces(), pieces(202, mps));
}

INSTANTIATE_TEST_SUITE_P(Transport, PacketSize, ::testing::Values(8, 64, 512));

TEST_F(SimTransport, RequestReachesTheBoardUnchangedAndTheReplyComesBack) {
    open();
    ASSERT_EQ(call({0x11, 0x12, 0x34, 0x56, 0x73}), QV_USB_NO_ERROR);
    EXPECT_EQ(board->chipRegister(3), 0x12345673u);
    std::vector<std::uint8_t> reply;
    ASSERT_EQ(call({0x10, 0x03}, &reply, 4), QV_USB_NO_ERROR);
    EXPECT_EQ(reply, (std::vector<std::uint8_t>{0x12, 0x34, 0x56, 0x73}));
    ASSERT_EQ(board->calls().size(), 2u);
    EXPECT_EQ(board->calls()[0].args, (std::vector<std::uint8_t>{0x12, 0x34, 0x56, 0x73}));
}

TEST_F(SimTransport, TooLongRequestIsRefusedBeforeAnythingIsSent) {
    open();
    std::vector<std::uint8_t> req = configSet(252);
    std::uint16_t len = 4;
    std::uint8_t reply[4];
    EXPECT_EQ(QvUsbSend(req.data(), 255, reply, &len), QV_USB_TOO_LONG);
    EXPECT_EQ(len, 254);
    EXPECT_EQ(lastText(), "Tried to send 255 bytes but maximum allowed is 254");
    EXPECT_TRUE(board->calls().empty());
}

TEST_F(SimTransport, ReplyIsCutToTheCapacityAndTheLengthTellsWhatWasCopied) {
    board->setVersion(0xA1A2A3A4);
    open();
    struct Case {
        std::uint16_t capacity;
        std::uint16_t lengthAfter;
        std::vector<std::uint8_t> copied;
    };
    for (const Case &c : {Case{1, 1, {0xA1}}, Case{4, 4, {0xA1, 0xA2, 0xA3, 0xA4}},
                          Case{8, 4, {0xA1, 0xA2, 0xA3, 0xA4}}, Case{0, 0, {}}}) {
        std::vector<std::uint8_t> buf(8, 0xEE);
        std::uint16_t len = c.capacity;
        const std::uint8_t req = 0x01;
        ASSERT_EQ(QvUsbSend(&req, 1, c.capacity ? buf.data() : nullptr, &len), QV_USB_NO_ERROR);
        EXPECT_EQ(len, c.lengthAfter) << "capacity " << c.capacity;
        EXPECT_TRUE(std::equal(c.copied.begin(), c.copied.end(), buf.begin()));
        EXPECT_EQ(buf[c.copied.size()], 0xEE) << "written past the copied bytes, capacity " << c.capacity;
    }
}

TEST_F(SimTransport, ShortAndEmptyRepliesReportTheirOwnLength) {
    open();
    std::vector<std::uint8_t> reply;
    board->shortenNextReply(1);
    ASSERT_EQ(call({0x10, 0x00}, &reply, 4), QV_USB_NO_ERROR);
    EXPECT_EQ(reply.size(), 1u);
    // A reply frame whose length byte is 0 has no payload.
    board->setReply(0x01, {});
    ASSERT_EQ(call({0x01}, &reply, 4), QV_USB_NO_ERROR);
    EXPECT_TRUE(reply.empty());
}

TEST_F(SimTransport, NullPointersAndEmptyRequestsAreRefused) {
    open();
    const std::uint8_t req = 0x01;
    std::uint8_t out[4];
    std::uint16_t four = 4;
    EXPECT_EQ(QvUsbSend(nullptr, 1, out, &four), QV_USB_INVALID_ARGUMENT);
    EXPECT_EQ(QvUsbSend(&req, 0, out, &four), QV_USB_INVALID_ARGUMENT);
    EXPECT_EQ(QvUsbSend(&req, 1, nullptr, &four), QV_USB_INVALID_ARGUMENT);
    EXPECT_EQ(lastText(), "Invalid argument");
    EXPECT_TRUE(board->calls().empty());
    // No length pointer: no reply is wanted, the call is still made.
    EXPECT_EQ(QvUsbSend(&req, 1, nullptr, nullptr), QV_USB_NO_ERROR);
    EXPECT_EQ(board->calls().size(), 1u);
}

// ---- one send at a time ------------------------------------------------------

TEST_F(SimTransport, SecondSendWhileTheFirstWaitsGetsResultThreeAndLeavesTheFirstAlone) {
    board->setVersion(0x01020304);
    board->holdReplies(true);
    open();
    auto first = std::async(std::launch::async, [&] {
        std::vector<std::uint8_t> reply;
        auto rc = call({0x01}, &reply, 4);
        return std::make_pair(rc, reply);
    });
    ASSERT_TRUE(board->waitForCalls(1, kHangGuard));
    EXPECT_EQ(call({0x13}), QV_USB_ALREADY_SENDING);
    EXPECT_EQ(lastText(), "Attempted to send while already sending");
    board->releaseReplies();
    auto [rc, reply] = first.get();
    EXPECT_EQ(rc, QV_USB_NO_ERROR);
    EXPECT_EQ(reply, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(board->calls().size(), 1u) << "the refused request reached the board";
}

TEST_F(SimTransport, ConcurrentSendersEachGetTheirOwnReplyOrResultThree) {
    open();
    for (unsigned i = 0; i < 16; ++i) board->setChipRegister(i, 0xC0DE0000u | i);
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (unsigned i = 0; i < 25; ++i) {
                const std::uint8_t reg = static_cast<std::uint8_t>((t * 4 + i) & 15);
                std::vector<std::uint8_t> reply;
                const auto rc = call({0x10, reg}, &reply, 4);
                if (rc == QV_USB_ALREADY_SENDING) continue;
                ASSERT_EQ(rc, QV_USB_NO_ERROR);
                ASSERT_EQ(reply, (std::vector<std::uint8_t>{0xC0, 0xDE, 0x00, reg})) << "a reply went astray";
                ++good;
            }
        });
    for (auto &th : threads) th.join();
    EXPECT_GT(good.load(), 0);
}

// ---- time-outs ----------------------------------------------------------------

// Made silent once the link is open (opening reads the board's status until
// it has nothing to say). Each status read then waits out its time-out (on the
// libusb road the hang guard's, so the first one outlasts the send): the send
// ends by its own wait.
TEST_F(SimTransport, SilentBoardEndsTheSendAfterTheFullWaitWithTheTimeoutText) {
    qvusb::setTiming(shortSendTiming());
    open();
    board->setStatusSilent(true);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(call({0x01}), QV_USB_REPLY_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, shortSendTiming().sendStep * 101);
    EXPECT_EQ(lastText(),
              "Timeout while waiting for function return value.\n\n"
              "Ensure the target board is plugged in to the PC USB port and running\n"
              "before starting this application.\n\n"
              "Close the application, disconnect the USB lead, wait at least 3s\n"
              "reconnect then try again.");
}

TEST_F(SimTransport, SendWithoutAnOpenTransportFailsAtOnce) {
    for (bool wasOpen : {false, true}) {
        SCOPED_TRACE(wasOpen);
        if (wasOpen) {
            open();
            QvUsbShutdown();
        }
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(call({0x01}), QV_USB_REPLY_TIMEOUT);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, kHangGuard);
        EXPECT_TRUE(board->calls().empty());
    }
}

TEST_F(SimTransport, LateReplyIsDroppedAndNeverTakenAsTheNextCallsReply) {
    board->setChipRegister(3, 0x33333333);
    board->setChipRegister(5, 0x55555555);
    // Held until the send has given up: late by the order of events, not by a
    // delay that a slow sender could outlast.
    qvusb::setTiming(shortSendTiming());
    board->holdReplies(true);
    open();
    EXPECT_EQ(call({0x10, 3}, nullptr, 0), QV_USB_REPLY_TIMEOUT);
    // The late reply arrives while nobody waits, and is fetched and dropped.
    board->releaseReplies();
    ASSERT_TRUE(eventually([&] { return board->pendingReports() == 0; }));
    std::vector<std::uint8_t> reply;
    ASSERT_EQ(call({0x10, 5}, &reply, 4), QV_USB_NO_ERROR);
    EXPECT_EQ(reply, (std::vector<std::uint8_t>{0x55, 0x55, 0x55, 0x55}));
}

// A request cut off by shutdown: the board still owes its reply when the next
// session opens. That reply is never the next session's answer, whichever way
// it comes: before the next session opens, after it opened but before its
// first request, or while that request is held back behind it. Should the
// board never send it (it was reset), the held request goes out when the
// cut-off request's wait is over, though nothing else then wakes the polling
// thread. The transport's waits run on a clock moved by hand, so each order is
// set by the test: the cut-off request's wait (0.2 s of that clock) ends only
// when the test moves the clock past it, the next request's (101 s) never, and
// while a request waits the polling thread steps an hour at a time.
TEST_F(SimTransport, ReplyOwedToACutOffRequestNeverAnswersTheNextSession) {
    enum class Owed { beforeTheOpen, beforeTheRequest, whileTheRequestIsHeld, never };
    struct Case {
        const char *name;
        Owed owed;
    };
    for (const Case &c : {Case{"sent before the next session opens", Owed::beforeTheOpen},
                          Case{"sent before the next request", Owed::beforeTheRequest},
                          Case{"sent while the next request is held back", Owed::whileTheRequestIsHeld},
                          Case{"never sent", Owed::never}}) {
        SCOPED_TRACE(c.name);
        qvusb::ManualClock clock;
        qvusb::setClock(&clock);
        std::future<QV_USB_ERRCODE> next;
        std::vector<std::uint8_t> reply;
        // Shut down before the next call is waited for: a call the transport
        // wrongly holds for good ends only then.
        struct Restore {
            ~Restore() {
                QvUsbShutdown();
                qvusb::setClock(nullptr);
            }
        } restore;
        board->setVersion(0x00060000);
        board->setChipRegister(3, 0x33333333);
        qvusb::setTiming(shortSendTiming());
        EXPECT_EQ(callCutOffByShutdown().result, QV_USB_REPLY_TIMEOUT);
        board->clearCalls();
        switch (c.owed) {
        case Owed::beforeTheOpen: board->releaseReplies(); break;
        case Owed::never:
            board->forgetReports();  // the board was reset
            board->holdReplies(false);
            break;
        default: break;
        }

        qvusb::Timing t = fastTiming();
        t.busyPollInterval = 1h;
        qvusb::setTiming(t);
        std::uint64_t waits = clock.waitsBegun();
        open();
        if (c.owed == Owed::beforeTheOpen) {
            EXPECT_EQ(board->pendingReports(), 0u) << "not dropped at the open";
        }
        ASSERT_TRUE(eventually([&] { return clock.waitsBegun() > waits; })) << "the polling thread never idled";
        if (c.owed == Owed::beforeTheRequest) {
            board->releaseReplies();
            clock.advance(t.pollInterval);  // one idle step
            ASSERT_TRUE(eventually([&] { return board->pendingReports() == 0; }));
        }
        waits = clock.waitsBegun();
        next = std::async(std::launch::async, [&] { return call({0x10, 3}, &reply, 4); });
        if (c.owed == Owed::whileTheRequestIsHeld || c.owed == Owed::never) {
            // The sender waits, and the polling thread, handed the request,
            // holds it back.
            ASSERT_TRUE(eventually([&] { return clock.waitsBegun() >= waits + 2; }));
            EXPECT_TRUE(board->calls().empty()) << "written while the cut-off request's reply was owed";
            if (c.owed == Owed::whileTheRequestIsHeld) board->releaseReplies();
            // Past the cut-off request's wait, far short of the polling step.
            clock.advance(shortSendTiming().sendStep * shortSendTiming().sendSteps);
        }
        ASSERT_EQ(next.wait_for(kHangGuard), std::future_status::ready) << "the request was never written";
        ASSERT_EQ(next.get(), QV_USB_NO_ERROR) << lastText();
        EXPECT_EQ(reply, (std::vector<std::uint8_t>{0x33, 0x33, 0x33, 0x33}));
    }
}

#ifndef QVTEST_LIBUSB_ROAD
// What a cut-off request owes belongs to the board object it went to, not to
// that object's address: a board made later in the same place owes nothing,
// and its first request goes out at once, not after the earlier request's
// wait (101 s).
TEST_F(SimTransport, ABoardMadeWhereAnEarlierOneWasOwesNothing) {
    alignas(SimBoard) static unsigned char place[sizeof(SimBoard)];
    const auto inPlace = [] { return std::shared_ptr<SimBoard>(new (place) SimBoard, [](SimBoard *b) { b->~SimBoard(); }); };
    std::future<QV_USB_ERRCODE> next;
    struct Restore {
        ~Restore() { QvUsbShutdown(); }
    } restore;
    board = inPlace();
    road = board;
    boardsim::attach(board);
    EXPECT_EQ(callCutOffByShutdown().result, QV_USB_REPLY_TIMEOUT);
    boardsim::detach();
    road.reset();
    board.reset();  // gone, owing the cut-off request's reply

    board = inPlace();
    road = board;
    boardsim::attach(board);
    open();
    next = std::async(std::launch::async, [&] { return call({0x01}); });
    ASSERT_EQ(next.wait_for(kHangGuard), std::future_status::ready) << "held behind the reply the earlier board owed";
    EXPECT_EQ(next.get(), QV_USB_NO_ERROR) << lastText();
}

// Every transfer is bounded by the endpoint time-out of the timing, never left
// at an endpoint's own default: a board that stops answering holds the polling
// thread (and a waiting send) no longer than that. Through libusb the time-out
// stays inside libusb, so this is told on the simulated board's road.
TEST_F(SimTransport, EveryTransferIsGivenTheEndpointTimeout) {
    qvusb::Timing t = fastTiming();
    t.endpointTimeout = 37ms;
    qvusb::setTiming(t);
    open();
    std::vector<std::uint8_t> reply;
    ASSERT_EQ(call({0x01}, &reply, 4), QV_USB_NO_ERROR) << lastText();
    const std::set<std::chrono::milliseconds> given{37ms};
    EXPECT_EQ(board->transferTimeouts(),
              (std::map<std::uint8_t, std::set<std::chrono::milliseconds>>{{0x81, given}, {0x04, given}, {0x88, given}}));
}
#endif

// A scenario in its own process shows each of its failures with its file and
// line, a failed check lets it go on, and its first fatal failure (an ASSERT
// inside the open helper, whose return alone would not end it) ends it. The
// scenario is made to fail here; the failure its process reports is caught as
// this test's own and read.
TEST_F(SimTransport, AnIsolatedScenarioShowsEachFailureWithItsPlaceAndEndsAtTheFirstFatalOne) {
    board->setPresent(false);   // the open below finds no board
    ::testing::TestPartResultArray caught;
    constexpr int kCheckLine = __LINE__ + 6;
    constexpr int kThreadLine = __LINE__ + 6;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &caught);
        isolated([&] {
            ADD_FAILURE() << "a check that fails and goes on";
            std::thread([] { ADD_FAILURE() << "a failure on a thread of the scenario"; }).join();
            open();
            std::fputs("ran on after the fatal failure\n", stderr);
        });
    }
    ASSERT_EQ(caught.size(), 1);
    const std::string shown = caught.GetTestPartResult(0).message();
    const auto shows = [&](const std::string &text) { return shown.find(text) != std::string::npos; };
    const std::string here = __FILE__;
    EXPECT_TRUE(shows(here + ":" + std::to_string(kCheckLine) + ": Failure")) << shown;
    EXPECT_TRUE(shows("a check that fails and goes on")) << shown;
    EXPECT_TRUE(shows(here + ":" + std::to_string(kThreadLine) + ": Failure")) << shown;
    EXPECT_TRUE(shows("a failure on a thread of the scenario")) << shown;
    EXPECT_TRUE(shows("transport_fixture.h:")) << shown;
    EXPECT_TRUE(shows("USB device not found")) << shown;
    EXPECT_FALSE(shows("ran on after the fatal failure")) << shown;
}

// Whatever the board held before the link opened (a reply nobody asked this
// session for, events, an interrupt, an error report) is fetched and dropped
// when it opens: none of it is delivered, posted or taken as an answer.
TEST_F(SimTransport, WhatTheBoardHeldBeforeOpeningIsDroppedWhenTheLinkOpens) {
    isolated([&] {
        static std::atomic<int> delivered{0};
        delivered = 0;
        board->injectRaw({1}, {5, 0x01, 0x00, 0x06, 0x00, 0x00});
        board->injectEvent(3, 5, -60, {1, 2});
        board->injectUserInterrupt();
        board->injectCommError(0x21);
        board->injectUnknownStatus(9);
        board->injectEvent(1, 5, -60, {});
        QvUsbRegisterIntHandler([] { ++delivered; });
        ASSERT_EQ(QvUsbInitialise([](MAC_CALLBACK_T *) { ++delivered; }), QV_USB_NO_ERROR);
        EXPECT_EQ(board->pendingReports(), 0u);
        board->setChipRegister(5, 0x55555555);
        std::vector<std::uint8_t> reply;
        ASSERT_EQ(call({0x10, 5}, &reply, 4), QV_USB_NO_ERROR) << lastText();
        EXPECT_EQ(reply, (std::vector<std::uint8_t>{0x55, 0x55, 0x55, 0x55}));
        EXPECT_EQ(delivered.load(), 0);
        QvUsbRegisterIntHandler(nullptr);
    });
}

// A frame read that shutdown cuts off is no transfer failure: nothing is
// posted, and the next session works.
TEST_F(SimTransport, AFrameReadCutOffByShutdownPostsNothing) {
    isolated([&] {
        qvusb::Timing t = fastTiming();
        t.endpointTimeout = kHangGuard;  // the read waits for the rest of the frame until the shutdown
        qvusb::setTiming(t);
        open();
        const std::uint64_t waits = board->transferWaits();
        board->injectRaw({1}, {10, 0x01, 0x02});  // announces 11 bytes, brings 3
        // The first piece came, and the read of the rest waits on the board:
        // nothing else that the polling thread reads ever waits here.
        ASSERT_TRUE(eventually([&] { return !board->inPieces().empty() && board->transferWaits() > waits; }));
        QvUsbShutdown();
        board->forgetReports();
        open();
        EXPECT_EQ(call({0x01}), QV_USB_NO_ERROR) << lastText();
    });
}

// The transport's waits run on a clock moved by hand that the test never
// moves: a sender or polling thread that slept out one of its steps would
// never end, and the call ends only if the hand-over wakes the polling
// thread and the reply wakes the sender.
TEST_F(SimTransport, ReplyTakesWhatTheBoardTakesNotWholePollingSteps) {
    qvusb::ManualClock clock;
    qvusb::setClock(&clock);
    std::future<QV_USB_ERRCODE> reply;
    struct Restore {
        ~Restore() {
            QvUsbShutdown();
            qvusb::setClock(nullptr);
        }
    } restore;
    const std::uint64_t waits = clock.waitsBegun();
    open();
    // The polling thread is in its idle wait.
    ASSERT_TRUE(eventually([&] { return clock.waitsBegun() > waits; }));
    reply = std::async(std::launch::async, [&] { return call({0x01}); });
    ASSERT_EQ(reply.wait_for(kHangGuard), std::future_status::ready) << "the call slept out a step";
    EXPECT_EQ(reply.get(), QV_USB_NO_ERROR) << lastText();
}

// ---- posted errors ------------------------------------------------------------

struct PostedCase {
    const char *name;
    std::function<void(SimBoard &)> setup;       // before the transport opens
    std::function<void(SimBoard &)> provoke;     // while it is open and idle; null: the first call provokes
    QV_USB_ERRCODE code;
    const char *text;
};

void PrintTo(const PostedCase &c, std::ostream *os) { *os << c.name; }

class PostedError : public SimTransport, public ::testing::WithParamInterface<PostedCase> {};

TEST_P(PostedError, StaysPostedAndNothingMoreReachesTheBoard) {
    const PostedCase &c = GetParam();
    isolated([&] {
        if (c.setup) c.setup(*board);
        open();
        if (c.provoke) {
            c.provoke(*board);
            ASSERT_TRUE(eventually([&] { return board->pendingReports() == 0; }));
            EXPECT_EQ(call({0x01}), c.code);
        } else {
            EXPECT_EQ(call({0x01}), c.code);
        }
        EXPECT_EQ(lastText(), c.text);
        const auto callsSoFar = board->calls().size();

        // Every later send returns it at once, also after closing and opening again.
        for (int round = 0; round < 2; ++round) {
            const auto t0 = std::chrono::steady_clock::now();
            EXPECT_EQ(call({0x11, 0, 0, 0, 1}), c.code);
            EXPECT_LT(std::chrono::steady_clock::now() - t0, kHangGuard);
            EXPECT_EQ(lastText(), c.text);
            QvUsbShutdown();
            board->failOutTransfers(0);
            board->reconnect();
            open();
        }
        aWholePollingTurnPassed();
        EXPECT_EQ(board->calls().size(), callsSoFar) << "a request reached the board after the error";
    });
}

std::vector<PostedCase> postedCases() {
    std::vector<PostedCase> cases{
        PostedCase{"OutTransferFails", [](SimBoard &b) { b.failOutTransfers(-1); }, nullptr,
                   QV_USB_TRANSFER_TIMEOUT, "Unexpected USB timeout while sending message"},
        PostedCase{"ReplyFailsInTheMiddle",
                   [](SimBoard &b) {
                       b.setMaxPacketSize(8);
                       b.setReply(0x01, std::vector<std::uint8_t>(20, 1));
                       b.failInPiece(1);
                   },
                   nullptr, QV_USB_TRANSFER_TIMEOUT, "Unexpected USB timeout retrieving return value data"},
        // An empty packet in a frame is a failure, not a read that never ends.
        PostedCase{"ZeroLengthPiece", [](SimBoard &b) { b.zeroLengthPiece(); }, nullptr,
                   QV_USB_TRANSFER_TIMEOUT, "Unexpected USB timeout retrieving return value data"},
        PostedCase{"EventFailsInTheMiddle", [](SimBoard &b) { b.setMaxPacketSize(8); },
                   [](SimBoard &b) {
                       b.failInPiece(1);
                       b.injectEvent(3, 1, -40, std::vector<std::uint8_t>(20, 2));
                   },
                   QV_USB_TRANSFER_TIMEOUT, "Unexpected USB timeout retrieving event data"},
        PostedCase{"InterruptFrameFails", nullptr,
                   [](SimBoard &b) {
                       b.failInPiece(0);
                       b.injectUserInterrupt();
                   },
                   QV_USB_TRANSFER_TIMEOUT, "Unexpected USB timeout retrieving comms error data"},
        PostedCase{"ErrorByteReadFails", nullptr,
                   [](SimBoard &b) {
                       b.failInPiece(0);
                       b.injectCommError(0x21);
                   },
                   QV_USB_TRANSFER_TIMEOUT, "Unexpected USB timeout retrieving comms error data"},
        PostedCase{"CommError", nullptr, [](SimBoard &b) { b.injectCommError(0x5A); }, QV_USB_COMMS_ERROR,
                   "I2C communication error (0x5A)"},
        PostedCase{"UnknownStatus", nullptr, [](SimBoard &b) { b.injectUnknownStatus(9); },
                   QV_USB_UNKNOWN_MESSAGE, "Received an unknown message type (0x09)"},
        PostedCase{"Disconnect", nullptr, [](SimBoard &b) { b.disconnect(); }, QV_USB_TRANSFER_TIMEOUT,
                   "Unexpected USB timeout while sending message"}};
    // The error byte's read times out: only where no load outruns a short
    // time-out (through libusb a busy machine stretches every transfer's
    // round trip, also the status read's that must succeed first).
    if (!kLibusbRoad)
        cases.push_back(PostedCase{"ErrorByteMissing", nullptr, [](SimBoard &b) { b.injectRaw({16}, {}); },
                                   QV_USB_TRANSFER_TIMEOUT, "Unexpected USB timeout retrieving comms error data"});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Transport, PostedError, ::testing::ValuesIn(postedCases()),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(SimTransport, RequestFailingInItsSecondPieceIsPostedWhileTheSenderWaits) {
    isolated([&] {
        board->setMaxPacketSize(8);
        open();
        board->failOutPiece(1);
        EXPECT_EQ(call(configSet(20)), QV_USB_TRANSFER_TIMEOUT);
        EXPECT_EQ(lastText(), "Unexpected USB timeout while sending message");
        EXPECT_TRUE(board->calls().empty());
    });
}

TEST_F(SimTransport, ErrorPostedWhileTheSenderWaitsEndsItsWaitAtOnce) {
    isolated([&] {
        board->holdReplies(true);
        open();
        auto waiting = std::async(std::launch::async, [&] { return call({0x01}); });
        ASSERT_TRUE(board->waitForCalls(1, kHangGuard));
        const auto t0 = std::chrono::steady_clock::now();
        board->injectCommError(0x21);
        EXPECT_EQ(waiting.get(), QV_USB_COMMS_ERROR);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, kHangGuard);
    });
}

// ---- events and user interrupts ------------------------------------------------

namespace {

struct SeenEvent {
    std::uint32_t type;
    std::uint8_t address;
    std::int8_t rssi;
    std::vector<std::uint8_t> data;
    bool operator==(const SeenEvent &) const = default;
};

std::mutex seenMutex;
std::vector<SeenEvent> seen;
std::atomic<int> interrupts{0};

void recordEvent(MAC_CALLBACK_T *e) {
    std::lock_guard lk(seenMutex);
    seen.push_back({e->type, e->address, e->rssi, std::vector<std::uint8_t>(e->data, e->data + e->length)});
}

void countInterrupt() { ++interrupts; }

std::vector<SeenEvent> seenEvents() {
    std::lock_guard lk(seenMutex);
    return seen;
}

class Events : public SimTransport {
protected:
    void SetUp() override {
        SimTransport::SetUp();
        std::lock_guard lk(seenMutex);
        seen.clear();
        interrupts = 0;
    }
    void openWithCallback() {
        plug();
        ASSERT_EQ(QvUsbInitialise(recordEvent), QV_USB_NO_ERROR);
    }
    void drain() { ASSERT_TRUE(eventually([&] { return board->pendingReports() == 0; })); }
    // Everything the board said so far has been delivered, not only fetched:
    // the polling thread answers a call only after the turns that came before.
    void settle() {
        drain();
        ASSERT_EQ(call({0x01}), QV_USB_NO_ERROR) << lastText();
    }
};

} // namespace

TEST_F(Events, EveryEventTypeIsDeliveredAsTheBoardSentIt) {
    board->setMaxPacketSize(8);
    openWithCallback();
    std::vector<SeenEvent> sent{{1, 0x05, -60, {0x11, 0x22, 0x33, 0x44}},
                                {2, 0x01, 0, {}},
                                {3, 0x05, -60, {0x11, 0x22, 0x33, 0x44}},
                                {4, 0x01, -128, {}},
                                {0x7E, 0xFF, 127, std::vector<std::uint8_t>(40, 0xAB)}};
    for (const auto &e : sent) board->injectEvent(static_cast<std::uint8_t>(e.type), e.address, e.rssi, e.data);
    // The last frame leaves the board before its callback has run.
    ASSERT_TRUE(eventually([&] { return seenEvents().size() >= sent.size(); }));
    EXPECT_EQ(seenEvents(), sent);
}

// The board's events come as fast as it sends them, not one per idle step.
TEST_F(Events, ABurstOfEventsOnAnIdleLinkArrivesWithoutIdleSteps) {
    // Steps of an hour, idle or busy: a polling thread that stepped after an
    // event would not deliver the next within the test. The call wakes it
    // once; its reply, queued behind the burst, comes only after all twenty.
    // A status read that fails is rightly followed by a step, so none may fail
    // by the load: through libusb a busy machine can take longer than the
    // production time-out to serve a URB, and a status read timed out so would
    // leave the due reply an hour unread. Every frame here is on the board, so
    // no transfer waits out its time-out unless the code is at fault.
    qvusb::Timing t = fastTiming();
    t.pollInterval = 1h;
    t.busyPollInterval = 1h;
    t.endpointTimeout = kHangGuard;
    qvusb::setTiming(t);
    openWithCallback();
    for (std::uint8_t i = 0; i < 20; ++i) board->injectEvent(3, i, -60, {i});
    auto reply = std::async(std::launch::async, [&] { return call({0x01}); });
    ASSERT_TRUE(eventually([] { return seenEvents().size() == 20; }))
        << seenEvents().size() << " of 20 events arrived";
    EXPECT_EQ(reply.get(), QV_USB_NO_ERROR) << lastText();
    for (std::uint8_t i = 0; i < 20; ++i) EXPECT_EQ(seenEvents()[i].address, i);
}

TEST_F(Events, MalformedEventFramesDeliverOnlyWhatArrived) {
    openWithCallback();
    // Announces 10 data bytes, carries 2.
    board->injectRaw({2}, {7, 0, 3, 5, 0xC4, 10, 0xAA, 0xBB});
    // Too short for the event header.
    board->injectRaw({2}, {3, 0, 1, 2});
    // Longer than the 64-byte event buffer: the data are cut at the buffer's end.
    std::vector<std::uint8_t> big{205, 0, 3, 9, 0xC4, 200};
    auto data = sequence(200);
    big.insert(big.end(), data.begin(), data.end());
    board->injectRaw({2}, big);
    drain();
    ASSERT_TRUE(eventually([&] { return seenEvents().size() >= 2; }));
    const auto got = seenEvents();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (SeenEvent{3, 5, -60, {0xAA, 0xBB}}));
    EXPECT_EQ(got[1], (SeenEvent{3, 9, -60, sequence(58)}));
}

TEST_F(Events, EmptyStatusPacketIsIgnoredAndTheLinkGoesOn) {
    openWithCallback();
    board->injectRaw({}, {});
    drain();
    EXPECT_EQ(call({0x01}), QV_USB_NO_ERROR);
}

TEST_F(Events, UserInterruptsReachTheRegisteredHandlerOnly) {
    open();
    board->injectUserInterrupt(); // no handler yet: dropped
    settle();
    QvUsbRegisterIntHandler(countInterrupt);
    board->injectUserInterrupt();
    board->injectUserInterrupt();
    settle();
    EXPECT_EQ(interrupts.load(), 2);
    QvUsbRegisterIntHandler(nullptr);
    board->injectUserInterrupt();
    settle();
    EXPECT_EQ(interrupts.load(), 2);
}

TEST_F(Events, CallbackCanBeReplacedWhileOpen) {
    static std::atomic<int> first{0};
    first = 0;
    plug();
    ASSERT_EQ(QvUsbInitialise([](MAC_CALLBACK_T *) { ++first; }), QV_USB_NO_ERROR);
    board->injectEvent(3, 1, -50, {1});
    // Known to be delivered, not only fetched, before the callback changes.
    ASSERT_TRUE(eventually([] { return first.load() == 1; }));
    QvUsbRegisterCallback(recordEvent);
    board->injectEvent(3, 2, -51, {2});
    drain();
    ASSERT_TRUE(eventually([] { return !seenEvents().empty(); }));
    EXPECT_EQ(seenEvents(), (std::vector<SeenEvent>{{3, 2, -51, {2}}}));
    EXPECT_EQ(first.load(), 1);
}

// ---- opening ------------------------------------------------------------------

struct OpenCase {
    const char *name;
    std::function<void(SimBoard &)> setup;
    QV_USB_ERRCODE code;
    const char *text;
};

void PrintTo(const OpenCase &c, std::ostream *os) { *os << c.name; }

class OpenResult : public SimTransport, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenResult, InitialiseTellsWhatIsWrongWithTheBoard) {
    const OpenCase &c = GetParam();
    if (c.setup) c.setup(*board);
    plug();
    EXPECT_EQ(QvUsbInitialise(nullptr), c.code);
    EXPECT_EQ(lastText(), c.text);
    if (c.code != QV_USB_NO_ERROR) {
        EXPECT_TRUE(eventually([&] { return board->openDevices() == 0; })) << "a failed open kept the device";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transport, OpenResult,
    ::testing::Values(
        OpenCase{"Good", nullptr, QV_USB_NO_ERROR, "No error occurred"},
        OpenCase{"SecondProduct", [](SimBoard &b) { b.setIds(0x4E56, 0xB401); }, QV_USB_NO_ERROR,
                 "No error occurred"},
        OpenCase{"NoBoard", [](SimBoard &b) { b.setPresent(false); }, QV_USB_DEVICE_NOT_FOUND,
                 "USB device not found"},
        OpenCase{"WrongVendor", [](SimBoard &b) { b.setIds(0x1234, 0xB400); }, QV_USB_DEVICE_NOT_FOUND,
                 "USB device not found"},
        OpenCase{"WrongProduct", [](SimBoard &b) { b.setIds(0x4E56, 0xB402); }, QV_USB_DEVICE_NOT_FOUND,
                 "USB device not found"},
        OpenCase{"Release0060", [](SimBoard &b) { b.setRelease(0x0060); }, QV_USB_NO_ERROR, "No error occurred"},
        OpenCase{"Release005F", [](SimBoard &b) { b.setRelease(0x005F); }, QV_USB_FIRMWARE_TOO_OLD,
                 "EzUSB device firmware version 5RT03005o (0x005F) is too old. "
                 "This version of QvUsbComms.dll needs >=5RT03006 (0x0060)"},
        OpenCase{"NoStatusEndpoint", [](SimBoard &b) { b.removeEndpoint(1); }, QV_USB_ENDPOINT_NOT_FOUND,
                 "Required USB endpoint not found"},
        OpenCase{"NoOutEndpoint", [](SimBoard &b) { b.removeEndpoint(4); }, QV_USB_ENDPOINT_NOT_FOUND,
                 "Required USB endpoint not found"},
        OpenCase{"NoInEndpoint", [](SimBoard &b) { b.removeEndpoint(8); }, QV_USB_ENDPOINT_NOT_FOUND,
                 "Required USB endpoint not found"}),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(SimTransport, IdentifiersComeFromTheEnvironmentWhenSet) {
    board->setIds(0x1209, 0x0002);
    plug();
    EXPECT_EQ(QvUsbInitialise(nullptr), QV_USB_DEVICE_NOT_FOUND);
    setenv("QVUSB_VID", "1209", 1);
    setenv("QVUSB_PID", "0x0001,0002", 1);
    EXPECT_EQ(QvUsbInitialise(nullptr), QV_USB_NO_ERROR);
    const auto ids = qvusb::boardIds();
    EXPECT_EQ(ids.vendor, 0x1209);
    ASSERT_EQ(ids.productCount, 2);
    EXPECT_EQ(ids.products[1], 0x0002);
    // A value that is no identifier is ignored.
    setenv("QVUSB_PID", "B4O0", 1);
    EXPECT_EQ(qvusb::boardIds().productCount, 2);
    EXPECT_EQ(qvusb::boardIds().products[0], 0xB400);
}

TEST_F(SimTransport, FailedInitialiseReleasesTheLockForOtherThreads) {
    board->setRelease(0x0050);
    plug();
    ASSERT_EQ(QvUsbInitialise(nullptr), QV_USB_FIRMWARE_TOO_OLD);
    board->setRelease(0x0060);
    plug();
    static std::atomic<int> asked{0};
    asked = 0;
    QvUsbSetMessageHook([](void *, const char *, const char *, unsigned) -> int { ++asked; return KX_IDCANCEL; },
                        nullptr);
    auto other = std::async(std::launch::async, [] { return QvUsbInitialise(nullptr); });
    EXPECT_EQ(other.get(), QV_USB_NO_ERROR);
    EXPECT_EQ(asked.load(), 0);
}

TEST_F(SimTransport, SecondInitialiseOnTheSameThreadStartsAfresh) {
    open();
    open();
    EXPECT_EQ(board->openDevices(), 1);
    EXPECT_EQ(call({0x01}), QV_USB_NO_ERROR);
}

TEST_F(SimTransport, ShutdownWithoutInitialiseDoesNothing) {
    EXPECT_EQ(QvUsbShutdown(), QV_USB_NO_ERROR);
    EXPECT_EQ(QvUsbShutdown(), QV_USB_NO_ERROR);
    open();
}

TEST_F(SimTransport, EnvironmentSelectsTheSimulatedBoardAndItsLog) {
    boardsim::detach();
    const std::string log = dir_ + "/calls.log";
    setenv("QVUSB_DEVICE", "sim", 1);
    setenv("QVUSB_SIM_LOG", log.c_str(), 1);
    ASSERT_EQ(QvUsbInitialise(nullptr), QV_USB_NO_ERROR) << lastText();
    ASSERT_EQ(call({0x11, 0x12, 0x34, 0x56, 0x78}), QV_USB_NO_ERROR);
    std::vector<std::uint8_t> reply;
    ASSERT_EQ(call({0x10, 0x08}, &reply, 4), QV_USB_NO_ERROR);
    EXPECT_EQ(reply, (std::vector<std::uint8_t>{0x12, 0x34, 0x56, 0x78}));
    QvUsbShutdown();
    std::ifstream in(log);
    std::string l1, l2;
    std::getline(in, l1);
    std::getline(in, l2);
    EXPECT_EQ(l1, "0x11 args=[12 34 56 78] reply=[]");
    EXPECT_EQ(l2, "0x10 args=[08] reply=[12 34 56 78]");
}

TEST_F(SimTransport, WithoutABoardOrSimulationUsbIsTriedAndNothingIsFound) {
    boardsim::detach();
    // Identifiers no device carries, so that a board on the developer's desk does not count.
    setenv("QVUSB_VID", "0001", 1);
    setenv("QVUSB_PID", "0001", 1);
    EXPECT_EQ(QvUsbInitialise(nullptr), QV_USB_DEVICE_NOT_FOUND);
    EXPECT_EQ(lastText(), "USB device not found");
}

// ---- the single-user lock --------------------------------------------------------

namespace {

struct Asked {
    std::string text, caption;
    unsigned style = 0;
    int count = 0;
    std::vector<int> answers;   // given in turn; Cancel when used up
};

int askHook(void *user, const char *text, const char *caption, unsigned style) {
    auto *a = static_cast<Asked *>(user);
    a->text = text;
    a->caption = caption;
    a->style = style;
    const int i = a->count++;
    return i < static_cast<int>(a->answers.size()) ? a->answers[static_cast<std::size_t>(i)] : KX_IDCANCEL;
}

} // namespace

TEST_F(SimTransport, AnotherProcessHoldingTheLinkMeetsTheQuestionUntilItLetsGo) {
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The other process opens the board on the simulated board's backend:
        // libusb's threads did not come along into this child, and a lock one
        // of them held at the fork would stay held in it for good.
        qvusb::setBackend(board);
        const bool ok = QvUsbInitialise(nullptr) == QV_USB_NO_ERROR;
        char c = ok ? 'y' : 'n';
        (void)!write(toParent[1], &c, 1);
        (void)!read(toChild[0], &c, 1);
        QvUsbShutdown();
        (void)!write(toParent[1], &c, 1);
        _exit(ok ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');

    // No hook: the question is answered Cancel.
    EXPECT_EQ(QvUsbInitialise(nullptr), QV_USB_IN_USE);
    EXPECT_EQ(lastText(), "Another application is already using the QvUsbComms DLL");

    Asked asked;
    asked.answers = {KX_IDCANCEL};
    QvUsbSetMessageHook(askHook, &asked);
    EXPECT_EQ(QvUsbInitialise(nullptr), QV_USB_IN_USE);
    EXPECT_EQ(asked.count, 1);
    EXPECT_EQ(asked.text, "Another application is using the USB comms DLL, try again?");
    EXPECT_EQ(asked.caption, "USB comms DLL in use");
    EXPECT_EQ(asked.style, unsigned{KX_MB_RETRYCANCEL | KX_MB_ICONQUESTION | KX_MB_DEFBUTTON2});

    // Retry after the other process let go succeeds.
    asked = Asked{};
    asked.answers = {KX_IDRETRY};
    c = 'x';
    ASSERT_EQ(write(toChild[1], &c, 1), 1);
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    // The other process has let go by now; the wait may still see it first.
    EXPECT_EQ(QvUsbInitialise(nullptr), QV_USB_NO_ERROR);
    EXPECT_LE(asked.count, 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(SimTransport, AnotherThreadOfTheSameProcessAlsoMeetsTheQuestion) {
    open();
    Asked asked;
    QvUsbSetMessageHook(askHook, &asked);
    auto other = std::async(std::launch::async, [] { return QvUsbInitialise(nullptr); });
    EXPECT_EQ(other.get(), QV_USB_IN_USE);
    EXPECT_EQ(asked.count, 1);
    EXPECT_EQ(call({0x01}), QV_USB_NO_ERROR) << "the holder's link was disturbed";
}

TEST_F(SimTransport, LockObjectThatCannotBeMadeIsResultTen) {
    const char *home = std::getenv("HOME");
    const std::string keepHome = home ? home : "";
    setenv("XDG_RUNTIME_DIR", (dir_ + "/missing").c_str(), 1);
    setenv("HOME", (dir_ + "/nohome").c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(QvUsbInitialise(nullptr), QV_USB_NO_LOCK_OBJECT);
    const std::string err = testing::internal::GetCapturedStderr();
    if (home) setenv("HOME", keepHome.c_str(), 1);
    EXPECT_EQ(lastText(), "Couldn't create a lock object to control DLL access");
    // The text is the fixed one; stderr names the files that were tried.
    EXPECT_NE(err.find(dir_ + "/missing/QvUsbCommsMutex.lock"), std::string::npos) << err;
    EXPECT_NE(err.find(dir_ + "/nohome/.cache/qvusb/QvUsbCommsMutex.lock"), std::string::npos) << err;
}

// ---- shutdown ---------------------------------------------------------------------

// Shutdown aborts the device's transfers as a whole. A transfer that the
// polling thread begins after that abort (between two pieces of a frame) fails
// at once rather than waiting out its time-out: the abort is never lost.
TEST_F(SimTransport, ATransferBegunAfterTheDeviceWasAbortedFailsAtOnce) {
    auto device = road->open(0);
    ASSERT_TRUE(device);
    device->abort(0xFF);
    std::uint8_t buf[64];
    auto read = std::async(std::launch::async, [&] { return device->transfer(0x88, buf, sizeof buf, 2 * kHangGuard); });
    ASSERT_EQ(read.wait_for(kHangGuard), std::future_status::ready) << "the transfer waited out its time-out";
    EXPECT_FALSE(read.get().ok);
}

TEST_F(SimTransport, ShutdownWakesAWaitingSenderWhichReturnsNineAtOnce) {
    const CutOff cut = callCutOffByShutdown();
    EXPECT_EQ(cut.result, QV_USB_REPLY_TIMEOUT);
    EXPECT_LT(cut.afterShutdown, kHangGuard);
    EXPECT_EQ(board->openDevices(), 0);
}

namespace {

// Holds the polling thread inside the MAC callback until the test lets it go.
class CallbackGate {
public:
    void reset() { notice_.with([&] { entered_ = open_ = false; }); }
    // Held for as long as the test keeps the gate shut, past any guard.
    void pass() {
        notice_.with([&] { entered_ = true; });
        while (!notice_.waitFor([&] { return open_; })) {
        }
    }
    bool waitEntered() { return notice_.waitFor([&] { return entered_; }); }
    void release() { notice_.with([&] { open_ = true; }); }

private:
    kxtest::Notice notice_;
    bool entered_ = false, open_ = false;  // under notice_
};

CallbackGate gate;
void heldCallback(MAC_CALLBACK_T *) { gate.pass(); }

} // namespace

TEST_F(SimTransport, ShutdownNeverClosesTheDeviceUnderAPollingThreadStuckInACallback) {
    gate.reset();
    struct Release {
        ~Release() { gate.release(); }
    } release;
    ASSERT_EQ(QvUsbInitialise(heldCallback), QV_USB_NO_ERROR);
    board->injectEvent(3, 1, -1, {1});
    ASSERT_TRUE(gate.waitEntered());
    // The callback stays stuck until the test lets it go: shutdown must give
    // up on the thread by itself (after its 300-ms wait), not wait it out.
    auto shutdown = std::async(std::launch::async, [] { QvUsbShutdown(); });
    const bool gaveUp = shutdown.wait_for(kHangGuard) == std::future_status::ready;
    EXPECT_TRUE(gaveUp) << "shutdown waited for the stuck callback";
    EXPECT_EQ(board->openDevices(), 1) << "closed under the polling thread";
    gate.release();
    shutdown.get();
    EXPECT_TRUE(eventually([&] { return board->openDevices() == 0; }));
    // The thread has ended; the library opens afresh.
    open();
}

// A link closed while its polling thread is held (a callback that blocks, a
// machine too busy to run the thread) and opened again at once: the open
// waits for the old thread to let go of the device, rather than finding the
// board busy or closing the device under the new link when the old thread
// ends. Should the old thread outlast the open's wait, the open says that the
// previous session is still closing. The transport's waits run on a clock
// moved by hand: shutdown gives up, and the open's wait ends, only when the
// test moves it.
TEST_F(SimTransport, OpenAfterAShutdownThatGaveUpWaitsForThePreviousSessionToLetGo) {
    struct Case {
        const char *name;
        bool letGoInTime;   // else the open's wait runs out first
    };
    for (const Case &c : {Case{"let go while the open waits", true}, Case{"held past the open's wait", false}}) {
        SCOPED_TRACE(c.name);
        gate.reset();
        qvusb::ManualClock clock;
        qvusb::setClock(&clock);
        std::future<void> shutdown;
        std::future<std::pair<QV_USB_ERRCODE, std::string>> reopen;
        // Before the futures are waited for: a call wrongly held for good
        // ends only then.
        struct Restore {
            ~Restore() {
                gate.release();
                QvUsbShutdown();
                qvusb::setClock(nullptr);
            }
        } restore;
        plug();
        std::uint64_t waits = clock.waitsBegun();
        ASSERT_EQ(QvUsbInitialise(heldCallback), QV_USB_NO_ERROR) << lastText();
        // The polling thread idles; one step of the clock, and it fetches the event.
        ASSERT_TRUE(eventually([&] { return clock.waitsBegun() > waits; }));
        board->injectEvent(3, 1, -1, {1});
        clock.advance(qvusb::timing().pollInterval);
        ASSERT_TRUE(gate.waitEntered());

        // Nothing but shutdown begins a wait while the polling thread is held.
        waits = clock.waitsBegun();
        shutdown = std::async(std::launch::async, [] { QvUsbShutdown(); });
        ASSERT_TRUE(eventually([&] { return clock.waitsBegun() > waits; }));
        clock.advance(qvusb::timing().shutdownWait);
        ASSERT_EQ(shutdown.wait_for(kHangGuard), std::future_status::ready);
        ASSERT_EQ(board->openDevices(), 1) << "closed under the polling thread";

        waits = clock.waitsBegun();
        reopen = std::async(std::launch::async, [] {
            const QV_USB_ERRCODE rc = QvUsbInitialise(nullptr);
            return std::make_pair(rc, lastText());
        });
        ASSERT_TRUE(eventually([&] {
            return clock.waitsBegun() > waits || reopen.wait_for(0s) == std::future_status::ready;
        }));
        ASSERT_NE(reopen.wait_for(0s), std::future_status::ready)
            << "opened while the previous session held the device: " << reopen.get().second;
        EXPECT_EQ(board->openDevices(), 1);

        if (c.letGoInTime) {
            gate.release();
            const auto [rc, text] = reopen.get();
            ASSERT_EQ(rc, QV_USB_NO_ERROR) << text;
        } else {
            clock.advance(qvusb::timing().closingWait);
            const auto [rc, text] = reopen.get();
            EXPECT_EQ(rc, QV_USB_PREVIOUS_SESSION_CLOSING);
            EXPECT_EQ(text, "The previous USB session is still closing; try again in a moment");
            EXPECT_EQ(board->openDevices(), 1);
            // Once the old thread lets go, the link opens.
            gate.release();
            open();
        }
        EXPECT_EQ(board->openDevices(), 1);
        EXPECT_EQ(call({0x01}), QV_USB_NO_ERROR) << lastText();
    }
}

// ---- error texts and their sizes ---------------------------------------------------

TEST_F(SimTransport, ErrorTextIsCutToTheGivenSizeAndKeptPerThread) {
    EXPECT_EQ(call(configSet(252)), QV_USB_TOO_LONG);
    char buf[32];
    struct Case {
        int size;
        const char *text;
    };
    for (const Case &c : {Case{10, "Tried to "}, Case{1, ""}, Case{0, nullptr}, Case{-5, nullptr}}) {
        std::memset(buf, '#', sizeof buf);
        QvUsbGetErrorMessage(c.size, buf);
        if (c.text) {
            EXPECT_STREQ(buf, c.text) << "size " << c.size;
            EXPECT_EQ(buf[c.size], '#') << "wrote past size " << c.size;
        } else {
            EXPECT_EQ(buf[0], '#') << "wrote with size " << c.size;
        }
    }
    QvUsbGetErrorMessage(10, nullptr); // refused, not a crash

    // Another thread's failure leaves this thread's text alone.
    board->setPresent(false);
    plug();
    auto other = std::async(std::launch::async, [] {
        QvUsbInitialise(nullptr);
        return lastText();
    });
    EXPECT_EQ(other.get(), "USB device not found");
    EXPECT_EQ(lastText(), "Tried to send 255 bytes but maximum allowed is 254");
}
