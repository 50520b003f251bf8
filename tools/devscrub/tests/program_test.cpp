// The built program on the sample tree, with its real pauses.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "fixture.h"

namespace devscrub::testing {
namespace {

TEST(Program, PurgesTheSampleTreeWithOneSecondPauses) {
    TempDir tmp;
    const fs::path windows = BuildSampleTree(tmp.path());
    const fs::path out = tmp.path() / "out.txt", err = tmp.path() / "err.txt";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = DEVSCRUB_PROGRAM, opt = "--windir", dir = windows.string();
    char* argv[] = {program.data(), opt.data(), dir.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const auto took = std::chrono::steady_clock::now() - start;

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadBytes(out), SampleRunOutput());
    EXPECT_EQ(ReadBytes(err), "");
    // Two purged files and two removed instances, a second each.
    EXPECT_GE(took, std::chrono::milliseconds(4000));
    EXPECT_TRUE(fs::exists(windows / "INF" / "OEM5.INF.0001"));
    EXPECT_EQ(SubkeyNames(SampleHive(windows), "ControlSet001\\Enum\\USB\\VID_4E56&PID_B400"),
              std::vector<std::string>{});
}

}  // namespace
}  // namespace devscrub::testing
