/*
 * Checks how a player token's text becomes 16 bytes, from the single hex digit up to the whole
 * string. Accepted spellings must all give the same bytes. Refused ones must give an empty
 * optional and a line on stdout, which the last test captures to check its wording and that the
 * token itself is not in it.
 */
#include <gtest/gtest.h>

#include <string>

#include "Files/Multiplayer/Session/PlayerToken.h"

namespace {

using namespace rollback_session;

TEST(PlayerToken, NibblesOfEveryCharacterClass) {
  struct Case {
    char c;
    uint8_t nibble;
  };
  // 255 marks a non-digit. '/', ':', '@', '`', 'G' and 'g' sit right beside the valid ranges, so
  // an off-by-one bound shows; 0xC3 is negative where char is signed.
  for (const Case& c :
       {Case{'0', 0}, Case{'9', 9}, Case{'a', 10}, Case{'f', 15}, Case{'A', 10}, Case{'F', 15},
        Case{'g', 255}, Case{'G', 255}, Case{'-', 255}, Case{'/', 255}, Case{':', 255}, Case{'@', 255},
        Case{'`', 255}, Case{'\0', 255}, Case{char(0xC3), 255}})
    EXPECT_EQ(ascii_to_nibble(c.c), c.nibble) << int(c.c);
}

TEST(PlayerToken, ValidTokensGiveTheirBytesInReadingOrder) {
  // Two digits make a byte, high nibble first: "01" gives 0x01 and "ef" gives 0xef.
  const PlayerTokenBytes expected = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                                     0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
  for (const char* text : {"01234567-89ab-cdef-fedc-ba9876543210", "01234567-89AB-CDEF-FEDC-BA9876543210",
                           "01234567-89aB-CdEf-FEdc-ba9876543210",
                           // Hyphens anywhere, as long as there are 32 digits.
                           "----0123456789abcdeffedcba9876543210"}) {
    const auto bytes = string_to_uuid_bytes(text);
    ASSERT_TRUE(bytes.has_value()) << text;
    EXPECT_EQ(*bytes, expected) << text;
  }
}

TEST(PlayerToken, RefusalsNameTheFaultAndTheLengthButNeverTheText) {
  struct Case {
    std::string text;
    const char* line;
  };
  const std::string wrong_symbols =
      "User token should be a valid UUID string. Uuid contains wrong symbols or has invalid length: ";
  const std::string wrong_format = "User token should be a valid UUID string. Wrong format: ";
  // A null line means accepted. The split literal keeps "\0" from absorbing the next 0 as an octal
  // escape, and the explicit 36 keeps the zero byte inside the string.
  for (const Case& c : {
           Case{std::string(36, 'a'), "Wrong format: (36 characters)"},  // 36 digits, no hyphen
           Case{"0123456789abcdef0123456789abcdef----", nullptr},        // 32 digits: accepted
           Case{"01234567-89ab-cdef-fedc-ba987654321-", "Wrong format: (36 characters)"},  // 31 digits
           Case{"01234567-89ab-cdef-fedc-ba987654321g", "wrong symbols"},                  // bad character
           Case{"01234567-89ab-cdef-fedc-ba98765432100", "wrong symbols"},                 // 37 characters
           Case{"01234567-89ab-cdef-fedc-ba987654321", "wrong symbols"},                   // 35 characters
           Case{"", "wrong symbols"},
           Case{std::string("01234567-89ab-cdef-fedc-ba98765432\0"
                            "0",
                            36),
                "wrong symbols"},
       }) {
    testing::internal::CaptureStdout();
    const auto bytes = string_to_uuid_bytes(c.text);
    const std::string out = testing::internal::GetCapturedStdout();
    if (c.line == nullptr) {
      EXPECT_TRUE(bytes.has_value()) << c.text;
      EXPECT_EQ(out, "");
      continue;
    }
    EXPECT_FALSE(bytes.has_value()) << c.text;
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    // rfind at position 0 is a starts-with test.
    EXPECT_TRUE(out.rfind(wrong_symbols, 0) == 0 || out.rfind(wrong_format, 0) == 0) << out;
    // An empty string is found in any output, so the check would fail for it.
    if (!c.text.empty()) {
      EXPECT_EQ(out.find(c.text), std::string::npos) << "the token text was written";
    }
  }
}

}  // namespace
