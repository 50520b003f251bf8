// Address and test-data texts of the send-test-data and EEPROM editor
// dialogs, the byte renderer and the event hex dump.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Integers whose base follows their prefix ("0x" hexadecimal, a leading 0
// octal, decimal otherwise), with an optional sign; no digits read as 0.
// 0 to 255 unchanged, anything else 0xFFFF.
std::uint16_t ParseAddress8(std::string_view text);
// 0 to 0xFFFF unchanged, anything else -1.
std::int32_t ParseAddress16(std::string_view text);
// The EEPROM editor's data word: unsigned 32-bit, base by prefix, no digits
// give 0, a value too large gives 0xFFFFFFFF.
std::uint32_t ParseDataWord(std::string_view text);

// Entry modes of the test data.
enum TestDataMode { kHexMode = 0, kTextMode = 1, kHexPrefixMode = 2 };

// Pairs of hex digits; any other character separates; "0x" is skipped anywhere.
std::vector<std::uint8_t> ParseHexBytes(std::string_view text, std::size_t limit);
// Text with C escapes (\n, \x41, \101, ...).
std::vector<std::uint8_t> ParseEscapedText(std::string_view text, std::size_t limit);
struct Escape {
    bool has_byte = false;
    std::uint8_t byte = 0;
    std::size_t used = 1;  // characters used, the backslash included
};
// The escape at text[0] == '\\'.
Escape DecodeEscape(std::string_view text);
// mode 0 hex, 1 text; any other mode gives no bytes.
std::vector<std::uint8_t> ParseTestData(int mode, std::string_view text, std::size_t limit);

// mode 0 "%02X " per byte, mode 1 printable bytes as they are and others as
// "\x%02X" (escapes on) or the character 0x95, mode 2 "0x%02X " per byte;
// at most 1023 characters.
std::string RenderBytes(int mode, const std::uint8_t* bytes, std::size_t count, bool escapes);
std::string RenderBytes(int mode, const std::vector<std::uint8_t>& bytes, bool escapes);

inline constexpr std::size_t kMaxTestData = 250;
inline constexpr std::size_t kModeSwitchLimit = 1024;

// The send-test-data dialog.
struct DestinationResult {
    bool valid = false;  // 1 to 255
    std::string text;    // the box text and stored destination when valid
};
DestinationResult LeaveDestination(std::string_view text);
// The destination a button sends: a text that is not 0-255 gives 0xFF.
std::uint8_t DestinationAddress(std::string_view text);
// "(%d bytes)" for the data text in the entry mode.
std::string ByteCountText(int mode, std::string_view text);
// The data text converted from one entry mode to another.
std::string ConvertTestData(std::string_view text, int old_mode, int new_mode);

// The EEPROM editor.
struct EepromAddressResult {
    bool valid = false;
    std::uint16_t address = 0;  // stored: low 16 bits with the two lowest bits cleared
    std::string text;           // "0x%04X" of the address when valid
};
EepromAddressResult LeaveEepromAddress(std::string_view text);
// The address a button sends: 0xFFFF for a text that is not 0-0xFFFF.
std::uint16_t EepromCommandAddress(std::string_view text);

// The hex dump of event data, one line per 16 bytes ("Hex %04X : %-50s %s").
std::vector<std::string> HexDumpLines(const std::uint8_t* data, std::size_t length);

}  // namespace host
