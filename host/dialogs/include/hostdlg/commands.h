// What the host's dialogs need from the program: the board commands they queue
// for the scheduler thread. Each returns whether the command was queued
// (false when the program has no scheduler thread); the board's work and its
// log lines happen there. Replies come back through the dialog that asked,
// found by its replyTo() token: CConfigDlg::configReadBack and
// CEepromEditorDlg::eepromWord.
#pragma once

#include <cstdint>
#include <vector>

#include "host/link_config.h"
#include "hostdlg/tooltip_dialog.h"

namespace hostdlg {

class HostCommands {
public:
    virtual ~HostCommands() = default;

    // Stops the board's own tasks ahead of an EEPROM download or read-back.
    virtual void stopTargetTasks() = 0;
    // Write Entire Config To EEPROM: the record, registers first.
    virtual bool downloadConfig(ReplyTo owner, const host::LinkConfig& config) = 0;
    // Read Config From EEPROM: replies with the record read.
    virtual bool readBackConfig(ReplyTo owner) = 0;
    // Write Demo Select To EEPROM.
    virtual bool writeDemoSelect(std::uint32_t word) = 0;
    // Erase All (also queued ahead of a download when the user asks).
    virtual bool eraseEepromAll() = 0;
    // Send Test Data's Transmit: at most 250 bytes.
    virtual bool sendTestData(ReplyTo owner, std::uint8_t destination, bool acknowledge,
                              const std::vector<std::uint8_t>& data) = 0;
    // Purge Queued Packet.
    virtual bool purgePacket(ReplyTo owner, std::uint8_t address) = 0;
    // The EEPROM editor: replies to a read with the word read.
    virtual bool readEepromWord(ReplyTo owner, std::uint16_t address) = 0;
    virtual bool writeEepromWord(std::uint16_t address, std::uint32_t word) = 0;
    virtual bool eraseEepromWord(ReplyTo owner, std::uint16_t address) = 0;
};

}  // namespace hostdlg
