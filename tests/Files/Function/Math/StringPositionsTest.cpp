// Codes, lengths, access by character and byte position, search, counting,
// prefixes and suffixes, through the registry.
#include <cstring>

#include "Files/Function/Math/StringBuiltins.h"
#include "tests/Files/Function/Math/StringTestSupport.h"

namespace {

using V = QJRValue;

TEST_F(StringBuiltins, CodesAndLengths) {
  ExpectCases({
      {"string_length", {V("aé")}, V(2.0)},
      {"string_byte_length", {V("aé")}, V(3.0)},
      {"string_length", {V(1.5)}, V(4.0)},  // the text "1.50"
      {"string_length", {V(12345.0)}, V(5.0)},
      {"string_length", {V("")}, V(0.0)},
      {"chr", {V(233.0)}, V("é")},
      {"chr", {V(0.0)}, V("")},
      {"chr", {V(0x1F600 * 1.0)}, V("\xF0\x9F\x98\x80")},
      {"ansi_char", {V(233.0)}, V("\xE9")},
      {"ansi_char", {V(256.0)}, V("")},
      {"ord", {V("")}, V(0.0)},
      {"ord", {V("é")}, V(233.0)},
  });
  // A negative code takes the four-byte form, bits above 20 dropped.
  EXPECT_EQ(Text(CallBuiltin("chr", {V(-1.0)})), "\xF7\xBF\xBF\xBF");
}

TEST_F(StringBuiltins, AccessByCharacterAndBytePosition) {
  ExpectCases({
      {"string_char_at", {V("héllo"), V(2.0)}, V("é")},
      {"string_char_at", {V("héllo"), V(0.0)}, V("h")},
      {"string_char_at", {V("héllo"), V(1.0)}, V("h")},
      {"string_char_at", {V("héllo"), V(-5.0)}, V("h")},
      {"string_char_at", {V("héllo"), V(6.0)}, V("")},
      {"string_char_at", {V("héllo"), V(99.0)}, V("")},
      {"string_ord_at", {V("abc"), V(4.0)}, V(0.0)},
      {"string_ord_at", {V("abc"), V(5.0)}, V(-1.0)},
      {"string_ord_at", {V("aé"), V(2.0)}, V(233.0)},
      {"string_copy", {V("héllo"), V(2.0), V(3.0)}, V("éll")},
      {"string_copy", {V("abc"), V(0.0), V(2.0)}, V("ab")},
      {"string_copy", {V("abc"), V(1.0), V(0.0)}, V("")},
      {"string_copy", {V("abc"), V(9.0), V(2.0)}, V("")},
      {"string_copy", {V("abc"), V(2.0), V(99.0)}, V("bc")},
      {"string_byte_at", {V("abc"), V(0.0)}, V(97.0)},
      {"string_byte_at", {V("abc"), V(10.0)}, V(99.0)},
      {"string_byte_at", {V("é"), V(2.0)}, V(0xA9 * 1.0)},
      {"string_byte_at", {V(""), V(1.0)}, V(0.0)},  // no byte to read
      {"string_set_byte_at", {V("abc"), V(2.0), V(0.0)}, V("a")},
      {"string_set_byte_at", {V("abc"), V(3.0), V(0x178 * 1.0)}, V("abx")},
  });
  EXPECT_EQ(QJKZL_StringByteAt("", 1), 0);
  EXPECT_EQ(QJKZL_StringByteAt(nullptr, 1), 0);
  EXPECT_EQ(QJKZL_StringByteAt("abc", 2), 98);
}

TEST_F(StringBuiltins, SetByteOutsideTheTextRaises) {
  for (double position : {0.0, 4.0, -1.0}) {
    SCOPED_TRACE(position);
    EXPECT_EQ(ErrorOf([&] {
                CallBuiltin("string_set_byte_at", {V("abc"), V(position), V(65.0)});
              }),
              "string_set_byte_at : index beyond end of string");
  }
  g_fSuppressErrors = true;
  EXPECT_EQ(Text(CallBuiltin("string_set_byte_at", {V("abc"), V(4.0), V(65.0)})), "abc");
  EXPECT_TRUE(Code_Error_Occured);
}

TEST_F(StringBuiltins, SearchForwardsBackwardsAndCounting) {
  ExpectCases({
      {"string_pos", {V("b"), V("abcb")}, V(2.0)},
      {"string_pos", {V(""), V("")}, V(1.0)},
      {"string_pos", {V("abcd"), V("abc")}, V(0.0)},
      {"string_pos", {V("é"), V("aéé")}, V(2.0)},
      {"string_pos", {V("c"), V("abc")}, V(3.0)},
      {"string_pos_ext", {V("b"), V("abcb"), V(3.0)}, V(4.0)},
      {"string_pos_ext", {V("b"), V("abcb"), V(0.0)}, V(2.0)},
      {"string_pos_ext", {V("b"), V("abcb"), V(1.0)}, V(2.0)},
      {"string_pos_ext", {V("b"), V("abcb"), V(-1.0)}, V(0.0)},
      {"string_pos_ext", {V("b"), V("abcb"), V(5.0)}, V(0.0)},
      {"string_pos_ext", {V(""), V("abc"), V(10.0)}, V(4.0)},
      {"string_pos_ext", {V("é"), V("éaé"), V(2.0)}, V(3.0)},
      {"string_last_pos", {V("b"), V("abcb")}, V(4.0)},
      {"string_last_pos", {V("b"), V("")}, V(0.0)},
      {"string_last_pos", {V(""), V("abc")}, V(3.0)},
      {"string_last_pos", {V("é"), V("éaéx")}, V(3.0)},
      {"string_last_pos_ext", {V("b"), V("abcb"), V(3.0)}, V(2.0)},
      {"string_last_pos_ext", {V("a"), V("abc"), V(0.0)}, V(0.0)},
      {"string_last_pos_ext", {V("a"), V("abc"), V(1.0)}, V(1.0)},
      {"string_last_pos_ext", {V("b"), V("abc"), V(1.0)}, V(0.0)},
      {"string_last_pos_ext", {V("a"), V("abc"), V(-1.0)}, V(0.0)},
      {"string_last_pos_ext", {V("d"), V("abcd"), V(10.0)}, V(4.0)},
      {"string_count", {V(""), V("abc")}, V(3.0)},
      {"string_count", {V("aa"), V("aaaa")}, V(3.0)},
      {"string_count", {V("é"), V("éaé")}, V(2.0)},
      {"string_starts_with", {V("abc"), V("")}, V(true)},
      {"string_starts_with", {V("abc"), V("ab")}, V(true)},
      {"string_starts_with", {V("ab"), V("abc")}, V(false)},
      {"string_ends_with", {V("abc"), V("bc")}, V(true)},
      {"string_ends_with", {V("bc"), V("abc")}, V(false)},
      {"string_ends_with", {V("abc"), V("")}, V(true)},
  });
}

TEST_F(StringBuiltins, AMultiByteLeadAtTheEndNeverStepsPastTheText) {
  // "a" then a four-byte lead with nothing after it: the lead is the last
  // character, decoded from the bytes present.
  const V text("a\xF0");
  ExpectCases({
      {"string_char_at", {text, V(2.0)}, V("\xF0")},
      {"string_char_at", {text, V(3.0)}, V("")},
      {"string_ord_at", {text, V(3.0)}, V(0.0)},
      {"string_ord_at", {text, V(4.0)}, V(-1.0)},
      {"string_copy", {text, V(1.0), V(10.0)}, V("a\xF0")},
      {"string_count", {V(""), text}, V(2.0)},
      {"string_last_pos", {V("a"), text}, V(1.0)},
  });
}

}  // namespace
