// A transport opened on an in-process simulated board, with time-outs shrunk to
// milliseconds. Built with QVTEST_LIBUSB_ROAD, the same board's firmware sits
// behind an emulated USB device and the transport reaches it through the
// libusb backend, as it reaches a real board.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "QvUsbComms.h"
#include "boardsim/sim_board.h"
#include "kxtest/link_timing.h"
#include "qvusb/backend.h"
#ifdef QVTEST_LIBUSB_ROAD
#include "emulated_board.h"
#include "libusb_backend.h"
#endif

namespace qvtest {

#ifdef QVTEST_LIBUSB_ROAD
inline constexpr bool kLibusbRoad = true;
#else
inline constexpr bool kLibusbRoad = false;
#endif

using namespace std::chrono_literals;

using kxtest::kHangGuard;

// The shared link timing of the tests; through libusb each URB is a round trip
// to the emulated device's handler thread, which a loaded machine can make
// take longer than any production time-out. A frame transfer that timed out
// posts an error for good, as it must with a real board, and would fail every
// later test of the process: there the endpoint time-out too is one no load
// reaches, and a transfer that must fail is made to fail by the board (an I/O
// error, a lost piece), never by the clock. On the simulated board's road the
// short time-out stays: that board answers at once from memory whenever it
// has something, so only a transfer it has nothing for waits it out.
inline qvusb::Timing fastTiming() {
    qvusb::Timing t = kxtest::linkTiming();
    if (kLibusbRoad) t.endpointTimeout = kHangGuard;
    t.shutdownWait = 300ms;
    t.lockWait = 30ms;
    return t;
}

// For a send that must run out of its wait (a silent board, a reply held back
// until the send gave up).
inline qvusb::Timing shortSendTiming() {
    qvusb::Timing t = fastTiming();
    t.sendStep = kxtest::shortSendLinkTiming().sendStep;
    return t;
}

inline std::string lastText(int size = 1024) {
    std::string buf(static_cast<std::size_t>(size), '\0');
    QvUsbGetErrorMessage(size, buf.data());
    return buf.c_str();
}

// Polls a state nothing announces, under the hang guard only.
using kxtest::eventually;

// Inside a scenario's own process GoogleTest forwards no events: a failure
// there would be counted but never printed, and a failed ASSERT in a helper
// would return from the helper only. This reporter prints each failure, with
// its file and line, where the starting process shows the scenario's output,
// and ends the scenario at its first fatal failure.
class ScenarioReporter : public ::testing::ScopedFakeTestPartResultReporter {
public:
    explicit ScenarioReporter(InterceptMode mode) : ScopedFakeTestPartResultReporter(mode, &unused_) {}

    void ReportTestPartResult(const ::testing::TestPartResult &r) override {
        if (!r.failed()) return;
        failed() = true;
        std::fprintf(stderr, "%s:%d: Failure\n%s\n", r.file_name() ? r.file_name() : "unknown file",
                     r.line_number(), r.message());
        std::fflush(stderr);
        // Ended where it stands: the failing thread may be any, the polling
        // thread's callback too, so the transport is left as it is.
        if (r.fatally_failed()) std::quick_exit(1);
    }

    // Runs body in this process and ends the process: exit code 0 when nothing
    // failed, 1 otherwise.
    [[noreturn]] static void run(const std::function<void()> &body) {
        // Failures of the threads a scenario starts go to the process's
        // reporter; the test's own thread may have one of its own.
        ScenarioReporter everyThread(INTERCEPT_ALL_THREADS);
        ScenarioReporter thisThread(INTERCEPT_ONLY_CURRENT_THREAD);
        body();
        QvUsbShutdown();
        std::fflush(stdout);
        // No static destructors (the emulated device's threads still run);
        // the quick-exit handlers remove what the process made under /tmp.
        std::quick_exit(failed() ? 1 : 0);
    }

private:
    static std::atomic<bool> &failed() {
        static std::atomic<bool> f{false};
        return f;
    }

    ::testing::TestPartResultArray unused_;
};

class SimTransport : public ::testing::Test {
protected:
    void SetUp() override {
        // Inside the folder the test main made (or, in a scenario's own process,
        // inside the test's folder of the process that started it): a process
        // that ends without its TearDown leaves nothing behind.
        static const std::string base = [] {
            const char *runtime = std::getenv("XDG_RUNTIME_DIR");
            return std::string(runtime && runtime[0] == '/' ? runtime : "/tmp");
        }();
        std::string tmpl = base + "/qvusb-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        for (const char *v : {"QVUSB_DEVICE", "QVUSB_VID", "QVUSB_PID", "QVUSB_SIM_LOG"}) unsetenv(v);
        qvusb::setTiming(fastTiming());
        QvUsbSetMessageHook(nullptr, nullptr);
        QvUsbRegisterCallback(nullptr);
        QvUsbRegisterIntHandler(nullptr);
        board = std::make_shared<boardsim::SimBoard>();
#ifdef QVTEST_LIBUSB_ROAD
        std::string why;
        if (!EmulatedBoard::available(&why)) GTEST_SKIP() << why;
        // A backend of the test's own, as each simulated board is one: the
        // transport keeps a reply owed to a cut-off request for as long as the
        // backend it was written through, and a request an earlier test cut
        // off must not hold this test's requests back.
        road = std::make_shared<qvusb::LibusbBackend>();
        emulated = std::make_unique<EmulatedBoard>(board);
#else
        road = board;
#endif
        qvusb::setBackend(road);
    }

    void TearDown() override {
        QvUsbShutdown();
        boardsim::detach();
#ifdef QVTEST_LIBUSB_ROAD
        emulated.reset();
#endif
        std::filesystem::remove_all(dir_);
    }

    // The board's identity and descriptors as set now reach the host: the
    // emulated device is plugged in again when they changed (the simulated
    // board's backend reads them at every open by itself).
    void plug() {
#ifdef QVTEST_LIBUSB_ROAD
        if (emulated) emulated->plug();
#endif
    }

    void open() {
        plug();
        ASSERT_EQ(QvUsbInitialise(nullptr), QV_USB_NO_ERROR) << lastText();
    }

    // Returns once the polling thread has run a whole turn, its write step
    // included, that began after this point: the board is given two reports,
    // and a turn fetches at most one before its write step. Then whatever the
    // transport would still write has reached the board.
    void aWholePollingTurnPassed() {
        board->injectUserInterrupt();
        board->injectUserInterrupt();
        ASSERT_TRUE(eventually([&] { return board->pendingReports() == 0; }));
    }

    // One remote call; reply gets the bytes copied.
    QV_USB_ERRCODE call(std::vector<std::uint8_t> request, std::vector<std::uint8_t> *reply = nullptr,
                        std::uint16_t capacity = 0) {
        std::vector<std::uint8_t> buf(capacity);
        std::uint16_t len = capacity;
        const auto rc = QvUsbSend(request.data(), static_cast<std::uint16_t>(request.size()),
                                  capacity ? buf.data() : nullptr, &len);
        if (reply) reply->assign(buf.begin(), buf.begin() + std::min<std::size_t>(len, capacity));
        return rc;
    }

    // Opens the transport, makes a call whose reply the board holds back, and
    // shuts the transport down while the call waits: what the call returned and
    // how long it took after the shutdown began.
    struct CutOff {
        QV_USB_ERRCODE result;
        std::chrono::steady_clock::duration afterShutdown;
    };
    CutOff callCutOffByShutdown() {
        board->holdReplies(true);
        open();
        // Counted from here: calls of an earlier session must not pass for
        // this one, or the shutdown could come before its request is written.
        const std::size_t before = board->calls().size();
        auto waiting = std::async(std::launch::async, [&] { return call({0x01}); });
        EXPECT_TRUE(board->waitForCalls(before + 1, kHangGuard));
        const auto t0 = std::chrono::steady_clock::now();
        QvUsbShutdown();
        const QV_USB_ERRCODE result = waiting.get();
        return {result, std::chrono::steady_clock::now() - t0};
    }

    // Runs body in a process of its own. A posted error lasts as long as the
    // library stays loaded, so each scenario that posts one gets a process of
    // its own. The process is this program started again for this test alone
    // (not a fork): an emulated device's threads do not survive a fork. Its
    // failures are shown in the failure of this check, each with its place;
    // the first fatal one ends the scenario.
    void isolated(const std::function<void()> &body) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(ScenarioReporter::run(body), ::testing::ExitedWithCode(0), "")
            << "the scenario failed in its process (its failures above)";
    }

    std::shared_ptr<boardsim::SimBoard> board;
    std::shared_ptr<qvusb::UsbBackend> road;   // the backend the transport opens the board through
    std::string dir_;
#ifdef QVTEST_LIBUSB_ROAD
    std::unique_ptr<EmulatedBoard> emulated;
#endif
};

} // namespace qvtest
