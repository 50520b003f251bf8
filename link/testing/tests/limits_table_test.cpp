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
        {"taken where the row refuses it", {true, {}, true}, {"r", "1", false}},
        {"another message", {false, {"too large"}, true}, {"r", "1", false, {"too small"}}},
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
    silent.untouched = true;
    const std::map<std::string, LimitCheck> probes{
        {"taken", says({true, {"warned"}, false, 3})},
        {"silent", says(silent)},
    };
    kxtest::expectLimits({{"taken", "1", true, {"warned"}, 3}, {"silent", "1", true, {}, 7}, {"silent", "2", false}},
                         probes);
}

// A refusal nobody looked at could have changed anything: the row fails and
// says which it is, whatever else agrees.
TEST(LimitsTable, FailsARefusalWhoseProbeDidNotLookAtWhatItMustLeave) {
    EXPECT_NONFATAL_FAILURE(kxtest::expectLimits({{"r", says({false, {"no"}}), "5", false, {"no"}}}),
                            "did not look at what the refusal of r: 5 must leave as it was");
    // A value taken leaves nothing to look at.
    kxtest::expectLimits({{"r", says({true, {}}), "4", true}});
}

// A probe that holds nothing has only its output to show a refusal by.
TEST(LimitsTable, FailsAStatelessRefusalThatExpectsNeitherAMessageNorAReadBack) {
    EXPECT_NONFATAL_FAILURE(kxtest::expectLimits({{"list", says(kxtest::mappedTo(false, {}, 0)), "8", false}}),
                            "the refusal of list: 8 expects neither a message nor a read-back");
    kxtest::expectLimits({{"list", says(kxtest::mappedTo(false, {"outside the list"}, 0)), "8", false,
                           {"outside the list"}}});
    kxtest::expectLimits({{"list", says(kxtest::mappedTo(false, {}, 0)), "8", false, {}, 0}});
}

TEST(LimitsTable, FailsARowWithoutAProbe) {
    EXPECT_NONFATAL_FAILURE(kxtest::expectLimits({{"unknown range", "1", true}}), "no probe named \"unknown range\"");
}

}  // namespace
