// The single-user lock: one process at a time holds the USB transport. An flock
// on a per-user lock file, plus an in-process guard so that a second thread of
// the same process waits like a second process does.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace qvusb {

class UserLock {
public:
    // The lock file lives in a folder that only this user may write, so that
    // no other user can plant a file, a link or a FIFO there and lock this
    // user out: $XDG_RUNTIME_DIR when it is such a folder, else
    // <home>/.cache/qvusb, created 0700. Never a shared folder such as /tmp.
    static constexpr const char *kFileName = "QvUsbCommsMutex.lock";
    static constexpr const char *kHomeFolder = ".cache/qvusb";

    // Opens the lock file (the lock object) and tells which file it is; -1 when
    // no usable one can be made, with the path and the reason on stderr.
    static int make(std::string *path = nullptr);
    // Takes the lock on fd, waiting up to wait. False when another thread or
    // process keeps it that long. On success the lock owns fd.
    bool acquire(int fd, std::chrono::milliseconds wait);
    // Releases the lock and closes its file; nothing when not held.
    void release();
    bool heldBy(std::thread::id id);

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false;      // reserved or locked by a thread of this process
    int fd_ = -1;
    std::thread::id owner_;
};

} // namespace qvusb
