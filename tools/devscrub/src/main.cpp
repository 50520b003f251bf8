/*
 * Passes argv, program name included, to DevScrubMain and exits with its result.
 */
#include <string>
#include <vector>

#include "devscrub/devscrub.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    return devscrub::DevScrubMain(args, stdout, stderr, devscrub::RealPause);
}
