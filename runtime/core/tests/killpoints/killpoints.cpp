#include "killpoints.h"

#include <algorithm>
#include <cstddef>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace killpoints {
long armedAt = 0;
long passed = 0;
useconds_t diskWait = 0;

Step stopAt;
int heldTell = -1;
int heldWait = -1;
int syncLog = -1;

void pass() {
    if (armedAt != 0 && ++passed == armedAt) ::kill(::getpid(), SIGKILL);
}

void tell(int fd, const void* data, std::size_t size) { ::syscall(SYS_write, fd, data, size); }

namespace {
int callsOfStep = 0;  // calls of stopAt.call so far

// A point passed on the way into (or out of) a call, which may be the chosen step.
void step(std::string_view call, bool after) {
    pass();
    if (stopAt.call != call) return;
    if (!after) ++callsOfStep;
    if (callsOfStep != stopAt.nth || after != stopAt.after) return;
    if (heldTell < 0) ::kill(::getpid(), SIGKILL);
    tell(heldTell, "h", 1);
    char go = 0;
    ::syscall(SYS_read, heldWait, &go, 1);
}

// A wrapped call's name, as a template argument: each name is its own
// instance of `around`, with its own function of the C library, even where
// two calls have one signature (fsync and fdatasync, rename and link).
template <std::size_t N>
struct Name {
    constexpr Name(const char (&name)[N]) { std::copy_n(name, N, text); }
    char text[N];
};

template <Name name, typename Fn, typename... Args>
auto around(Args... args) {
    static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name.text));
    step(name.text, false);
    const auto result = real(args...);
    step(name.text, true);
    return result;
}

template <Name name>
int sync(int fd) {
    if (syncLog >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) == 0) tell(syncLog, &st.st_ino, sizeof st.st_ino);
    }
    // A kill, unlike a power cut, loses nothing the kernel holds: where points
    // are counted the wait for the disk is left out, which keeps the kills
    // fast, or stands in for the disk as a wait of a fixed length.
    if (armedAt != 0) {
        step(name.text, false);
        if (diskWait > 0) ::usleep(diskWait);
        step(name.text, true);
        return 0;
    }
    return around<name, int (*)(int)>(fd);
}
}  // namespace
}  // namespace killpoints

extern "C" {
int flock(int fd, int operation) noexcept {
    return killpoints::around<"flock", int (*)(int, int)>(fd, operation);
}
int fchmod(int fd, mode_t mode) noexcept {
    return killpoints::around<"fchmod", int (*)(int, mode_t)>(fd, mode);
}
ssize_t write(int fd, const void* data, size_t size) {
    return killpoints::around<"write", ssize_t (*)(int, const void*, size_t)>(fd, data, size);
}
int fsync(int fd) { return killpoints::sync<"fsync">(fd); }
int fdatasync(int fd) { return killpoints::sync<"fdatasync">(fd); }
int rename(const char* from, const char* to) noexcept {
    return killpoints::around<"rename", int (*)(const char*, const char*)>(from, to);
}
int link(const char* from, const char* to) noexcept {
    return killpoints::around<"link", int (*)(const char*, const char*)>(from, to);
}
int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept {
    return killpoints::around<"renameat", int (*)(int, const char*, int, const char*)>(fromDir, from, toDir, to);
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) noexcept {
    return killpoints::around<"renameat2", int (*)(int, const char*, int, const char*, unsigned)>(fromDir, from,
                                                                                                toDir, to, flags);
}
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept {
    return killpoints::around<"linkat", int (*)(int, const char*, int, const char*, int)>(fromDir, from, toDir, to,
                                                                                        flags);
}
int unlinkat(int dir, const char* name, int flags) noexcept {
    return killpoints::around<"unlinkat", int (*)(int, const char*, int)>(dir, name, flags);
}
}
