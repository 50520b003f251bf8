// The KXR8853 calculations as the front panel runs them: one data-rate
// keystroke (calculation and assembly) and one synthesizer Calculate with Return.
// Usage: bench_kxr8853_logic [runs]   (default 20000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kxr8853/modulation.h"
#include "kxr8853/synth.h"

namespace {

using Clock = std::chrono::steady_clock;

double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Figures {
    double median = 0;
    double p99 = 0;
};

// Times each call on its own and passes the call's index, which lets the callable switch between
// inputs. runs must be at least 1, or the percentile lookup would index an empty vector.
template <class F>
Figures measure(long runs, F&& once) {
    std::vector<double> times;
    // Reserved up front so that the growing vector does not move memory between timed calls.
    times.reserve(static_cast<std::size_t>(runs));
    for (long i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        once(i);
        times.push_back(us(Clock::now() - t0));
    }
    std::sort(times.begin(), times.end());
    // Index q times the count, rounded down and capped at the last: 20,000 runs give 10,000 for
    // the median and 19,800 for the p99.
    const auto at = [&](double q) {
        return times[std::min(times.size() - 1, static_cast<std::size_t>(q * static_cast<double>(times.size())))];
    };
    return {at(0.5), at(0.99)};
}

}  // namespace

int main(int argc, char** argv) {
    const long runs = argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 20000;
    kxr8853::Model model;
    // Done once, outside the timing. Both measurements share this model, so the synthesizer part
    // starts from what the last keystroke left.
    kxr8853::initialiseBoard(model);

    // Alternate two rates so that every keystroke changes the fields and captions.
    const char* const rates[] = {"10", "12.5"};
    std::size_t messages = 0;
    const Figures rate = measure(runs, [&](long i) {
        // The rate is stored in the panel first because dataRateChange receives only the model.
        // Even calls enter 10, odd ones 12.5.
        model.panel.dataRate = rates[i & 1];
        messages += kxr8853::dataRateChange(model).messages.size();
    });

    // Two entries for the same reason as the two rates: a repeated calculation would find its
    // results already in the model.
    const kxr8853::SynthEntries entries[] = {{"868.3", "11.0592", "11.0592"}, {"433.92", "11.0592", "11.0592"}};
    const Figures synth = measure(runs, [&](long i) {
        // Calculate comes before Return, and the two are timed together as one figure.
        messages += kxr8853::calculateSynth(model, entries[i & 1]).messages.size();
        messages += kxr8853::synthReturn(model).size();
    });
    // The inputs are meant to pass without a message, so a single one from either measurement
    // fails the bench before any figure is printed.
    if (messages != 0) {
        std::fprintf(stderr, "bench_kxr8853_logic: %zu unexpected messages\n", messages);
        return 1;
    }
    std::printf("runs %ld count\n", runs);
    std::printf("datarate_keystroke_median %.2f us\n", rate.median);
    std::printf("datarate_keystroke_p99 %.2f us\n", rate.p99);
    std::printf("synth_calculate_return_median %.2f us\n", synth.median);
    std::printf("synth_calculate_return_p99 %.2f us\n", synth.p99);
    return 0;
}
