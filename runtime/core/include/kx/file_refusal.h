// The one sentence in which every program refuses a file it could not read or
// write, whatever kind of file it is (settings, link configuration, register
// save file).
#pragma once

#include <string>
#include <string_view>

namespace kx {

//   The file "<path>" could not be <done> (<what>): <why>. Nothing was changed.
// <what> (the entry a write was making) and <why> (a reason in the profile
// layer's words, such as ProfileReadError or ProfileWriteError give) are left
// out when empty; the reason's closing "." or "; nothing was changed." is
// dropped, so that the sentence says it once, at its end.
std::string FileRefusalText(std::string_view path, std::string_view done, std::string_view what, std::string why);

}  // namespace kx
