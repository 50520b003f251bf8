/*
 * Builds the message for a refused file operation, with one closing statement that nothing was
 * changed.
 */
#include "kx/file_refusal.h"

namespace kx {

std::string FileRefusalText(std::string_view path, std::string_view done, std::string_view what, std::string why)
{
    // The longer ending is tried first, since it also ends in "."; otherwise the closing statement
    // would appear twice.
    for (const std::string_view tail : {std::string_view("; nothing was changed."), std::string_view(".")})
        if (why.ends_with(tail)) {
            why.erase(why.size() - tail.size());
            break;
        }
    std::string text = "The file \"" + std::string(path) + "\" could not be " + std::string(done);
    if (!what.empty())
        text += " (" + std::string(what) + ")";
    if (!why.empty())
        text += ": " + why;
    return text + ". Nothing was changed.";
}

}  // namespace kx
