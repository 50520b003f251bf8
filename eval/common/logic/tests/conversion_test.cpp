// The conversion calculator's arithmetic.
#include <gtest/gtest.h>

#include "kx/conv.h"
#include "kxeval/conversion.h"

namespace {

using kxeval::Conversion;

TEST(Conversion, ResultsAndRefusals)
{
    // The separator is set by a free function and so is shared state; the entries with a point
    // below rely on it.
    kx::SetDecimalSeparator('.');
    struct Case {
        const char* entry;
        Conversion kind;
        const char* answer;  // nullptr: the invalid-entry box
    };
    // 20 dB is a ratio of 10^(20/20) = 10, and -20 dB gives 0.1. A voltage of zero or below has no
    // logarithm, so it answers with the text "undefined", which is a result and not a refusal.
    const Case cases[] = {
        {"0", Conversion::DbmToVolt, "0.77500"},
        {"0.775", Conversion::VoltToDbm, "0.00000"},
        {"20", Conversion::DbToVolt, "10.00000"},
        {"1", Conversion::VoltToDb, "0.00000"},
        {"-20", Conversion::DbToVolt, "0.10000"},
        {"0", Conversion::VoltToDbm, "undefined"},
        {"-1", Conversion::VoltToDb, "undefined"},
        {"abc", Conversion::DbmToVolt, nullptr},
        {"", Conversion::VoltToDb, nullptr},
        {"7000", Conversion::DbmToVolt, nullptr},  // beyond the number range
        {"1e400", Conversion::VoltToDbm, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const kxeval::ConversionResult r = kxeval::convert(c.entry, c.kind);
        // "undefined" takes this branch too: it comes without a message box.
        if (c.answer) {
            EXPECT_EQ(r.answer, c.answer);
            EXPECT_TRUE(r.messages.empty());
            continue;
        }
        EXPECT_FALSE(r.answer);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].text, "Invalid entry. This must be a number");
        EXPECT_EQ(r.messages[0].icon, kxeval::MessageIcon::Exclamation);
        EXPECT_TRUE(r.messages[0].beep);
    }
    kx::SetDecimalSeparator(0);
}

TEST(Conversion, EntryReadsInTheUsersNumberFormat)
{
    kx::SetDecimalSeparator(',');
    // The comma counts only for the entry; the answer still comes with a point.
    EXPECT_EQ(kxeval::convert("0,775", Conversion::VoltToDbm).answer, "0.00000");
    kx::SetDecimalSeparator(0);
}

}  // namespace
