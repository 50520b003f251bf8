// The board serial protocols against the simulated port with the simulated
// chip decoding every word (checked every run), with and without the log
// file; with --ppdev also single accesses on the first real port.
// Usage: bench_parport [runs] [--ppdev]   (default 2000 runs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "kx/serial_board.h"
#include "kx/sim_chip.h"

using namespace kx::parport;

namespace {

using Clock = std::chrono::steady_clock;

// "Program Registers 0 - 6": registers 0, 1, 2, 3, 4, 6, 5 and 9.
constexpr uint32_t kTransceiverWords[] = {0x7273F740, 0x00A3C231, 0x0084F012, 0x2B140A93,
                                          0x31E6D2A4, 0x0000C586, 0x1234ABC5, 0x0000F3E9};
// Transmitter "Update All": R, N, modulation, function.
constexpr uint32_t kTransmitterWords[] = {0x001F40, 0x0A8C81, 0x00F40A, 0x0020CF};

double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

[[noreturn]] void fail(const char *what, long run) {
    std::fprintf(stderr, "bench_parport: %s (run %ld)\n", what, run);
    std::exit(1);
}

struct Figures {
    double transceiver, transmitter, readback;  // median microseconds per sequence
};

// Each run changes bits 16-23 of every word so a stale register cannot pass
// the check.
Figures measure(SimulatedBus &bus, SimulatedChip &chip, long runs) {
    PortLayer port(bus);
    SerialBoard kxr8859(port, 0x378, kKxr8859Board);
    SerialBoard transmitter(port, 0x378, kTransmitterBoard);
    if (!port.ClaimPort(0x378))
        fail("claim refused", 0);
    std::vector<double> a, b, c;
    for (long run = 0; run < runs; ++run) {
        const uint32_t vary = static_cast<uint32_t>(run & 0xFF) << 16;
        auto t0 = Clock::now();
        for (uint32_t w : kTransceiverWords)
            if (!kxr8859.writeWord(w ^ vary))
                fail("transceiver word did not reach the port", run);
        a.push_back(us(Clock::now() - t0));
        for (uint32_t w : kTransceiverWords)
            if (chip.transceiverRegister(static_cast<int>(w & 0xF)) != (w ^ vary))
                fail("chip decoded a wrong transceiver word", run);

        t0 = Clock::now();
        for (uint32_t w : kTransmitterWords)
            if (!transmitter.writeWord(w ^ vary))
                fail("transmitter word did not reach the port", run);
        b.push_back(us(Clock::now() - t0));
        for (uint32_t w : kTransmitterWords)
            if (chip.transmitterRegister(static_cast<int>(w & 3)) != ((w ^ vary) & 0xFFFFFF))
                fail("chip decoded a wrong transmitter word", run);

        const auto answer = static_cast<uint16_t>(0x2506 ^ run);
        chip.model().set(ReadbackModel::kSiliconRequest, answer);
        t0 = Clock::now();
        const ReadbackResult r = kxr8859.readback(0x01C7);
        c.push_back(us(Clock::now() - t0));
        if (!r.reached || r.word != answer)
            fail("readback gave a wrong word", run);
    }
    if (!chip.errors().empty())
        fail(("chip saw a protocol error: " + chip.errors().front()).c_str(), runs);
    port.ReleaseParallelPort(0x378);
    return {median(a), median(b), median(c)};
}

void report(const char *suffix, const Figures &f) {
    // 8 words of 97 shift and 4 latch writes, 256 bits; 4 words of 73 + 3, 96 bits.
    std::printf("kxr8859_program_registers%s %.1f us\n", suffix, f.transceiver);
    std::printf("transmitter_update_all%s %.1f us\n", suffix, f.transmitter);
    std::printf("kxr8859_readback%s %.1f us\n", suffix, f.readback);
    std::printf("access%s %.1f ns\n", suffix, f.transceiver * 1000.0 / 808.0);
    std::printf("bit%s %.3f us\n", suffix, f.transceiver / 256.0);
    std::printf("transmitter_bit%s %.3f us\n", suffix, f.transmitter / 96.0);
}

void ppdevAccesses(long n) {
    auto bus = makePpdevBus();
    const uint16_t base = bus->portBase(1);
    if (!base || !bus->claim(base)) {
        std::fprintf(stderr, "bench_parport: no parallel port to claim\n");
        return;
    }
    // Idle bytes only: nothing is clocked into a board that may be there.
    const auto t0 = Clock::now();
    long reached = 0;
    for (long i = 0; i < n; ++i)
        reached += bus->write(base, 0x08);
    const double total = us(Clock::now() - t0);
    bus->release(base);
    std::printf("ppdev_access %.1f ns\n", total * 1000.0 / static_cast<double>(n));
    if (reached != n)
        std::fprintf(stderr, "bench_parport: %ld of %ld ppdev writes did not reach the port\n", n - reached, n);
}

}  // namespace

int main(int argc, char **argv) {
    long runs = 2000;
    bool ppdev = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ppdev") == 0)
            ppdev = true;
        else
            runs = std::max(1L, std::strtol(argv[i], nullptr, 10));
    }

    {
        SimulatedBus bus;
        auto chip = std::make_shared<SimulatedChip>();
        bus.attach(0x378, chip);
        report("", measure(bus, *chip, runs));
    }
    {
        const auto log = std::filesystem::temp_directory_path() / ("bench_parport_" + std::to_string(getpid()));
        SimulatedBus bus;
        auto chip = std::make_shared<SimulatedChip>();
        bus.attach(0x378, chip);
        if (!bus.logTo(log.string()))
            fail("cannot open the log file", 0);
        report("_logged", measure(bus, *chip, std::max(1L, runs / 10)));
        bus.logTo("");
        std::filesystem::remove(log);
    }
    if (ppdev)
        ppdevAccesses(100000);
    return 0;
}
