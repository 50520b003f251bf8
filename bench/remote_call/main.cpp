// Round trips of remote calls through QvUsbSend against the simulated board, with
// the transport's production timing.
// Usage: bench_remote_call [calls] [--backend=sim|libusb]   (default 2000, sim)
// --backend=sim: the simulated board's backend, below libusb.
// --backend=libusb: the libusb backend and an emulated USB device (umockdev)
// with the same firmware behind it; the difference is the libusb road's own
// cost. The program starts itself again under umockdev-wrapper when needed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QvUsbComms.h"
#include "boardsim/sim_board.h"
#include "emulated_board.h"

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
    long n = 2000;
    std::string backend = "sim";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--backend=", 10) == 0)
            backend = argv[i] + 10;
        else
            n = std::max(1L, std::strtol(argv[i], nullptr, 10));
    }
    if (backend != "sim" && backend != "libusb") {
        std::fprintf(stderr, "bench_remote_call: --backend is sim or libusb\n");
        return 2;
    }
    auto board = std::make_shared<boardsim::SimBoard>();
    std::unique_ptr<qvtest::EmulatedBoard> emulated;
    if (backend == "sim") {
        boardsim::attach(board);
    } else {
        std::string why;
        if (!qvtest::EmulatedBoard::available(&why)) {
            if (!std::getenv("BENCH_REMOTE_CALL_WRAPPED")) {
                setenv("BENCH_REMOTE_CALL_WRAPPED", "1", 1);
                std::vector<char *> args{const_cast<char *>("umockdev-wrapper")};
                args.insert(args.end(), argv, argv + argc);
                args.push_back(nullptr);
                execvp(args[0], args.data());
            }
            std::fprintf(stderr, "bench_remote_call: %s\n", why.c_str());
            return 1;
        }
        unsetenv("QVUSB_DEVICE");
        emulated = std::make_unique<qvtest::EmulatedBoard>(board);
    }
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
    // The simulated backend's figures keep their names; the libusb road's are named apart.
    const char *road = backend == "libusb" ? "libusb_" : "";
    std::printf("%scalls %ld count\n", road, n);
    std::printf("%scalls_per_second %.0f calls/s\n", road, static_cast<double>(n) / (total / 1000.0));
    std::printf("%smedian_round_trip %.3f ms\n", road, at(0.5));
    std::printf("%sp99_round_trip %.3f ms\n", road, at(0.99));
    std::printf("%seeprom_download_60_calls %.1f ms\n", road, download);
    return 0;
}
