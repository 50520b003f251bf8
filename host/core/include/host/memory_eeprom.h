// An EEPROM in memory that keeps the board's rules (erased 0xFF, programming
// ANDs bits, page and full erase, 256 bytes). It records every call so tests
// can check the sequence a command produces.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/eeprom.h"

namespace host {

struct EepromCall {
    enum Kind { WriteWord, ReadWord, WriteByte, ReadByte, ErasePage, EraseAll } kind;
    std::uint16_t address = 0;
    std::uint32_t value = 0;  // written value; 0 for reads and erases

    bool operator==(const EepromCall&) const = default;
};

class MemoryEeprom : public EepromBus {
public:
    MemoryEeprom();  // erased

    void WriteWord(std::uint16_t address, std::uint32_t word) override;
    std::uint32_t ReadWord(std::uint16_t address) override;
    void WriteByte(std::uint16_t address, std::uint8_t value) override;
    std::uint8_t ReadByte(std::uint16_t address) override;
    void ErasePage(std::uint16_t address) override;
    void EraseAll() override;

    std::array<std::uint8_t, kEeSize> bytes;
    std::vector<EepromCall> calls;
};

}  // namespace host
