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
    // $XDG_RUNTIME_DIR/QvUsbCommsMutex.lock, else /tmp/QvUsbCommsMutex-<uid>.lock.
    static std::string path();

    // Opens the lock file (the lock object); -1 when it cannot be made.
    static int make();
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
