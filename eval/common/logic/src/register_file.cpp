/*
 * Turns register box texts into words to write, and saves the boxes as an INI text with one key
 * per register. Saving copies the texts as they stand, without checking that they are hexadecimal.
 */
#include "kxeval/register_file.h"

#include "kx/profile.h"

namespace kxeval {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Box i is saved under entry i, so the order is part of the file format and there can be no more
// than 14 boxes.
const char* const kKeys[14] = {"R00", "R01", "R02", "R03", "R04", "R05", "R06",
                               "R07", "R08", "R09", "R0a", "R0b", "R0c", "R0d"};

Message failure(std::string text)
{
    return Message{MessageKind::Refusal, std::move(text), MessageIcon::Exclamation, std::nullopt, false};
}

}  // namespace

// The first two characters are skipped whatever they are, and reading stops at the first character
// that is no hex digit: "0x1G2" gives 1. With more than eight digits the earlier ones are shifted
// out and the last eight remain.
std::optional<std::uint32_t> directWord(std::string_view boxText)
{
    if (boxText.size() < 2)
        return std::nullopt;
    std::uint32_t word = 0;
    bool any = false;
    for (char c : boxText.substr(2)) {
        const int d = hexDigit(c);
        if (d < 0)
            break;
        word = word << 4 | static_cast<std::uint32_t>(d);
        any = true;
    }
    if (!any)
        return std::nullopt;
    return word;
}

Message noDirectWord(int box, const std::string& text)
{
    return failure("Register " + std::to_string(box) + " was not written: \"" + text +
                   "\" has no hexadecimal digits after its first two characters (e.g. 0x0000000E).");
}

std::string registerSaveText(const RegisterBoxes& boxes)
{
    std::string out = "[Registers]\r\n";
    for (std::size_t i = 0; i < boxes.size(); ++i)
        out += std::string(kKeys[i]) + "=" + boxes[i] + "\r\n";
    return out;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// The name only shows whether the user gave one; the file is written to path, which must already
// include it.
Messages saveRegisterFile(const std::string& path, const std::string& name, const RegisterBoxes& boxes)
{
    if (name.empty())
        return {failure("No file name was given; the register values were not saved.")};
    if (!kx::ReplaceFileText(path, registerSaveText(boxes)))
        return {failure("The register values could not be saved to \"" + path + "\".")};
    return {};
}

}  // namespace kxeval
