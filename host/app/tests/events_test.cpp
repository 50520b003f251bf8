/*
 * Checks the text made from the board's MAC events and the recognition of packet-error-rate
 * packets in their data. A table of cases gives describeMacEvent a type, address, RSSI and data,
 * and compares the log lines it returns: one for the event, then, except for slot sync events, the
 * hex dump of the data. The later tests run parsePerPacket on raw bytes and check that
 * describeMacEvent reports the same packet in its per field.
 */
#include "hostapp/events.h"

#include <gtest/gtest.h>

#include <string_view>

#include "hostapp/log.h"

using namespace hostapp;

namespace {

std::vector<std::uint8_t> bytes(std::string_view s)
{
    return {s.begin(), s.end()};
}

}  // namespace

TEST(MacEvents, LineOfEachEventType)
{
    const auto data = bytes("ab");
    struct Case {
        std::uint32_t type;
        std::uint8_t address;
        std::int8_t rssi;
        LogEntry first;
        bool dump;
    } cases[] = {
        {1, 0x06, -40, {LogEvent, "Transmit to address 0x06 failed"}, true},
        {2, 0x06, -40, {LogEvent, "Transmit to address 0x06 succeeded (ACK RSSI -40 dBm)"}, true},
        {3, 0xA5, -128, {LogEvent, "Received packet from 0xA5, RSSI -128 dBm"}, true},
        {3, 0x01, 127, {LogEvent, "Received packet from 0x01, RSSI 127 dBm"}, true},
        {4, 1, 0, {LogEvent, "Slot sync state: SLOT_UNSYNCHRONISED"}, false},
        {4, 2, 0, {LogEvent, "Slot sync state: SLOT_SYNCHRONISED"}, false},
        {4, 3, 0, {LogEvent, "Slot sync state: SLOT_RESYNC_PENDING"}, false},
        {4, 7, 0, {LogEvent, "Slot sync state: unknown (0x07)"}, false},
        {9, 0x0B, -3, {LogError, "Received unknown callback (0x09), address 0x0B, RSSI -3 dBm"}, true},
    };
    for (const auto& c : cases) {
        const auto r = describeMacEvent({c.type, c.address, c.rssi, data});
        // Two data bytes fit on one dump line, so a dumped event gives exactly two lines. The size
        // is asserted, not expected, because the lines are indexed next.
        ASSERT_EQ(r.lines.size(), c.dump ? 2u : 1u) << c.first.text;
        EXPECT_EQ(r.lines[0], c.first);
        if (c.dump) {
            EXPECT_EQ(r.lines[1].kind, LogEvent);
        }
        EXPECT_FALSE(r.per);
    }
}

TEST(MacEvents, HexDumpOfTwentyBytesIsTwoLines)
{
    std::vector<std::uint8_t> data = bytes("Hello, world!");
    // Thirteen characters and these seven bytes make 20: a full dump row of 16 and a row of 4. Of
    // the seven, 0x20 and 0x7E show as themselves and the others as \x95.
    for (int b : {0x00, 0x7F, 0x80, 0xFF, 0x20, 0x7E, 0x0A}) data.push_back(static_cast<std::uint8_t>(b));
    ASSERT_EQ(data.size(), 20u);
    const auto r = describeMacEvent({3, 0x06, -60, data});
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[1].text,
              "Hex 0000 : 48 65 6C 6C 6F 2C 20 77 6F 72 6C 64 21 00 7F 80    "
              "Hello, world!\x95\x95\x95");
    // The short row is padded so that its text column lines up: 12 characters of hex plus 39
    // spaces equal the full row's 47 plus 4.
    EXPECT_EQ(r.lines[2].text, "Hex 0010 : FF 20 7E 0A " + std::string(39, ' ') + "\x95 ~\x95");
}

TEST(MacEvents, NoDataGivesNoDumpLines)
{
    EXPECT_EQ(describeMacEvent({3, 1, 0, {}}).lines.size(), 1u);
    EXPECT_EQ(describeMacEvent({2, 1, 0, {}}).lines.size(), 1u);
}

TEST(PerPackets, RecognisedWithinTheDataOnly)
{
    // Spaces around "of" may be missing or doubled, but the one after # is required. 4294967295
    // still fits 32 bits; one more is refused, not wrapped to 0.
    struct Case {
        std::string_view data;
        std::optional<PerPacket> expected;
    } cases[] = {
        {"PER # 17 of  100", PerPacket{17, 100}},
        {"PER # 17 of 100", PerPacket{17, 100}},
        {"PER # 17of100", PerPacket{17, 100}},
        {"PER #  0 of 1 trailing", PerPacket{0, 1}},
        {"PER # 4294967295 of 4294967295", PerPacket{0xFFFFFFFFu, 0xFFFFFFFFu}},
        {"PER #17", std::nullopt},
        {"PER # ", std::nullopt},
        {"PER #", std::nullopt},
        {"PER # 17 of", std::nullopt},
        {"PER # 17 to 100", std::nullopt},
        {"per # 17 of 100", std::nullopt},
        {"PER # -1 of 100", std::nullopt},
        {"PER # 4294967296 of 5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parsePerPacket(bytes(c.data)), c.expected) << c.data;
}

TEST(PerPackets, DigitsPastTheEventLengthAreNotRead)
{
    // The event says 15 bytes; the buffer behind it goes on with more digits.
    const std::string_view buffer = "PER # 17 of 10099";
    const auto data = std::span(reinterpret_cast<const std::uint8_t*>(buffer.data()), 15);
    EXPECT_EQ(parsePerPacket(data), (PerPacket{17, 100}));
    const auto r = describeMacEvent({3, 2, -70, data});
    EXPECT_EQ(r.per, (PerPacket{17, 100}));
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[1].text.substr(r.lines[1].text.size() - 15), "PER # 17 of 100");
}
