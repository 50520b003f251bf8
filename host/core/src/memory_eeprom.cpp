/*
 * Simulates an EEPROM in a byte array where erased bytes are 0xFF and a write can only clear bits.
 * Each bus operation is logged in calls before it acts, even when its address is out of range.
 */
#include "host/memory_eeprom.h"

namespace host {

MemoryEeprom::MemoryEeprom() { bytes.fill(0xFF); }

// Addresses beyond the chip are ignored on writes and read as erased.
void MemoryEeprom::WriteWord(std::uint16_t address, std::uint32_t word) {
    calls.push_back({EepromCall::WriteWord, address, word});
    for (unsigned i = 0; i < 4; ++i) {
        // Kept wider than 16 bits so that an address near 0xFFFF runs past the end instead of
        // wrapping to 0.
        const unsigned a = address + i;
        // Writing 0x0F over 0xF0 leaves 0x00, so new data needs an erase first.
        if (a < kEeSize) bytes[a] &= static_cast<std::uint8_t>(word >> (24 - 8 * i));
    }
}

std::uint32_t MemoryEeprom::ReadWord(std::uint16_t address) {
    calls.push_back({EepromCall::ReadWord, address, 0});
    std::uint32_t word = 0;
    for (unsigned i = 0; i < 4; ++i) {
        const unsigned a = address + i;
        word = word << 8 | (a < kEeSize ? bytes[a] : 0xFFu);
    }
    return word;
}

void MemoryEeprom::WriteByte(std::uint16_t address, std::uint8_t value) {
    calls.push_back({EepromCall::WriteByte, address, value});
    if (address < kEeSize) bytes[address] &= value;
}

std::uint8_t MemoryEeprom::ReadByte(std::uint16_t address) {
    calls.push_back({EepromCall::ReadByte, address, 0});
    return address < kEeSize ? bytes[address] : std::uint8_t{0xFF};
}

void MemoryEeprom::ErasePage(std::uint16_t address) {
    calls.push_back({EepromCall::ErasePage, address, 0});
    // Rounds down to a four-byte page: 0x76 erases 0x74 to 0x77.
    const unsigned base = address & ~3u;
    for (unsigned a = base; a < base + 4 && a < kEeSize; ++a) bytes[a] = 0xFF;
}

void MemoryEeprom::EraseAll() {
    calls.push_back({EepromCall::EraseAll, 0, 0});
    bytes.fill(0xFF);
}

}  // namespace host
