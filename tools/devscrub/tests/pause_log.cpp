// Linked into a build of DevScrub for the program test in place of the C
// library's nanosleep, through which its pauses (std::this_thread::sleep_for)
// go: each pause the program asks for is written to descriptor 3 as its
// length in milliseconds, one a line, and not slept. The test then reads
// which pauses the program took, in order, instead of timing it.
#include <cstdio>
#include <ctime>
#include <unistd.h>

extern "C" int nanosleep(const timespec* requested, timespec* remaining) {
    char line[32];
    const long long ms = static_cast<long long>(requested->tv_sec) * 1000 + requested->tv_nsec / 1000000;
    const int n = std::snprintf(line, sizeof line, "%lld\n", ms);
    if (::write(3, line, static_cast<std::size_t>(n)) != n) return -1;
    if (remaining != nullptr) *remaining = timespec{};
    return 0;
}
