#include "killpoints.h"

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

template <typename Fn>
Fn real(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

template <typename Fn, typename... Args>
auto around(const char* name, Args... args) {
    static const Fn fn = real<Fn>(name);
    step(name, false);
    const auto result = fn(args...);
    step(name, true);
    return result;
}
}  // namespace
}  // namespace killpoints

extern "C" {
int flock(int fd, int operation) noexcept {
    return killpoints::around<int (*)(int, int)>("flock", fd, operation);
}
int fchmod(int fd, mode_t mode) noexcept {
    return killpoints::around<int (*)(int, mode_t)>("fchmod", fd, mode);
}
ssize_t write(int fd, const void* data, size_t size) {
    return killpoints::around<ssize_t (*)(int, const void*, size_t)>("write", fd, data, size);
}
int fsync(int fd) {
    if (killpoints::syncLog >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) == 0) killpoints::tell(killpoints::syncLog, &st.st_ino, sizeof st.st_ino);
    }
    // A kill, unlike a power cut, loses nothing the kernel holds: where points
    // are counted the wait for the disk is left out, which keeps the kills
    // fast, or stands in for the disk as a wait of a fixed length.
    if (killpoints::armedAt != 0) {
        killpoints::step("fsync", false);
        if (killpoints::diskWait > 0) ::usleep(killpoints::diskWait);
        killpoints::step("fsync", true);
        return 0;
    }
    return killpoints::around<int (*)(int)>("fsync", fd);
}
int rename(const char* from, const char* to) noexcept {
    return killpoints::around<int (*)(const char*, const char*)>("rename", from, to);
}
int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept {
    return killpoints::around<int (*)(int, const char*, int, const char*)>("renameat", fromDir, from, toDir, to);
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) noexcept {
    return killpoints::around<int (*)(int, const char*, int, const char*, unsigned)>("renameat2", fromDir, from,
                                                                                     toDir, to, flags);
}
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept {
    return killpoints::around<int (*)(int, const char*, int, const char*, int)>("linkat", fromDir, from, toDir, to,
                                                                                flags);
}
int unlinkat(int dir, const char* name, int flags) noexcept {
    return killpoints::around<int (*)(int, const char*, int)>("unlinkat", dir, name, flags);
}
}
