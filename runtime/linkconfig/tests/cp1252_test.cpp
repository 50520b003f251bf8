#include "kx/linkconfig/cp1252.h"

#include <gtest/gtest.h>

#include <string>

#include "kx/linkconfig/file_fixture.h"
#include "kx/linkconfig/link_config.h"
#include "kx/linkconfig/sample_records.h"

namespace kx::linkconfig {
namespace {

TEST(Cp1252, ConvertsBetweenFileBytesAndText)
{
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"Plain", "Plain"},
        {"Caf\xE9", "Caf\xC3\xA9"},                              // é
        {"\xE9\xFC\x80", "\xC3\xA9\xC3\xBC\xE2\x82\xAC"},       // é ü €
        {"\x95\x99\x9F", "\xE2\x80\xA2\xE2\x84\xA2\xC5\xB8"},   // • ™ Ÿ
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // undefined: C1 controls
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8FromCp1252(c.bytes), c.utf8) << c.bytes;
        EXPECT_EQ(Cp1252FromUtf8(c.utf8), c.bytes) << c.bytes;
    }
    // Every byte comes back as itself.
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(Cp1252FromUtf8(Utf8FromCp1252(all)), all);
}

TEST(Cp1252, RefusesCharactersWithoutAByteAndBrokenText)
{
    for (const char* utf8 : {"\xE2\x82\xAC\xE2\x98\x83",  // a snowman after €
                             "\xC2\x80",                  // U+0080: 0x80 is the euro sign
                             "\xF0\x9F\x98\x80",          // outside the basic plane
                             "\xC3",                      // cut short
                             "\xC0\xA9",                  // overlong
                             "\xED\xA0\x80",              // a surrogate
                             "\xFF"}) {
        EXPECT_EQ(Cp1252FromUtf8(utf8), std::nullopt) << testing::PrintToString(std::string(utf8));
    }
}

class Cp1252File : public samples::LinkConfigFile {};

TEST_F(Cp1252File, ANameWritesBackByteForByte)
{
    // A name saved on an 8-bit code page, loaded, shown, taken back unedited
    // and saved: the file is unchanged.
    const std::string name = "Caf\xE9 \xFC\x80";
    ASSERT_TRUE(WriteLinkConfigFile(path_, samples::CreateModeRecord(), name).ok);
    const std::string before = Get();
    const LinkConfigReadResult read = ReadLinkConfigFile(path_);
    ASSERT_TRUE(read.accepted());
    EXPECT_EQ(read.name, name);
    const std::optional<std::string> back = Cp1252FromUtf8(Utf8FromCp1252(read.name));
    ASSERT_TRUE(back);
    ASSERT_TRUE(WriteLinkConfigFile(path_, read.record, *back).ok);
    EXPECT_EQ(Get(), before);
}

}  // namespace
}  // namespace kx::linkconfig
