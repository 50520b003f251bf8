// The host's event log without windows: line kinds and their markers, time
// stamps, the bounded list of lines the log window shows, and the log file.
// Texts are 8-bit (Windows-1252) byte strings, as the host writes them to its
// log file; the window decodes them for display.
#pragma once

#include <cstddef>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace hostapp {

// The kinds a producer gives PostLogLine. Any other number logs as Plain.
enum LogKind : int {
    LogPlain = 0,    // one blank
    LogRequest = 1,  // ">>" a request sent to the board
    LogResult = 2,   // "<<" its result
    LogError = 3,    // "!!"
    LogEvent = 4,    // "--" reported by the board
    LogSuccess = 5,  // four blanks
};

// A log text and a whole log line hold at most this many characters.
inline constexpr std::size_t kMaxLogLine = 1023;

// The text cut to kMaxLogLine characters, as PostLogLine copies it.
std::string clampLogText(std::string_view text);

// "%d/%m/%y %H:%M:%S" of the local time t, e.g. "14/03/07 09:05:31".
std::string logTimestamp(std::time_t t);

// The line as the window and the file receive it: stamp, the kind's marker
// and the text, cut to kMaxLogLine characters.
std::string formatLogLine(int kind, std::string_view stamp, std::string_view text);

// The lines the log window holds. A line added while the window already holds
// more than the limit first drops the oldest, so it holds at most limit + 1.
class LogLines {
public:
    static constexpr int kDefaultLimit = 200;

    explicit LogLines(int limit = kDefaultLimit) : limit_(limit) {}

    // Returns whether the oldest line was dropped to make room.
    bool addLine(std::string line);
    // n <= 0 changes nothing; a limit below the current one drops oldest
    // lines while the window holds more than n.
    void setLimit(int n);

    int limit() const noexcept { return limit_; }
    std::size_t size() const noexcept { return lines_.size(); }
    const std::deque<std::string>& lines() const noexcept { return lines_; }

private:
    int limit_;
    std::deque<std::string> lines_;
};

// First visible line after one added line, given the first visible line f
// before it: the window advances by one line per added line, also when the
// user has scrolled back; a dropped oldest line moves every line up by one.
int firstVisibleAfterAdd(int f, bool droppedOldest);

// Appends line and CR LF to the file at path, creating it when missing. The
// file is opened for this line only and locked against other writers while
// open. When the line was not written, returns the line the window shows in
// its place ("Couldn't open log file: " and the system's reason).
std::optional<std::string> appendLogFileLine(const std::string& path, std::string_view line);

}  // namespace hostapp
