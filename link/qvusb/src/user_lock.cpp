/*
 * Picks a per-user lock file and takes it in two stages: a flag under a mutex between threads,
 * then flock between processes. make tries the runtime folder and then the home folder, and
 * returns an open descriptor that the caller passes to acquire. After a successful acquire the
 * lock owns the descriptor until release closes it; after a failed one it stays with the caller.
 * The flag comes first because a second flock on the same open file would succeed and not keep
 * another thread out.
 */
#include "user_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qvusb {

namespace {

// Whether dir is a folder of this user that nobody else may write in; why not.
bool privateFolder(const std::string &dir, std::string &why) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        why = std::string("the folder cannot be used (") + std::strerror(errno) + ")";
        return false;
    }
    // The first failing test sets why and falls through to the return of false. The mask 022 is
    // the write bits of group and others: 0755 passes, 01777 is refused despite its sticky bit.
    if (!S_ISDIR(st.st_mode)) why = "its folder is not a directory";
    else if (st.st_uid != ::geteuid()) why = "its folder belongs to another user";
    else if ((st.st_mode & 022) != 0) why = "other users may write in its folder";
    else return true;
    return false;
}

std::string homeFolder() {
    // A relative HOME would make the lock path depend on the working directory, and two processes
    // could then lock different files.
    if (const char *home = std::getenv("HOME"); home && home[0] == '/') return home;
    std::vector<char> buf(4096);
    passwd pw {};
    passwd *found = nullptr;
    // getpwuid_r also returns 0 when there is no entry, hence the test of found. The strings lie
    // in buf, so pw_dir is copied into the result before buf goes.
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// <home>/.cache/qvusb, made 0700 when missing; empty when it cannot be had.
std::string homeLockFolder(std::string &why) {
    const std::string home = homeFolder();
    if (home.empty()) {
        why = "there is no home folder";
        return {};
    }
    const std::string cache = home + "/.cache";
    const std::string dir = home + "/" + UserLock::kHomeFolder;
    // mkdir makes one level at a time, so .cache comes first. On failure dir is still returned for
    // the message; a non-empty why is what tells the caller to stop.
    if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) {
        why = std::string("the folder cannot be made (") + std::strerror(errno) + ")";
        return dir;
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        why = std::string("the folder cannot be made (") + std::strerror(errno) + ")";
        return dir;
    }
    // A folder of ours that was left open to others is closed again.
    struct stat st {};
    // lstat looks at the name itself, so a link here fails S_ISDIR and the mode of its target is
    // left alone. The mask 077 also catches read access, so 0755 becomes 0700.
    if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) != 0)
        ::chmod(dir.c_str(), 0700);
    return dir;
}

// Opens (creating) the lock file in a private folder; -1 and why when refused.
int openLockFile(const std::string &path, std::string &why) {
    // O_NOFOLLOW and the checks below refuse a link, a FIFO or a device, or a
    // file of someone else; O_NONBLOCK keeps a FIFO from hanging the open.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        why = errno == ELOOP ? std::string("it is a symbolic link")
                             : std::string("it cannot be opened (") + std::strerror(errno) + ")";
        return -1;
    }
    struct stat st {};
    // fstat checks the file that was really opened, even if the path is changed meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) why = "it is not a regular file";
    else if (st.st_uid != ::geteuid()) why = "it belongs to another user";
    else return fd;
    ::close(fd);
    return -1;
}

void refused(const std::string &path, const std::string &why) {
    std::fprintf(stderr, "QvUsbComms: lock file %s not used: %s\n", path.c_str(), why.c_str());
}

} // namespace

int UserLock::make(std::string *chosen) {
    std::string why;
    // An unset or relative value is passed over without a message.
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        const std::string path = std::string(runtime) + "/" + kFileName;
        if (privateFolder(runtime, why)) {
            if (const int fd = openLockFile(path, why); fd >= 0) {
                if (chosen) *chosen = path;
                return fd;
            }
        }
        refused(path, why);
        // The home stage takes an empty why as success, so the reason from the runtime folder must
        // not stay in it.
        why.clear();
    }
    const std::string dir = homeLockFolder(why);
    // The "~/" form serves only the message: dir is empty only when why is set, and then nothing
    // is opened.
    const std::string path = (dir.empty() ? std::string("~/") + kHomeFolder : dir) + "/" + kFileName;
    if (why.empty() && privateFolder(dir, why)) {
        if (const int fd = openLockFile(path, why); fd >= 0) {
            if (chosen) *chosen = path;
            return fd;
        }
    }
    refused(path, why);
    return -1;
}

bool UserLock::acquire(int fd, std::chrono::milliseconds wait) {
    // One deadline covers both stages, so time spent waiting for a thread is taken from the wait
    // for other processes.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    {
        std::unique_lock lk(m_);
        if (!cv_.wait_until(lk, deadline, [&] { return !held_; })) return false;
        // Reserves the lock so that m_ can be free during the polling below. heldBy stays false
        // until fd_ is set as well.
        held_ = true;
        owner_ = std::this_thread::get_id();
    }
    for (;;) {
        int rc;
        // flock has no timeout, so it is polled without blocking; a call interrupted by a signal
        // is repeated at once.
        do rc = flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc == 0) {
            std::lock_guard lk(m_);
            fd_ = fd;
            return true;
        }
        // Checked after the attempt, so a wait of 0 still tries once. An error other than a busy
        // lock ends the loop at once.
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Gives the reservation back and wakes waiting threads; fd_ was not set, so fd is not closed
    // here.
    std::lock_guard lk(m_);
    held_ = false;
    cv_.notify_all();
    return false;
}

void UserLock::release() {
    std::lock_guard lk(m_);
    // The file is unlocked before held_ is cleared, so a waiting thread does not run into this
    // object's own flock.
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
