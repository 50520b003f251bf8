// Start-up of an evaluation program to a shown front panel: program object,
// windows, power-on defaults, first calculations and the panel shown, on the
// simulated board and the offscreen platform.
//   bench_eval_startup [program] [runs]   prints <figure> <value> <unit> lines
// `program` is a name given to kx_add_eval_program (default kxr8857-eval).
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "boardsim/sim_board.h"
#include "every_program_registry.h"
#include "kxeval/nvrmac_board.h"
#include "kxevalui/EvalForms.h"
#include "kxevalui/EvalMain.h"
#include "kxevalui/Pause.h"

namespace {

template <class P>
double startOnce(kxeval::IBoard& board)
{
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    kxeval::SleepPause pause;
    P program;
    kxeval::BoardChooser chooser = kxeval::boardsFor(program.constants(), board);
    typename P::Forms forms(program, {&chooser, &pause, [] {}, &chooser});
    program.attach(forms);
    kxeval::EvalMain& panel = static_cast<kxeval::EvalForms&>(forms).main();
    panel.Form_Load({});
    panel.show();
    QCoreApplication::processEvents();
    const auto shown = Clock::now();
    panel.hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return std::chrono::duration<double, std::milli>(shown - t0).count();
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[i];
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
    kxeval::testing::visitProgram(kxeval::testing::RegisteredPrograms{}, index, [&]<class P>() {
        first = startOnce<P>(*board);
        for (int i = 0; i < runs; ++i)
            times.push_back(startOnce<P>(*board));
    });
    boardsim::detach();

    std::printf("program %s\n", name.c_str());
    std::printf("startup_first %.2f ms\n", first);
    std::printf("startup_median %.2f ms\n", percentile(times, 0.5));
    std::printf("startup_p90 %.2f ms\n", percentile(times, 0.9));
    std::printf("startup_min %.2f ms\n", percentile(times, 0.0));
    std::printf("startup_runs %d count\n", runs);
    return 0;
}
