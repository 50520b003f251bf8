// What the main of every test program promises the tests.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The environment this program was started with (setenv changes only the live one).
std::map<std::string, std::string> startEnvironment() {
    std::ifstream in("/proc/self/environ", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), {});
    std::map<std::string, std::string> env;
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = all.find('\0', at);
        const std::string entry = all.substr(at, end - at);
        if (const auto eq = entry.find('='); eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return env;
}

TEST(TestMain, TheLinkLockFolderHomeAndTemporaryFolderAreThisProgramsOwn) {
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    const char *home = std::getenv("HOME");
    ASSERT_NE(runtime, nullptr);
    ASSERT_NE(home, nullptr);
    const std::string dir = runtime;
    ASSERT_EQ(dir.front(), '/');
    struct stat st {};
    ASSERT_EQ(::stat(runtime, &st), 0) << dir;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the lock is used only in a folder closed to others";
    EXPECT_EQ(std::string(home).rfind(dir + "/", 0), 0u) << home << " is not under " << dir;
    // A file a test names itself in the temporary folder cannot meet one of
    // another test program running at the same time.
    const std::string temp = ::testing::TempDir();
    EXPECT_EQ(temp.rfind(dir + "/", 0), 0u) << temp << " is not under " << dir;
    const char *tmpdir = std::getenv("TMPDIR");
    ASSERT_NE(tmpdir, nullptr);
    EXPECT_EQ(std::string(tmpdir).rfind(dir + "/", 0), 0u) << tmpdir << " is not under " << dir;

    const auto started = startEnvironment();
    for (const char *name : {"XDG_RUNTIME_DIR", "HOME", "TMPDIR", "TEST_TMPDIR"}) {
        const auto it = started.find(name);
        if (it == started.end()) continue;
        EXPECT_NE(it->second, std::getenv(name)) << name << " is the one the program was started with";
    }
}

void aHelperWhoseCheckFails() {
    ASSERT_TRUE(false) << "the helper's check";
}

// A process a test forks ends at its first fatal failure, also one inside a
// helper, with the failure printed and exit code 1: it never returns into its
// copy of the test run to carry on with the rest of the program's tests.
TEST(TestMain, AForkedProcessEndsAtItsFirstFatalFailure) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(out[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        aHelperWhoseCheckFails();
        std::printf("went on after the fatal failure\n");
        std::fflush(stdout);
        ::_exit(0);
    }
    ::close(out[1]);
    std::string shown;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) shown.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status << "\n" << shown;
    EXPECT_NE(shown.find("the helper's check"), std::string::npos) << shown;
    EXPECT_NE(shown.find(std::string(__FILE__) + ":"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("went on"), std::string::npos) << shown;
    // Neither another test nor the run's summary: the child's run went no further.
    EXPECT_EQ(shown.find("[ RUN"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("[==========]"), std::string::npos) << shown;
}

#if defined(__SANITIZE_ADDRESS__)
// A thread whose block of a late-loaded library's thread-local variable starts
// 16 bytes into a page, alive when the program ends: the leak check at exit
// must run to its end, not abort on that block.
void endWithAThreadLocalBlockAtAPageStartPlus16() {
    void *module = ::dlopen(KX_TLS_MODULE, RTLD_NOW);
    if (!module) std::_Exit(3);
    auto address = reinterpret_cast<long *(*)()>(::dlsym(module, "kx_tls_counter_address"));
    // Never destroyed: the thread left waiting must not hold up the exit.
    static auto &m = *new std::mutex;
    static auto &cv = *new std::condition_variable;
    for (int i = 0; i < 20000; ++i) {
        bool decided = false, found = false;
        std::thread t([&] {
            long *block = address();
            *block = 1;
            std::unique_lock lk(m);
            found = (reinterpret_cast<std::uintptr_t>(block) & 4095) == 16;
            decided = true;
            cv.notify_all();
            if (found) cv.wait(lk, [] { return false; });  // alive at exit
        });
        {
            std::unique_lock lk(m);
            cv.wait(lk, [&] { return decided; });
        }
        if (found) {
            t.detach();
            std::exit(0);  // the leak check runs now
        }
        t.join();
    }
    std::_Exit(4);  // no block landed there: nothing was shown
}

TEST(TestMain, LeakCheckAtExitReadsLateLoadedThreadLocalBlocksRight) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(endWithAThreadLocalBlockAtAPageStartPlus16(), ::testing::ExitedWithCode(0), "");
}
#endif

} // namespace
