// Saving a link configuration file (new and over an existing file) and
// loading it back, in the folder given (default: a new folder under /tmp).
// Usage: bench_host_config_file [rounds] [folder]   (default 20)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/link_config.h"
#include "kxbench/stats.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

host::LinkConfig Sample() {
    host::LinkConfig r;
    // Each register gets its own value, 0x01000000 to 0x0100000F, so two registers swapped in the
    // file would show up in the comparison.
    for (std::size_t n = 0; n < 16; ++n) r.rx_regs[n] = 0x01000000u + static_cast<std::uint32_t>(n);
    r.tx_r0 = 0x01617480;
    r.xtal = 196800;
    r.rdiv = 1;
    r.baud_rate = 9600;
    r.preamble_byte = 0x55;
    r.preamble_length = 8;
    r.sync_word = 0x123456;
    r.sync_word_length = 3;
    r.chip_type = 3;
    r.rssi_threshold = -70;
    r.pa_level = 63;
    // Computed from the same 63 as pa_level, so the two must be changed together.
    r.pa_ramp = host::ComputePaRamp(63);
    r.rfcn0_freq = 8695000;
    r.DemoSelect = 0x001FFFFF;
    r.PerTestLength = 100;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const long rounds = argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 20;
    std::string dir;
    if (argc > 2) {
        dir = argv[2];
    } else {
        // mkdtemp replaces the X's in place, so this has to be a writable array. The name is
        // copied to dir because the array ends with this block.
        char tmpl[] = "/tmp/bench_host_config_XXXXXX";
        if (::mkdtemp(tmpl) == nullptr) return 1;
        dir = tmpl;
    }
    const host::LinkConfig record = Sample();
    std::vector<double> fresh, over, load;
    for (long i = 0; i < rounds; ++i) {
        // A new name each round makes the first write meet no existing file. In a folder given by
        // the caller, a file already called bench0.ini would be written over and then deleted.
        const std::string path = dir + "/bench" + std::to_string(i) + ".ini";
        auto t0 = Clock::now();
        if (!host::WriteLinkConfigFile(path, record, "bench").ok) return 1;
        auto t1 = Clock::now();
        // Same path and record, with only the last argument changed, so this times the replacing
        // of an existing file.
        if (!host::WriteLinkConfigFile(path, record, "bench again").ok) return 1;
        auto t2 = Clock::now();
        const host::LinkConfigReadResult back = host::ReadLinkConfigFile(path);
        auto t3 = Clock::now();
        // Checked after t3, so the comparison is not counted as loading. The record read back is
        // the one the second write left.
        if (!back.accepted() || back.record != record) return 1;
        fresh.push_back(ms(t1 - t0));
        over.push_back(ms(t2 - t1));
        load.push_back(ms(t3 - t2));
        ::unlink(path.c_str());
    }
    // rmdir takes only an empty folder, which holds because each round unlinks its file. A folder
    // given by the caller stays.
    if (argc <= 2) ::rmdir(dir.c_str());
    std::printf("save_new_file_median %.2f ms\n", kxbench::median(fresh));
    std::printf("save_over_file_median %.2f ms\n", kxbench::median(over));
    std::printf("load_file_median %.3f ms\n", kxbench::median(load));
    return 0;
}
