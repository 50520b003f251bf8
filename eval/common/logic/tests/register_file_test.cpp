// The direct register window's words and the register save file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kx/linkconfig/file_fixture.h"
#include "kxeval/register_file.h"

namespace {

TEST(DirectWord, ReadsTheHexDigitsAfterTheFirstTwoCharacters)
{
    struct Case {
        const char* text;
        std::optional<std::uint32_t> word;
    };
    // In "0x1G" the prefix is dropped, 1 is read and G ends the number. Nine digits keep the low
    // 32 bits, so the leading 1 of 0x123456789 falls away. A blank is not skipped, so "0x 5" has
    // no digits at all.
    const Case cases[] = {
        {"0x0000000E", 14u},
        {"0x1G", 1u},  // digits up to the first other character
        {"0xFFFFFFFF", 0xFFFFFFFFu},
        {"0x80556214", 0x80556214u},
        {"0x9616a20", 0x9616A20u},
        {"ab12", 0x12u},  // the first two characters are dropped whatever they are
        {"0x123456789", 0x23456789u},
        // No word at all: nothing is written (not the word 0, which is register 0).
        {"0x", std::nullopt},
        {"0xZZZZZZZZ", std::nullopt},
        {"0x 5", std::nullopt},
        {"x", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kxeval::directWord(c.text), c.word) << c.text;
}

using RegisterSaveFile = kx::linkconfig::samples::LinkConfigFile;

// The texts differ in width and some have leading zeros, so a save that reformatted the numbers
// would show up in the comparison.
kxeval::RegisterBoxes sampleBoxes()
{
    return {"0x9616A20", "0x2B1", "0x1008C2", "0x28291003", "0x80504", "0x5A205", "0x50A6",
            "0x007", "0x0008", "0x1C0A9", "0x4F3AA", "0x0000B", "0x4C", "0xD"};
}

// Keys count in hexadecimal with two digits: the eleventh box is R0a and the last, index 13, is
// R0d.
TEST_F(RegisterSaveFile, HoldsOneLinePerBoxAsTheBoxShowsIt)
{
    ASSERT_TRUE(kxeval::saveRegisterFile(path_, "link.ini", sampleBoxes()).empty());
    EXPECT_EQ(Get(),
              "[Registers]\r\nR00=0x9616A20\r\nR01=0x2B1\r\nR02=0x1008C2\r\nR03=0x28291003\r\nR04=0x80504\r\n"
              "R05=0x5A205\r\nR06=0x50A6\r\nR07=0x007\r\nR08=0x0008\r\nR09=0x1C0A9\r\nR0a=0x4F3AA\r\n"
              "R0b=0x0000B\r\nR0c=0x4C\r\nR0d=0xD\r\n");
    // Saving again replaces the file.
    kxeval::RegisterBoxes other = sampleBoxes();
    other[13] = "0xE";
    ASSERT_TRUE(kxeval::saveRegisterFile(path_, "link.ini", other).empty());
    // The equal size shows that the second save did not append to the first.
    EXPECT_EQ(Get().size(), kxeval::registerSaveText(other).size());
    EXPECT_NE(Get().find("R0d=0xE\r\n"), std::string::npos);
}

TEST_F(RegisterSaveFile, AnEmptyNameOrAFailedSaveSaysSoAndKeepsTheFile)
{
    Put("kept");
    // The path is usable here; the empty name alone causes the refusal.
    const kxeval::Messages noName = kxeval::saveRegisterFile(path_, "", sampleBoxes());
    ASSERT_EQ(noName.size(), 1u);
    EXPECT_EQ(Get(), "kept");

    // The folder does not exist, so no file can be made there, and the message has to name the
    // full path.
    const std::string missing = (dir_ / "missing" / "r.ini").string();
    const kxeval::Messages failed = kxeval::saveRegisterFile(missing, "r.ini", sampleBoxes());
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].text.find(missing), std::string::npos);

    // A folder under the name is not replaced.
    const kxeval::Messages onFolder = kxeval::saveRegisterFile(dir_.string(), "x", sampleBoxes());
    ASSERT_EQ(onFolder.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(dir_));
    // The one entry is the file put there at the start; a leftover temporary file would make it
    // two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1) << "no temporary file left";
}

TEST(JoinPath, JoinsWithOneSlash)
{
    EXPECT_EQ(kxeval::joinPath("/tmp", "a.ini"), "/tmp/a.ini");
    EXPECT_EQ(kxeval::joinPath("/", "a.ini"), "/a.ini");
    // Without a folder no slash is added, since "/a.ini" would point to the root folder.
    EXPECT_EQ(kxeval::joinPath("", "a.ini"), "a.ini");
}

}  // namespace
