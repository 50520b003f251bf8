// The board's EEPROM through NvrMacDll's remote calls. A failed call is
// reported by the library and answers its default, as every remote call does.
#pragma once

#include "host/eeprom.h"

namespace host {

class NvrMacEeprom : public EepromBus {
public:
    void WriteWord(std::uint16_t address, std::uint32_t word) override;
    std::uint32_t ReadWord(std::uint16_t address) override;
    void WriteByte(std::uint16_t address, std::uint8_t value) override;
    std::uint8_t ReadByte(std::uint16_t address) override;
    void ErasePage(std::uint16_t address) override;
    void EraseAll() override;
};

}  // namespace host
