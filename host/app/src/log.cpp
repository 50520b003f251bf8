#include "hostapp/log.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace hostapp {

std::string clampLogText(std::string_view text)
{
    return std::string(text.substr(0, kMaxLogLine));
}

std::string logTimestamp(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    const std::size_t n = std::strftime(buf, sizeof buf, "%d/%m/%y %H:%M:%S", &tm);
    return std::string(buf, n);
}

std::string formatLogLine(int kind, std::string_view stamp, std::string_view text)
{
    std::string_view marker;
    switch (kind) {
    case LogRequest: marker = " >> "; break;
    case LogResult: marker = " << "; break;
    case LogError: marker = " !! "; break;
    case LogEvent: marker = " -- "; break;
    case LogSuccess: marker = "    "; break;
    default: marker = " "; break;
    }
    std::string line;
    line.reserve(stamp.size() + marker.size() + text.size());
    line.append(stamp).append(marker).append(text);
    if (line.size() > kMaxLogLine) line.resize(kMaxLogLine);
    return line;
}

bool LogLines::addLine(std::string line)
{
    bool dropped = false;
    if (lines_.size() > static_cast<std::size_t>(std::max(limit_, 0))) {
        lines_.pop_front();
        dropped = true;
    }
    lines_.push_back(std::move(line));
    return dropped;
}

void LogLines::setLimit(int n)
{
    if (n <= 0) return;
    // Only a lower limit shortens the window; at its own limit it may hold
    // one line more.
    if (n < limit_)
        while (static_cast<std::size_t>(n) < lines_.size()) lines_.pop_front();
    limit_ = n;
}

int firstVisibleAfterAdd(int f, bool droppedOldest)
{
    return std::max(0, (droppedOldest ? f - 1 : f) + 1);
}

namespace {

std::string reason(int err)
{
    std::string text = std::error_code(err, std::generic_category()).message();
    if (text.size() > kMaxLogLine) text.resize(kMaxLogLine);
    return text;
}

}  // namespace

std::optional<std::string> appendLogFileLine(const std::string& path, std::string_view line)
{
    // Non-blocking, so that a named pipe nobody reads fails to open instead
    // of holding the window thread; a regular file behaves as before.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return "Couldn't open log file: " + reason(errno);
    // Another writer holding the file counts as a failure to open it, as a
    // share-deny-write open would.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return "Couldn't open log file: " + reason(err);
    }
    std::string data(line);
    data += "\r\n";
    std::size_t done = 0;
    int err = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) return "Couldn't write log file: " + reason(err);
    return std::nullopt;
}

}  // namespace hostapp
