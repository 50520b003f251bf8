// Start-up of the KXR8857 program to a shown front panel: program object,
// windows, power-on defaults, first calculations and the panel shown, on the
// simulated board and the offscreen platform.
//   bench_eval_startup [runs]      prints <figure> <value> <unit> lines
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Kxr8857Program.h"
#include "boardsim/sim_board.h"
#include "kxr8857ui/EvalForms.h"
#include "kxr8857ui/Main.h"
#include "kxr8857ui/NvrMacBoard.h"
#include "kxr8857ui/Pause.h"

namespace {

double startOnce(kxr8857::IBoard& board)
{
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    {
        kxr8857ui::SleepPause pause;
        kxr8857app::Kxr8857Program program;
        kxr8857ui::EvalForms forms(program, {&board, &pause, [] {}});
        program.attach(forms);
        kxr8857ui::Main& panel = forms.main();
        panel.Form_Load({});
        panel.show();
        QCoreApplication::processEvents();
        const auto shown = Clock::now();
        panel.hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return std::chrono::duration<double, std::milli>(shown - t0).count();
    }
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
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

    boardsim::attach(std::make_shared<boardsim::SimBoard>());
    kxr8857ui::routeLinkMessages();
    const auto board = kxr8857ui::makeNvrMacBoard();

    const double first = startOnce(*board);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(startOnce(*board));
    boardsim::detach();

    std::printf("startup_first %.2f ms\n", first);
    std::printf("startup_median %.2f ms\n", percentile(times, 0.5));
    std::printf("startup_p90 %.2f ms\n", percentile(times, 0.9));
    std::printf("startup_min %.2f ms\n", percentile(times, 0.0));
    std::printf("startup_runs %d count\n", runs);
    return 0;
}
