// The main of every test program. Before any test runs, the link's single-user
// lock is moved into a folder of this process's own: a suite program of the
// same user holding the link (or another test program running in parallel)
// then cannot make a test meet the "another program holds the link" question,
// and no test takes the lock from a program the user is running.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace {

// The lock lives in $XDG_RUNTIME_DIR when that is a folder closed to others
// (mkdtemp makes it 0700), else under the home folder. HOME moves as well, so
// that a test which takes XDG_RUNTIME_DIR away still finds no shared lock (and
// no test reads or writes the user's own settings).
class PrivateFolder {
public:
    PrivateFolder() {
        std::string base = "/tmp";
        if (const char *tmp = std::getenv("TMPDIR"); tmp && tmp[0] == '/') base = tmp;
        std::string tmpl = base + "/kx-test-XXXXXX";
        if (!::mkdtemp(tmpl.data())) {
            std::perror("test main: no private lock folder");
            std::exit(2);
        }
        dir_ = tmpl;
        const std::string home = dir_ + "/home";
        const std::string tmp = dir_ + "/tmp";
        std::error_code ec;
        std::filesystem::create_directory(home, ec);
        std::filesystem::create_directory(tmp, ec);
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        ::setenv("HOME", home.c_str(), 1);
        // Files a test names itself (::testing::TempDir() + a fixed name, a
        // QTemporaryDir) are this process's own too: two test programs, or
        // the same one run twice at once, never meet in one file.
        ::setenv("TEST_TMPDIR", tmp.c_str(), 1);
        ::setenv("TMPDIR", tmp.c_str(), 1);
    }
    ~PrivateFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

private:
    std::string dir_;
};

// A failed ASSERT in a helper (a connect, a window lookup) returns from the
// helper only, and the test would go on to use what the helper did not make.
// Thrown instead, the failure ends the whole test, which GoogleTest reports as
// failed. Only on the thread that runs the tests: a throw on a thread of a
// test's own would end the program.
// In a process a test forked (a writer, a program run), the same throw would
// unwind into the child's copy of the test run, which would then carry on
// with the rest of the program's tests beside the parent: there the failure,
// already printed, ends the child with exit code 1 instead, on any thread.
class FatalFailureEndsTheTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestPartResult(const ::testing::TestPartResult &result) override {
        if (!result.fatally_failed()) return;
        if (::getpid() != runnerPid_) {
            std::fflush(stdout);
            std::fflush(stderr);
            ::_exit(1);
        }
        if (std::this_thread::get_id() == runner_) throw ::testing::AssertionException(result);
    }

private:
    std::thread::id runner_ = std::this_thread::get_id();
    pid_t runnerPid_ = ::getpid();
};

// A death test's child (the program run again for one statement) keeps the
// folder of the run that started it: one of its own would outlive it, since
// it ends without returning from main.
bool deathTestChild(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).find("gtest_internal_run_death_test") != std::string_view::npos) return true;
    return false;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The runtime's watch on __tls_get_addr takes a thread-local block of a library
// loaded later (libcups and its TLS libraries, which Qt's CUPS print plugin
// brings in) for one with an old glibc header whenever the block starts 16
// bytes into a page, and reads that header's words as the block's bounds: the
// leak check at exit then scans from a wild address and aborts ("Tracer caught
// signal 11") after every test passed. Where a block lands depends on what was
// allocated before it (the locale alone moves it). Without that watch the
// blocks are still reached through each thread's vector of them.
extern "C" __attribute__((used, visibility("default"))) const char *__asan_default_options() {
    return "intercept_tls_get_addr=0";
}

// The one-time allocations of Qt and the libraries under it (scripts/lsan.supp)
// are not this suite's leaks, also when a test program is run by hand.
extern "C" __attribute__((used, visibility("default"))) const char *__lsan_default_suppressions() {
    return KX_LSAN_SUPPRESSIONS;
}
#endif

int main(int argc, char **argv) {
    // Made before anything runs, also when the tests are only listed.
    std::optional<PrivateFolder> folder;
    if (!deathTestChild(argc, argv)) folder.emplace();
    ::testing::InitGoogleMock(&argc, argv);
    // Appended last: the failure is printed before the throw ends the test.
    ::testing::UnitTest::GetInstance()->listeners().Append(new FatalFailureEndsTheTest);
    return RUN_ALL_TESTS();
}
