// Kill points: the calls through which a program changes a folder or the
// files in it pass through the definitions in killpoints.cpp, which take the
// place of the C library's in any test program linked with kx_killpoints. In
// a process that armed them, each call is a point before and a point after,
// and the process kills itself at the chosen one. A kill thus lands at the
// same step of the same work every run, whatever the load.
//
// Wrapped: flock, fchmod, write, fsync, rename, renameat, renameat2, linkat,
// unlinkat. A test counts the points of a run that is never killed (armedAt
// -1), then forks a child per point with armedAt set to it.
#pragma once

#include <sys/types.h>

namespace killpoints {
extern long armedAt;         // the point to die at; 0: never, -1: count only
extern long passed;          // points passed since arming
extern useconds_t diskWait;  // what fsync waits where points are counted

// One point passed: the process dies here when it is the armed one.
void pass();
}  // namespace killpoints
