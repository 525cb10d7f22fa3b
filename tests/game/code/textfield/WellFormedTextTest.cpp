// Text entering a field is made well-formed UTF-8: every byte that starts no
// well-formed sequence becomes U+FFFD, so the string built-ins count and
// step through the field's text alike.
#include <gtest/gtest.h>

#include <string>

#include "game/code/textfield/TextField.h"

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

TEST(TextFieldWellFormedText, ReplacesEachByteThatStartsNoCharacter) {
  const std::string r = kReplacement;
  const struct {
    const char* name;
    std::string given, kept;
  } cases[] = {
      {"plain", "abc", "abc"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"stray continuation", "a\x80z", "a" + r + "z"},
      {"lead without its continuation", "\xC3(", r + "("},
      {"cut short at the end", "ab\xE2\x82", "ab" + r + r},
      {"overlong", "\xC0\xAF\xE0\x80\xAF", r + r + r + r + r},
      {"surrogate", "\xED\xA0\x80", r + r + r},
      {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"bytes that lead nothing", "\xFE\xFF", r + r},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QJRValue kept = text_field::WellFormedText(QJRValue(c.given.c_str()));
    ASSERT_EQ(kept.Kind(), VALUE_STRING);
    EXPECT_EQ(std::string(RValue_StringText(&kept)), c.kept);
  }
  // What is no string passes as it is.
  EXPECT_EQ(text_field::WellFormedText(QJRValue(5.0)).asReal(), 5);
}

}  // namespace
