// What a program's direct register window shows: the transceivers' sixteen
// boxes with their presets, or a program's own list of boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kxeval {

// The transceivers' window: presets of the boxes without a caption (7, 8, 14,
// 15), the text of boxes 7-15 before loading, the warning, and an extra button
// writing a fixed word (none when its caption is empty).
struct RegisterWindowParts {
    std::string preset7 = "0x007";
    std::string preset8 = "0x0008";
    std::string preset14 = "0x0000000E";
    std::string preset15 = "0x0000000F";
    std::string blankText = " ";
    std::string warning =
        "WARNING : Direct Programming of the registers will not update the Graphical interface. "
        "Programming of Registers 9 to 13 is not advised. The part should be reset to assume default "
        "values for these registers  ";
    int box13Limit = 8;
    std::string fixedWordCaption;
    std::uint32_t fixedWord = 0;
    // The registers the window has boxes for (0 .. boxCount-1).
    int boxCount = 16;
};

// The direct register window of a program outside the transceiver family:
// its boxes (each opens with its register's caption), their labels, the
// warning, an "Update All" button, and how a box's text becomes a word
// (nothing: the box is refused with a message and nothing is sent).
struct DirectRegisterView {
    std::vector<std::string> labels;
    std::string warning;
    bool updateAll = false;
    std::function<std::optional<std::uint32_t>(std::string_view)> word;
};

}  // namespace kxeval
