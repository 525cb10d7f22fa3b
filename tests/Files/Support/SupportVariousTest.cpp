#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Support/Support_Various.h"

namespace {

std::string TakeText(char* text) {
  std::string copy = text ? text : "<null>";
  MemoryManager::Free(text, false);
  return copy;
}

TEST(SupportVariousTest, ExtractFilePathKeepsTheDirectoryPart) {
  struct Case {
    const char* path;
    const char* withoutSeparator;
    const char* withSeparator;
  };
  const Case cases[] = {
      {"dir/sub/file.txt", "dir/sub", "dir/sub/"},
      {"file.txt", "", ""},
      {"/file", "", "/"},
      {"dir\\sub\\file.txt", "dir\\sub", "dir\\sub\\"},
      {"a\\b/c", "a\\b", "a\\b/"},  // the last separator of either kind
      {"a/b\\c", "a/b", "a/b\\"},
      {"dir/", "dir", "dir/"},
      {"d\xC3\xA9j\xC3\xA0/\xE6\x96\x87.txt", "d\xC3\xA9j\xC3\xA0", "d\xC3\xA9j\xC3\xA0/"},  // UTF-8 names
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TakeText(ExtractFilePath(c.path, false)), c.withoutSeparator) << c.path;
    EXPECT_EQ(TakeText(ExtractFilePath(c.path, true)), c.withSeparator) << c.path;
  }
  EXPECT_EQ(TakeText(ExtractFilePath(nullptr, true)), "");
}

TEST(SupportVariousTest, NextPowerOfTwo) {
  struct Case {
    uint32_t value, expected;
  };
  const Case cases[] = {{0, 0},
                        {1, 1},
                        {2, 2},
                        {3, 4},
                        {5, 8},
                        {8, 8},
                        {9, 16},
                        {1000, 1024},
                        {0x7FFFFFFFu, 0x80000000u},
                        {0x80000000u, 0x80000000u},
                        {0x80000001u, 0},
                        {0xFFFFFFFFu, 0}};
  for (const Case& c : cases) EXPECT_EQ(NextPowerOfTwo(c.value), c.expected) << c.value;
}

TEST(SupportVariousTest, FastLog2RoundsDownForEveryBitLength) {
  EXPECT_EQ(FastLog2(0), 0u);
  EXPECT_EQ(FastLog2(1), 0u);
  EXPECT_EQ(FastLog2(1000), 9u);
  for (uint32_t bit = 0; bit < 32; ++bit) {
    const uint32_t power = 1u << bit;
    EXPECT_EQ(FastLog2(power), bit);
    EXPECT_EQ(FastLog2(power | (power - 1)), bit);  // all ones up to the bit
    if (bit > 1) {
      EXPECT_EQ(FastLog2(power + 1), bit);
      EXPECT_EQ(FastLog2(power - 1), bit - 1);
    }
  }
}

TEST(SupportVariousTest, HostIsLittleEndian) { EXPECT_FALSE(IsBigEndian()); }

}  // namespace
