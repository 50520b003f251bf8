// The KXR8853 program's files on the simulated board and the offscreen
// platform, through the File menu with the dialogs they read loaded:
//   settings save, settings load (the import with its recalculation) and a
//   create-mode link configuration file to a new name.
//   bench_kxr8853_files [runs]   prints <figure> <value> <unit> lines
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Kxr8853Program.h"
#include "boardsim/sim_board.h"
#include "kxeval/nvrmac_board.h"
#include "kxevalui/harness.h"
#include "kxr8853ui/Kxr8853Main.h"
#include "kxtrxui/EvalForms.h"
#include "kxbench/program_files.h"
#include "kxbench/stats.h"

namespace {

using Program = kxeval::testing::Harness<kxr8853app::Kxr8853Program>;

// Times a File menu command with the file dialog answering `path`.
void timed(Program& p, const std::string& path, QAction* menu, std::vector<double>& into)
{
    kxbench::answer(p, path);
    const auto t0 = kxbench::Clock::now();
    menu->trigger();
    into.push_back(kxbench::ms(t0, kxbench::Clock::now()));
}

}  // namespace

int main(int argc, char** argv)
{
    kxbench::offscreenUnlessSet();
    QApplication app(argc, argv);
    const int runs = kxbench::runs(argc, argv);
    boardsim::attach(std::make_shared<boardsim::SimBoard>());
    const auto board = kxeval::makeNvrMacBoard();
    const kxbench::Scratch dir("bench_kxr8853_files");

    Program p({}, board.get());
    auto& m = static_cast<kxr8853ui::Kxr8853Main&>(p.forms.main());
    p.forms.synth();
    p.forms.bias();
    p.messages.clear();

    // Two settings that differ in every list and box the import sets, so each
    // load runs the handlers and the recalculation it sets off.
    std::vector<double> save, load, link;
    const std::string a = dir.file("a.txt");
    const std::string b = dir.file("b.txt");
    p.program.exportSettings(a);
    m.cmbModulation->setCurrentIndex(2);
    m.txtDatarate->setText("9.6");
    m.cmbIFBW->setCurrentIndex(2);
    m.Chgpumpvalue->setCurrentIndex(1);
    p.program.exportSettings(b);
    p.program.importSettings(a);
    for (int i = 0; i < runs; ++i) {
        timed(p, a, m.mnuSaveSettings, save);
        timed(p, i % 2 ? a : b, m.mnuOpen, load);
        timed(p, dir.file("link" + std::to_string(i) + ".ini"), m.mnuCreatenewini, link);
    }
    if (p.messages.count() != 0) {
        std::fprintf(stderr, "bench_kxr8853_files: %s\n", p.messages.last().text.toStdString().c_str());
        return 1;
    }
    std::printf("kxr8853_settings_save_median %.3f ms\n", kxbench::median(save));
    std::printf("kxr8853_settings_load_median %.3f ms\n", kxbench::median(load));
    std::printf("kxr8853_link_file_create_median %.3f ms\n", kxbench::median(link));
    std::printf("runs %d count\n", runs);
    return 0;
}
