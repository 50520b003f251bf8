// The 8-bit text of link configuration files: Windows-1252, the code page the
// files were written in. Names travel as the file's bytes; these convert them
// for showing and editing. Every byte has a character (the five bytes the code
// page leaves undefined stand for the control characters of the same value,
// as the platform's own conversion does), so bytes -> text -> bytes is exact.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kx::linkconfig {

char16_t Cp1252ToUnicode(unsigned char byte);
// The byte of a character, or nothing when the code page has none.
std::optional<unsigned char> UnicodeToCp1252(char32_t character);

std::string Utf8FromCp1252(std::string_view bytes);
// Nothing when a character has no byte or the text is not UTF-8.
std::optional<std::string> Cp1252FromUtf8(std::string_view utf8);

}  // namespace kx::linkconfig
