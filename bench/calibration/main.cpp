// The image-rejection search from gain 0, phase 0 to the chip's default
// optimum, and single RSSI readbacks, through NvrMacDll and QvUsbComms to the
// simulated board in this process, with the transport's production timing.
// Usage: bench_calibration [searches] [readbacks]   (default 20, 500)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "boardsim/sim_board.h"
#include "kxeval/nvrmac_board.h"
#include "kxr8857/dispatcher.h"
#include "kxr8857/ircal.h"
#include "kxr8857/kxr8857_layout.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Sorts its own copy, so the caller's sample keeps its order. The index is q times the size,
// rounded down and capped at the last element: of 20 searches, 0.5 picks index 10, the upper of
// the two middle values, and 1.0 gives 20, capped to 19, the largest. The sample must not be
// empty, because size() - 1 would wrap round.
double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

} // namespace

int main(int argc, char **argv) {
    // strtol gives 0 for text that is not a number, and max lifts that and negatives to 1, so
    // quantile gets at least one value.
    const long searches = argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 20;
    const long readbacks = argc > 2 ? std::max(1L, std::strtol(argv[2], nullptr, 10)) : 500;

    auto sim = std::make_shared<boardsim::SimBoard>();
    sim->setChipAnswers(true);
    boardsim::attach(sim);
    std::unique_ptr<kxeval::IBoard> board = kxeval::makeNvrMacBoard();
    if (!board->openLink()) {
        std::fprintf(stderr, "bench_calibration: the link did not open\n");
        return 1;
    }
    board->initialiseTarget();
    board->chipSelect(true);

    using kxr8857::F;
    kxr8857::RegisterModel model{kxr8857::kxr8857Layout()};
    kxr8857::CalibrationPorts ports;
    ports.assemble = [&] { kxr8857::assembleRegisters(model); };
    // The selector goes into the model first, because writeRegister is handed only the model and
    // the board. The result says whether the write reached the board.
    ports.write = [&](std::uint8_t selector) {
        model.selector = selector;
        return kxr8857::writeRegister(model, *board).reached;
    };
    // An empty pause keeps the search's own waits out of the times; the transport's timing stays
    // in.
    ports.pause = [] {};
    ports.setRawText = [&](const std::string &t) { model.rawText = t; };

    // The internal IR source, manual lowest gains and the ADC on, as Update RF
    // and the readback window leave the chip.
    kxr8857::selectInternalIrSource(model.fields);
    model.fields.setAll({kxr8857::write(F::R9AgcMode, 1), kxr8857::write(F::R9LnaGain, 0),
                         kxr8857::write(F::R9FilterGain, 0), kxr8857::write(F::R9AgcHigh, 0),
                         kxr8857::write(F::R9AgcLow, 0), kxr8857::write(F::R8AdcEnable, 1)});
    // Assembles after the field changes and before the writes, so that the words sent carry the
    // new settings.
    ports.assemble();
    // The elements are spelled as uint8_t because a braced list needs one element type, and a bare
    // 6 would be an int.
    for (std::uint8_t r : {std::uint8_t{6}, std::uint8_t{9}, kxr8857::kSelectPowerDown})
        if (!ports.write(r)) {
            std::fprintf(stderr, "bench_calibration: set-up write %d failed\n", r);
            return 1;
        }

    std::vector<double> searchTimes;
    int passes = 0;
    std::size_t calls = 0;
    for (long i = 0; i < searches; ++i) {
        // Emptied before the clock starts, so the count taken after the search covers that search
        // alone.
        sim->clearCalls();
        const auto t0 = Clock::now();
        // Every search starts from the same entries, while the model and the board carry over from
        // the search before.
        const kxr8857::IrSearchResult r = kxr8857::runIrSearch({"0", "0", "100", "5", 0}, model, ports);
        searchTimes.push_back(ms(Clock::now() - t0));
        // A search that stops early or ends anywhere but gain 5, phase -3 fails the bench instead
        // of adding a time to the sample.
        if (!r.completed || !r.best || r.best->gain != 5 || r.best->phase != -3) {
            std::fprintf(stderr, "bench_calibration: the search did not find 5, -3\n");
            return 1;
        }
        // Overwritten each round, so the printed passes and calls are those of the last search.
        passes = r.passes;
        calls = sim->calls().size();
    }

    std::vector<double> readTimes;
    // Drops the last search's calls; the log is not cleared inside the loop, so it adds up over
    // all readbacks.
    sim->clearCalls();
    for (long i = 0; i < readbacks; ++i) {
        const auto t0 = Clock::now();
        if (!kxr8857::readIrRssi(model, ports)) {
            std::fprintf(stderr, "bench_calibration: readback %ld failed\n", i);
            return 1;
        }
        readTimes.push_back(ms(Clock::now() - t0));
    }
    const std::size_t readCalls = sim->calls().size();
    // One readback must cost exactly one board call, 500 for the default 500. Any other total
    // means that the times measured different work.
    if (readCalls != static_cast<std::size_t>(readbacks)) {
        std::fprintf(stderr, "bench_calibration: %zu board calls for %ld readbacks\n", readCalls, readbacks);
        return 1;
    }
    // Chip select is released while the link is still open, and the simulator is detached last.
    board->chipSelect(false);
    board->closeLink();
    boardsim::detach();

    std::printf("search_passes %d passes\n", passes);
    std::printf("search_board_calls %zu calls\n", calls);
    std::printf("searches %ld count\n", searches);
    std::printf("search_median %.3f ms\n", quantile(searchTimes, 0.5));
    std::printf("search_max %.3f ms\n", quantile(searchTimes, 1.0));
    std::printf("readbacks %ld count\n", readbacks);
    std::printf("readback_median %.3f ms\n", quantile(readTimes, 0.5));
    // Of 500 readbacks this is index 495, the fifth largest.
    std::printf("readback_p99 %.3f ms\n", quantile(readTimes, 0.99));
    return 0;
}
