// The host's runtime over NvrMacDll and QvUsbComms against the simulated
// board, without windows: the scheduler thread's calls, the polling thread's
// events and the caller's commands and shutdown all run at once, so a race
// among the three threads shows under ThreadSanitizer. NvrMacDll's scheduler
// loop stops for good at the first shutdown: one run per process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "boardsim/sim_board.h"
#include "fake_link.h"
#include "host/memory_eeprom.h"
#include "hostapp/nvrmac_link.h"
#include "hostapp/runtime.h"
#include "kxtest/link_timing.h"
#include "sample_record.h"

using namespace hostapp;
using hostapp::testing::waitFor;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::size_t countOf(const std::vector<std::string>& texts, const std::string& text)
{
    return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
}

}  // namespace

TEST(HostRuntimeOnSimBoard, EventsDuringADownloadAndReadBackThenShutdown)
{
    char dir[] = "/tmp/hostlink-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    ::setenv("XDG_RUNTIME_DIR", dir, 1);  // the transport's lock file
    ::unsetenv("QVUSB_DEVICE");
    // A send waits far longer than any load can hold up the board's answer.
    qvusb::setTiming(kxtest::linkTiming());
    auto board = std::make_shared<boardsim::SimBoard>();
    board->setVersion(0x00060102);
    boardsim::attach(board);

    NvrMacLink link;
    hostapp::testing::ReportLog reports;
    {
        HostRuntime host(link, reports);
        // Whether the scheduler thread ends in time is never left to the load.
        host.setShutdownWait(kxtest::kHangGuard);
        ASSERT_TRUE(host.start(nullptr));
        ASSERT_TRUE(waitFor([&] { return countOf(reports.texts(), "Initialisation complete") == 1; }));
        EXPECT_EQ(countOf(reports.texts(),
                          "Target software version: Velmora v6 (Target S/W build 2, RPC build 1)"),
                  1u);

        // The board reports packets and interrupts while the scheduler thread
        // waits for the replies of a download and a read-back (180 calls): one
        // after every sixth call that reached the board, whatever the load.
        board->delayReplies(1ms);
        const std::size_t before = board->calls().size();
        ASSERT_TRUE(host.postCommand(DownloadConfig{kNoReply, hostapp::testing::sampleConfig()}));
        ASSERT_TRUE(host.postCommand(ReadConfig{5}));
        constexpr int kPackets = 20;
        for (int i = 1; i <= kPackets; ++i) {
            ASSERT_TRUE(board->waitForCalls(before + 6 * static_cast<std::size_t>(i), kxtest::kHangGuard));
            const std::string text = "PER # " + std::to_string(i) + " of " + std::to_string(kPackets);
            board->injectEvent(3, 0x05, -60, {text.begin(), text.end()});
            if (i % 5 == 0) board->injectUserInterrupt();
        }
        ASSERT_TRUE(waitFor([&] {
            for (const auto& r : reports.reports())
                if (std::holds_alternative<ConfigReadBack>(r)) return true;
            return false;
        }));

        host.shutdown(&HostRuntime::blockingWait);
        EXPECT_FALSE(host.hasSchedulerThread());
    }
    boardsim::detach();
    fs::remove_all(dir);

    const auto all = reports.reports();
    std::vector<PerPacket> per;
    const ConfigReadBack* back = nullptr;
    for (const auto& r : all) {
        if (auto* p = std::get_if<PerPacket>(&r)) per.push_back(*p);
        if (auto* c = std::get_if<ConfigReadBack>(&r)) back = c;
    }
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->owner, 5u);
    EXPECT_EQ(back->config, hostapp::testing::sampleConfig());

    host::MemoryEeprom expected;
    host::DownloadLinkConfig(expected, hostapp::testing::sampleConfig());
    const auto image = board->eeprom();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), expected.bytes.begin()));

    // Every event arrived once and in the order the board sent it.
    ASSERT_EQ(per.size(), 20u);
    for (std::uint32_t i = 0; i < per.size(); ++i) EXPECT_EQ(per[i], (PerPacket{i + 1, 20}));
    const auto texts = reports.texts();
    EXPECT_EQ(countOf(texts, "Received packet from 0x05, RSSI -60 dBm"), 20u);
    EXPECT_GE(countOf(texts, "User interrupt occurred (/INT1)"), 1u);
    EXPECT_EQ(countOf(texts, "Programming EEprom completed."), 1u);
    EXPECT_EQ(countOf(texts, "Read config from EEprom completed."), 1u);

    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(texts.end() - 4, texts.end()),
              (std::vector<std::string>{"Shutting down...", "RPC shut down", "Scheduler thread shut down",
                                        "Shutdown complete"}));
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(std::holds_alternative<ShutdownDone>(all.back()));
}
