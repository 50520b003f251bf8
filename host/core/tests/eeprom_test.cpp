/*
 * Runs the configuration download, read-back, verify and demo select write against an in-memory
 * EEPROM that holds the bytes and logs the calls made to it. Some tests look at the log to pin the
 * order, width and address of the calls; others look at the bytes, or at the record that read-back
 * rebuilds from them. The log keeps growing, so a test that wants one phase alone clears it first.
 * A write can only clear bits and an erase sets them, so without an erase old and new contents
 * merge, and several tests depend on that.
 */
#include "host/eeprom.h"
#include "host/memory_eeprom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "kx/linkconfig/sample_records.h"

namespace host {
namespace {

using kx::linkconfig::samples::DistinctRecord;

std::size_t CountKind(const std::vector<EepromCall>& calls, EepromCall::Kind kind) {
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const EepromCall& c) { return c.kind == kind; }));
}

// A download is 24 word and 36 byte writes, 24 * 4 + 36 = 132 of the 256 bytes. The sample's
// registers differ by 0x11 from one to the next, so two swapped registers would be noticed.
TEST(EepromDownload, MakesTheWordAndByteCallsInTheBoardsOrder) {
    MemoryEeprom ee;
    DownloadLinkConfig(ee, DistinctRecord());
    const auto& calls = ee.calls;
    ASSERT_EQ(CountKind(calls, EepromCall::WriteWord), 24u);
    ASSERT_EQ(CountKind(calls, EepromCall::WriteByte), 36u);
    ASSERT_EQ(calls.size(), 60u);

    // Register n lies at 0x10 + 4 * n, so the sixteen words start at 0x10 and the last one sits at
    // 0x4C.
    for (std::uint16_t n = 0; n < 16; ++n) {
        EXPECT_EQ(calls[n], (EepromCall{EepromCall::WriteWord, static_cast<std::uint16_t>(0x10 + 4 * n),
                                        0xA0B0C000u + n * 0x11u}));
    }
    EXPECT_EQ(calls[16], (EepromCall{EepromCall::WriteWord, 0x08, 0x1234567F}));
    // The demonstration select word and the test length come last.
    EXPECT_EQ(calls[57], (EepromCall{EepromCall::WriteWord, 0x00, 0x001F0505}));
    // The 16-bit test length 0xBEEF is split into two byte writes, high byte first.
    EXPECT_EQ(calls[58], (EepromCall{EepromCall::WriteByte, 0x9C, 0xBE}));
    EXPECT_EQ(calls[59], (EepromCall{EepromCall::WriteByte, 0x9D, 0xEF}));

    // Every address of the map written exactly once; the unused bytes never.
    std::set<unsigned> touched;
    // insert() returns false in its second member for an address already in the set, so two writes
    // that overlap by a single byte fail here. A word at 0x60 claims 0x60 to 0x63.
    for (const EepromCall& c : calls) {
        const unsigned size = c.kind == EepromCall::WriteWord ? 4 : 1;
        for (unsigned a = c.address; a < c.address + size; ++a) EXPECT_TRUE(touched.insert(a).second) << a;
    }
    for (unsigned unused : {0x0Cu, 0x0Fu, 0x50u, 0x5Fu, 0x7Du, 0x83u, 0x86u, 0x87u, 0x8Bu, 0x97u, 0x9Eu, 0xFFu}) {
        EXPECT_EQ(touched.count(unused), 0u) << unused;
    }
    EXPECT_EQ(ee.calls.size(), 60u);
    // The download issues no erase itself; a caller that needs a blank chip has to erase it
    // beforehand.
    EXPECT_EQ(CountKind(calls, EepromCall::EraseAll) + CountKind(calls, EepromCall::ErasePage), 0u);
}

// The board's order of calls, word (W) or byte (B) at each address: the
// registers first, the demonstration select word and the test length last.
struct Step {
    char size;
    std::uint16_t address;
};
const std::vector<Step> kDownloadOrder = {
    {'W', 0x10}, {'W', 0x14}, {'W', 0x18}, {'W', 0x1C}, {'W', 0x20}, {'W', 0x24}, {'W', 0x28},
    {'W', 0x2C}, {'W', 0x30}, {'W', 0x34}, {'W', 0x38}, {'W', 0x3C}, {'W', 0x40}, {'W', 0x44},
    {'W', 0x48}, {'W', 0x4C}, {'W', 0x08},
    {'B', 0x71}, {'B', 0x7B}, {'B', 0x9A}, {'B', 0x9B},
    {'W', 0x60}, {'W', 0x64},
    {'W', 0x68}, {'B', 0x70}, {'W', 0x6C},
    {'B', 0x72}, {'B', 0x73}, {'W', 0x74}, {'B', 0x78},
    {'B', 0x79}, {'B', 0x80}, {'B', 0x81}, {'B', 0x7A},
    {'B', 0x07}, {'B', 0x06}, {'B', 0x7C}, {'B', 0x94},
    {'B', 0x04}, {'B', 0x05}, {'B', 0x88}, {'B', 0x89}, {'B', 0x8A}, {'B', 0x7F}, {'B', 0x7E},
    {'B', 0x84}, {'B', 0x85}, {'B', 0x82},
    {'W', 0x8C}, {'B', 0x90}, {'B', 0x91},
    {'B', 0x95}, {'B', 0x96}, {'B', 0x92}, {'B', 0x93},
    {'B', 0x98}, {'B', 0x99},
    {'W', 0x00},
    {'B', 0x9C}, {'B', 0x9D},
};
// This matches the download's order except that word 0x68 is read before 0x60 and 0x64, while the
// download writes it after them. One list could not serve both directions.
const std::vector<Step> kReadBackOrder = {
    {'W', 0x10}, {'W', 0x14}, {'W', 0x18}, {'W', 0x1C}, {'W', 0x20}, {'W', 0x24}, {'W', 0x28},
    {'W', 0x2C}, {'W', 0x30}, {'W', 0x34}, {'W', 0x38}, {'W', 0x3C}, {'W', 0x40}, {'W', 0x44},
    {'W', 0x48}, {'W', 0x4C}, {'W', 0x08},
    {'B', 0x71}, {'B', 0x7B}, {'B', 0x9A}, {'B', 0x9B},
    {'W', 0x68},
    {'W', 0x60}, {'W', 0x64},
    {'B', 0x70}, {'W', 0x6C},
    {'B', 0x72}, {'B', 0x73}, {'W', 0x74}, {'B', 0x78},
    {'B', 0x79}, {'B', 0x80}, {'B', 0x81}, {'B', 0x7A},
    {'B', 0x07}, {'B', 0x06}, {'B', 0x7C}, {'B', 0x94},
    {'B', 0x04}, {'B', 0x05}, {'B', 0x88}, {'B', 0x89}, {'B', 0x8A}, {'B', 0x7F}, {'B', 0x7E},
    {'B', 0x84}, {'B', 0x85}, {'B', 0x82},
    {'W', 0x8C}, {'B', 0x90}, {'B', 0x91},
    {'B', 0x95}, {'B', 0x96}, {'B', 0x92}, {'B', 0x93},
    {'B', 0x98}, {'B', 0x99},
    {'W', 0x00},
    {'B', 0x9C}, {'B', 0x9D},
};

// The size check comes first because the loop indexes calls by the length of order. A failed
// ASSERT returns from this helper only; the calling test goes on.
void ExpectOrder(const std::vector<EepromCall>& calls, const std::vector<Step>& order,
                 EepromCall::Kind word, EepromCall::Kind byte) {
    ASSERT_EQ(calls.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(calls[i].kind, order[i].size == 'W' ? word : byte) << "call " << i;
        EXPECT_EQ(calls[i].address, order[i].address) << "call " << i;
    }
}

TEST(EepromSequences, DownloadAndReadBackCallTheAddressesInTheBoardsOrder) {
    MemoryEeprom ee;
    DownloadLinkConfig(ee, DistinctRecord());
    ExpectOrder(ee.calls, kDownloadOrder, EepromCall::WriteWord, EepromCall::WriteByte);
    // Drops the logged writes so that the read-back is compared from its first call. The stored
    // bytes stay.
    ee.calls.clear();
    ReadBackLinkConfig(ee);
    ExpectOrder(ee.calls, kReadBackOrder, EepromCall::ReadWord, EepromCall::ReadByte);
}

TEST(EepromDownload, PacksFieldsAsTheMapSays) {
    MemoryEeprom ee;
    DownloadLinkConfig(ee, DistinctRecord());
    // Joins four bytes, most significant at the lowest address, straight from the array, so the
    // check does not depend on ReadWord.
    const auto word = [&](unsigned a) {
        return std::uint32_t{ee.bytes[a]} << 24 | std::uint32_t{ee.bytes[a + 1]} << 16 |
               std::uint32_t{ee.bytes[a + 2]} << 8 | ee.bytes[a + 3];
    };
    // 63 is 0x3F, and the steps 62, 60 and 57 are 0x3E, 0x3C and 0x39. The word after it holds 53,
    // 46, 35 and 1.
    EXPECT_EQ(word(0x60), 0x3F3E3C39u);  // pa_level 63 and ramp steps 1-3
    EXPECT_EQ(word(0x64), 0x352E2301u);
    // Negative values are stored in two's complement: 256 - 70 = 186 = 0xBA.
    EXPECT_EQ(ee.bytes[0x7A], 0xBA);     // rssi -70
    // The rate takes a whole word although the field has 16 bits, so the upper half is zero.
    EXPECT_EQ(word(0x6C), 0x00002580u);  // 9600 baud
    EXPECT_EQ(ee.bytes[0x84], 0xFE);     // backoff -300 = 0xFED4, high byte first
    EXPECT_EQ(ee.bytes[0x85], 0xD4);
    EXPECT_EQ(ee.bytes[0x06], 0x01);
    EXPECT_EQ(ee.bytes[0x94], 0x04);
    // No write reaches this address, so it keeps its erased value.
    EXPECT_EQ(ee.bytes[0x0C], 0xFF);

    LinkConfig sleepy = DistinctRecord();
    sleepy.max_cpu_sleep = 30720;
    MemoryEeprom ee2;
    DownloadLinkConfig(ee2, sleepy);
    // 30720 is 0x7800, stored high byte first.
    EXPECT_EQ(ee2.bytes[0x9A], 0x78);
    EXPECT_EQ(ee2.bytes[0x9B], 0x00);
}

// Comparing whole records also covers the fields that no byte check names. A logged read carries
// the value 0 rather than what was read, hence the zeros in the expected calls.
TEST(EepromReadBack, ReadsBackExactlyWhatWasDownloaded) {
    MemoryEeprom ee;
    const LinkConfig record = DistinctRecord();
    DownloadLinkConfig(ee, record);
    ee.calls.clear();
    EXPECT_EQ(ReadBackLinkConfig(ee), record);
    EXPECT_EQ(CountKind(ee.calls, EepromCall::ReadWord), 24u);
    EXPECT_EQ(CountKind(ee.calls, EepromCall::ReadByte), 36u);
    ASSERT_EQ(ee.calls.size(), 60u);
    EXPECT_EQ(ee.calls.front(), (EepromCall{EepromCall::ReadWord, 0x10, 0}));
    EXPECT_EQ(ee.calls.back(), (EepromCall{EepromCall::ReadByte, 0x9D, 0}));
}

// Read-back reports no error for a blank chip: the ones become ordinary values by each field's
// width and sign. The chip type is stored in one byte and gives 255, the baud rate keeps 16 bits
// of its word, and the signed fields checked here become -1.
TEST(EepromReadBack, ErasedChipGivesAllOnes) {
    MemoryEeprom ee;
    const LinkConfig r = ReadBackLinkConfig(ee);
    for (std::uint32_t reg : r.rx_regs) EXPECT_EQ(reg, 0xFFFFFFFFu);
    EXPECT_EQ(r.tx_r0, 0xFFFFFFFFu);
    EXPECT_EQ(r.chip_type, 255u);
    EXPECT_EQ(r.is_basestation, 255);
    EXPECT_EQ(r.DemoSelect, 0xFFFFFFFFu);
    EXPECT_EQ(r.baud_rate, 0xFFFF);
    EXPECT_EQ(r.max_cpu_sleep, -1);
    EXPECT_EQ(r.beacon_length_correction, -1);
    EXPECT_EQ(r.rssi_threshold, -1);
    // The ramp is taken as stored, not recomputed from the level.
    EXPECT_EQ(r.pa_level, 0xFF);
    for (std::uint8_t s : r.pa_ramp) EXPECT_EQ(s, 0xFF);
}

// The second download is ANDed into the first. Register 3 goes from 0xA0B0C033 to 0x00000003, and
// addresses 6 and 10 merge into 2, which neither record held. Writing all ones clears nothing, so
// xtal keeps its first value.
TEST(EepromDownload, WithoutEraseLeavesOnlyBitsSetInBoth) {
    MemoryEeprom ee;
    LinkConfig first = DistinctRecord();
    DownloadLinkConfig(ee, first);
    LinkConfig second = DistinctRecord();
    second.rx_regs[3] = 0x0F0F0F0F;
    second.unit_short_address = 0x0A;
    second.xtal = 0xFFFFFFFF;
    DownloadLinkConfig(ee, second);
    const LinkConfig r = ReadBackLinkConfig(ee);
    EXPECT_EQ(r.rx_regs[3], first.rx_regs[3] & 0x0F0F0F0Fu);
    EXPECT_EQ(r.unit_short_address, 0x06 & 0x0A);
    EXPECT_EQ(r.xtal, first.xtal);
}

TEST(EepromVerify, FindsTheFirstByteTheDownloadCouldNotProgram) {
    // Configuration B over A without an erase: the first write in the
    // download's order whose bits A had cleared is named, at its lowest
    // differing byte (a word's most significant byte sits at its address).
    MemoryEeprom ee;
    LinkConfig a = DistinctRecord();
    a.rx_regs[2] = 0x11000000;
    DownloadLinkConfig(ee, a);
    LinkConfig b = a;
    b.rx_regs[2] = 0x12000000;  // byte 0x18: 0x11 & 0x12 leaves 0x10
    // Chip type 1 over the stored 3 leaves 3 & 1 = 1, which is what b wants, so this change causes
    // no mismatch.
    b.chip_type = 1;
    DownloadLinkConfig(ee, b);
    // The mismatch holds the address, the byte wanted and the byte found.
    EXPECT_EQ(VerifyLinkConfig(ee, b), (EepromMismatch{0x18, 0x12, 0x10}));

    // A later byte write that cannot set its bits is found just the same.
    MemoryEeprom ee2;
    DownloadLinkConfig(ee2, a);
    LinkConfig c = a;
    c.chip_type = 0xFF;
    DownloadLinkConfig(ee2, c);
    EXPECT_EQ(VerifyLinkConfig(ee2, c), (EepromMismatch{0x07, 0xFF, 0x03}));

    // After an erase, or over the same configuration, every byte reads back;
    // the check is one read per write, in the download's order.
    MemoryEeprom fresh;
    DownloadLinkConfig(fresh, b);
    // ANDing a byte with itself leaves it as it is, so the repeat changes nothing.
    DownloadLinkConfig(fresh, b);
    fresh.calls.clear();
    EXPECT_EQ(VerifyLinkConfig(fresh, b), std::nullopt);
    // LinkConfigWrites gives the list of writes without touching an EEPROM, so the verify's reads
    // can be matched to it one by one.
    const std::vector<EepromWrite> writes = LinkConfigWrites(b);
    ASSERT_EQ(fresh.calls.size(), writes.size());
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(fresh.calls[i].address, writes[i].address);
        EXPECT_EQ(fresh.calls[i].kind, writes[i].size == 4 ? EepromCall::ReadWord : EepromCall::ReadByte);
    }
}

// Over the stored 0x001F0505 a bare write of 0xFFFFFFFF would change nothing, so the erase has to
// come first. It covers just the word at 0x00, which is why the unit address still reads back as
// 6.
TEST(EepromDemoSelect, ErasesWordZeroFirstSoAnyWordCanBeWritten) {
    MemoryEeprom ee;
    DownloadLinkConfig(ee, DistinctRecord());
    ee.calls.clear();
    WriteDemoSelect(ee, 0xFFFFFFFF);
    ASSERT_EQ(ee.calls.size(), 2u);
    EXPECT_EQ(ee.calls[0], (EepromCall{EepromCall::ErasePage, 0x00, 0}));
    EXPECT_EQ(ee.calls[1], (EepromCall{EepromCall::WriteWord, 0x00, 0xFFFFFFFF}));
    WriteDemoSelect(ee, 0x009F1400);
    const LinkConfig r = ReadBackLinkConfig(ee);
    EXPECT_EQ(r.DemoSelect, 0x009F1400u);
    EXPECT_EQ(r.unit_short_address, 6);  // the rest of the EEPROM is untouched
}

// The tests above rest on this behaviour of the memory. 0x12345678 & 0xFF00FF00 is 0x12005600, and
// a page is one word, so erasing at 0x22 resets 0x20 to 0x23.
TEST(MemoryEeprom, KeepsTheChipsRules) {
    MemoryEeprom ee;
    ee.WriteWord(0x20, 0x12345678);
    ee.WriteWord(0x20, 0xFF00FF00);
    EXPECT_EQ(ee.ReadWord(0x20), 0x12005600u);
    ee.ErasePage(0x22);  // the whole word containing the address
    EXPECT_EQ(ee.ReadWord(0x20), 0xFFFFFFFFu);
    ee.WriteByte(0xFF, 0x00);
    ee.WriteWord(0xFE, 0x00000000);  // runs past the end: the rest is ignored
    EXPECT_EQ(ee.ReadByte(0xFE), 0x00);
    // An address past the end reads like an erased byte.
    EXPECT_EQ(ee.ReadByte(0x100), 0xFF);
    // The last two bytes are 0 by now, so the erase has to reach the very end of the array to
    // pass.
    ee.EraseAll();
    EXPECT_TRUE(std::all_of(ee.bytes.begin(), ee.bytes.end(), [](std::uint8_t b) { return b == 0xFF; }));
}

}  // namespace
}  // namespace host
