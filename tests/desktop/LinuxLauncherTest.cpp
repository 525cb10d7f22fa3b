#include "desktop/LinuxLauncher.h"

#include <cstdio>

#include <gtest/gtest.h>

TEST(LinuxLauncher, NumberTextIgnoresTheUsersLocale) {
  char program[] = "runner";
  char* argv[] = {program, nullptr};
  ASSERT_EQ(RunnerMain(1, argv), 0);
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", 1.5);
  EXPECT_STREQ(text, "1.50");
}
