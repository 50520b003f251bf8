/*
 * Checks packet error counting from gaps in packet numbers, and the texts shown for it. The
 * counters are written as last packet, lost, length; each packet or forced end updates them, and
 * the display is derived from them.
 */
#include "host/per.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(PerCounting, CountsSkippedPacketsAndForcedFinal) {
    PerCounters c;
    // Going from 2 to 5 skips 3 and 4, so two are lost. The rate divides by the length: 2 of 10 is
    // 20.0.
    for (std::uint32_t n : {1u, 2u, 5u, 6u}) EXPECT_TRUE(CountPerPacket(c, n, 10).empty());
    EXPECT_EQ(c, (PerCounters{6, 2, 10}));
    EXPECT_EQ(PerDisplay(c).rate, "20.0");
    // Packets 7 to 10 never came, so 4 joins the 2 already lost.
    EXPECT_EQ(ForceFinalCalculation(c), "Final PER calculation forced by user: 6 lost out of 10");
    EXPECT_EQ(c, (PerCounters{10, 6, 10}));
    const PerDisplayTexts d = PerDisplay(c);
    EXPECT_EQ(d.rate, "60.0");
    EXPECT_EQ(d.lost, "6");
    EXPECT_EQ(d.last, "10");
    EXPECT_EQ(d.length, "10");
    EXPECT_EQ(d.progress_max, 10u);
    EXPECT_EQ(d.progress_pos, 10u);
}

TEST(PerCounting, RestartFirstPacketAndRepeats) {
    PerCounters c{10, 0, 10};
    // A number below the last one starts a new test.
    const auto lines = CountPerPacket(c, 1, 10);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "PER test has restarted. Previous test: 0 lost out of 10");
    EXPECT_EQ(c, (PerCounters{1, 0, 10}));

    PerCounters first;
    CountPerPacket(first, 5, 100);
    EXPECT_EQ(first.lost, 4u);
    CountPerPacket(first, 5, 200);  // a repeat only takes the length
    EXPECT_EQ(first, (PerCounters{5, 4, 200}));
}

TEST(PerCounting, NeverWrapsBelowZero) {
    PerCounters restart{10, 3, 10};
    // A plain 0 - 0 - 1 would wrap.
    CountPerPacket(restart, 0, 10);  // a source that restarts at packet 0
    EXPECT_EQ(restart, (PerCounters{0, 0, 10}));

    PerCounters beyond{12, 1, 10};  // the length shrank below the last packet
    EXPECT_EQ(ForceFinalCalculation(beyond), "Final PER calculation forced by user: 1 lost out of 10");
    EXPECT_EQ(beyond, (PerCounters{10, 1, 10}));

    PerCounters huge{0, 0xFFFFFFF0u, 0};
    // The sum would overflow, so it stays at the maximum.
    CountPerPacket(huge, 0xFFFFFFFFu, 0);
    EXPECT_EQ(huge.lost, 0xFFFFFFFFu);
}

TEST(PerDisplay, RateFormatAndNothingForZeroLength) {
    EXPECT_FALSE(PerDisplay(PerCounters{5, 1, 0}).shown);
    EXPECT_EQ(PerDisplay(PerCounters{100, 0, 100}).rate, "0.0");
    EXPECT_EQ(PerDisplay(PerCounters{3, 1, 3}).rate, "33.3");
}

}  // namespace
}  // namespace host
