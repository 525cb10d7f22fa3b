#include "desktop/LinuxLauncher.h"

#include <cstdio>

#include <gtest/gtest.h>

TEST(LinuxLauncher, NumberTextIgnoresTheUsersLocale) {
  RunnerPlatformInit();
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", 1.5);
  EXPECT_STREQ(text, "1.50");
}
