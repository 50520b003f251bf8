// The board EEPROM calls of a HostLink as the host core's EEPROM bus, noting
// whether every call reached the board, so that a download or read-back cut
// short by a failed call is not reported as done.
#pragma once

#include "host/eeprom.h"
#include "hostapp/link.h"

namespace hostapp {

class LinkEeprom : public host::EepromBus {
public:
    explicit LinkEeprom(HostLink& link) : link_(link) {}

    void WriteWord(std::uint16_t address, std::uint32_t word) override
    {
        link_.ddWriteEeWord(address, word);
        note();
    }
    std::uint32_t ReadWord(std::uint16_t address) override { return noted(link_.ddReadEeWord(address)); }
    void WriteByte(std::uint16_t address, std::uint8_t value) override
    {
        link_.ddWriteEeByte(address, value);
        note();
    }
    std::uint8_t ReadByte(std::uint16_t address) override { return noted(link_.ddReadEeByte(address)); }
    void ErasePage(std::uint16_t address) override
    {
        link_.ddEraseEePage(address);
        note();
    }
    void EraseAll() override
    {
        link_.ddEraseEeAll();
        note();
    }

    // Whether every call so far reached the board.
    bool allReached() const noexcept { return allReached_; }

private:
    template <typename T>
    T noted(T value)
    {
        note();
        return value;
    }
    void note()
    {
        if (!link_.lastCallReachedBoard()) allReached_ = false;
    }

    HostLink& link_;
    bool allReached_ = true;
};

}  // namespace hostapp
