// The built program on the sample tree.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "fixture.h"

namespace devscrub::testing {
namespace {

struct Ran {
    int code = -1;
    std::string out, err;
};

// Runs `program --windir <windows>`; descriptor 3 of the program, when
// `fd3` is given, writes to that file.
Ran RunProgram(std::string program, const fs::path& windows, const fs::path& scratch, const fs::path& fd3 = {}) {
    const fs::path out = scratch / "out.txt", err = scratch / "err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!fd3.empty()) posix_spawn_file_actions_addopen(&actions, 3, fd3.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string opt = "--windir", dir = windows.string();
    char* argv[] = {program.data(), opt.data(), dir.data(), nullptr};
    Ran ran;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) return ran;
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    if (WIFEXITED(status)) ran.code = WEXITSTATUS(status);
    ran.out = ReadBytes(out);
    ran.err = ReadBytes(err);
    return ran;
}

// The program users run, pauses and all.
TEST(Program, PurgesTheSampleTree) {
    TempDir tmp;
    const fs::path windows = BuildSampleTree(tmp.path());
    const Ran ran = RunProgram(DEVSCRUB_PROGRAM, windows, tmp.path());
    EXPECT_EQ(ran.code, 1);
    EXPECT_EQ(ran.out, SampleRunOutput());
    EXPECT_EQ(ran.err, "");
    EXPECT_TRUE(fs::exists(windows / "INF" / "OEM5.INF.0001"));
    EXPECT_EQ(SubkeyNames(SampleHive(windows), "ControlSet001\\Enum\\USB\\VID_4E56&PID_B400"),
              std::vector<std::string>{});
}

// Which pauses the program takes, read from a build of it that writes each
// one down instead of sleeping: a second after each of the two purged files
// and each of the two deleted instances, and no other.
TEST(Program, PausesOneSecondAfterEachPurgedFileAndDeletedInstance) {
    TempDir tmp;
    const fs::path windows = BuildSampleTree(tmp.path());
    const fs::path pauses = tmp.path() / "pauses.txt";
    const Ran ran = RunProgram(DEVSCRUB_PAUSES_LOGGED, windows, tmp.path(), pauses);
    EXPECT_EQ(ran.code, 1);
    EXPECT_EQ(ran.out, SampleRunOutput());
    EXPECT_EQ(ReadBytes(pauses), "1000\n1000\n1000\n1000\n");
}

}  // namespace
}  // namespace devscrub::testing
