// What the host logs for a link event from the board, and the packet-error-
// rate test packets it recognises among received packets. Qt-free; runs on the
// transport's polling thread, so it only formats.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hostapp {

// Event types of the link event record.
enum MacEventType : std::uint32_t {
    EventTxFailed = 1,
    EventTxSucceeded = 2,
    EventRxPacket = 3,
    EventSlotSync = 4,
};

// Slot-synchronisation states, carried in the address of a type-4 event.
enum SlotSyncState : std::uint8_t {
    SLOT_UNSYNCHRONISED = 1,
    SLOT_SYNCHRONISED = 2,
    SLOT_RESYNC_PENDING = 3,
};

// One link event as it arrived; data covers only the bytes received.
struct MacEvent {
    std::uint32_t type = 0;
    std::uint8_t address = 0;
    std::int8_t rssi = 0;
    std::span<const std::uint8_t> data;
};

struct LogEntry {
    int kind = 0;
    std::string text;
    bool operator==(const LogEntry&) const = default;
};

// A packet of the board's packet-error-rate test source: its number and the
// test length it announces.
struct PerPacket {
    std::uint32_t number = 0;
    std::uint32_t length = 0;
    bool operator==(const PerPacket&) const = default;
};

struct MacEventReport {
    std::vector<LogEntry> lines;
    std::optional<PerPacket> per;
};

// The log lines of one event (its line, then the hex dump where the event
// type has one) and, for a received test packet, its numbers.
MacEventReport describeMacEvent(const MacEvent& event);

// "PER # <n> of <t>" at the start of the data, read within the data only.
std::optional<PerPacket> parsePerPacket(std::span<const std::uint8_t> data);

}  // namespace hostapp
