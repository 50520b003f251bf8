// The host's download of a whole link configuration (24 word writes and 36
// byte writes, then one read of each to verify them) through NvrMacDll and
// QvUsbComms into the simulated board's EEPROM, with the transport's
// production timing. Every run starts from an erased EEPROM and is checked
// byte for byte against the expected image.
// Usage: bench_eeprom_download [runs]   (default 30)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "NvrMacDll.h"
#include "boardsim/sim_board.h"
#include "host/eeprom.h"
#include "host/memory_eeprom.h"
#include "hostapp/link_eeprom.h"
#include "hostapp/nvrmac_link.h"
#include "sample_record.h"

namespace {

using Clock = std::chrono::steady_clock;
using hostapp::testing::sampleConfig;

}  // namespace

int main(int argc, char** argv)
{
    const long runs = argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 30;

    // The transport's single-user lock goes to a folder of this run.
    char dir[] = "/tmp/bench-eeprom-XXXXXX";
    if (!::mkdtemp(dir)) return 1;
    ::setenv("XDG_RUNTIME_DIR", dir, 1);

    auto board = std::make_shared<boardsim::SimBoard>();
    boardsim::attach(board);
    hostapp::NvrMacLink link;
    if (link.rpcInitialise(nullptr, nullptr) == 0) {
        std::fprintf(stderr, "bench_eeprom_download: the link did not open\n");
        return 1;
    }

    host::MemoryEeprom expected;
    host::DownloadLinkConfig(expected, sampleConfig());

    std::vector<double> seconds;       // writes and their verification, as the host's command
    std::vector<double> writeSeconds;  // the writes alone
    int status = 0;
    for (long i = 0; i < runs && status == 0; ++i) {
        link.ddEraseEeAll();
        hostapp::LinkEeprom bus(link);
        const auto t0 = Clock::now();
        host::DownloadLinkConfig(bus, sampleConfig());
        const auto t1 = Clock::now();
        const bool verified = !host::VerifyLinkConfig(bus, sampleConfig());
        const auto t2 = Clock::now();
        seconds.push_back(std::chrono::duration<double>(t2 - t0).count());
        writeSeconds.push_back(std::chrono::duration<double>(t1 - t0).count());
        const auto image = board->eeprom();
        if (!bus.allReached() || !verified || !std::equal(image.begin(), image.end(), expected.bytes.begin())) {
            std::fprintf(stderr, "bench_eeprom_download: run %ld left a wrong EEPROM\n", i);
            status = 1;
        }
    }
    link.rpcShutdown();
    boardsim::detach();
    std::filesystem::remove_all(dir);
    if (status != 0) return status;

    std::sort(seconds.begin(), seconds.end());
    std::sort(writeSeconds.begin(), writeSeconds.end());
    const auto at = [](const std::vector<double>& v, double q) {
        return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
    };
    std::printf("runs %ld count\n", runs);
    std::printf("download_median %.4f s\n", at(seconds, 0.5));
    std::printf("download_p90 %.4f s\n", at(seconds, 0.9));
    std::printf("download_max %.4f s\n", seconds.back());
    std::printf("writes_only_median %.4f s\n", at(writeSeconds, 0.5));
    std::printf("calls_per_second %.0f calls/s\n", 120.0 / at(seconds, 0.5));
    return 0;
}
