// A dry run of DevScrub with the built-in targets over 2,000 .inf files of
// 40 KiB (none naming the board) and a SYSTEM hive with 5,000 device
// instances, without pauses. The tree is built once, in the folder given
// (default: a new folder under /tmp, removed afterwards).
// Usage: bench_devscrub [runs] [folder]   (default 7)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "devscrub/devscrub.h"
#include "fixture.h"
#include "kxbench/stats.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Driver-file text naming other devices, with near misses of the board's ids.
std::string InfText(unsigned seed) {
    std::string text = "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=USB\r\n\r\n[Devices.NTamd64]\r\n";
    char line[128];
    // Lines are added until the text reaches 40 KiB, so the last one may run past it; the resize
    // below cuts the text to exactly 40,960 bytes, perhaps in mid-line.
    for (unsigned n = 0; text.size() < 40 * 1024; ++n) {
        const unsigned v = (seed * 7919u + n * 104729u) & 0xFFFF;
        if (n % 50 == 7) {
            std::snprintf(line, sizeof line, "%%Dev%u%% = Install, USB\\VID_4E56&PID_B40%X\r\n", n, 2 + n % 14);
        } else {
            std::snprintf(line, sizeof line, "%%Dev%u%% = Install, USB\\VID_%04X&PID_%04X&MI_%02u\r\n", n,
                          v == 0x4E56 ? 0x4E57 : v, (v * 31u) & 0xFFFF, n % 4);
        }
        text += line;
    }
    text.resize(40 * 1024);
    return text;
}

fs::path BuildTree(const fs::path& root) {
    using namespace devscrub::testing;
    const fs::path windows = root / "Windows";
    for (unsigned i = 0; i < 2000; ++i) WriteBytes(windows / "INF" / ("oem" + std::to_string(i) + ".inf"), InfText(i));
    const fs::path hive = SampleHive(windows);
    // The hive's folder must exist before the empty hive is written, and the writer then opens
    // that file.
    fs::create_directories(hive.parent_path());
    WriteEmptyHive(hive);
    HiveWriter w(hive);
    // Select\Current names the control set Windows uses; the instances below are added with the
    // same number, 1.
    w.SetDword(w.Key("Select"), "Current", 1);
    char device[64], instance[32];
    // 50 devices with 100 instances each make the 5,000. The vendor ids run from 0x1000 to 0x1031,
    // clear of the board's.
    for (unsigned d = 0; d < 50; ++d) {
        std::snprintf(device, sizeof device, "VID_%04X&PID_%04X", 0x1000 + d, 0x2000 + d);
        for (unsigned i = 0; i < 100; ++i) {
            // i stays below 977, so d * 977 + i differs for each pair: device 1, instance 0 gives
            // 6&3d1&0&0.
            std::snprintf(instance, sizeof instance, "6&%x&0&%u", d * 977 + i, i);
            AddUsbInstance(w, 1, device, instance);
        }
    }
    w.Commit();
    return windows;
}

}  // namespace

int main(int argc, char** argv) {
    const long runs = argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 7;
    // Filled only when no folder is given, and lives until main ends, so the tree outlasts every
    // run. A folder named by the caller is not removed.
    std::optional<devscrub::testing::TempDir> own;
    fs::path root;
    if (argc > 2) {
        root = argv[2];
    } else {
        own.emplace();
        root = own->path();
    }
    const auto b0 = Clock::now();
    const fs::path windows = BuildTree(root);
    std::printf("build_tree %.0f ms\n", ms(Clock::now() - b0));

    // Progress text goes to /dev/null, so terminal speed does not enter the times.
    std::FILE* sink = std::fopen("/dev/null", "w");
    if (sink == nullptr) return 1;
    std::vector<double> times;
    for (long r = 0; r < runs; ++r) {
        devscrub::ConsoleProgress console(sink);
        devscrub::PurgeOptions options;
        options.windowsFolder = windows;
        // The tree is built once, so the runs must leave it unchanged to be comparable.
        options.dryRun = true;
        options.pause = nullptr;
        options.boxes = stderr;
        const auto t0 = Clock::now();
        // A new purger for each run keeps the step count from carrying over; its construction is
        // part of the time.
        devscrub::Purger purger(devscrub::BuiltInTargets(), console, options);
        const bool clean = purger.RunPurge();
        times.push_back(ms(Clock::now() - t0));
        // Step 599 belongs to this tree and the built-in targets. Changing either so that the
        // number of steps differs means changing this value too.
        if (!clean || purger.step() != 599) {
            std::fprintf(stderr, "unexpected run: clean %d, step %d\n", clean, purger.step());
            return 1;
        }
    }
    std::fclose(sink);
    std::printf("dry_run_2000_inf_5000_instances_median %.1f ms\n", kxbench::median(times));
    return 0;
}
