// The KXR8857 program's files on the simulated board and the offscreen
// platform, with the windows they read loaded:
//   round trip: "Save settings" then "Get Settings" of the same full file;
//   link file: "Create new Velmora .ini file" to a new name.
//   bench_settings_file [runs]   prints <figure> <value> <unit> lines
#include <QApplication>
#include <QComboBox>
#include <QRadioButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Kxr8857Program.h"
#include "boardsim/sim_board.h"
#include "kxeval/nvrmac_board.h"
#include "kxevalui/harness.h"
#include "kxtrxui/EvalForms.h"
#include "kxr8857ui/Kxr8857Main.h"
#include "kxtrxui/synthform.h"
#include "kxbench/program_files.h"
#include "kxbench/stats.h"

namespace {

using Program = kxeval::testing::Harness<kxr8857app::Kxr8857Program>;
using kxbench::Clock;
using kxbench::ms;
using kxbench::percentile;

}  // namespace

int main(int argc, char** argv)
{
    kxbench::offscreenUnlessSet();
    QApplication app(argc, argv);
    const int runs = kxbench::runs(argc, argv);
    boardsim::attach(std::make_shared<boardsim::SimBoard>());
    const auto board = kxeval::makeNvrMacBoard();
    const kxbench::Scratch dir("bench_settings_file");

    Program p({}, board.get());
    kxr8857ui::Kxr8857Main& m = p.main();
    // A full setting: raised-cosine 3FSK with its alpha, receive, the dialogs loaded.
    m.optRx->setChecked(true);
    m.cmbModulation->setCurrentIndex(6);
    m.Combo1->setCurrentIndex(1);
    p.forms.synth();
    p.forms.bias();
    p.messages.clear();

    std::vector<double> roundTrip, linkFile;
    const std::string settings = dir.file("settings.txt");
    for (int i = 0; i < runs; ++i) {
        kxbench::answer(p, settings);
        const auto t0 = Clock::now();
        m.mnuSaveSettings->trigger();
        m.mnuOpen->trigger();
        roundTrip.push_back(ms(t0, Clock::now()));

        const std::string link = dir.file("link" + std::to_string(i) + ".ini");
        kxbench::answer(p, link);
        const auto t1 = Clock::now();
        m.mnuCreatenewini->trigger();
        linkFile.push_back(ms(t1, Clock::now()));
    }
    if (p.messages.count() != 0) {
        std::fprintf(stderr, "bench_settings_file: %s\n", p.messages.last().text.toStdString().c_str());
        return 1;
    }
    std::printf("settings_round_trip_median %.3f ms\n", percentile(roundTrip, 0.5));
    std::printf("settings_round_trip_p95 %.3f ms\n", percentile(roundTrip, 0.95));
    std::printf("link_file_create_median %.3f ms\n", percentile(linkFile, 0.5));
    std::printf("link_file_create_p95 %.3f ms\n", percentile(linkFile, 0.95));
    std::printf("runs %d count\n", runs);
    return 0;
}
