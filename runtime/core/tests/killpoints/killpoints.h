// Kill points: the calls through which a program changes a folder or the
// files in it pass through the definitions in killpoints.cpp, which take the
// place of the C library's in any test program linked with kx_killpoints. In
// a process that armed them, each call is a point before and a point after,
// and the process kills itself at the chosen one. A kill thus lands at the
// same step of the same work every run, whatever the load.
//
// Wrapped: flock, fchmod, write, fsync, fdatasync, rename, link, renameat,
// renameat2, linkat, unlinkat. A test counts the points of a run that is never
// killed (armedAt -1), then forks a child per point with armedAt set to it.
//
// A step can also be chosen by name (before or after the nth call of one of
// them), where the process dies or, given a line to the test, is held until
// the test lets it go on: a run held at a chosen step. And every fsync and
// fdatasync can be logged, so that a test sees which files had reached the
// disk when a kill (standing in for a power cut) came.
#pragma once

#include <cstddef>
#include <string_view>
#include <sys/types.h>

namespace killpoints {
extern long armedAt;         // the point to die at; 0: never, -1: count only
extern long passed;          // points passed since arming
extern useconds_t diskWait;  // what fsync waits where points are counted

// One point passed: the process dies here when it is the armed one.
void pass();

// A step by name: before or after the nth call of one of the wrapped calls.
struct Step {
    std::string_view call;  // empty: none chosen
    bool after = false;
    int nth = 1;
};
extern Step stopAt;   // where the process dies, or is held
extern int heldTell;  // when set, the process is held at stopAt: writes a byte 'h' here...
extern int heldWait;  // ...and goes on when a byte comes here
extern int syncLog;   // when set, the inode number (ino_t) of every file synced is written here

// Writes to fd by the system call itself, passing no point.
void tell(int fd, const void* data, std::size_t size);
}  // namespace killpoints
