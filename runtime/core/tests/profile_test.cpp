#include "kx/profile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// Kill points (killpoints.h): every step at which a save changes the folder.
#include "killpoints.h"

// Clocks a writer in a child process measures its wait for the folder by.
namespace clocks {
using Clock = std::chrono::steady_clock;
int tellFd = -1;    // where the clock says it was read
int answerFd = -1;  // where the test answers with the time (asking clock)

// The real clock, which says when it is first read: the writer has then taken
// its place in the line and found it has to wait.
Clock::time_point telling() {
    static bool told = false;
    if (!told) killpoints::tell(tellFd, "q", 1);
    told = true;
    return Clock::now();
}

// A clock whose every reading the test gives, in seconds, after it was asked.
Clock::time_point asking() {
    killpoints::tell(tellFd, "r", 1);
    std::int64_t seconds = 0;
    ::syscall(SYS_read, answerFd, &seconds, sizeof seconds);
    return Clock::time_point(std::chrono::seconds(seconds));
}

// A clock that moves on a second at every reading. Read a thousand times in
// one test, it stops the program: a write that never gives up would hang it.
std::int64_t tickingSeconds = 0;
Clock::time_point ticking() {
    if (++tickingSeconds > 1000) {
        std::fprintf(stderr, "A write still waits for the folder after %lld s\n", static_cast<long long>(tickingSeconds));
        std::abort();
    }
    return Clock::time_point(std::chrono::seconds(tickingSeconds));
}

// A clock that moves on as `ticking` does and, at its first reading, forks a
// child that has the waiting writer's descriptors as any forked child does
// (it lives until a byte comes on `childWait`), then ends the lock of
// `otherToUnlock`, when set, letting the writer in.
pid_t child = -1;
int childWait = -1;
int otherToUnlock = -1;
Clock::time_point forking() {
    if (child < 0) {
        child = ::fork();
        if (child == 0) {
            char go = 0;
            ::syscall(SYS_read, childWait, &go, 1);
            ::_exit(0);
        }
        if (otherToUnlock >= 0) ::flock(otherToUnlock, LOCK_UN);
    }
    return ticking();
}
}  // namespace clocks

namespace {

using namespace std::string_literals;

class ProfileTest : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kxprofileXXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/settings.txt";
    }
    void TearDown() override {
        ::chmod(dir_.c_str(), 0700);
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    void put(const std::string& bytes, const std::string& path = {}) const {
        std::ofstream(path.empty() ? path_ : path, std::ios::binary) << bytes;
    }
    std::string bytes(const std::string& path = {}) const {
        std::ifstream in(path.empty() ? path_ : path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::set<std::string> folderEntries() const {
        std::set<std::string> names;
        if (DIR* d = ::opendir(dir_.c_str())) {
            while (const dirent* e = ::readdir(d))
                if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..")
                    names.insert(e->d_name);
            ::closedir(d);
        }
        return names;
    }

    // A writer of key=key in section W, in a child process; what it says
    // comes on `heard` ('h': held at its step, 'q': it waits in line, 'r': it
    // asks the time), and `answer` lets it go on or gives the time.
    struct Writer {
        pid_t pid = -1;
        int heard = -1;
        int answer = -1;

        char next() const {
            char c = 0;
            return ::read(heard, &c, 1) == 1 ? c : '\0';  // '\0': it has ended
        }
        void letGo() const { ASSERT_EQ(::write(answer, "g", 1), 1); }
        void giveTime(std::int64_t seconds) const {
            ASSERT_EQ(::write(answer, &seconds, sizeof seconds), static_cast<ssize_t>(sizeof seconds));
        }
        // Waits for it to end: whether its write was accepted.
        bool accepted() { return ended() == kAccepted; }
        // Waits for it to end: how its write ended.
        int ended() {
            ::close(heard);
            ::close(answer);
            int status = 0;
            ::waitpid(pid, &status, 0);
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    };
    // How a writer's write ended.
    static constexpr int kAccepted = 0;
    static constexpr int kFolderHeld = 1;  // refused: the folder was kept from it
    static constexpr int kRefused = 2;     // refused for another reason

    // A writer held at `holdAt` (if named), waiting for the folder by `clock`
    // for at most `patience` (no clock: on the timing every program has).
    Writer startWriter(const std::string& key, killpoints::Step holdAt = {},
                       std::chrono::steady_clock::time_point (*clock)() = clocks::telling,
                       std::chrono::steady_clock::duration patience = std::chrono::steady_clock::duration::max()) const {
        int heard[2];
        int answer[2];
        if (::pipe(heard) != 0 || ::pipe(answer) != 0) return {};
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Nothing the test holds but its own line to the test: another
            // writer's line would keep that writer from seeing the test end,
            // another program's lock would stay locked while this one lives.
            const unsigned lo = static_cast<unsigned>(std::min(heard[1], answer[0]));
            const unsigned hi = static_cast<unsigned>(std::max(heard[1], answer[0]));
            if (lo > 3) ::close_range(3, lo - 1, 0);
            if (hi > lo + 1) ::close_range(lo + 1, hi - 1, 0);
            ::close_range(hi + 1, ~0u, 0);
            killpoints::stopAt = holdAt;
            killpoints::heldTell = clocks::tellFd = heard[1];
            killpoints::heldWait = clocks::answerFd = answer[0];
            if (clock != nullptr) kx::SetProfileLockTiming({patience, clock});
            const bool accepted = kx::WriteProfileString(path_, "W", key, key);
            const bool held = kx::ProfileWriteError().find(" is locked by another program;") != std::string::npos;
            ::_exit(accepted ? kAccepted : held ? kFolderHeld : kRefused);
        }
        ::close(heard[1]);
        ::close(answer[0]);
        return {pid, heard[0], answer[1]};
    }

    // The keys of section W, in the order they stand in the file.
    std::vector<std::string> keysInOrder() const {
        std::vector<std::string> keys;
        std::istringstream in(bytes());
        for (std::string line; std::getline(in, line);)
            if (const std::size_t eq = line.find('='); eq != std::string::npos) keys.push_back(line.substr(0, eq));
        return keys;
    }

    std::string dir_;
    std::string path_;
};

// Runs `writer` in a child process and waits for it: whether it was killed
// at its kill point (one that returns was not).
bool killedInChild(const std::function<void()>& writer) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        writer();
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Sets how this process's writes wait, for one test.
class LockTiming {
public:
    explicit LockTiming(kx::ProfileLockTiming timing) : was_(kx::SetProfileLockTiming(timing)) {}
    LockTiming(const LockTiming&) = delete;
    LockTiming& operator=(const LockTiming&) = delete;
    ~LockTiming() { kx::SetProfileLockTiming(was_); }

private:
    kx::ProfileLockTiming was_;
};

TEST_F(ProfileTest, ANewFileTakesItsLayoutFromTheOrderOfWrites) {
    struct Write {
        const char* section;
        const char* key;
        const char* value;
    };
    const Write writes[] = {
        {"File", "Version", "1"},  {"File", "path", "/home/u/a.txt"}, {"Phy", "Chip", "KXR8857"},
        {"VCO", "Lext", "0"},      {"Phy", "Modulation", "2FSK"},     {"Phy", "BaudRate", "4000"},
        {"vco", "LEXT", "1"},  // replaces in place, keeping the first spelling
        {"AGC", "Mode", "0"},
    };
    for (const Write& w : writes) ASSERT_TRUE(kx::WriteProfileString(path_, w.section, w.key, w.value));
    EXPECT_EQ(bytes(),
              "[File]\r\nVersion=1\r\npath=/home/u/a.txt\r\n"
              "[Phy]\r\nChip=KXR8857\r\nModulation=2FSK\r\nBaudRate=4000\r\n"
              "[VCO]\r\nLext=1\r\n"
              "[AGC]\r\nMode=0\r\n");
    EXPECT_EQ(folderEntries(), std::set<std::string>{"settings.txt"}) << "temporary file left";
}

TEST_F(ProfileTest, AnExistingFileKeepsEveryByteItIsNotAskedToChange) {
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        std::string value;
        std::string after;
    };
    const Case cases[] = {
        {"value replaced in place, LF lines, comments and odd blanks kept",
         "; saved\n[A]\nx=1\n  Key = old value  \n\n[B]\ny=2", "a", "KEY", "new",
         "; saved\n[A]\nx=1\n  Key =new\n\n[B]\ny=2"},
        {"key appended after the section's last line, before the blank separator",
         "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "z", "3",
         "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
        {"key appended to a last line without a line end",
         "[A]\nx=1", "A", "z", "3", "[A]\nx=1\r\nz=3\r\n"},
        {"section appended to a file without a final line end",
         "[A]\nx=1", "B", "z", "3", "[A]\nx=1\r\n[B]\r\nz=3\r\n"},
        {"section appended after a final line end, no blank line",
         "[A]\r\nx=1\r\n", "B", "z", "3", "[A]\r\nx=1\r\n[B]\r\nz=3\r\n"},
        {"names match without regard to case", "[Phy]\r\nCHIP=a\r\n", "PHY", "chip", "b",
         "[Phy]\r\nCHIP=b\r\n"},
        {"same key in another section untouched", "[A]\r\nx=1\r\n[B]\r\nx=2\r\n", "b", "X", "3",
         "[A]\r\nx=1\r\n[B]\r\nx=3\r\n"},
        {"first of two sections with one name", "[A]\r\nx=1\r\n[B]\r\n[a]\r\nx=2\r\n", "A", "x",
         "9", "[A]\r\nx=9\r\n[B]\r\n[a]\r\nx=2\r\n"},
        {"empty section at the end", "[A]\r\n", "A", "x", "1", "[A]\r\nx=1\r\n"},
        {"empty file", "", "A", "x", "1", "[A]\r\nx=1\r\n"},
        {"NUL and 8-bit bytes elsewhere kept, 8-bit value written as is",
         "[A]\r\nn=\0\xE9\r\nx=1\r\n"s, "A", "x", "\xB5s\xE9", "[A]\r\nn=\0\xE9\r\nx=\xB5s\xE9\r\n"s},
        {"blank-padded header and key", "  [ A ]  \r\n  x  =1\r\n", "a", "X", "2",
         "  [ A ]  \r\n  x  =2\r\n"},
        {"blanks around the requested names", "[A]\r\nx=1\r\n", " A ", " x\t", "2",
         "[A]\r\nx=2\r\n"},
        {"blank-padded names written without the blanks", "", " A ", " x ", "2",
         "[A]\r\nx=2\r\n"},
        {"a comment that looks like the key is no key", "[A]\r\n;x=1\r\n", "A", "x", "2",
         "[A]\r\n;x=1\r\nx=2\r\n"},
        {"a line without '=' is no key", "[A]\r\nx\r\n", "A", "x", "2", "[A]\r\nx\r\nx=2\r\n"},
        {"empty value", "[A]\r\nx=1\r\n", "A", "x", "", "[A]\r\nx=\r\n"},
        {"lines before the first section stay", "junk\r\nx=0\r\n", "A", "x", "1",
         "junk\r\nx=0\r\n[A]\r\nx=1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.before);
        ASSERT_TRUE(kx::WriteProfileString(path_, c.section, c.key, c.value));
        EXPECT_EQ(bytes(), c.after);
    }
}

TEST_F(ProfileTest, ReadsStringsAsTheProgramsExpect) {
    put("; comment\n"
        "[Phy]\r\n"
        "Chip=KXR8857\r\n"
        "  Spaced  =   v  \n"
        "dq=\"quoted\"\r\n"
        "sq='single'\r\n"
        "mixed=\"mismatch'\r\n"
        "inner=\" padded \"\r\n"
        "lone=\"\r\n"
        "eq=a=b\r\n"
        "noequals\r\n"
        ";hidden=1\r\n"
        "nul=a\0b\r\n"s
        "empty=\r\n"
        "[Other]\r\n"
        "Only=here\r\n"
        "last=no line end");
    struct Case {
        const char* section;
        const char* key;
        std::size_t size;
        std::string expected;  // "DEF": the key is absent
    };
    const Case cases[] = {
        {"Phy", "Chip", 256, "KXR8857"},  {"PHY", "chip", 256, "KXR8857"},
        {"Phy", "Spaced", 256, "v"},      {"Phy", "dq", 256, "quoted"},
        {"Phy", "sq", 256, "single"},     {"Phy", "mixed", 256, "\"mismatch'"},
        {"Phy", "inner", 256, " padded "}, {"Phy", "lone", 256, "\""},
        {"Phy", "eq", 256, "a=b"},         {"Phy", "noequals", 256, "DEF"},
        {"Phy", "hidden", 256, "DEF"},     {"Phy", ";hidden", 256, "DEF"},
        {"Phy", "nul", 256, "a\0b"s},      {"Phy", "empty", 256, ""},
        {"Phy", "Only", 256, "DEF"},       {"Missing", "Chip", 256, "DEF"},
        {"Other", "last", 256, "no line end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << "/" << c.key);
        EXPECT_EQ(kx::GetProfileString(path_, c.section, c.key, "DEF", c.size), c.expected);
        EXPECT_EQ(kx::HasProfileKey(path_, c.section, c.key), c.expected != "DEF");
    }

    // At most size-1 bytes, of the default too.
    const std::pair<std::size_t, const char*> sizes[] = {{8, "KXR8857"}, {4, "KXR"}, {1, ""}, {0, ""}};
    for (const auto& [size, expected] : sizes)
        EXPECT_EQ(kx::GetProfileString(path_, "Phy", "Chip", "DEF", size), expected) << size;
    EXPECT_EQ(kx::GetProfileString(path_, "Phy", "absent", "DEF", 3), "DE");
}

TEST_F(ProfileTest, ReadsIntegersAsTheProgramsExpect) {
    put("[N]\r\nwrap=4294967297\r\nminus=-1\r\ntrail=42A\r\nlead=B42\r\nplus=+5\r\n"
        "blank=  12  \r\nquoted=\"34\"\r\nbig=2147483648\r\nsign=-\r\nempty=\r\nhex=0x10\r\n");
    struct Case {
        const char* key;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"wrap", 1},   {"minus", -1},  {"trail", 42}, {"lead", 0},
        {"plus", 5},   {"blank", 12},  {"quoted", 34}, {"big", -2147483647 - 1},
        {"sign", 0},   {"hex", 0},     {"empty", 7},   {"absent", 7},
    };
    for (const Case& c : cases) EXPECT_EQ(kx::GetProfileInt(path_, "n", c.key, 7), c.expected) << c.key;
    EXPECT_EQ(kx::GetProfileInt(dir_ + "/none.txt", "N", "wrap", -3), -3);
}

TEST_F(ProfileTest, AWriteThatCannotHappenIsReportedAndChangesNothing) {
    EXPECT_FALSE(kx::WriteProfileString(dir_ + "/missing/folder.txt", "A", "x", "1"));
    EXPECT_FALSE(kx::WriteProfileString(dir_, "A", "x", "1")) << "a folder is no file";
    EXPECT_EQ(folderEntries(), std::set<std::string>{});

    const std::string original = "[A]\r\nx=1\r\n";
    put(original);
    ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
    EXPECT_FALSE(kx::WriteProfileString(path_, "A", "x", "2"));
    EXPECT_FALSE(kx::WriteProfileString(path_, "B", "y", "2"));
    EXPECT_EQ(bytes(), original);
    ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);

    // Names and values that would change the file's line structure.
    struct Bad {
        std::string section, key, value;
    };
    const Bad bad[] = {
        {"", "x", "1"},         {"A", "", "1"},           {"A", "  ", "1"},
        {"A", "x", "1\r\ny=2"}, {"A", "x", "1\nz"},       {"A", "x", "a\0b"s},
        {"A", "x=y", "1"},      {"A]", "x", "1"},         {"A\n[B", "x", "1"},
        {"A", "[x", "1"},       {"A", ";x", "1"},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(kx::WriteProfileString(path_, b.section, b.key, b.value))
            << b.section << "/" << b.key;
    }
    EXPECT_EQ(bytes(), original);
    EXPECT_EQ(folderEntries(), std::set<std::string>{"settings.txt"});
}

TEST_F(ProfileTest, ARewriteKeepsTheModeAndFollowsALink) {
    put("[A]\r\nx=1\r\n");
    ASSERT_EQ(::chmod(path_.c_str(), 0604), 0);
    ASSERT_TRUE(kx::WriteProfileString(path_, "A", "x", "2"));
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);

    const std::string link = dir_ + "/link.txt";
    ASSERT_EQ(::symlink("settings.txt", link.c_str()), 0);
    ASSERT_TRUE(kx::WriteProfileString(link, "A", "x", "3"));
    struct stat lst {};
    ASSERT_EQ(::lstat(link.c_str(), &lst), 0);
    EXPECT_TRUE(S_ISLNK(lst.st_mode));
    EXPECT_EQ(bytes(), "[A]\r\nx=3\r\n");
    EXPECT_EQ(folderEntries(), (std::set<std::string>{"link.txt", "settings.txt"}));

    // A link to a missing file is refused, and stays a link.
    const std::string dangling = dir_ + "/dangling.txt";
    ASSERT_EQ(::symlink("nowhere.txt", dangling.c_str()), 0);
    EXPECT_FALSE(kx::WriteProfileString(dangling, "A", "x", "1"));
    EXPECT_NE(kx::ProfileWriteError().find("link to a missing file"), std::string::npos) << kx::ProfileWriteError();
    ASSERT_EQ(::lstat(dangling.c_str(), &lst), 0);
    EXPECT_TRUE(S_ISLNK(lst.st_mode));
    EXPECT_EQ(folderEntries(), (std::set<std::string>{"dangling.txt", "link.txt", "settings.txt"}));
}

TEST_F(ProfileTest, AFileWithTheLongestNameIsRewritten) {
    const std::string longest = dir_ + "/" + std::string(NAME_MAX - 4, 'n') + ".txt";
    ASSERT_TRUE(kx::WriteProfileString(longest, "A", "x", "1"));
    ASSERT_TRUE(kx::WriteProfileString(longest, "A", "x", "2"));
    EXPECT_EQ(bytes(longest), "[A]\r\nx=2\r\n");
    EXPECT_EQ(folderEntries().size(), 1u);
}

TEST_F(ProfileTest, ANewFileGetsTheUsualModeUnderTheUmask) {
    const mode_t old = ::umask(027);
    const bool ok = kx::WriteProfileString(path_, "A", "x", "1");
    ::umask(old);
    ASSERT_TRUE(ok);
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Runs body in a child process as a plain user (root may write anywhere, so
// root's child becomes nobody, owning the test folder); the child's exit
// status is body's result.
bool asPlainUser(const std::string& dir, const std::function<bool()>& body) {
    const uid_t nobody = 65534;
    if (::geteuid() == 0) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            if (::lchown(e.path().c_str(), nobody, nobody) != 0) return false;
        if (::chown(dir.c_str(), nobody, nobody) != 0) return false;
    }
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(3);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Rewriting in place (truncate, then write) would leave the file cut or empty
// if the program died half way: a folder closed to new files refuses the write.
TEST_F(ProfileTest, AFolderClosedToNewFilesRefusesTheWriteAndNamesTheFolder) {
    const std::string original = "[A]\r\nx=1\r\n";
    put(original);
    ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0500), 0);
    const std::string dir = dir_;
    const std::string path = path_;
    const std::vector<kx::ProfileEntry> batch{{"A", "x", "2"}, {"B", "y", "3"}};
    EXPECT_TRUE(asPlainUser(dir_, [&] {
        const bool refused = !kx::WriteProfileString(path, "A", "x", "2") &&
                             kx::ProfileWriteError().find("folder " + dir) != std::string::npos &&
                             !kx::WriteProfileStrings(path, batch).ok &&
                             !kx::WriteProfileString(dir + "/new.txt", "A", "x", "2") &&
                             kx::ProfileWriteError().find("folder " + dir) != std::string::npos;
        if (!refused) std::fprintf(stderr, "error text: %s\n", kx::ProfileWriteError().c_str());
        return refused;
    })) << "a write was not refused, or its message names no folder";
    ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
    EXPECT_EQ(bytes(), original);
    EXPECT_EQ(folderEntries(), std::set<std::string>{"settings.txt"});

    // A write that works leaves no message behind.
    EXPECT_TRUE(kx::WriteProfileString(path_, "A", "x", "3"));
    EXPECT_EQ(kx::ProfileWriteError(), "");
}

// A folder the user may write to but not list cannot be locked: its files
// are still written, new and rewritten.
TEST_F(ProfileTest, AFolderThatCannotBeListedStillTakesWrites) {
    ASSERT_EQ(::chmod(dir_.c_str(), 0300), 0);
    const std::string path = path_;
    EXPECT_TRUE(asPlainUser(dir_, [&] {
        const bool ok = kx::WriteProfileString(path, "A", "x", "1") && kx::WriteProfileString(path, "A", "y", "2") &&
                        kx::WriteProfileStrings(path, {{"B", "z", "3"}}).ok;
        if (!ok) std::fprintf(stderr, "error text: %s\n", kx::ProfileWriteError().c_str());
        return ok;
    }));
    ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
    EXPECT_EQ(bytes(), "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
}

// Rewrites killed part way leave their temporaries; the next rewrite removes
// the user's own, and leaves alone what may belong to someone or something else.
TEST_F(ProfileTest, TemporariesOfKilledRewritesAreRemovedByTheNextRewrite) {
    const std::string pad(50, 'p');
    put("[A]\r\npad5=" + pad + "\r\n");
    const auto temporaries = [&] {
        std::size_t n = 0;
        for (const std::string& name : folderEntries()) n += name != "settings.txt";
        return n;
    };
    // Every step from the temporary's making to its rename.
    const killpoints::Step steps[] = {{"fchmod", true}, {"write", true}, {"fsync", true}, {"rename", false}};
    for (const killpoints::Step& step : steps) {
        SCOPED_TRACE("killed " + std::string(step.after ? "after " : "before ") + std::string(step.call));
        ASSERT_TRUE(killedInChild([&] {
            killpoints::stopAt = step;
            kx::WriteProfileString(path_, "A", "n", "killed");
        })) << "the writer was not killed";
        // Each killed rewrite leaves its own temporary (it removed the one before)
        // and the file as it was.
        EXPECT_EQ(temporaries(), 1u);
        EXPECT_EQ(kx::GetProfileString(path_, "A", "pad5", "none"), pad);
        EXPECT_FALSE(kx::HasProfileKey(path_, "A", "n"));
    }

    // Named the way rewrites named them before: any file's, so only old ones go.
    const std::string legacyOld = dir_ + "/.kxprofile-aB3dE9";
    const std::string legacyNew = dir_ + "/.kxprofile-Zz0Zz0";
    const std::string legacyLink = dir_ + "/.kxprofile-LiNk00";
    const std::string foreign = dir_ + "/.kxprofile-oTh3r0";
    const std::string target = dir_ + "/target.txt";
    put("keep", target);
    for (const std::string& f : {legacyOld, legacyNew, foreign}) put("partial", f);
    ASSERT_EQ(::symlink("target.txt", legacyLink.c_str()), 0);
    const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    for (const std::string& f : {legacyOld, legacyLink, foreign})
        ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), hourAgo, AT_SYMLINK_NOFOLLOW), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(foreign.c_str(), 4242, 4242), 0);
    }

    ASSERT_TRUE(kx::WriteProfileString(path_, "A", "n", "last"));
    std::set<std::string> expected{"settings.txt", "target.txt", ".kxprofile-Zz0Zz0", ".kxprofile-LiNk00"};
    expected.insert(root ? ".kxprofile-oTh3r0" : "");
    expected.erase("");
    EXPECT_EQ(folderEntries(), expected);
    EXPECT_EQ(bytes(target), "keep");
    EXPECT_EQ(kx::GetProfileString(path_, "A", "n", ""), "last");
}

// Two processes writing one file take turns: neither loses the other's keys.
TEST_F(ProfileTest, TwoWriterProcessesKeepEachOthersKeys) {
    constexpr int kKeys = 60;
    std::vector<pid_t> writers;
    for (int w = 0; w < 2; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Turns, not patience: however slow the disk, neither gives up on the other.
            kx::SetProfileLockTiming({std::chrono::steady_clock::duration::max()});
            bool ok = true;
            for (int k = 0; k < kKeys; ++k)
                ok = kx::WriteProfileString(path_, "W" + std::to_string(k % 3), "w" + std::to_string(w) + "k" +
                                                                                   std::to_string(k),
                                            std::to_string(k)) && ok;
            ::_exit(ok ? 0 : 1);
        }
        writers.push_back(pid);
    }
    for (const pid_t pid : writers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write was refused";
    }
    int lost = 0;
    for (int w = 0; w < 2; ++w)
        for (int k = 0; k < kKeys; ++k)
            lost += !kx::HasProfileKey(path_, "W" + std::to_string(k % 3), "w" + std::to_string(w) + "k" + std::to_string(k));
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(folderEntries(), std::set<std::string>{"settings.txt"});
}

// A writer killed at any step of a first save or of a rewrite leaves no file,
// the file as the last finished save left it, or the file as the killed save
// would have left it; never an empty or cut file. The next save still works
// and removes what the killed one left.
TEST_F(ProfileTest, AWriterKilledAtAnyStepLeavesNoFileTheOldOneOrTheNewOne) {
    struct Scenario {
        const char* name;
        std::function<bool(const std::string& path, int save)> save;
    };
    const Scenario scenarios[] = {
        {"one key at a time",
         [](const std::string& path, int save) {
             return kx::WriteProfileString(path, "Key" + std::to_string(save % 2), "k", std::string(100 * save, 'v'));
         }},
        {"a batch",
         [](const std::string& path, int save) {
             return kx::WriteProfileStrings(path, {{"Save", "n", std::to_string(save)},
                                                   {"Key" + std::to_string(save), "k", std::string(100 * save, 'v')}})
                 .ok;
         }},
    };
    constexpr int kSaves = 4;  // a first save, then rewrites
    constexpr int kKills = 200;
    int noFile = 0, oldFile = 0, newFile = 0;
    for (std::size_t s = 0; s < std::size(scenarios); ++s) {
        const Scenario& sc = scenarios[s];
        SCOPED_TRACE(sc.name);
        // A run without a kill: the file after each save, and the number of points.
        std::vector<std::string> versions{""};
        killpoints::armedAt = -1;
        killpoints::passed = 0;
        for (int save = 1; save <= kSaves; ++save) {
            ASSERT_TRUE(sc.save(path_, save));
            versions.push_back(bytes());
        }
        killpoints::armedAt = 0;
        const long points = killpoints::passed;
        ASSERT_GE(points, 10 * kSaves);
        ::unlink(path_.c_str());

        const int kills = kKills / static_cast<int>(std::size(scenarios));
        for (int kill = 0; kill < kills; ++kill) {
            const long at = 1 + kill * points / kills;  // every point, in turn
            SCOPED_TRACE("killed at point " + std::to_string(at) + " of " + std::to_string(points));
            int finished[2];
            ASSERT_EQ(::pipe(finished), 0);
            const bool killed = killedInChild([&] {
                ::close(finished[0]);
                killpoints::passed = 0;
                killpoints::armedAt = at;
                for (int save = 1; save <= kSaves; ++save) {
                    if (!sc.save(path_, save)) return;
                    // Told without passing a point, so the count stays that of the run above.
                    killpoints::tell(finished[1], "s", 1);
                }
            });
            ::close(finished[1]);
            ASSERT_TRUE(killed) << "the writer was not killed";
            char told[kSaves + 1];
            const ssize_t done = ::read(finished[0], told, sizeof told);
            ::close(finished[0]);
            ASSERT_TRUE(done >= 0 && done < kSaves);

            struct stat st {};
            if (::stat(path_.c_str(), &st) != 0) {
                EXPECT_EQ(done, 0) << "a finished save was lost";
                ++noFile;
            } else if (const std::string now = bytes(); now == versions[done] && done > 0) {
                ++oldFile;
            } else {
                EXPECT_EQ(now, versions[done + 1]) << "neither the old file nor the new one";
                ++newFile;
            }
            killpoints::armedAt = -1;  // counted, never killed
            ASSERT_TRUE(kx::WriteProfileString(path_, "After", "k", "1")) << kx::ProfileWriteError();
            killpoints::armedAt = 0;
            EXPECT_EQ(folderEntries(), std::set<std::string>{"settings.txt"}) << "left behind";
            ::unlink(path_.c_str());
        }
    }
    EXPECT_EQ(noFile + oldFile + newFile, kKills);
    std::printf("%d kills left: no file %d, the old file %d, the new file %d\n", kKills, noFile, oldFile, newFile);
}

// Writers of one file that does not exist yet, all starting at once, each
// get their turn: none is refused and none loses its key, and the file is all
// that is left in the folder.
TEST_F(ProfileTest, ACrowdOfWritersOfANewFileAllGetTheirTurn) {
    constexpr int kWriters = 300;
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> writers;
    std::fflush(stdout);
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(start[1]);
            char c = 0;
            [[maybe_unused]] const auto got = ::read(start[0], &c, 1);  // returns when the parent closes it
            // Every rewrite takes as long, whatever the disk: turns, not durability, are tested here.
            killpoints::armedAt = -1;
            killpoints::diskWait = 1000;
            // However slowly the machine lets the crowd through, nobody gives up.
            kx::SetProfileLockTiming({std::chrono::steady_clock::duration::max()});
            ::_exit(kx::WriteProfileString(path_, "W", "w" + std::to_string(w), std::to_string(w)) ? 0 : 1);
        }
        writers.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);  // all start together
    int refused = 0;
    for (const pid_t pid : writers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        refused += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(refused, 0);
    int lost = 0;
    for (int w = 0; w < kWriters; ++w)
        lost += kx::GetProfileString(path_, "W", "w" + std::to_string(w), "") != std::to_string(w);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(folderEntries(), std::set<std::string>{"settings.txt"});
}

// What a power cut leaves under the file's name is what reached the disk:
// a writer killed right after its rename must already have synced the file it
// renamed, or the cut could leave an empty file where the settings were.
TEST_F(ProfileTest, TheNewFileIsSyncedBeforeTheRenameShowsIt) {
    struct Case {
        const char* name;
        const char* before;  // the file before the write; nullptr: none
        std::function<bool(const std::string& path)> write;
    };
    const Case cases[] = {
        {"a first save", nullptr, [](const std::string& path) { return kx::WriteProfileString(path, "A", "k", "v"); }},
        {"a rewrite", "[A]\r\nk=old\r\n",
         [](const std::string& path) { return kx::WriteProfileString(path, "A", "k", "v"); }},
        {"a batch", "[A]\r\nk=old\r\n",
         [](const std::string& path) { return kx::WriteProfileStrings(path, {{"A", "k", "v"}, {"B", "j", "w"}}).ok; }},
        {"a whole file", "old", [](const std::string& path) { return kx::ReplaceFileText(path, "[A]\r\nk=v\r\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(path_.c_str());
        if (c.before != nullptr) put(c.before);
        int synced[2];
        ASSERT_EQ(::pipe(synced), 0);
        const bool killed = killedInChild([&] {
            ::close(synced[0]);
            killpoints::syncLog = synced[1];
            killpoints::stopAt = {"rename", true};
            c.write(path_);
        });
        ::close(synced[1]);
        ASSERT_TRUE(killed) << "the writer was not killed";
        std::set<ino_t> syncedFiles;
        for (ino_t ino = 0; ::read(synced[0], &ino, sizeof ino) == static_cast<ssize_t>(sizeof ino);)
            syncedFiles.insert(ino);
        ::close(synced[0]);
        struct stat st {};
        ASSERT_EQ(::stat(path_.c_str(), &st), 0) << "the rename did not happen";
        EXPECT_EQ(kx::GetProfileString(path_, "A", "k", ""), "v");
        EXPECT_EQ(syncedFiles.count(st.st_ino), 1u) << "the file was renamed into place before it was synced";
    }
}

// Writers that find the folder taken go in the order they came, not in the
// order they happen to look again once it is free.
TEST_F(ProfileTest, WritersWaitingForTheFolderGoInTheOrderTheyCame) {
    Writer holder = startWriter("holder", {"rename", false});
    ASSERT_EQ(holder.next(), 'h');
    std::vector<std::string> expected{"holder"};
    std::vector<Writer> line;
    for (int w = 0; w < 8; ++w) {
        expected.push_back("w" + std::to_string(w));
        line.push_back(startWriter(expected.back()));
        ASSERT_EQ(line.back().next(), 'q') << "the writer did not wait";  // in line before the next comes
    }
    holder.letGo();
    EXPECT_TRUE(holder.accepted());
    for (Writer& w : line) EXPECT_TRUE(w.accepted());
    EXPECT_EQ(keysInOrder(), expected);
}

// A write waits for as long as the writers ahead of it keep taking their turns,
// even when that is longer in all than it would wait for any one of them.
TEST_F(ProfileTest, AWriteWaitsForAsLongAsTheWritersAheadKeepTakingTurns) {
    Writer first = startWriter("first", {"rename", false});
    ASSERT_EQ(first.next(), 'h');
    Writer second = startWriter("second", {"rename", false});
    ASSERT_EQ(second.next(), 'q');
    // Ten seconds for each writer ahead, by a clock the test moves.
    Writer last = startWriter("last", {}, clocks::asking, std::chrono::seconds(10));
    ASSERT_EQ(last.next(), 'r');  // it waits behind the first
    last.giveTime(0);
    ASSERT_EQ(last.next(), 'r');
    first.letGo();
    EXPECT_TRUE(first.accepted());
    ASSERT_EQ(second.next(), 'h');  // the second now holds the folder
    last.giveTime(9);
    ASSERT_EQ(last.next(), 'r');  // it waits behind the second: 18 s in all
    last.giveTime(18);
    ASSERT_EQ(last.next(), 'r');
    second.letGo();
    EXPECT_TRUE(second.accepted());
    last.giveTime(27);
    EXPECT_EQ(last.next(), '\0') << "it still waits";
    EXPECT_TRUE(last.accepted()) << "it gave up while the writers ahead took their turns";
    EXPECT_EQ(keysInOrder(), (std::vector<std::string>{"first", "second", "last"}));
}

// Behind a program that keeps the folder without taking a place in line, each
// write waits the patience from when it came, and no longer: the writers ahead
// of it that give up in turn take no turn, so they set its wait going again.
TEST_F(ProfileTest, BehindAProgramThatKeepsTheFolderEachWriteWaitsThePatienceOnce) {
    const int other = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    constexpr std::int64_t kPatience = 10;
    // Three writers in line, come at 0, 4 and 8 s by a clock the test moves.
    const std::int64_t came[] = {0, 4, 8};
    std::vector<Writer> line;
    for (const std::int64_t at : came) {
        line.push_back(startWriter("w" + std::to_string(at), {}, clocks::asking, std::chrono::seconds(kPatience)));
        ASSERT_EQ(line.back().next(), 'r') << "the writer did not wait";
        line.back().giveTime(at);
    }
    for (std::size_t w = 0; w < line.size(); ++w) {
        SCOPED_TRACE("the writer that came at " + std::to_string(came[w]) + " s");
        // Those ahead of it have given up: at least one of its looks finds them gone.
        for (int look = 0; look < 2; ++look) {
            ASSERT_EQ(line[w].next(), 'r') << "it gave up before its patience ran out";
            line[w].giveTime(came[w] + kPatience);
        }
        ASSERT_EQ(line[w].next(), 'r');
        line[w].giveTime(came[w] + kPatience + 1);
        EXPECT_EQ(line[w].next(), '\0') << "it still waits after its patience ran out";
        EXPECT_EQ(line[w].ended(), kFolderHeld);
    }
    ASSERT_EQ(::flock(other, LOCK_UN), 0);
    ::close(other);
    EXPECT_EQ(folderEntries(), std::set<std::string>{});
}

// On the timing every program has, a save that finds the folder held for a
// moment waits for it: here it is held out while it looks twice (the second
// look comes at least a pause after the first), then let through.
TEST_F(ProfileTest, OnTheProgramsTimingAWriteHeldOutForAMomentGoesThrough) {
    const int other = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);  // another program's lock
    Writer writer = startWriter("w", {"flock", true, 2}, nullptr);
    ASSERT_EQ(writer.next(), 'h') << "the writer did not look for the folder twice";
    ::close(other);  // the other program lets go
    writer.letGo();
    EXPECT_TRUE(writer.accepted()) << "refused after a moment's wait";
    EXPECT_EQ(keysInOrder(), std::vector<std::string>{"w"});
}

// A write gives up, changing nothing, once one holder keeps the folder far
// longer than a rewrite takes: a writer stopped in the middle, or a program
// that took the folder's lock and keeps it.
TEST_F(ProfileTest, AWriteGivesUpWhenOneHolderKeepsTheFolder) {
    clocks::tickingSeconds = 0;
    const LockTiming timing({std::chrono::seconds(10), clocks::ticking});
    const std::string refusal = "The folder " + dir_ + " is locked by another program; nothing was changed.";
    {
        SCOPED_TRACE("a writer held in its rewrite");
        Writer holder = startWriter("holder", {"rename", false});
        ASSERT_EQ(holder.next(), 'h');
        EXPECT_FALSE(kx::WriteProfileString(path_, "W", "late", "1"));
        EXPECT_EQ(kx::ProfileWriteError(), refusal);
        holder.letGo();
        EXPECT_TRUE(holder.accepted());
        EXPECT_EQ(keysInOrder(), std::vector<std::string>{"holder"});
    }
    {
        SCOPED_TRACE("another program's lock");
        const int other = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX), 0);
        EXPECT_FALSE(kx::WriteProfileStrings(path_, {{"W", "late", "1"}}).ok);
        EXPECT_EQ(kx::ProfileWriteError(), refusal);
        EXPECT_FALSE(kx::ReplaceFileText(path_, "gone"));
        ::close(other);
        EXPECT_EQ(keysInOrder(), std::vector<std::string>{"holder"});
    }
    EXPECT_EQ(folderEntries(), std::set<std::string>{"settings.txt"});
    EXPECT_TRUE(kx::WriteProfileString(path_, "W", "free", "1")) << "the folder is free again";
}

// A child forked while a write waits for the folder, or holds it, has the
// writer's descriptor of the folder too: once the write is over it keeps no
// one out, whether the write went through or gave up.
TEST_F(ProfileTest, AChildForkedDuringAWriteHoldsNoOneOut) {
    for (const bool letIn : {true, false}) {
        const std::string name = letIn ? "through" : "gaveUp";
        SCOPED_TRACE(name);
        const int other = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX), 0);  // another program's lock
        int childGo[2];
        ASSERT_EQ(::pipe(childGo), 0);
        clocks::child = -1;
        clocks::childWait = childGo[0];
        clocks::otherToUnlock = letIn ? other : -1;
        clocks::tickingSeconds = 0;
        {
            const LockTiming timing({std::chrono::seconds(10), clocks::forking});
            EXPECT_EQ(kx::WriteProfileString(path_, "W", name + "First", "1"), letIn) << kx::ProfileWriteError();
        }
        ASSERT_GT(clocks::child, 0) << "the write did not wait for the folder";
        ASSERT_EQ(::flock(other, LOCK_UN), 0);
        ::close(other);
        // The child lives on, with the first writer's descriptor.
        clocks::tickingSeconds = 0;
        {
            const LockTiming timing({std::chrono::seconds(10), clocks::ticking});
            EXPECT_TRUE(kx::WriteProfileString(path_, "W", name + "Next", "1")) << kx::ProfileWriteError();
        }
        ASSERT_EQ(::write(childGo[1], "g", 1), 1);
        ::waitpid(clocks::child, nullptr, 0);
        ::close(childGo[0]);
        ::close(childGo[1]);
    }
    EXPECT_EQ(keysInOrder(), (std::vector<std::string>{"throughFirst", "throughNext", "gaveUpNext"}));
}

TEST_F(ProfileTest, LargeFilesAreReadUpToTheCapAndNeverCutOnWrite) {
    const std::string longValue(100000, 'v');
    std::string text = "[A]\r\nlong=" + longValue + "\r\nnext=1\r\n";
    EXPECT_EQ(kx::GetProfileString(path_, "A", "long", "", 65536), "");  // no file yet
    put(text);
    EXPECT_EQ(kx::GetProfileString(path_, "A", "long", ""), longValue.substr(0, 65535));
    EXPECT_EQ(kx::GetProfileString(path_, "A", "long", "", 200000), longValue);
    EXPECT_EQ(kx::GetProfileInt(path_, "A", "next", 0), 1);

    // A line that crosses the cap is not read, even in part; nor is anything after it.
    std::string filler = "[A]\r\n";
    while (filler.size() < kx::kMaxProfileBytes - 100) filler += "pad=" + std::string(60, 'p') + "\r\n";
    const std::string big = filler + "before=1\r\ncut=" + std::string(200, '7') + "\r\nafter=1\r\n";
    put(big);
    EXPECT_EQ(kx::GetProfileInt(path_, "A", "before", 0), 1);
    EXPECT_FALSE(kx::HasProfileKey(path_, "A", "cut"));
    EXPECT_FALSE(kx::HasProfileKey(path_, "A", "after"));
    // Writing would drop what lies beyond the cap: refused, file intact.
    EXPECT_FALSE(kx::WriteProfileString(path_, "A", "before", "2"));
    EXPECT_EQ(bytes(), big);

    // A file of exactly the cap is read whole.
    std::string exact = filler + "last=";
    exact += std::string(kx::kMaxProfileBytes - exact.size() - 2, '5') + "\r\n";
    ASSERT_EQ(exact.size(), kx::kMaxProfileBytes);
    put(exact);
    EXPECT_TRUE(kx::HasProfileKey(path_, "A", "last"));
}

TEST_F(ProfileTest, SpecialFilesNeitherHangNorGetReplaced) {
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(kx::GetProfileString(fifo, "A", "x", "def"), "def");
    EXPECT_EQ(kx::GetProfileInt(fifo, "A", "x", 5), 5);
    EXPECT_FALSE(kx::WriteProfileString(fifo, "A", "x", "1"));
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(kx::GetProfileString(dir_, "A", "x", "def"), "def");
}

TEST_F(ProfileTest, WhatIsWrittenReadsBack) {
    struct Pair {
        const char* key;
        std::string value;
        std::string readBack;
    };
    const Pair pairs[] = {
        {"plain", "196608", "196608"},
        {"padded", "  x  ", "x"},
        {"quoted", "\"q\"", "q"},
        {"latin", "\xB0\xE9", "\xB0\xE9"},
        {"text", "Raised Cosine 4FSK", "Raised Cosine 4FSK"},
    };
    for (const Pair& p : pairs) ASSERT_TRUE(kx::WriteProfileString(path_, "S", p.key, p.value));
    for (const Pair& p : pairs) EXPECT_EQ(kx::GetProfileString(path_, "s", p.key, "?"), p.readBack);
}

// The writes of a batch, against the same writes made one at a time.
TEST_F(ProfileTest, ABatchLeavesTheFileAsTheSameWritesOneAtATime) {
    const std::vector<kx::ProfileEntry> writes = {
        {"Config", "Name", "bench"},   {"A", "x", "replaced"},   {"b", "Y", "in place"},
        {"A", "new", "appended"},      {"Config", "n2", ""},     {" Fresh ", " k ", "v"},
        {"FRESH", "K", "again"},       {"A", "x", "twice"},
    };
    const std::string starts[] = {
        "",
        "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n",
        "; saved\n[A]\nx=1\n  Y = old  \n[b]\ny=2",  // LF lines, no final line end
        "junk\r\n[a]\r\nX=0\r\n[B]\r\n[A]\r\nx=9\r\n",
    };
    const std::string one = dir_ + "/one.txt";
    for (const std::string& start : starts) {
        SCOPED_TRACE(start);
        put(start, one);
        if (start.empty()) ::unlink(one.c_str());  // and a file that does not exist yet
        for (const auto& w : writes) ASSERT_TRUE(kx::WriteProfileString(one, w.section, w.key, w.value));
        put(start);
        if (start.empty()) ::unlink(path_.c_str());
        const kx::ProfileWritesResult r = kx::WriteProfileStrings(path_, writes);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(bytes(), bytes(one));
    }
    EXPECT_EQ(folderEntries(), (std::set<std::string>{"one.txt", "settings.txt"})) << "temporary file left";
}

TEST_F(ProfileTest, ABatchIsWrittenWholeOrNotAtAll) {
    const std::string original = "[A]\r\nx=1\r\n";
    put(original);
    // A refused write anywhere: nothing of the batch reaches the file.
    const kx::ProfileWritesResult refused =
        kx::WriteProfileStrings(path_, {{"A", "x", "2"}, {"B", "y", "3"}, {"B", "z", "a\r\nq=1"}, {"C", "w", "4"}});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.failed, 2u);
    EXPECT_EQ(bytes(), original);

    ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
    const kx::ProfileWritesResult readOnly = kx::WriteProfileStrings(path_, {{"A", "x", "2"}});
    EXPECT_FALSE(readOnly.ok);
    EXPECT_EQ(readOnly.failed, 0u);
    EXPECT_EQ(bytes(), original);
    ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);

    EXPECT_FALSE(kx::WriteProfileStrings(dir_ + "/missing/f.txt", {{"A", "x", "1"}}).ok);
    EXPECT_TRUE(kx::WriteProfileStrings(dir_ + "/empty.txt", {}).ok);
    // A refused batch for a file that did not exist leaves no file behind.
    EXPECT_FALSE(kx::WriteProfileStrings(dir_ + "/new.txt", {{"A", "x", "1"}, {"A", "y=", "2"}}).ok);
    EXPECT_EQ(folderEntries(), std::set<std::string>{"settings.txt"}) << "nothing created";

    // A batch that grows the file past what may be rewritten stops where a
    // write made on its own would have been refused, and writes nothing.
    std::string filler = "[A]\r\n";
    while (filler.size() < kx::kMaxProfileBytes - 100) filler += "pad=" + std::string(60, 'p') + "\r\n";
    put(filler);
    const kx::ProfileWritesResult grown = kx::WriteProfileStrings(
        path_, {{"A", "small", "1"}, {"A", "big", std::string(200, 'b')}, {"A", "late", "1"}});
    EXPECT_FALSE(grown.ok);
    EXPECT_EQ(grown.failed, 2u);
    EXPECT_EQ(bytes(), filler);
}

TEST_F(ProfileTest, AWholeFileReplacementIsAtomicAndRefusesWhatItCannotReplace) {
    ASSERT_TRUE(kx::ReplaceFileText(path_, "[Registers]\r\nR00=0x1\r\n"));
    EXPECT_EQ(bytes(), "[Registers]\r\nR00=0x1\r\n");
    ASSERT_EQ(::chmod(path_.c_str(), 0604), 0);
    const std::string link = dir_ + "/link.txt";
    ASSERT_EQ(::symlink("settings.txt", link.c_str()), 0);
    ASSERT_TRUE(kx::ReplaceFileText(link, "new"));
    EXPECT_EQ(bytes(), "new");
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(folderEntries(), (std::set<std::string>{"link.txt", "settings.txt"}));

    // Refused, and nothing changed: a missing folder, a folder, a read-only file.
    EXPECT_FALSE(kx::ReplaceFileText(dir_ + "/missing/r.ini", "x"));
    EXPECT_FALSE(kx::ReplaceFileText(dir_, "x"));
    EXPECT_FALSE(kx::ReplaceFileText("", "x"));
    ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
    EXPECT_FALSE(kx::ReplaceFileText(path_, "x"));
    EXPECT_EQ(bytes(), "new");
    EXPECT_EQ(folderEntries(), (std::set<std::string>{"link.txt", "settings.txt"}));
}

}  // namespace
