/*
 * Passes each EEPROM operation straight to the matching dd_ function of NvrMacDll.h, with no range
 * check, state or error report of its own.
 */
#include "host/nvrmac_eeprom.h"

#include "NvrMacDll.h"

namespace host {

void NvrMacEeprom::WriteWord(std::uint16_t address, std::uint32_t word) { dd_write_ee_word(address, word); }
std::uint32_t NvrMacEeprom::ReadWord(std::uint16_t address) { return dd_read_ee_word(address); }
void NvrMacEeprom::WriteByte(std::uint16_t address, std::uint8_t value) { dd_write_ee_byte(address, value); }
// Only the low 8 bits of the driver's result are kept.
std::uint8_t NvrMacEeprom::ReadByte(std::uint16_t address) {
    return static_cast<std::uint8_t>(dd_read_ee_byte(address));
}
void NvrMacEeprom::ErasePage(std::uint16_t address) { dd_erase_ee_page(address); }
void NvrMacEeprom::EraseAll() { dd_erase_ee_all(); }

}  // namespace host
