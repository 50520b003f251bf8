// The board EEPROM as the host uses it: the map of the link configuration,
// the download and read-back sequences and the demonstration select word.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "host/link_config.h"

namespace host {

// The board's EEPROM calls. Byte addresses; words are big-endian in the EEPROM.
// Programming only clears bits; erasing sets a word (or everything) to all ones.
class EepromBus {
public:
    virtual ~EepromBus() = default;
    virtual void WriteWord(std::uint16_t address, std::uint32_t word) = 0;
    virtual std::uint32_t ReadWord(std::uint16_t address) = 0;
    virtual void WriteByte(std::uint16_t address, std::uint8_t value) = 0;
    virtual std::uint8_t ReadByte(std::uint16_t address) = 0;
    virtual void ErasePage(std::uint16_t address) = 0;
    virtual void EraseAll() = 0;
};

// Addresses of the map that callers name.
inline constexpr std::uint16_t kEeDemoSelect = 0x00;
inline constexpr std::uint16_t kEeTxR0 = 0x08;
inline constexpr std::uint16_t kEeRxRegs = 0x10;  // Rn at 0x10 + 4n
inline constexpr std::uint16_t kEeSize = 0x100;

// The whole record, registers first, demonstration select word and test
// length last (24 word writes, 36 byte writes). Nothing is erased.
void DownloadLinkConfig(EepromBus& bus, const LinkConfig& record);
// A record of zeros filled from the EEPROM (24 word reads, 36 byte reads).
LinkConfig ReadBackLinkConfig(EepromBus& bus);
// Erases word 0 first so that any word can be written.
void WriteDemoSelect(EepromBus& bus, std::uint32_t word);

// The predefined demonstration select words, each as the word and its description.
inline constexpr std::array<std::string_view, 16> kDemoSelectItems = {
    "0xFFFFFFFF Proto disabled (Registers App.)",
    "0x001FFFFF Proto enabled, no demo",
    "0x0030FFFF Proto enabled, no demo, LEDs show data",
    "0x001F0500 Serial # Tx every 5s",
    "0x001F1400 Serial # Tx every 20s",
    "0x009F0200 Persistent serial # Tx every 2s",
    "0x009F0500 Persistent serial # Tx every 5s",
    "0x00B00500 Persistent serial # Tx every 5s, LEDs show data",
    "0x009F1400 Persistent serial # Tx every 20s",
    "0x001F0301 Temperature Tx every 3s",
    "0x001F0601 Temperature Tx every 6s",
    "0x001F0308 Accelerometer Tx every 3s",
    "0x001F0608 Accelerometer Tx every 6s",
    "0x001F0205 PER test source every 2s",
    "0x001F0505 PER test source every 5s",
    "0x001F0A05 PER test source every 10s",
};

}  // namespace host
