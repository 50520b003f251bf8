// Start-up of an evaluation program to a shown front panel: program object,
// windows, power-on defaults, first calculations and the panel shown, on the
// simulated board and the offscreen platform.
//   bench_eval_startup [program] [runs]   prints <figure> <value> <unit> lines
// `program` is a name given to kx_add_eval_program (default kxr8857-eval).
// A program on the parallel port runs on the simulated port (with its chip)
// and also reports "update all": from the click to the last latch.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "boardsim/sim_board.h"
#include "every_program_registry.h"
#include "kx/parport.h"
#include "kx/sim_chip.h"
#include "kxeval/nvrmac_board.h"
#include "kxeval/parport_board.h"
#include "kxevalui/EvalForms.h"
#include "kxevalui/EvalMain.h"
#include "kxevalui/Pause.h"
#include "kxbench/stats.h"

namespace {

using Clock = std::chrono::steady_clock;

// A program with its windows, loaded (Form_Load run), not yet shown.
template <class P>
struct Loaded {
    Loaded(kxeval::IBoard& board, kxeval::IBoard* port)
        : chooser(kxeval::boardsFor(program.constants(), board, port)),
          forms(program, {&chooser, &pause, [] {}, &chooser})
    {
        program.attach(forms);
        panel = &static_cast<kxeval::EvalForms&>(forms).main();
        panel->Form_Load({});
    }
    kxeval::SleepPause pause;
    P program;
    kxeval::BoardChooser chooser;
    typename P::Forms forms;
    kxeval::EvalMain* panel = nullptr;
};

template <class P>
double startOnce(kxeval::IBoard& board, kxeval::IBoard* port)
{
    const auto t0 = Clock::now();
    Loaded<P> p(board, port);
    p.panel->show();
    QCoreApplication::processEvents();
    const auto shown = Clock::now();
    p.panel->hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return std::chrono::duration<double, std::milli>(shown - t0).count();
}

// "update all" clicked `runs` times on a started program: milliseconds each.
template <class P>
std::vector<double> updateAllTimes(kxeval::IBoard& board, kxeval::IBoard* port, int runs)
{
    Loaded<P> p(board, port);
    // A program that starts on another board (the KXR8859 starts on USB) is
    // moved to its parallel-port entry first, as the user would.
    const auto& kinds = p.program.constants().boardKinds;
    const auto entry = std::find(kinds.begin(), kinds.end(), kxeval::BoardKind::ParallelPort);
    if (entry != kinds.end()) {
        const int index = static_cast<int>(entry - kinds.begin());
        if (p.chooser.chosen() != index)
            p.panel->cmbMB->setCurrentIndex(index);
    }
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        p.panel->cmdUpdateAll->click();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return times;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::string name = "kxr8857-eval";
    int runs = 30;
    for (int i = 1; i < argc; ++i) {
        if (std::strspn(argv[i], "0123456789") == std::strlen(argv[i]))
            runs = std::max(1, std::atoi(argv[i]));
        else
            name = argv[i];
    }
    int index = -1;
    for (std::size_t i = 0; i < std::size(kxeval::testing::kRegisteredNames); ++i)
        if (name == kxeval::testing::kRegisteredNames[i])
            index = static_cast<int>(i);
    if (index < 0) {
        std::fprintf(stderr, "bench_eval_startup: no program named %s; registered:", name.c_str());
        for (const char* n : kxeval::testing::kRegisteredNames)
            std::fprintf(stderr, " %s", n);
        std::fprintf(stderr, "\n");
        return 2;
    }

    boardsim::attach(std::make_shared<boardsim::SimBoard>());
    kxeval::routeLinkMessages();
    const auto board = kxeval::makeNvrMacBoard();

    double first = 0;
    std::vector<double> times;
    std::vector<double> updates;
    std::shared_ptr<kx::parport::SimulatedChip> chip;
    kxeval::testing::visitProgram(kxeval::testing::RegisteredPrograms{}, index, [&]<class P>() {
        const std::unique_ptr<kxeval::ParallelPortBoard> port = [] {
            const P probe;
            return kxeval::portBoardFor(probe.constants());
        }();
        if (port) {
            auto bus = std::make_unique<kx::parport::SimulatedBus>();
            chip = std::make_shared<kx::parport::SimulatedChip>();
            bus->attach(0x378, chip);
            kx::parport::replaceProcessBus(std::move(bus));
        }
        first = startOnce<P>(*board, port.get());
        for (int i = 0; i < runs; ++i)
            times.push_back(startOnce<P>(*board, port.get()));
        if (port)
            updates = updateAllTimes<P>(*board, port.get(), runs);
    });
    boardsim::detach();

    std::printf("program %s\n", name.c_str());
    std::printf("startup_first %.2f ms\n", first);
    std::printf("startup_median %.2f ms\n", kxbench::percentile(times, 0.5));
    std::printf("startup_p90 %.2f ms\n", kxbench::percentile(times, 0.9));
    std::printf("startup_min %.2f ms\n", kxbench::percentile(times, 0.0));
    std::printf("startup_runs %d count\n", runs);
    if (!updates.empty()) {
        std::printf("update_all_median %.3f ms\n", kxbench::percentile(updates, 0.5));
        std::printf("update_all_p90 %.3f ms\n", kxbench::percentile(updates, 0.9));
        std::printf("update_all_chip_words %zu count\n", chip->words().size());
        std::printf("update_all_chip_errors %zu count\n", chip->errors().size());
    }
    return 0;
}
