// A model after start-up, and short ways to look at it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kxr8853/model.h"

namespace kxr8853::test {

inline Model started() {
    Model m;
    initialiseBoard(m);
    return m;
}

inline std::vector<std::string> texts(const Messages& messages) {
    std::vector<std::string> out;
    for (const auto& msg : messages) out.push_back(msg.text);
    return out;
}

// Every field's value, to show that a refusal changed nothing.
inline std::vector<std::uint32_t> snapshot(const Model& m) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < m.fields.size(); ++i) out.push_back(m.fields.value(i));
    return out;
}

}  // namespace kxr8853::test
