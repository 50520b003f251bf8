// The board EEPROM calls of a HostLink as the host core's EEPROM bus, noting
// whether every call reached the board, so that a download or read-back cut
// short by a failed call is not reported as done. After the first failed call
// nothing more is sent: a link that failed once usually stays down, and every
// further call would only raise its own error box.
#pragma once

#include "host/eeprom.h"
#include "hostapp/link.h"

namespace hostapp {

class LinkEeprom : public host::EepromBus {
public:
    explicit LinkEeprom(HostLink& link) : link_(link) {}

    void WriteWord(std::uint16_t address, std::uint32_t word) override
    {
        if (!allReached_) return;
        link_.ddWriteEeWord(address, word);
        note();
    }
    std::uint32_t ReadWord(std::uint16_t address) override
    {
        return allReached_ ? noted(link_.ddReadEeWord(address)) : 0xFFFFFFFFu;
    }
    void WriteByte(std::uint16_t address, std::uint8_t value) override
    {
        if (!allReached_) return;
        link_.ddWriteEeByte(address, value);
        note();
    }
    std::uint8_t ReadByte(std::uint16_t address) override
    {
        return allReached_ ? noted(link_.ddReadEeByte(address)) : std::uint8_t{0xFF};
    }
    void ErasePage(std::uint16_t address) override
    {
        if (!allReached_) return;
        link_.ddEraseEePage(address);
        note();
    }
    void EraseAll() override
    {
        if (!allReached_) return;
        link_.ddEraseEeAll();
        note();
    }

    // Whether every call so far reached the board (false from the first that did not).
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
