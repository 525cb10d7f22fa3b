#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/Base64.h"
#include "Files/Buffer/QuoteRemover.h"
#include "Files/Buffer/StringUnhider.h"
#include "Files/Buffer/UrlEncode.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"

namespace {

std::string Encode(const std::string& bytes) {
  std::string out(base64_encoded_length(bytes.size()) + 1, '?');
  const int length = base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                   out.data(), out.size());
  EXPECT_EQ(out[static_cast<size_t>(length)], '\0');
  return out.substr(0, static_cast<size_t>(length));
}

std::string Decode(const char* text, size_t size, bool terminate, int* written = nullptr) {
  std::string out(size + 2, '#');  // guard bytes after the area must stay
  const int n = base64_decode(text, size, reinterpret_cast<unsigned char*>(out.data()), terminate);
  if (written) *written = n;
  EXPECT_EQ(out[size], '#') << "wrote past the output area";
  EXPECT_EQ(out[size + 1], '#');
  return out.substr(0, size);
}

TEST(Base64, EncodesRfc4648Vectors) {
  const char* vectors[][2] = {{"", ""},
                              {"f", "Zg=="},
                              {"fo", "Zm8="},
                              {"foo", "Zm9v"},
                              {"foob", "Zm9vYg=="},
                              {"fooba", "Zm9vYmE="},
                              {"foobar", "Zm9vYmFy"},
                              {"abc", "YWJj"},
                              {"ab", "YWI="},
                              {"a", "YQ=="}};
  for (const auto& v : vectors) {
    EXPECT_EQ(Encode(v[0]), v[1]);
    EXPECT_EQ(Decode(v[1], std::strlen(v[0]), false), v[0]);
  }
  EXPECT_EQ(Encode(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST(Base64, EncodeIntoTooSmallAreaRaisesAndWritesNothing) {
  char out[8];
  std::memset(out, '#', sizeof out);
  std::string message;
  try {
    base64_encode(reinterpret_cast<const unsigned char*>("abcd"), 4, out, 7);
  } catch (const QJKZLException& error) {
    message = error.message();
  }
  EXPECT_EQ(
      message,
      "base64_encode:: error too small a buffer passed in to base64_encode, encoded size 8, buffer size 7\n");
  EXPECT_EQ(std::string(out, 8), "########");
  // With errors suppressed the call reports -1 and still writes nothing.
  g_fSuppressErrors = true;
  Code_Error_Occured = false;
  EXPECT_EQ(base64_encode(reinterpret_cast<const unsigned char*>("abcd"), 4, out, 7), -1);
  EXPECT_TRUE(Code_Error_Occured);
  g_fSuppressErrors = false;
  EXPECT_EQ(std::string(out, 8), "########");
  // Exactly the text's length: the text fits, its zero byte does not.
  EXPECT_EQ(base64_encode(reinterpret_cast<const unsigned char*>("abc"), 3, out, 4), 4);
  EXPECT_EQ(std::string(out, 5), "YWJj#");
}

TEST(Base64, DecodeStopsAtPadOrForeignCharacterAndDropsWhatDoesNotFit) {
  struct Case {
    const char* text;
    size_t size;
    bool terminate;
    const char* expected;  // the bytes written, then a zero byte when one was written
    int written;
  } cases[] = {
      {"YWJj", 3, false, "abc", 3},
      {"YWI", 2, false, "ab", 2},  // unpadded
      {"YW=J", 1, false, "a", 1},  // stops at the pad sign
      {"YW-J", 1, false, "a", 1},  // "-" is not URL-safe Base64 here
      {"YW_J", 1, false, "a", 1},
      {"YWJjYWJj", 4, false, "abca", 4},  // output that does not fit is dropped
      {"YWJj", 5, true, "abc\0", 3},      // two spare bytes: terminated
      {"YWJj", 4, true, "abc", 3},        // one spare byte: no terminator
      {"YWI", 3, true, "ab", 2},          // a partial group keeps the last byte free
      {"YWI", 2, true, "a", 1},
      {"", 4, true, "\0", 0},
      {"Y", 4, false, "", 0},                    // a lone character gives no byte
      {"YWJj\xc3\xa9YQ==", 6, false, "abc", 3},  // bytes above "z" end the text
  };
  for (const Case& c : cases) {
    int written = -1;
    const std::string out = Decode(c.text, c.size, c.terminate, &written);
    const size_t compared = static_cast<size_t>(c.written) +
                            (c.terminate && c.size >= static_cast<size_t>(c.written) + 2 ? 1 : 0);
    EXPECT_EQ(written, c.written) << c.text;
    EXPECT_EQ(out.substr(0, compared), std::string(c.expected, compared)) << c.text;
    if (compared < c.size) {
      EXPECT_EQ(out[compared], '#') << c.text << ": byte after the output was touched";
    }
  }
}

TEST(Base64, DecodedLengthFollowsTheLastGroup) {
  struct Case {
    const char* text;
    int length;
  } cases[] = {{"YWJj", 3}, {"YWI=", 2},   {"YWI", 2},      {"YQ==", 1},    {"", 0},
               {"Y", 0},    {"YWJjYQ", 4}, {"YWJjYWJj", 6}, {"YWJjY-J", 3}, {"YWJjYWJ\n", 5}};
  for (const Case& c : cases) EXPECT_EQ(base64_decoded_length(c.text), c.length) << c.text;
  EXPECT_EQ(base64_decoded_length(nullptr), 0);
}

TEST(UrlEncode, KeepsUnreservedAndPercentEncodesTheRestUpperCase) {
  struct Case {
    const char* text;
    const char* encoded;
  } cases[] = {
      {"abcXYZ019-._~", "abcXYZ019-._~"},
      {" /\xc3\xa9", "%20%2F%C3%A9"},
      {"a+b=c&d", "a%2Bb%3Dc%26d"},
      {"\x01\x7f\xff", "%01%7F%FF"},
  };
  for (const Case& c : cases) {
    char* encoded = urlEncode(c.text);
    ASSERT_NE(encoded, nullptr);
    EXPECT_STREQ(encoded, c.encoded);
    MemoryManager::Free(encoded);
  }
  EXPECT_EQ(urlEncode(""), nullptr);
  EXPECT_EQ(urlEncode(nullptr), nullptr);
}

TEST(TextCodecs, RemoveQuotesAndUnhide) {
  char text[] = "say \"hi\" \"";
  EXPECT_EQ(RemoveQuotes(text), text);
  EXPECT_STREQ(text, "say  hi   ");
  EXPECT_EQ(RemoveQuotes(nullptr), nullptr);

  // Hiding is its own inverse; four results stay valid at once.
  char hidden[4];
  for (int i = 0; i < 3; ++i) hidden[i] = static_cast<char>("key"[i] ^ kStringHideKey);
  hidden[3] = 0;
  const char* a = DecodeString(hidden);
  const char* b = DecodeString("");
  const char* c = DecodeString(hidden);
  const char* d = DecodeString(hidden);
  EXPECT_STREQ(a, "key");
  EXPECT_STREQ(b, "");
  EXPECT_STREQ(c, "key");
  EXPECT_STREQ(d, "key");
  EXPECT_EQ(DecodeString(hidden), a);  // the fifth call reuses the first buffer

  // Longer texts are cut to fit the 4096-byte buffer.
  const std::string longText(5000, 'x');
  EXPECT_EQ(std::strlen(DecodeString(longText.c_str())), 4095u);
}

}  // namespace
