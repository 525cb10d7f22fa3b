#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/IO/Clipboard.h"
#include "Platform/PlatformLog.h"
#include "desktop/LinuxLauncher.h"

namespace {

namespace fs = std::filesystem;

// A user locale whose decimal separator is a comma. The machine may have no
// locale generated but C, so one is compiled into a temporary folder with
// localedef and found through LOCPATH. Empty when it cannot be made.
std::string MakeCommaLocale(const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path source = folder / "comma.def";
  std::ofstream(source)
      << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
  // -c: the other categories are left empty on purpose (localedef then warns
  // and answers 1, but writes the locale).
  const std::string command = "localedef -c -i '" + source.string() + "' -f ANSI_X3.4-1968 '" +
                              (folder / "comma").string() + "' >/dev/null 2>&1";
  (void)std::system(command.c_str());
  setenv("LOCPATH", folder.c_str(), 1);
  return std::setlocale(LC_NUMERIC, "comma") != nullptr ? "comma" : "";
}

std::string Format(double number) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", number);
  return text;
}

TEST(LinuxLauncher, NumberTextIgnoresTheUsersLocale) {
  const fs::path folder = fs::temp_directory_path() / ("launcher_locale_" + std::to_string(getpid()));
  ASSERT_FALSE(MakeCommaLocale(folder).empty())
      << "localedef could not build a comma-decimal locale in " << folder;
  ASSERT_EQ(Format(1.5), "1,50");  // the user's locale is in force before start-up
  RunnerPlatformInit();
  EXPECT_EQ(Format(1.5), "1.50");
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
  unsetenv("LOCPATH");
  std::setlocale(LC_ALL, "C.UTF-8");
  fs::remove_all(folder);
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

TEST(LinuxLauncher, QuitHandsTheClipboardBackToTheInMemoryOne) {
  Clipboard_Set(nullptr);
  IClipboard* inMemory = Clipboard_Get();
  RunnerPlatformInit();
  EXPECT_NE(Clipboard_Get(), inMemory);  // the system clipboard
  RunnerPlatformQuit();
  EXPECT_EQ(Clipboard_Get(), inMemory);
}

}  // namespace
