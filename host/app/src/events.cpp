/*
 * Turns one link event into log lines and, for a received packet, looks for test packet numbers at
 * the start of its data. describeMacEvent chooses the line by event type, calls parsePerPacket for
 * received packets alone and appends a hex dump for every type but slot sync. No state is kept
 * between events.
 */
#include "hostapp/events.h"

#include <cstdio>
#include <string_view>

#include "host/test_data.h"
#include "hostapp/log.h"
#include "format.h"

namespace hostapp {

namespace {

using detail::format;

bool isScanfSpace(std::uint8_t c)
{
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// An unsigned decimal number as "%u" reads it, but refusing a minus sign
// and a value past 32 bits, which "%u" would wrap into a wrong number.
std::optional<std::uint32_t> readNumber(std::span<const std::uint8_t> d, std::size_t& i)
{
    while (i < d.size() && isScanfSpace(d[i])) ++i;
    // A minus sign is not skipped, so it ends up as "no digits" below.
    if (i < d.size() && d[i] == '+') ++i;
    const std::size_t start = i;
    // 64 bits wide so that the step past the limit is still exact: 4294967295 is accepted,
    // 4294967296 is seen as too large and refused.
    std::uint64_t v = 0;
    while (i < d.size() && d[i] >= '0' && d[i] <= '9') {
        v = v * 10 + static_cast<std::uint64_t>(d[i] - '0');
        if (v > 0xFFFFFFFFu) return std::nullopt;
        ++i;
    }
    if (i == start) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

}  // namespace

std::optional<PerPacket> parsePerPacket(std::span<const std::uint8_t> data)
{
    constexpr std::string_view head = "PER # ";
    if (data.size() < head.size()) return std::nullopt;
    for (std::size_t k = 0; k < head.size(); ++k)
        if (data[k] != static_cast<std::uint8_t>(head[k])) return std::nullopt;
    // For "PER # 12 of 500", i starts at 6, stands at 8 after the 12, at 9 on the "of" and at 11
    // before the 500. Bytes after the second number are ignored.
    std::size_t i = head.size();
    const auto n = readNumber(data, i);
    if (!n) return std::nullopt;
    while (i < data.size() && isScanfSpace(data[i])) ++i;
    // The length is tested first, so neither letter is read past the end of the data.
    if (i + 2 > data.size() || data[i] != 'o' || data[i + 1] != 'f') return std::nullopt;
    i += 2;
    const auto t = readNumber(data, i);
    if (!t) return std::nullopt;
    return PerPacket{*n, *t};
}

MacEventReport describeMacEvent(const MacEvent& event)
{
    MacEventReport report;
    const unsigned address = event.address;
    const int rssi = event.rssi;
    // Stays true for unknown types too, so an unrecognised event still shows its bytes.
    bool dump = true;
    switch (event.type) {
    case EventTxFailed:
        report.lines.push_back({LogEvent, format("Transmit to address 0x%02X failed", address)});
        break;
    case EventTxSucceeded:
        report.lines.push_back(
            {LogEvent, format("Transmit to address 0x%02X succeeded (ACK RSSI %d dBm)", address, rssi)});
        break;
    case EventRxPacket:
        report.lines.push_back(
            {LogEvent, format("Received packet from 0x%02X, RSSI %d dBm", address, rssi)});
        // Left empty for ordinary packets; the log lines are the same either way.
        report.per = parsePerPacket(event.data);
        break;
    case EventSlotSync:
        dump = false;
        switch (event.address) {
        case SLOT_UNSYNCHRONISED:
            report.lines.push_back({LogEvent, "Slot sync state: SLOT_UNSYNCHRONISED"});
            break;
        case SLOT_SYNCHRONISED:
            report.lines.push_back({LogEvent, "Slot sync state: SLOT_SYNCHRONISED"});
            break;
        case SLOT_RESYNC_PENDING:
            report.lines.push_back({LogEvent, "Slot sync state: SLOT_RESYNC_PENDING"});
            break;
        default:
            report.lines.push_back({LogEvent, format("Slot sync state: unknown (0x%02X)", address)});
            break;
        }
        break;
    default:
        report.lines.push_back(
            {LogError, format("Received unknown callback (0x%02X), address 0x%02X, RSSI %d dBm",
                              static_cast<unsigned>(event.type), address, rssi)});
        break;
    }
    if (dump)
        for (auto& line : host::HexDumpLines(event.data.data(), event.data.size()))
            report.lines.push_back({LogEvent, std::move(line)});
    return report;
}

}  // namespace hostapp
