// What travels between the host's threads, as values: the commands the
// window gives the scheduler thread, and the reports the scheduler and
// polling threads give the window. Nothing in them needs freeing.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "NvrMacDll.h"  // the board's MAC_TX_* results
#include "host/link_config.h"
#include "hostapp/events.h"

namespace hostapp {

// Names the window (dialog) that waits for a command's reply; the window
// side routes replies by it and drops those whose window has gone.
using ReplyTo = std::uint32_t;
inline constexpr ReplyTo kNoReply = 0;

// Send Test Data's Transmit (command 1008).
struct TxPacketParams {
    ReplyTo owner = kNoReply;
    std::uint8_t destination = 0;
    std::uint32_t acknowledge = 1;
    std::vector<std::uint8_t> data;  // at most 250 bytes
};
// Purge Queued Packet (1024).
struct PurgeParams {
    ReplyTo owner = kNoReply;
    std::uint8_t address = 0;
};
// Write Entire Config To EEPROM (1048).
struct DownloadConfig {
    ReplyTo owner = kNoReply;
    host::LinkConfig config;
};
// Read Config From EEPROM (1087): replies with ConfigReadBack.
struct ReadConfig {
    ReplyTo owner = kNoReply;
};
// Read Tx Duty Cycle (1069).
struct ReadDutyCycle {};
// Reset Target (1072).
struct ResetTarget {};
// The EEPROM editor's Read Word (1090): replies with EepromWordRead.
struct ReadEepromWord {
    ReplyTo owner = kNoReply;
    std::uint16_t address = 0;
};
// Write Word (1091).
struct WriteEepromWord {
    std::uint16_t address = 0;
    std::uint32_t word = 0;
};
// Erase Word (1092).
struct EraseEepromPage {
    ReplyTo owner = kNoReply;
    std::uint16_t address = 0;
};
// Erase All (1093), also queued by the configuration dialog ahead of a download.
struct EraseEepromAll {};
// Write Demo Select To EEPROM (1451).
struct WriteDemoSelect {
    std::uint32_t word = 0;
};
// Stops the board's own tasks. The configuration dialog queues it ahead of its
// EEPROM commands so that it runs on the scheduler thread like every other
// remote call instead of colliding with one.
struct InitialiseTarget {};

using HostCommand =
    std::variant<TxPacketParams, PurgeParams, DownloadConfig, ReadDutyCycle, ResetTarget, ReadConfig,
                 ReadEepromWord, WriteEepromWord, EraseEepromPage, EraseEepromAll, WriteDemoSelect,
                 InitialiseTarget>;

// Reports to the window.
struct EepromWordRead {
    ReplyTo owner = kNoReply;
    std::uint32_t word = 0;
};
// The record a read-back filled; sent only when every read reached the board.
struct ConfigReadBack {
    ReplyTo owner = kNoReply;
    host::LinkConfig config;
};
// Ends the main dialog once every line posted before it has been shown.
struct ShutdownDone {};

using HostReport = std::variant<LogEntry, PerPacket, EepromWordRead, ConfigReadBack, ShutdownDone>;

// Where reports go. post may be called from any thread; reports posted by
// one thread arrive in the order posted.
class ReportSink {
public:
    virtual ~ReportSink() = default;
    virtual void post(HostReport report) = 0;
};

}  // namespace hostapp
