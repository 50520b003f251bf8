#include "kx/conv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using kx::VbError;
using kx::VbErrorKind;

TEST(ConvSmoke, Basics) {
    EXPECT_EQ(kx::CInt(2.5), 2);
    EXPECT_EQ(kx::NumText(19.6608 * 10000), "196608");
    EXPECT_EQ(kx::Format(0.125, "#0.00"), "0.13");
    EXPECT_EQ(kx::Val(" 1 2"), 12);
}

}  // namespace
