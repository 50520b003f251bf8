// Round trips of remote calls through QvUsbSend against the simulated board, with
// the transport's production timing.
// Usage: bench_remote_call [calls]   (default 2000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "QvUsbComms.h"
#include "boardsim/sim_board.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool call(std::vector<unsigned char> request, std::uint16_t capacity) {
    unsigned char reply[8];
    std::uint16_t len = capacity;
    return QvUsbSend(request.data(), static_cast<std::uint16_t>(request.size()), reply, &len) == QV_USB_NO_ERROR;
}

} // namespace

int main(int argc, char **argv) {
    const long n = argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 2000;
    auto board = std::make_shared<boardsim::SimBoard>();
    boardsim::attach(board);
    if (QvUsbInitialise(nullptr) != QV_USB_NO_ERROR) {
        char text[256];
        QvUsbGetErrorMessage(sizeof text, text);
        std::fprintf(stderr, "bench_remote_call: %s\n", text);
        return 1;
    }

    std::vector<double> trips;
    trips.reserve(static_cast<std::size_t>(n));
    const auto start = Clock::now();
    for (long i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        const bool ok = (i & 1) ? call({0x10, static_cast<unsigned char>(i & 15)}, 4)
                                : call({0x11, 0x12, 0x34, 0x56, static_cast<unsigned char>(0x70 | (i & 15))}, 0);
        if (!ok) {
            std::fprintf(stderr, "bench_remote_call: call %ld failed\n", i);
            return 1;
        }
        trips.push_back(ms(Clock::now() - t0));
    }
    const double total = ms(Clock::now() - start);

    // The host's EEPROM download: 24 word writes and 36 byte writes.
    const auto d0 = Clock::now();
    for (int i = 0; i < 24; ++i) call({0x1B, 0x00, static_cast<unsigned char>(4 * i), 1, 2, 3, 4}, 0);
    for (int i = 0; i < 36; ++i) call({0x19, 0x00, static_cast<unsigned char>(0x70 + i), 0x5A}, 0);
    const double download = ms(Clock::now() - d0);
    QvUsbShutdown();

    std::sort(trips.begin(), trips.end());
    const auto at = [&](double q) { return trips[std::min(trips.size() - 1, static_cast<std::size_t>(q * static_cast<double>(trips.size())))]; };
    std::printf("calls %ld count\n", n);
    std::printf("calls_per_second %.0f calls/s\n", static_cast<double>(n) / (total / 1000.0));
    std::printf("median_round_trip %.3f ms\n", at(0.5));
    std::printf("p99_round_trip %.3f ms\n", at(0.99));
    std::printf("eeprom_download_60_calls %.1f ms\n", download);
    return 0;
}
