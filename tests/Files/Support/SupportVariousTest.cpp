/*
 * These tests check free helper functions for paths, powers of two, delimiters and number parsing,
 * plus the bounds handling of Buffer. Most tests walk a table of inputs with expected results and
 * stream the input into the failure message or trace, so a failing row can be identified. The
 * Extract functions return heap text that the caller must release, so their results pass through
 * TakeText. The Buffer test is one sequence instead: each step relies on the position and bytes
 * left by the step before it, so its order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Support/PlainBuffer.h"
#include "Files/Support/Support_Various.h"

namespace {

// Takes ownership of the text: it is copied before being freed, so the result stays valid. A null
// pointer becomes "<null>", which lets an expected "" fail when a function returns null in place
// of an empty string.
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
  // Powers of two map to themselves and other values round up. Above 0x80000000 the next power
  // would be 2^32, which does not fit in 32 bits, so the expected result is 0.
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
  // Covers both ends of each range that shares a result. For bit 3 the power is 8 and 8 | 7 is 15,
  // and both must give 3.
  for (uint32_t bit = 0; bit < 32; ++bit) {
    const uint32_t power = 1u << bit;
    EXPECT_EQ(FastLog2(power), bit);
    EXPECT_EQ(FastLog2(power | (power - 1)), bit);  // all ones up to the bit
    // Bit 0 must stay out: power + 1 would be 2, whose logarithm is 1, and bit - 1 would wrap
    // around as unsigned.
    if (bit > 1) {
      EXPECT_EQ(FastLog2(power + 1), bit);
      EXPECT_EQ(FastLog2(power - 1), bit - 1);
    }
  }
}

TEST(SupportVariousTest, HostIsLittleEndian) { EXPECT_FALSE(IsBigEndian()); }

TEST(SupportVariousTest, FileNamePartsComeFromTheLastStep) {
  struct Case {
    const char* name;
    const char* file;
    const char* ext;
  };
  // The extension keeps its dot and starts at the last one in the file name, so ".hidden" is both
  // the whole name and the extension.
  const Case cases[] = {
      {"dir/sub/file.txt", "file.txt", ".txt"},
      {"archive.tar.gz", "archive.tar.gz", ".gz"},
      {"dir.old/readme", "readme", ""},  // a dot in a folder is no extension
      {"a\\b.c\\d", "d", ""},
      {"dir/", "", ""},
      {".hidden", ".hidden", ".hidden"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TakeText(ExtractFileName(c.name)), c.file);
    EXPECT_EQ(TakeText(ExtractFileExt(c.name)), c.ext);
    EXPECT_EQ(TakeText(ExtractFileDrive(c.name)), "");
  }
  EXPECT_EQ(TakeText(ExtractFileName(nullptr)), "");
  EXPECT_EQ(TakeText(ExtractFileExt(nullptr)), "");
}

TEST(SupportVariousTest, PathDelimitersCountOnlyInsideTheText) {
  EXPECT_FALSE(IsPathDelimiter("/abc", 0)) << "index 0 never counts";
  EXPECT_TRUE(IsPathDelimiter("a/b", 1));
  EXPECT_TRUE(IsPathDelimiter("a\\b", 1));
  EXPECT_FALSE(IsPathDelimiter("a/b", 2));
  EXPECT_FALSE(IsPathDelimiter("a/", 2)) << "the terminator is past the text";
  EXPECT_FALSE(IsPathDelimiter("a/", -1));
  EXPECT_FALSE(IsPathDelimiter(nullptr, 1));

  struct Case {
    const char* text;
    const char* trimmed;
  };
  for (const Case& c : {Case{"dir/", "dir"}, Case{"dir\\", "dir"}, Case{"dir//", "dir/"}, Case{"/", "/"},
                        Case{"ab", "ab"}, Case{"", ""}}) {
    // The function gets a writable copy rather than the literal. At most one delimiter goes, so
    // "dir//" keeps its first slash, and "/" stays whole because a delimiter at index 0 does not
    // count.
    std::string text = c.text;
    EXPECT_EQ(std::string(ExcludeTrailingPathDelimiter(text.data())), c.trimmed) << c.text;
  }
}

TEST(SupportVariousTest, NumbersReadWithEitherDecimalMarkUnderSixtyFourBytes) {
  EXPECT_EQ(MyStrToFloat("2,5"), 2.5);
  EXPECT_EQ(MyStrToFloat("-1.25e2"), -125.0);
  EXPECT_EQ(MyStrToFloat("7 apples"), 7.0);
  EXPECT_EQ(MyStrToFloat(""), 0.0);
  EXPECT_EQ(MyStrToFloat(nullptr), 0.0);
  EXPECT_EQ(MyStrToFloat("x"), 0.0);
  // 63 ones are about 1.11e62, just above the bound, which shows that the longest accepted text is
  // read to its end.
  const std::string longest(63, '1');
  EXPECT_GT(MyStrToFloat(longest.c_str()), 1e62);
  EXPECT_EQ(MyStrToFloat((longest + "1").c_str()), 0.0) << "64 bytes are refused";
}

TEST(SupportVariousTest, PlainBufferMovesWholeArraysOrNothing) {
  uint8_t bytes[8] = {};
  Buffer buffer;
  // The buffer works directly on the local array, so the test can look at the stored bytes without
  // going through a read.
  buffer.m_pData = bytes;
  buffer.m_Size = sizeof bytes;
  const uint8_t five[5] = {1, 2, 3, 4, 5};
  buffer.WriteByteArray(5, five);
  EXPECT_EQ(buffer.m_Position, 5u);
  // 5 + 4 is 9, past the size of 8. Checking bytes[5] as well as the position rules out a partial
  // write.
  buffer.WriteByteArray(4, five);  // would pass the end: nothing
  EXPECT_EQ(buffer.m_Position, 5u);
  EXPECT_EQ(bytes[5], 0);
  // 5 + 3 lands exactly on the end, which is allowed, and the last byte becomes five[2], which is
  // 3.
  buffer.WriteByteArray(3, five);
  EXPECT_EQ(buffer.m_Position, 8u);
  EXPECT_EQ(bytes[7], 3);
  buffer.WriteByteArray(0, nullptr);
  EXPECT_EQ(buffer.m_Position, 8u);

  // From position 4 the array holds 5, 1, 2, 3: the last byte of the first write, then the three
  // of the second.
  buffer.m_Position = 4;
  uint8_t out[4] = {9, 9, 9, 9};
  buffer.ReadByteArray(4, out);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[3], 3);
  buffer.ReadByteArray(1, out);  // at the end: nothing read
  EXPECT_EQ(out[0], 5);
  buffer.m_Position = 2;
  // In 32 bits 2 + UINT32_MAX wraps to 1, which would pass a plain comparison with the size.
  buffer.ReadByteArray(UINT32_MAX, out);  // a count that would wrap the sum
  EXPECT_EQ(buffer.m_Position, 2u);
}

}  // namespace
