// A model after start-up, and short ways to look at it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kxeval/testing/message_texts.h"
#include "kxr8853/model.h"

namespace kxr8853::test {

inline Model started() {
    Model m;
    initialiseBoard(m);
    return m;
}

using kxeval::testing::texts;

// Every field's value, to show that a refusal changed nothing.
inline std::vector<std::uint32_t> snapshot(const Model& m) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < m.fields.size(); ++i) out.push_back(m.fields.value(i));
    return out;
}

}  // namespace kxr8853::test
