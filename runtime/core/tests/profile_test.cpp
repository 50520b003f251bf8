#include "kx/profile.h"

#include <gtest/gtest.h>

namespace {
TEST(ProfileSmoke, Missing) {
    EXPECT_EQ(kx::GetProfileString("/nonexistent/x.ini", "a", "b", "def"), "def");
}
}  // namespace
