#include <gtest/gtest.h>
#include "hostdlg/tooltips.h"
TEST(x, y) {}
