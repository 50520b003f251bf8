// The direct register window's word reading and the register save file. Qt-free.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kxeval/messages.h"

namespace kxeval {

// The word an Update button of the direct register window sends: the box text
// without its first two characters (the "0x", whatever they are), read as
// hexadecimal digits up to the first other character, low 32 bits kept. The
// register number is the word's own low digit. Nothing when the text is
// shorter than two characters or has no hexadecimal digit after them.
std::optional<std::uint32_t> directWord(std::string_view boxText);

// The message for a box whose text gives no word.
Message noDirectWord(int box, const std::string& text);

// The register save file: "[Registers]", then "R00" to "R0d", each with "="
// and its box's text as it stands; CR LF line ends. Registers 14 and 15 have
// no line.
using RegisterBoxes = std::array<std::string, 14>;
std::string registerSaveText(const RegisterBoxes& boxes);

// Writes the file whole (a file of the same name is replaced; a failed save
// leaves it as it was). The messages say what went wrong: an empty name or a
// file that could not be written.
Messages saveRegisterFile(const std::string& path, const std::string& name, const RegisterBoxes& boxes);

// Joins a folder and a file name with "/".
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace kxeval
