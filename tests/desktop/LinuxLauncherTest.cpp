#include "desktop/LinuxLauncher.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "Files/Base/MemoryManager.h"
#include "Platform/PlatformLog.h"

TEST(LinuxLauncher, NumberTextIgnoresTheUsersLocale) {
  RunnerPlatformInit();
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", 1.5);
  EXPECT_STREQ(text, "1.50");
}

TEST(LinuxLauncher, StartsTheMemoryManagerAndRoutesPlatformLinesToTheConsole) {
  RunnerPlatformInit();
#ifdef QJ_MEMORY_USE_MALLOC
  EXPECT_FALSE(MemoryManager::BucketsEnabled()) << "sanitizer builds keep every block a system block";
#else
  EXPECT_TRUE(MemoryManager::BucketsEnabled());
#endif
  testing::internal::CaptureStdout();
  Platform_Log("platform line\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "platform line\n");
}
