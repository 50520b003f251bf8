// The limits table has to fail a row for each way a probe can disagree with
// it; a table that passes whatever its probes say guards nothing.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kxtest/limits_table.h"

namespace {

using kxtest::LimitCheck;
using kxtest::LimitOutcome;
using kxtest::LimitRow;

// A probe that answers the same whatever it is given.
LimitCheck says(LimitOutcome o) {
    return [o](const std::string&) { return o; };
}

TEST(LimitsTable, FailsARowTheProbeDisagreesWith) {
    struct Case {
        const char* why;
        LimitOutcome outcome;
        LimitRow row;
    };
    const Case cases[] = {
        {"refused where the row takes it", {false, {}}, {"r", "1", true}},
        {"taken where the row refuses it", {true, {}}, {"r", "1", false}},
        {"another message", {false, {"too large"}}, {"r", "1", false, {"too small"}}},
        {"a message too many", {true, {"warned", "again"}}, {"r", "1", true, {"warned"}}},
        {"a refusal that changed something", {false, {}, false}, {"r", "1", false}},
        {"another value stored", {true, {}, true, 4}, {"r", "1", true, {}, 5}},
        {"nothing stored where the row reads one", {true, {}}, {"r", "1", true, {}, 5}},
        {"a refusal by message where the row takes it", {false, {"no"}}, {"r", "1", true, {"no"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::map<std::string, LimitCheck> probes{{"r", says(c.outcome)}};
        EXPECT_NONFATAL_FAILURE(kxtest::expectLimits({c.row}, probes), "");
        LimitRow own = c.row;
        own.check = says(c.outcome);
        EXPECT_NONFATAL_FAILURE(kxtest::expectLimits({own}), "");
    }
}

TEST(LimitsTable, PassesWhatAgreesAndLeavesOpenWhatTheProbeCannotTell) {
    LimitOutcome silent;  // neither taken nor refused by any message
    silent.stored = 7;
    const std::map<std::string, LimitCheck> probes{
        {"taken", says({true, {"warned"}, false, 3})},
        {"silent", says(silent)},
    };
    kxtest::expectLimits({{"taken", "1", true, {"warned"}, 3}, {"silent", "1", true, {}, 7}, {"silent", "2", false}},
                         probes);
}

TEST(LimitsTable, FailsARowWithoutAProbe) {
    EXPECT_NONFATAL_FAILURE(kxtest::expectLimits({{"unknown range", "1", true}}), "no probe named \"unknown range\"");
}

}  // namespace
