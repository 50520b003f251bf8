// Random and damaged INI files: reading any of them stays within its size,
// and a write changes the one key it names and no other key's value.
#include "kx/profile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each test draws all its choices from one seeded mt19937, whose sequence the C++ standard fixes,
// so a seed brings back the same files, lookups and writes. Adding, dropping or reordering a draw
// changes everything drawn after it.
class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    // Gives 0 to n - 1; n must not be 0, since the modulo would divide by zero.
    std::size_t below(std::size_t n) { return engine_() % n; }
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }

private:
    std::mt19937 engine_;
};

// Few names, so that random files and random lookups meet.
const std::vector<std::string> kSections = {"A", "a", "Config", "B b", "", "x]"};
// As names are compared without case, "k" and "K" are one key. The empty key, like the sections ""
// and "x]", is there to be refused by a write.
const std::vector<std::string> kKeys = {"k", "K", "key", "r00", "a b", ""};

// A file built from the pieces INI lines are made of, in any order.
std::string randomFile(Random& r)
{
    // The NUL needs the counted constructor: a plain "\0" literal would convert to an empty
    // string.
    static const std::vector<std::string> pieces = {
        "[", "]", "=", ";", " ", "\t", "\r", "\n", "\r\n", "\"", "'", "A", "a", "k", "K", "key",
        "Config", "r00", "0x1F", "12", "-7", std::string(1, '\0'), "\xFF", "\xEF\xBB\xBF", "[A]\r\n",
        "k=v\r\n", "[a]", "B b", "x]", "a b",
    };
    std::string s;
    const std::size_t n = r.below(60);
    for (std::size_t i = 0; i < n; ++i) s += pieces[r.below(pieces.size())];
    // About one file in twenty ends in a run of 5000 to 9999 bytes with no line end.
    if (r.chance(5)) s += std::string(5000 + r.below(5000), 'z');
    return s;
}

// A value that reads back as written: no blanks at its ends, no surrounding quotes.
std::string plainValue(Random& r)
{
    static const std::string chars = "abcXYZ0129 =[];\"'#";
    std::string v;
    const std::size_t n = r.below(12);
    for (std::size_t i = 0; i < n; ++i) v += chars[r.below(chars.size())];
    while (!v.empty() && v.front() == ' ') v.erase(0, 1);
    while (!v.empty() && v.back() == ' ') v.pop_back();
    // Reading strips a matching pair of quotes, so 'ab' would come back as ab; with the x added
    // the ends differ and it reads back whole. Blanks must go first, as trimming can bring a pair
    // of quotes to the ends. A lone quote is kept as it is.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.front() == v.back()) v += "x";
    return v;
}

bool sameName(const std::string& a, const std::string& b)
{
    // Equal sizes also keep b[i] in range below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

class ProfileFuzz : public testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp puts the folder's real name over the X's.
        char tmpl[] = "/tmp/kxprofilefuzzXXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/fuzz.ini";
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next call reads it.
    void put(const std::string& bytes) const { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string bytes() const
    {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every (section, key) lookup of the small name sets, as it reads now.
    std::vector<std::string> allValues() const
    {
        // The default is split in two because the hex escape would otherwise take in the "ab" of
        // "absent". Neither randomFile nor plainValue produces byte 1, so an absent key can't be
        // mistaken for a present one.
        std::vector<std::string> out;
        for (const std::string& s : kSections)
            for (const std::string& k : kKeys) out.push_back(kx::GetProfileString(path_, s, k, "\x01" "absent"));
        return out;
    }

    std::string dir_;
    std::string path_;
};

TEST_F(ProfileFuzz, AnyFileReadsWithinBoundsAndAWriteTouchesOnlyItsKey)
{
    const char* env = std::getenv("FUZZ_SEED");
    const std::uint32_t seed = env ? static_cast<std::uint32_t>(std::strtoul(env, nullptr, 10)) : 1234;
    const char* rounds = std::getenv("FUZZ_ROUNDS");
    const int n = rounds ? std::atoi(rounds) : 300;
    Random r(seed);
    for (int round = 0; round < n; ++round) {
        const std::string original = randomFile(r);
        put(original);
        SCOPED_TRACE("round " + std::to_string(round) + " (seed " + std::to_string(seed) + ")");

        for (int probe = 0; probe < 4; ++probe) {
            const std::string& s = kSections[r.below(kSections.size())];
            const std::string& k = kKeys[r.below(kKeys.size())];
            // Sizes run from 0 to 7, so even the seven letters of "default" never fit whole. Size
            // 0 has its own bound below, since size - 1 would wrap to a huge number.
            const std::size_t size = r.below(8);
            EXPECT_LE(kx::GetProfileString(path_, s, k, "default", size).size(), size ? size - 1 : 0);
            (void)kx::GetProfileInt(path_, s, k, -1);
            (void)kx::HasProfileKey(path_, s, k);
        }

        const std::vector<std::string> before = allValues();
        const std::size_t si = r.below(kSections.size());
        const std::size_t ki = r.below(kKeys.size());
        const std::string value = plainValue(r);
        const bool written = kx::WriteProfileString(path_, kSections[si], kKeys[ki], value);
        if (!written) {
            EXPECT_EQ(bytes(), original) << "a refused write changed the file";
            continue;
        }
        EXPECT_EQ(kx::GetProfileString(path_, kSections[si], kKeys[ki], "\x01" "absent"), value)
            << "[" << kSections[si] << "] " << kKeys[ki] << " in\n" << testing::PrintToString(original);
        const std::vector<std::string> after = allValues();
        // Follows the order of allValues, sections outside and keys inside, so it must also
        // advance past the pairs that are not compared.
        std::size_t i = 0;
        for (const std::string& s : kSections)
            for (const std::string& k : kKeys) {
                // Every spelling of the written key is left out: after a write to [A] k, the four
                // pairs of A or a with k or K may change.
                if (!(sameName(s, kSections[si]) && sameName(k, kKeys[ki]))) {
                    EXPECT_EQ(after[i], before[i]) << "[" << s << "] " << k << " after writing [" << kSections[si]
                                                   << "] " << kKeys[ki] << " in\n"
                                                   << testing::PrintToString(original);
                }
                ++i;
            }
        if (HasFailure()) return;
    }
}

TEST_F(ProfileFuzz, ABatchOfWritesLeavesTheFileAsTheWritesOneByOne)
{
    const char* env = std::getenv("FUZZ_SEED");
    const std::uint32_t seed = env ? static_cast<std::uint32_t>(std::strtoul(env, nullptr, 10)) : 4321;
    const char* rounds = std::getenv("FUZZ_ROUNDS");
    const int n = rounds ? std::atoi(rounds) : 200;
    Random r(seed);
    for (int round = 0; round < n; ++round) {
        const std::string original = randomFile(r);
        // From 0 to 5 writes, so an empty batch is tried too.
        std::vector<kx::ProfileEntry> writes(r.below(6));
        for (kx::ProfileEntry& w : writes)
            w = {kSections[r.below(kSections.size())], kKeys[r.below(kKeys.size())], plainValue(r)};
        SCOPED_TRACE("round " + std::to_string(round) + " (seed " + std::to_string(seed) + ")");

        put(original);
        bool allTaken = true;
        // The call stands before the && so that a refusal doesn't skip the writes after it.
        for (const kx::ProfileEntry& w : writes) allTaken = kx::WriteProfileString(path_, w.section, w.key, w.value) && allTaken;
        const std::string oneByOne = bytes();

        // Both ways must start from the same bytes, so the single writes are undone first.
        put(original);
        const kx::ProfileWritesResult batch = kx::WriteProfileStrings(path_, writes);
        EXPECT_EQ(batch.ok, allTaken);
        // A refused batch leaves the file as it was; a taken one as the single writes do.
        EXPECT_EQ(bytes(), batch.ok ? oneByOne : original) << testing::PrintToString(original);
        if (HasFailure()) return;
    }
}

}  // namespace
