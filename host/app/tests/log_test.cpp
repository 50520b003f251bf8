/*
 * Checks how a log line is built, kept and stored: its text is cut and given a timestamp and a
 * kind marker, held in a bounded list, and appended to a file. These steps are tested apart, as
 * direct calls with fixed inputs. The file tests each work in a temporary directory of their own
 * and use real opens, locks and pipes, since appendLogFileLine gives nullopt on success and
 * otherwise a text with the reason for the failure.
 */
#include "hostapp/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include "kxtest/hang_guard.h"

namespace fs = std::filesystem;
using namespace hostapp;

namespace {

std::string readAll(const fs::path& p)
{
    // Binary mode keeps the carriage returns, which the file tests compare. A file that can't be
    // opened reads as an empty string.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The directory is removed with its contents at the end of the scope, also when an ASSERT leaves
// the test early.
struct TempDir {
    fs::path path;
    TempDir()
    {
        // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer of our
        // own.
        std::string templ = (fs::temp_directory_path() / "hostlogXXXXXX").string();
        path = ::mkdtemp(templ.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

}  // namespace

TEST(LogLineFormat, KindsAndTheirMarkers)
{
    // LogSuccess has blanks as wide as a marker, so its text lines up with the marked kinds. The
    // unknown kinds 9 and -1 come out like LogPlain.
    struct Case {
        int kind;
        const char* expected;
    } cases[] = {
        {LogPlain, "14/03/07 09:05:31 RPC initialised"},
        {LogRequest, "14/03/07 09:05:31 >> RPC initialised"},
        {LogResult, "14/03/07 09:05:31 << RPC initialised"},
        {LogError, "14/03/07 09:05:31 !! RPC initialised"},
        {LogEvent, "14/03/07 09:05:31 -- RPC initialised"},
        {LogSuccess, "14/03/07 09:05:31    RPC initialised"},
        {9, "14/03/07 09:05:31 RPC initialised"},
        {-1, "14/03/07 09:05:31 RPC initialised"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatLogLine(c.kind, "14/03/07 09:05:31", "RPC initialised"), c.expected)
            << "kind " << c.kind;
}

TEST(LogLineFormat, LongTextIsCutToOneLineOf1023)
{
    const std::string text(2000, 'x');
    EXPECT_EQ(clampLogText(text).size(), 1023u);
    // The prefix counts towards the limit: 21 characters in front of 1023 would make 1044, so
    // formatLogLine cuts again and 1002 x's remain.
    const std::string line = formatLogLine(LogRequest, "01/01/26 00:00:00", clampLogText(text));
    ASSERT_EQ(line.size(), 1023u);
    EXPECT_EQ(line.substr(0, 21), "01/01/26 00:00:00 >> ");
}

TEST(LogLineFormat, TimestampIsDayMonthTwoDigitYearAnd24HourTime)
{
    const char* old = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards old only tells
    // whether TZ was set at all.
    const std::string saved = old ? old : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(logTimestamp(1173863131), "14/03/07 09:05:31");
    EXPECT_EQ(logTimestamp(1173863131 + 12 * 3600), "14/03/07 21:05:31");
    if (old) ::setenv("TZ", saved.c_str(), 1); else ::unsetenv("TZ");
    ::tzset();
}

TEST(LogWindowLines, KeepsTheNewest201Of250)
{
    LogLines lines;
    int dropped = 0;
    // With the default limit of 200 the list holds up to 201 lines. The first 201 adds drop
    // nothing and the other 49 drop one each, which leaves 50 to 250.
    for (int i = 1; i <= 250; ++i) dropped += lines.addLine(std::to_string(i)) ? 1 : 0;
    ASSERT_EQ(lines.size(), 201u);
    EXPECT_EQ(lines.lines().front(), "50");
    EXPECT_EQ(lines.lines().back(), "250");
    EXPECT_EQ(dropped, 49);
}

TEST(LogWindowLines, SetLimitDropsOldestAndIgnoresNonPositive)
{
    LogLines lines;
    for (int i = 1; i <= 10; ++i) lines.addLine(std::to_string(i));
    lines.setLimit(0);
    lines.setLimit(-3);
    EXPECT_EQ(lines.limit(), 200);
    EXPECT_EQ(lines.size(), 10u);
    // A lower limit trims to exactly that many lines, here 7 to 10, while adding tolerates one
    // more. So 11 makes five lines, and 12 pushes out 7.
    lines.setLimit(4);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.lines().front(), "7");
    lines.addLine("11");  // holds 4, not more than the limit: nothing dropped
    EXPECT_EQ(lines.size(), 5u);
    EXPECT_TRUE(lines.addLine("12"));
    EXPECT_EQ(lines.lines().front(), "8");
    // Setting the limit it already has shortens nothing: the window keeps
    // its limit + 1 lines.
    lines.setLimit(4);
    EXPECT_EQ(lines.size(), 5u);
    lines.setLimit(9);
    EXPECT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.limit(), 9);
}

TEST(LogWindowLines, WindowAdvancesOneLinePerAddedLine)
{
    struct Case {
        int before;
        bool dropped;
        int after;
    } cases[] = {{0, false, 1}, {10, false, 11}, {10, true, 10}, {0, true, 0}};
    // When the oldest line was dropped, the rest moved up by one, so the same index already shows
    // the next line.
    for (const auto& c : cases)
        EXPECT_EQ(firstVisibleAfterAdd(c.before, c.dropped), c.after) << c.before << " " << c.dropped;
}

TEST(LogFile, AppendsAfterExistingLinesWithCrLf)
{
    TempDir dir;
    const fs::path file = dir.path / "run.log";
    { std::ofstream(file, std::ios::binary) << "old line\r\n"; }
    EXPECT_EQ(appendLogFileLine(file.string(), "first"), std::nullopt);
    EXPECT_EQ(appendLogFileLine(file.string(), "second"), std::nullopt);
    EXPECT_EQ(readAll(file), "old line\r\nfirst\r\nsecond\r\n");
}

TEST(LogFile, CreatesAMissingFile)
{
    TempDir dir;
    const fs::path file = dir.path / "new.log";
    EXPECT_EQ(appendLogFileLine(file.string(), "line"), std::nullopt);
    EXPECT_EQ(readAll(file), "line\r\n");
}

TEST(LogFile, FailuresGiveTheWindowLineWithTheReason)
{
    TempDir dir;
    const auto missing = appendLogFileLine((dir.path / "gone" / "x.log").string(), "line");
    ASSERT_TRUE(missing);
    EXPECT_EQ(*missing, "Couldn't open log file: No such file or directory");

    // A file another writer holds is not written to.
    const fs::path file = dir.path / "held.log";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // The lock belongs to this open of the file, so a second open conflicts with it even within
    // one process.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const auto held = appendLogFileLine(file.string(), "line");
    ::close(fd);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->rfind("Couldn't open log file: ", 0), 0u);
    EXPECT_EQ(readAll(file), "");
}

TEST(LogFile, APipeWithoutReaderIsRefusedNotWaitedFor)
{
    // A named pipe chosen as the log file would block the window thread in
    // the open until some other program read from it.
    TempDir dir;
    const fs::path pipe = dir.path / "pipe.log";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Runs on its own thread so that a blocked open can be noticed. The future's destructor waits
    // for that thread, so failing without first releasing the open would hang the test.
    auto result = std::async(std::launch::async, [&] { return appendLogFileLine(pipe.string(), "line"); });
    if (result.wait_for(kxtest::kHangGuard) != std::future_status::ready) {
        // Let the blocked open go before failing.
        const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        // The reader stays open until the call is done, as a write to a pipe without a reader
        // raises SIGPIPE.
        result.wait();
        if (reader >= 0) ::close(reader);
        FAIL() << "the log file open waited for a reader";
    }
    const auto failure = result.get();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->rfind("Couldn't open log file: ", 0), 0u) << *failure;
}
