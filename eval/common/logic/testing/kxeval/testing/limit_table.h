// A table of limits: each row names what is limited, a value as the user
// types it (or a control or a file gives it), whether it is taken, and the one
// message it shows. A probe per "what" runs the calculation and says what the
// value did; the rows then check both ends of every limit and one step past.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kxeval::testing {

// What one value did: taken (inside the limit) or not, and the messages shown.
struct LimitOutcome {
    bool accepted = false;
    std::vector<std::string> messages;
};

using LimitProbe = std::function<LimitOutcome(const std::string& value)>;

struct LimitRow {
    const char* what;
    const char* value;
    bool accepted;
    const char* message;  // the one message shown, or nullptr for none
};

inline void expectLimits(const std::vector<LimitRow>& rows, const std::map<std::string, LimitProbe>& probes)
{
    for (const LimitRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.what << " = " << row.value);
        const auto probe = probes.find(row.what);
        ASSERT_NE(probe, probes.end());
        const LimitOutcome o = probe->second(row.value);
        EXPECT_EQ(o.accepted, row.accepted);
        if (row.message) {
            ASSERT_EQ(o.messages.size(), 1u);
            EXPECT_EQ(o.messages[0], row.message);
        } else {
            EXPECT_TRUE(o.messages.empty()) << ::testing::PrintToString(o.messages);
        }
    }
}

}  // namespace kxeval::testing
