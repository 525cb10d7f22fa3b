/*
 * Checks number formatting, in-place case conversion and error reporting against fixed expected
 * texts. The number cases sit in a table run by one loop. The error test shares global state with
 * the reporter, so it measures the counter as a difference and reads the stored message
 * afterwards.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "Files/Base/SpineErrors.h"
#include "Files/Base/TextUtils.h"

namespace {

TEST(TextUtils, IntegerToTextInEveryRadix) {
  struct Case {
    int value;
    int radix;
    const char* text;
  };
  const Case cases[] = {
      {255, 16, "ff"},
      {-10, 2, "-1010"},
      {0, 10, "0"},
      {12345, 10, "12345"},
      {-7, 10, "-7"},
      {35, 36, "z"},
      {INT_MAX, 16, "7fffffff"},
      {INT_MIN, 10, "-2147483648"},
      {INT_MIN, 2, "-10000000000000000000000000000000"},
      {INT_MIN, 36, "-zik0zk"},
      {5, 1, ""},
      {5, 37, ""},
      {5, 0, ""},
      {-5, -2, ""},
  };
  for (const Case& c : cases) {
    char buffer[40];
    // The '#' filler makes a missing terminator or an unwritten empty result fail. INT_MIN in
    // binary needs 34 bytes: sign, 32 digits, terminator.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_STREQ(_itoa(c.value, buffer, c.radix), c.text) << c.value << " radix " << c.radix;
  }
}

TEST(TextUtils, CaseConversionInPlace) {
  char text[] = "Hello, World 42!";
  EXPECT_EQ(strlwr(text), text);
  EXPECT_STREQ(text, "hello, world 42!");
  EXPECT_STREQ(strupr(text), "HELLO, WORLD 42!");
  char empty[] = "";
  EXPECT_STREQ(strupr(empty), "");
}

TEST(SpineErrors, CountsAndKeepsTheLastMessage) {
  const int32_t before = g_totalSpineErrors;
  testing::internal::CaptureStdout();
  ReportSpineError("bad bone");
  ReportSpineError(std::string(3000, 'e').c_str());
  // 12 characters of prefix, 8 of message and a newline make 21.
  EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 21), "Spine Error:bad bone\n");
  EXPECT_EQ(g_totalSpineErrors, before + 2);
  EXPECT_EQ(g_pLastSpineError, g_lastSpineError);
  EXPECT_EQ(std::string(g_lastSpineError), std::string(1023, 'e')) << "long messages keep what fits";
}

}  // namespace
