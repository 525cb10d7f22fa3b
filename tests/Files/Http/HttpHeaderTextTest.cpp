// The request header split and the response header collection.
#include <gtest/gtest.h>

#include "Files/Http/HttpHeaderText.h"
#include "Files/Http/HttpRequestHandler.h"

namespace {

TEST(HttpHeaderText, OnlyLinesOfExactlyOneSeparatorBecomeHeaders) {
  // The separator is a colon followed by a space. An empty value is kept, an empty name is not,
  // and a line with a stray carriage return or line feed is dropped whole rather than cut.
  struct Case {
    const char* text;
    const char* expected;  // "name=value;" for each header
  };
  const Case cases[] = {
      {"X-One: 1\r\nno separator\r\nA: b: c", "X-One=1;"},
      {"A: 1\r\n\r\nB: 2\r\n", "A=1;B=2;"},
      {"Empty: ", "Empty=;"},
      {": nameless", ""},
      {"Split: a\nInjected: b", ""},  // a bare line feed would end the header early
      {"Cr: a\rb", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string seen;
    for (const HttpHeaderLine& header : HttpHeaderText_Split(c.text))
      seen += header.name + "=" + header.value + ";";
    EXPECT_EQ(seen, c.expected);
  }
  // The length of 9 keeps the zero byte and the "b" after it; a plain literal would end at "a" and
  // pass as a valid header.
  const std::string withZero("Zero: a\0b", 9);
  EXPECT_TRUE(HttpHeaderText_Split(withZero).empty());
}

TEST(HttpHeaderText, ResponseHeadersKeepTheFinalResponseInOrderAndJoinRepeats) {
  // A new status line discards the headers gathered so far. Names match without regard to case, so
  // the second cookie joins the first under its spelling and place. A folded line extends the
  // value before it, and a value is cut at a carriage return.
  HttpResponseHeaders headers;
  for (const char* line :
       {"HTTP/1.1 302 Found\r\n", "Location: /b\r\n", "Set-Cookie: old\r\n", "\r\n", "HTTP/1.1 200 OK\r\n",
        "Content-Type: text/plain\r\n", "Set-Cookie: a=1\r\n", "X-Long: first\r\n", " folded\r\n",
        "set-cookie: b=2\r\n", "Bad line\r\n", "X-Cut: a\rInjected: b\r\n", "\r\n"}) {
    headers.AddLine(line);
  }
  EXPECT_EQ(headers.Text(),
            "Content-Type: text/plain\r\nSet-Cookie: a=1, b=2\r\nX-Long: first folded\r\nX-Cut: a\r\n");
}

TEST(HttpHeaderText, TimeOutsAreWholeSecondsAndNeverUnlimited) {
  // Part seconds round up, so 1001 gives 2. Zero and negative values become 60, because curl takes
  // zero as no limit. The largest value checks that rounding up doesn't overflow 32 bits.
  const std::pair<int32_t, long> cases[] = {{1, 1},  {1000, 1}, {1001, 2},           {60000, 60},
                                            {0, 60}, {-5, 60},  {INT32_MAX, 2147484}};
  for (const auto& [ms, seconds] : cases) {
    SCOPED_TRACE(ms);
    EXPECT_EQ(HttpTimeoutSeconds(ms), seconds);
  }
}

}  // namespace
