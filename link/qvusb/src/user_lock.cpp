#include "user_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace qvusb {

std::string UserLock::path() {
    const char *dir = std::getenv("XDG_RUNTIME_DIR");
    if (dir && dir[0] == '/') return std::string(dir) + "/QvUsbCommsMutex.lock";
    return "/tmp/QvUsbCommsMutex-" + std::to_string(getuid()) + ".lock";
}

int UserLock::make() {
    // O_NOFOLLOW and the owner check keep another user's planted link or file in
    // a shared /tmp from redirecting or blocking us.
    const int fd = ::open(path().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool UserLock::acquire(int fd, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    {
        std::unique_lock lk(m_);
        if (!cv_.wait_until(lk, deadline, [&] { return !held_; })) return false;
        held_ = true;
        owner_ = std::this_thread::get_id();
    }
    for (;;) {
        int rc;
        do rc = flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc == 0) {
            std::lock_guard lk(m_);
            fd_ = fd;
            return true;
        }
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard lk(m_);
    held_ = false;
    cv_.notify_all();
    return false;
}

void UserLock::release() {
    std::lock_guard lk(m_);
    if (fd_ >= 0) {
        flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
    if (held_) {
        held_ = false;
        cv_.notify_all();
    }
}

bool UserLock::heldBy(std::thread::id id) {
    std::lock_guard lk(m_);
    return held_ && fd_ >= 0 && owner_ == id;
}

} // namespace qvusb
