// A KXR8859 model after start-up, and short ways to look at it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kxeval/testing/message_texts.h"
#include "kxr8859/model.h"

namespace kxr8859::test {

inline Model started() {
    Model m;
    initialiseBoard(m);
    return m;
}

using kxeval::testing::texts;

// Every field's value and every caption, to show that a refusal changed nothing.
struct Snapshot {
    std::vector<std::uint32_t> fields;
    std::vector<std::string> captions;
    kxr8853::Values values;
    friend bool operator==(const Snapshot& a, const Snapshot& b) {
        return a.fields == b.fields && a.captions == b.captions && a.values.rfMHz == b.values.rfMHz &&
               a.values.pfdMHz == b.values.pfdMHz && a.values.crystalMHz == b.values.crystalMHz &&
               a.values.rawN == b.values.rawN && a.values.rawFrac == b.values.rawFrac &&
               a.values.rawR == b.values.rawR && a.values.demodClockMHz == b.values.demodClockMHz &&
               a.values.actualDeviationKHz == b.values.actualDeviationKHz;
    }
};

inline Snapshot snapshot(const Model& m) {
    Snapshot s;
    for (std::size_t i = 0; i < m.fields.size(); ++i) s.fields.push_back(m.fields.value(i));
    for (const auto& c : m.display.captions) s.captions.push_back(c.text);
    s.values = m.values;
    return s;
}

inline std::string caption(const Model& m, int reg) { return m.display.captions[static_cast<std::size_t>(reg)].text; }

}  // namespace kxr8859::test
