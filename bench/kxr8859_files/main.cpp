// The KXR8859 program's files through its File menu on the offscreen
// platform, the file dialog answered by the bench:
//   export: "Save settings (.txt)" of the start-up panel over the same file;
//   import: "Get Settings (.txt)" of that file (every control, the synthesizer
//           calculation and the reassembly);
//   create: "Create new Velmora .ini file with MAC defaults" to a new name.
// Every run's file is checked outside the timed part (the saved bytes, the
// data-rate box after the load, the host's loader taking the link file).
//   bench_kxr8859_files [runs]   prints <figure> <value> <unit> lines
#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Kxr8859Program.h"
#include "host/link_config.h"
#include "kxevalui/harness.h"
#include "kxr8853ui/Kxr8853Main.h"
#include "kxtrxui/EvalForms.h"
#include "kxbench/program_files.h"
#include "kxbench/stats.h"

namespace {

using Program = kxeval::testing::Harness<kxr8859app::Kxr8859Program>;
using kxbench::Clock;
using kxbench::ms;

std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv)
{
    kxbench::offscreenUnlessSet();
    QApplication app(argc, argv);
    const int runs = kxbench::runs(argc, argv);
    const kxbench::Scratch dir("bench_kxr8859_files");

    Program p;
    auto& m = static_cast<kxr8853ui::Kxr8853Main&>(p.forms.main());
    const std::string settings = dir.file("settings.txt");
    // A load leaves the synthesizer's boxes as its calculation shows them
    // (five decimals): the file every later save gives.
    kxbench::answer(p, settings);
    m.mnuSaveSettings->trigger();
    m.mnuOpen->trigger();
    m.mnuSaveSettings->trigger();
    const std::string saved = read(settings);

    std::vector<double> exports, imports, creates;
    std::string failure;
    for (int i = 0; i < runs && failure.empty(); ++i) {
        kxbench::answer(p, settings);
        auto t0 = Clock::now();
        m.mnuSaveSettings->trigger();
        exports.push_back(ms(t0, Clock::now()));
        if (read(settings) != saved)
            failure = "a save did not give the saved file";

        m.txtDatarate->setText("9.6");
        t0 = Clock::now();
        m.mnuOpen->trigger();
        imports.push_back(ms(t0, Clock::now()));
        if (m.txtDatarate->text() != "172.8")
            failure = "a load did not set the data rate";

        const std::string link = dir.file("link" + std::to_string(i) + ".ini");
        kxbench::answer(p, link);
        t0 = Clock::now();
        m.mnuCreatenewini->trigger();
        creates.push_back(ms(t0, Clock::now()));
        const host::ConfigFileResult loaded = host::LoadConfigFile(link);
        if (!loaded.done || loaded.record.chip_type != 5 || loaded.record.tx_r0 != 0x7295E470u)
            failure = "a created link file did not load in the host with the program's words";
        if (p.messages.count() != 0)
            failure = p.messages.last().text.toStdString();
    }
    if (!failure.empty()) {
        std::fprintf(stderr, "bench_kxr8859_files: %s\n", failure.c_str());
        return 1;
    }
    std::printf("settings_export_median %.3f ms\n", kxbench::percentile(exports, 0.5));
    std::printf("settings_import_median %.3f ms\n", kxbench::percentile(imports, 0.5));
    std::printf("link_file_create_median %.3f ms\n", kxbench::percentile(creates, 0.5));
    std::printf("link_file_create_p95 %.3f ms\n", kxbench::percentile(creates, 0.95));
    std::printf("runs %d count\n", runs);
    return 0;
}
