// A table of limits: each row probes one value of one range (a box's accepted
// range, a field's limit, a count's maximum, a key a file holds) and says
// whether it is taken, with which messages, and where it matters what it
// stored; a value that is not taken must change nothing, and its probe has
// to have looked (or to hold nothing a refusal could change).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kxtest {

// What one value did.
struct LimitOutcome {
    // Whether the value was taken. A probe that sees a refusal only when a
    // message announces it leaves this empty otherwise: a value ignored in
    // silence looks to it like one taken, and the row's other checks decide.
    std::optional<bool> accepted;
    std::vector<std::string> messages;
    // Whether what a refusal must leave as it was stayed so, as the probe saw
    // it by looking before and after. Left empty, a refused row fails: a
    // refusal nobody looked at could have changed anything.
    std::optional<bool> untouched = std::nullopt;
    std::optional<std::int64_t> stored = std::nullopt;  // what the probe reads back, where it reads one
    // The probe holds nothing a refusal could change: it turns a value into
    // another (a list index for a field, the address a button sends) or into
    // a verdict. A refused row is then told apart only by what the probe
    // gives back, so it has to expect a message or a read-back.
    bool keepsNoState = false;
};
using LimitCheck = std::function<LimitOutcome(const std::string& value)>;

struct LimitRow {
    // A row with its own check.
    LimitRow(std::string range, LimitCheck probe, std::string input, bool taken, std::vector<std::string> shown = {},
             std::optional<std::int64_t> readBack = {})
        : what(std::move(range)), check(std::move(probe)), value(std::move(input)), accepted(taken),
          messages(std::move(shown)), stored(readBack)
    {
    }
    // A row whose check is the table's probe named `what`.
    LimitRow(std::string range, std::string input, bool taken, std::vector<std::string> shown = {},
             std::optional<std::int64_t> readBack = {})
        : LimitRow(std::move(range), nullptr, std::move(input), taken, std::move(shown), readBack)
    {
    }

    std::string what;  // the range, as the table names it
    LimitCheck check;
    std::string value;
    bool accepted;
    std::vector<std::string> messages;    // every message shown, in order
    std::optional<std::int64_t> stored;   // checked where the row gives it
};

// The outcome of a probe that keeps nothing: whether the value came through
// as it was given, the messages, and what it came through as.
inline LimitOutcome mappedTo(bool taken, std::vector<std::string> messages, std::int64_t result) {
    LimitOutcome o{taken, std::move(messages)};
    o.stored = result;
    o.keepsNoState = true;
    return o;
}

// Runs act and notes whether what snapshot shows stayed as it was.
template <class Snapshot, class Act>
LimitOutcome untouchedBy(Snapshot snapshot, Act act) {
    const auto before = snapshot();
    LimitOutcome o = act();
    o.untouched = snapshot() == before;
    return o;
}

// Runs every row: through its own check, or else through the probe its
// `what` names.
inline void expectLimits(const std::vector<LimitRow>& rows, const std::map<std::string, LimitCheck>& probes = {}) {
    for (const LimitRow& row : rows) {
        SCOPED_TRACE(row.what + ": " + row.value);
        LimitCheck check = row.check;
        if (!check) {
            const auto probe = probes.find(row.what);
            if (probe == probes.end()) {
                ADD_FAILURE() << "no check and no probe named \"" << row.what << '"';
                continue;
            }
            check = probe->second;
        }
        const LimitOutcome o = check(row.value);
        if (o.accepted) {
            EXPECT_EQ(*o.accepted, row.accepted);
        }
        EXPECT_EQ(o.messages, row.messages);
        if (!row.accepted) {
            const std::string refusal = row.what + ": " + row.value;
            if (o.untouched) {
                EXPECT_TRUE(*o.untouched) << "the refusal of " << refusal << " changed what it must leave as it was";
            } else if (!o.keepsNoState) {
                ADD_FAILURE() << "the probe did not look at what the refusal of " << refusal
                              << " must leave as it was";
            } else if (row.messages.empty() && !row.stored) {
                ADD_FAILURE() << "the refusal of " << refusal
                              << " expects neither a message nor a read-back: nothing tells it from a value taken";
            }
        }
        if (row.stored) {
            EXPECT_EQ(o.stored, row.stored);
        }
    }
}

}  // namespace kxtest
