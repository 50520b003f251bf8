// The board EEPROM as the host uses it: the map of the link configuration,
// the download and read-back sequences and the demonstration select word.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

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

// One write of a download: a big-endian word (4 bytes) or a single byte.
struct EepromWrite {
    std::uint16_t address;
    std::uint8_t size;  // 4 or 1
    std::uint32_t value;
};

// The download's writes, in their order.
std::vector<EepromWrite> LinkConfigWrites(const LinkConfig& record);

// The whole record, registers first, demonstration select word and test
// length last (24 word writes, 36 byte writes). Nothing is erased.
void DownloadLinkConfig(EepromBus& bus, const LinkConfig& record);

// A byte of the EEPROM that does not hold what the download wrote.
struct EepromMismatch {
    std::uint16_t address;
    std::uint8_t written;
    std::uint8_t read;
    bool operator==(const EepromMismatch&) const = default;
};

// Reads back every word and byte the download writes (one read per write, in
// the download's order) and returns the lowest differing byte address of the
// first write that differs. Programming only clears bits, so a download over
// a configuration that was not erased leaves bits the new one needs set.
std::optional<EepromMismatch> VerifyLinkConfig(EepromBus& bus, const LinkConfig& record);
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
