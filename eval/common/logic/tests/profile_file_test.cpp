// The one writer of every program's settings and link files: a save that
// cannot happen leaves the file as it was and says so in one sentence that
// names the file, the write and the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kxeval/profile_file.h"

namespace {

namespace fs = std::filesystem;

class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kxeval-profile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (const auto& e : fs::directory_iterator(dir_, ec))
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir_;
};

TEST_F(ProfileFile, AWriteThatWorkedSaysNothing)
{
    const std::string path = dir_ + "/s.ini";
    EXPECT_TRUE(kxeval::writeProfileFile(path, {{"A", "x", "1"}, {"B", "y", "2"}}).empty());
    EXPECT_EQ(read(path), "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
}

TEST_F(ProfileFile, AFailedSaveIsOneSentenceWithTheReasonAndLeavesTheFile)
{
    const std::string held = dir_ + "/held.ini";
    const std::string locked = dir_ + "/locked.ini";
    const std::string missing = dir_ + "/missing/s.ini";
    for (const std::string& p : {held, locked}) {
        std::ofstream(p, std::ios::binary) << "[A]\r\nx=0\r\n";
    }
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    struct Case {
        std::string path;
        std::vector<kx::ProfileEntry> writes;
        std::string text;
    };
    const std::vector<Case> cases = {
        // The second write would break the file's lines: it is the one named.
        {held, {{"A", "x", "1"}, {"B", "y", "2\r\n[C]"}},
         "The file \"" + held + "\" could not be written (B/y): A section, key or value would break the file's "
                                "lines. Nothing was changed."},
        {locked, {{"A", "x", "1"}},
         "The file \"" + locked + "\" could not be written (A/x): " + locked + " is read-only. Nothing was changed."},
        // The file itself cannot be made: the first write is named.
        {missing, {{"A", "x", "1"}, {"B", "y", "2"}},
         "The file \"" + missing + "\" could not be written (A/x): No file can be made in the folder " + dir_ +
             "/missing (No such file or directory). Nothing was changed."},
    };
    for (const Case& c : cases) {
        const std::string before = read(c.path);
        const kxeval::Messages m = kxeval::writeProfileFile(c.path, c.writes);
        ASSERT_EQ(m.size(), 1u) << c.path;
        EXPECT_EQ(m[0].kind, kxeval::MessageKind::Refusal);
        EXPECT_EQ(m[0].icon, kxeval::MessageIcon::Exclamation);
        EXPECT_EQ(m[0].text, c.text);
        EXPECT_EQ(read(c.path), before) << c.path;
    }
    EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
