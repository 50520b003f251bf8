// A table of limits: each row probes one value of one range (a box's accepted
// range, a field's limit, a count's maximum) and says whether it is taken and
// with which messages; a value that is not taken must change nothing.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kxtest {

struct LimitOutcome {
    bool accepted = false;
    std::vector<std::string> messages;
    bool untouched = true;  // what a refusal must leave as it was
};
using LimitCheck = std::function<LimitOutcome(const std::string& value)>;

struct LimitRow {
    std::string what;  // the range, as the table names it
    LimitCheck check;
    std::string value;
    bool accepted;
    std::vector<std::string> messages;
};

// Runs act and notes whether what snapshot shows stayed as it was.
template <class Snapshot, class Act>
LimitOutcome untouchedBy(Snapshot snapshot, Act act) {
    const auto before = snapshot();
    LimitOutcome o = act();
    o.untouched = snapshot() == before;
    return o;
}

inline void expectLimits(const std::vector<LimitRow>& rows) {
    for (const LimitRow& row : rows) {
        SCOPED_TRACE(row.what + ": " + row.value);
        const LimitOutcome o = row.check(row.value);
        EXPECT_EQ(o.accepted, row.accepted);
        EXPECT_EQ(o.messages, row.messages);
        if (!row.accepted) {
            EXPECT_TRUE(o.untouched);
        }
    }
}

}  // namespace kxtest
