// The KXR8879 program's settings file on the offscreen platform: "Save
// Settings" and "Get Settings" of a GFSK setting with every dialog loaded,
// each timed on its own.
//   bench_kxr8879_settings [runs]   prints <figure> <value> <unit> lines
#include <QApplication>
#include <QComboBox>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "kxevalui/harness.h"
#include "kxtxui/Kxr8879Main.h"
#include "kxtxui/Kxr8879Program.h"
#include "kxbench/program_files.h"
#include "kxbench/stats.h"

using kxbench::Clock;
using kxbench::ms;

// Sets the program up once, then alternates a save and an open on a single scratch path, so each
// import follows an export made in the same pass. The two actions fill separate sample lists,
// which become a median and a 95th percentile. Figures reach stdout only if the runs left no
// message behind.
int main(int argc, char** argv)
{
    // Has to come before the QApplication, because Qt picks its platform plugin while that object
    // is constructed.
    kxbench::offscreenUnlessSet();
    QApplication app(argc, argv);
    const int runs = kxbench::runs(argc, argv);
    const kxbench::Scratch dir("bench_kxr8879_settings");
    const std::string path = dir.file("settings.txt");

    kxeval::testing::Harness<kxtxui::Kxr8879Program> p;
    kxtxui::Kxr8879Main& m = p.program.panel();
    m.cmbModulation->setCurrentIndex(1);
    // Requested ahead of the loop so that any first-time loading cost stays out of the samples.
    for (const char* w : {"synthform", "frmPowerdown", "frmClockOut", "muxform", "frmOtherFeatures"})
        p.forms.window(QString::fromLatin1(w), QString::fromLatin1(w));
    kxbench::answer(p, path);
    // Drops whatever the setup raised, so the count tested after the loop covers the timed runs
    // alone.
    p.messages.clear();

    std::vector<double> exports, imports;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        m.mnuSave->trigger();
        // One reading ends the export and starts the import, leaving no untimed gap between them.
        const auto t1 = Clock::now();
        m.mnuOpen->trigger();
        const auto t2 = Clock::now();
        exports.push_back(ms(t0, t1));
        imports.push_back(ms(t1, t2));
    }
    // A single message from any run discards the whole benchmark with exit code 1; only the last
    // one is printed.
    if (p.messages.count() != 0) {
        std::fprintf(stderr, "bench_kxr8879_settings: %s\n", p.messages.last().text.toStdString().c_str());
        return 1;
    }
    std::printf("kxr8879_settings_export_median %.3f ms\n", kxbench::percentile(exports, 0.5));
    std::printf("kxr8879_settings_export_p95 %.3f ms\n", kxbench::percentile(exports, 0.95));
    std::printf("kxr8879_settings_import_median %.3f ms\n", kxbench::percentile(imports, 0.5));
    std::printf("kxr8879_settings_import_p95 %.3f ms\n", kxbench::percentile(imports, 0.95));
    std::printf("runs %d count\n", runs);
    return 0;
}
