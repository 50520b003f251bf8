// The board serial protocols against the simulated port with the simulated
// chip decoding every word (checked every run), with and without the log
// file; then the same through the ppdev backend and emulated ports (the
// tests' umockdev testbed, answering from a simulated port and chip), whose
// difference is ppdev's own cost per access; with --ppdev also single
// accesses on the first real port, instead of the emulated ports (the testbed
// would stand in front of the machine's /dev and /proc). The program starts
// itself again under umockdev-wrapper for the emulated ports; --no-emulated
// leaves them out.
// Usage: bench_parport [runs] [--ppdev] [--no-emulated]   (default 2000 runs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "emulated_ports.h"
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
Figures measure(PortBus &bus, SimulatedChip &chip, long runs) {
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

// Idle bytes only (nothing is clocked into a board that may be there): ns per
// data write, with the port claimed once or each write claiming for itself.
double idleWrites(PortBus &bus, long n, bool claimed, const char *figure) {
    const uint16_t base = bus.portBase(1);
    if (!base || (claimed && !bus.claim(base))) {
        std::fprintf(stderr, "bench_parport: no parallel port to claim\n");
        return 0;
    }
    const auto t0 = Clock::now();
    long reached = 0;
    for (long i = 0; i < n; ++i)
        reached += bus.write(base, 0x08);
    const double total = us(Clock::now() - t0);
    if (claimed)
        bus.release(base);
    const double ns = total * 1000.0 / static_cast<double>(n);
    std::printf("%s %.1f ns\n", figure, ns);
    if (reached != n)
        std::fprintf(stderr, "bench_parport: %ld of %ld %s writes did not reach the port\n", n - reached, n, figure);
    return ns;
}

void ppdevAccesses(long n) {
    auto bus = makePpdevBus();
    idleWrites(*bus, n, true, "ppdev_access");
}

// ppdev against the emulated ports: the protocols with the chip checking every
// word, and single accesses claimed and unclaimed.
void emulatedPpdev(long runs) {
    SimulatedBus sim;
    auto chip = std::make_shared<SimulatedChip>();
    sim.attach(0x378, chip);
    kxtest::EmulatedPorts ports(sim);
    auto bus = makePpdevBus();
    if (bus->portBase(1) != 0x378)
        fail("the emulated port is not found", 0);
    report("_emulated_ppdev", measure(*bus, *chip, runs));
    idleWrites(*bus, 5000, true, "emulated_ppdev_single_access");
    idleWrites(*bus, 1000, false, "emulated_ppdev_unclaimed_access");
}

}  // namespace

int main(int argc, char **argv) {
    long runs = 2000;
    bool ppdev = false;
    bool emulated = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ppdev") == 0)
            ppdev = true;
        else if (std::strcmp(argv[i], "--no-emulated") == 0)
            emulated = false;
        else
            runs = std::max(1L, std::strtol(argv[i], nullptr, 10));
    }
    if (ppdev)
        emulated = false;
    std::string why;
    if (emulated && !kxtest::EmulatedPorts::available(&why)) {
        if (!std::getenv("BENCH_PARPORT_WRAPPED") && why.find("umockdev-wrapper") != std::string::npos) {
            setenv("BENCH_PARPORT_WRAPPED", "1", 1);
            std::vector<char *> args{const_cast<char *>("umockdev-wrapper")};
            args.insert(args.end(), argv, argv + argc);
            args.push_back(nullptr);
            execvp(args[0], args.data());
        }
        std::fprintf(stderr, "bench_parport: no emulated ports: %s\n", why.c_str());
        emulated = false;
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
    // Each emulated access is a round trip to the testbed's handler thread.
    if (emulated)
        emulatedPpdev(std::max(1L, runs / 100));
    if (ppdev)
        ppdevAccesses(100000);
    return 0;
}
