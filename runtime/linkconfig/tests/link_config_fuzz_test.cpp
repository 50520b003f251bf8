// Link configuration files as users and other programs leave them: any record
// saved reads back as it was, and a damaged file is either refused whole or
// read into a record the dialog can show.
#include "kx/linkconfig/link_config.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "kx/linkconfig/sample_records.h"

namespace kx::linkconfig {
namespace {

// Two randomized tests drive the link configuration writer and reader through real files in a
// temporary folder that the fixture makes for each test. The first saves random records and names
// and compares what is read back. The second saves one sample record, damages a fresh copy of its
// bytes in each round, and checks what the reader makes of it. All choices in a test come from one
// seeded engine, so the data depends on the seed and on the order of the draws. Failure messages
// give the round and seed needed to repeat a run.
class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    // The remainder keeps results in 0 to n - 1; n must not be zero, so callers check for empty
    // text first.
    std::size_t below(std::size_t n) { return engine_() % n; }
    // With percent 5, the draws 0 to 4 out of 0 to 99 count as a hit.
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
    // The cast keeps the low bits of a 32-bit draw, so signed fields get negative values too: a
    // draw ending in 0xFF becomes -1 as int8_t.
    template <class T>
    T any() { return static_cast<T>(engine_()); }

private:
    std::mt19937 engine_;
};

std::uint32_t seedFromEnvironment(std::uint32_t committed)
{
    const char* v = std::getenv("FUZZ_SEED");
    // The variable replaces the seeds of both tests alike. It is read as decimal, and text without
    // digits gives seed 0.
    return v ? static_cast<std::uint32_t>(std::strtoul(v, nullptr, 10)) : committed;
}
int roundsFromEnvironment(int committed)
{
    const char* v = std::getenv("FUZZ_ROUNDS");
    // Text that is no number gives 0, and then the loops run no round.
    return v ? std::atoi(v) : committed;
}

// Any record the file can hold: the sync word has six hex digits.
LinkConfig randomRecord(Random& r)
{
    LinkConfig c;
    // The order of the draws is part of what a seed means: adding or moving one changes all later
    // fields, the name and the following rounds.
    for (auto& w : c.rx_regs) w = r.any<std::uint32_t>();
    c.tx_r0 = r.any<std::uint32_t>();
    c.xtal = r.any<std::uint32_t>();
    c.rdiv = r.any<std::uint8_t>();
    c.baud_rate = r.any<std::uint16_t>();
    c.use_hw_tx_clk = r.any<std::int32_t>();
    c.preamble_byte = r.any<std::uint8_t>();
    c.preamble_length = r.any<std::uint8_t>();
    c.sync_word_length = r.any<std::uint8_t>();
    c.sync_word = r.any<std::uint32_t>() & 0xFFFFFF;
    c.trx_turnaround = r.any<std::uint8_t>();
    c.cca_num_meas = r.any<std::uint8_t>();
    c.cca_meas_spacing = r.any<std::uint8_t>();
    c.chip_type = r.any<std::uint32_t>();
    c.rssi_threshold = r.any<std::int8_t>();
    c.max_cpu_sleep = r.any<std::int16_t>();
    c.pa_level = r.any<std::uint8_t>();
    // Derived, not drawn: a record read from a file carries the ramp that belongs to its pa_level,
    // so a random ramp would not compare equal.
    c.pa_ramp = ComputePaRamp(c.pa_level);
    c.use_pa_ramp = r.any<std::int32_t>();
    c.is_basestation = r.any<std::int32_t>();
    c.use_cca = r.any<std::int32_t>();
    c.unit_short_address = r.any<std::uint8_t>();
    c.associated_bs_short_address = r.any<std::uint8_t>();
    c.max_address_value = r.any<std::uint8_t>();
    c.max_payload = r.any<std::uint8_t>();
    c.num_bs_tx_buffers = r.any<std::uint8_t>();
    c.max_cca_attempts = r.any<std::uint8_t>();
    c.max_retries = r.any<std::uint8_t>();
    c.backoff_period_range = r.any<std::uint8_t>();
    c.backoff_period_min = r.any<std::int16_t>();
    c.rfcn0_freq = r.any<std::uint32_t>();
    c.rfcn_spacing = r.any<std::uint16_t>();
    c.ep_resync_period = r.any<std::uint16_t>();
    c.hopping_mode = r.any<std::uint32_t>();
    c.hopping_code = r.any<std::uint8_t>();
    c.beacon_length_correction = r.any<std::int16_t>();
    c.beacon_spacing = r.any<std::uint8_t>();
    c.PerTestLength = r.any<std::uint16_t>();
    c.DemoSelect = r.any<std::uint32_t>();
    return c;
}

// A name that reads back as written: no blanks at its ends, not in quotes.
std::string randomName(Random& r)
{
    static const std::string chars = "Az09 _-.=[];#\"'%";
    // The fixed letters at both ends keep blanks and quotes from the set inside the name.
    std::string s = "N";
    // About one name in twenty is long: 1000 characters plus the two end letters make 1002, still
    // under the 1024 the damage test allows. The others have 0 to 29 between the letters.
    const std::size_t n = r.chance(5) ? 1000 : r.below(30);
    for (std::size_t i = 0; i < n; ++i) s += chars[r.below(chars.size())];
    return s + "n";
}

// The file damaged the ways files get damaged: bytes changed, lines dropped,
// doubled or cut, the end lost.
std::string damage(std::string text, Random& r)
{
    static const std::string noise = "0x9Ff-+ =[]\r\n\t;\"\xFF";
    // One to six edits, each working on the result of the one before. An edit can leave the text
    // as it was, for example by writing the same byte again, so an accepted file is a valid
    // outcome.
    const std::size_t edits = 1 + r.below(6);
    // An erase or a cut can empty the text, and below(0) would divide by zero.
    for (std::size_t e = 0; e < edits && !text.empty(); ++e) {
        const std::size_t at = r.below(text.size());
        switch (r.below(5)) {
        case 0: text[at] = noise[r.below(noise.size())]; break;
        case 1: text.erase(at, 1 + r.below(40)); break;
        // Copies up to 59 bytes from one place to another, which can double part of a line or
        // several lines.
        case 2: text.insert(at, text.substr(r.below(text.size()), r.below(60))); break;
        case 3: text.insert(at, std::string(1 + r.below(30), noise[r.below(noise.size())])); break;
        // Cuts the end off; at position 0 an empty file remains.
        default: text.resize(at); break;
        }
    }
    return text;
}

class LinkConfigFuzz : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // made.
        char tmpl[] = "/tmp/kxlinkfuzzXXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/KXR88xxHost.ini";
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string bytes() const
    {
        // Binary mode, so that carriage returns and other damaged bytes compare exactly as they
        // were written.
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string dir_;
    std::string path_;
};

TEST_F(LinkConfigFuzz, EverySavedRecordReadsBackAsSaved)
{
    const std::uint32_t seed = seedFromEnvironment(88);
    Random r(seed);
    const int rounds = roundsFromEnvironment(60);
    for (int round = 0; round < rounds; ++round) {
        // Each round starts without a file, so nothing from the previous record can help or
        // disturb this one.
        std::remove(path_.c_str());
        const LinkConfig record = randomRecord(r);
        const std::string name = randomName(r);
        ASSERT_TRUE(WriteLinkConfigFile(path_, record, name).ok);
        const LinkConfigReadResult read = ReadLinkConfigFile(path_);
        ASSERT_TRUE(read.accepted()) << "round " << round << " (seed " << seed << ")";
        EXPECT_EQ(read.record, record) << "round " << round << " (seed " << seed << ")";
        EXPECT_EQ(read.name, name) << "round " << round << " (seed " << seed << ")";
    }
}

TEST_F(LinkConfigFuzz, ADamagedFileIsRefusedWholeOrReadsIntoASoundRecord)
{
    const std::uint32_t seed = seedFromEnvironment(8859);
    Random r(seed);
    ASSERT_TRUE(WriteLinkConfigFile(path_, samples::DistinctRecord(), "Sample").ok);
    // Taken once and never changed, so damage does not pile up from round to round.
    const std::string sound = bytes();
    const int rounds = roundsFromEnvironment(150);
    for (int round = 0; round < rounds; ++round) {
        const std::string damaged = damage(sound, r);
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the reader opens it.
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << damaged;
        const LinkConfigReadResult read = ReadLinkConfigFile(path_);
        SCOPED_TRACE("round " + std::to_string(round) + " (seed " + std::to_string(seed) + ")");
        EXPECT_EQ(bytes(), damaged) << "reading changed the file";
        // Refused whole means that no partly read value gets out: the record has its defaults, the
        // name is empty, and at least one key is named as the cause.
        if (!read.accepted()) {
            EXPECT_EQ(read.record, LinkConfig{});
            EXPECT_TRUE(read.name.empty());
            EXPECT_FALSE(read.failed_keys.empty());
        } else {
            EXPECT_TRUE(read.failed_keys.empty());
            EXPECT_LT(read.name.size(), 1024u);
            EXPECT_EQ(read.record.pa_ramp, ComputePaRamp(read.record.pa_level));
            // The bounds are checked apart from the comparison above, which would also pass if
            // ComputePaRamp itself gave a step outside 1 to 63.
            for (std::uint8_t step : read.record.pa_ramp) {
                EXPECT_GE(step, 1);
                EXPECT_LE(step, 63);
            }
            // Loading it and saving it again keeps what was read.
            const std::string again = dir_ + "/again.ini";
            const LinkConfigWriteResult saved = WriteLinkConfigFile(again, read.record, read.name);
            if (read.name.find('\r') != std::string::npos) {
                // A stray carriage return inside the name line: the save refuses it by name
                // rather than writing a line break into the file.
                EXPECT_FALSE(saved.ok);
                EXPECT_EQ(saved.failed_key, "Config/ConfigName");
                continue;
            }
            ASSERT_TRUE(saved.ok) << saved.failed_key << " of " << ::testing::PrintToString(read.name);
            const LinkConfigReadResult reread = ReadLinkConfigFile(again);
            EXPECT_TRUE(reread.accepted());
            EXPECT_EQ(reread.record, read.record) << ::testing::PrintToString(damaged);
            EXPECT_EQ(reread.name, read.name);
            std::remove(again.c_str());
        }
        // A failed EXPECT does not end the test, so this stops before further rounds bury the
        // first failure.
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace kx::linkconfig
