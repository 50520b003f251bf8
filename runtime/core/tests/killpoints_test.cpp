// The kill points' own wrappers: each wrapped call is a point before and a
// point after, and goes on to its own function of the C library, also where
// two wrapped calls have one signature.
#include "killpoints.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

TEST(KillPointsTest, CallsOfOneSignatureEachReachTheirOwnFunction) {
    char tmpl[] = "/tmp/kxkillpointsXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const auto in = [&](const char* name) { return dir + "/" + name; };
    for (const char* name : {"linked", "renamed"}) std::ofstream(in(name)) << name;
    const auto exists = [](const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0;
    };

    killpoints::armedAt = -1;  // counted, never killed
    killpoints::passed = 0;
    // link and rename: a link keeps its source, a rename does not.
    ASSERT_EQ(::link(in("linked").c_str(), in("link").c_str()), 0);
    EXPECT_EQ(killpoints::passed, 2);
    ASSERT_EQ(::rename(in("renamed").c_str(), in("moved").c_str()), 0);
    EXPECT_EQ(killpoints::passed, 4);
    EXPECT_TRUE(exists(in("linked"))) << "link reached rename";
    EXPECT_TRUE(exists(in("link")));
    EXPECT_FALSE(exists(in("renamed"))) << "rename reached link";
    EXPECT_TRUE(exists(in("moved")));

    // fsync and fdatasync: both are points, and both log the file synced.
    int synced[2];
    ASSERT_EQ(::pipe(synced), 0);
    killpoints::syncLog = synced[1];
    const int fd = ::open(in("moved").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fsync(fd), 0);
    EXPECT_EQ(::fdatasync(fd), 0);
    EXPECT_EQ(killpoints::passed, 8);
    killpoints::syncLog = -1;
    killpoints::armedAt = 0;
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    ::close(fd);
    for (const char* call : {"fsync", "fdatasync"}) {
        ino_t logged = 0;
        ASSERT_EQ(::read(synced[0], &logged, sizeof logged), static_cast<ssize_t>(sizeof logged)) << call;
        EXPECT_EQ(logged, st.st_ino) << call;
    }
    ::close(synced[0]);
    ::close(synced[1]);
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
