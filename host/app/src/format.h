// printf-style formatting into a std::string, for the host's fixed log
// formats. Only literal formats are passed; texts from the board or the user
// always go in as arguments.
#pragma once

#include <cstdio>
#include <string>

namespace hostapp::detail {

template <typename... Args>
std::string format(const char* fmt, Args... args)
{
    char buf[256];
    const int n = std::snprintf(buf, sizeof buf, fmt, args...);
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof buf) return std::string(buf, static_cast<std::size_t>(n));
    std::string out(static_cast<std::size_t>(n), '\0');
    std::snprintf(out.data(), out.size() + 1, fmt, args...);
    return out;
}

}  // namespace hostapp::detail
