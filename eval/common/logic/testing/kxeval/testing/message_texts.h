// The texts of a list of messages, to compare with what a Part shows.
#pragma once

#include <string>
#include <vector>

#include "kxeval/messages.h"

namespace kxeval::testing {

inline std::vector<std::string> texts(const Messages& messages)
{
    std::vector<std::string> out;
    for (const auto& msg : messages)
        out.push_back(msg.text);
    return out;
}

}  // namespace kxeval::testing
