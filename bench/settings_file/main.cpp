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
#include "kxr8857ui/EvalForms.h"
#include "kxr8857ui/Main.h"
#include "kxr8857ui/synthform.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Program = kxeval::testing::Harness<kxr8857app::Kxr8857Program>;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[i];
}

void choose(Program& p, const std::string& path)
{
    p.forms.fileDialog().setChooser(kx::forms::CommonDialog::answering(QString::fromStdString(path)));
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    boardsim::attach(std::make_shared<boardsim::SimBoard>());
    const auto board = kxeval::makeNvrMacBoard();
    const fs::path dir = fs::temp_directory_path() / ("bench_settings_file_" + std::to_string(::getpid()));
    fs::create_directories(dir);

    Program p({}, board.get());
    kxr8857ui::Main& m = p.main();
    // A full setting: raised-cosine 3FSK with its alpha, receive, the dialogs loaded.
    m.optRx->setChecked(true);
    m.cmbModulation->setCurrentIndex(6);
    m.Combo1->setCurrentIndex(1);
    p.forms.synth();
    p.forms.bias();
    p.messages.clear();

    std::vector<double> roundTrip, linkFile;
    const std::string settings = (dir / "settings.txt").string();
    for (int i = 0; i < runs; ++i) {
        choose(p, settings);
        const auto t0 = Clock::now();
        m.mnuSaveSettings->trigger();
        m.mnuOpen->trigger();
        roundTrip.push_back(ms(t0, Clock::now()));

        const std::string link = (dir / ("link" + std::to_string(i) + ".ini")).string();
        choose(p, link);
        const auto t1 = Clock::now();
        m.mnuCreatenewini->trigger();
        linkFile.push_back(ms(t1, Clock::now()));
    }
    const bool clean = p.messages.count() == 0;
    fs::remove_all(dir);
    if (!clean) {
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
