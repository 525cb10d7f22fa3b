// The two header texts of a request. Scripts hand over request headers as
// one text of "name: value" lines; responses come back as the same kind of
// text, which the pending record parses into its header map.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct HttpHeaderLine {
  std::string name;
  std::string value;
};

// Splits at "\r\n" into lines and every line at ": "; only a line that gives
// exactly two parts, with a name, becomes a header. A line that still holds
// a carriage return, a line feed or a zero byte is skipped too: handed on, it
// would end the header early and smuggle in lines of its own.
std::vector<HttpHeaderLine> HttpHeaderText_Split(std::string_view text);

// Collects the header lines of a response as the client reports them, one
// line at a time. A status line starts a new response, so after redirects
// only the final response's headers remain. A repeated name (in any letter
// case) joins its values with ", " under the first spelling; a folded line
// continues the value before it. Arrival order is kept.
class HttpResponseHeaders {
 public:
  // One raw line, with or without its line break; it ends at its first
  // carriage return or line feed.
  void AddLine(std::string_view line);
  void Clear() { m_headers.clear(); }
  // "name: value\r\n" for every header.
  std::string Text() const;

 private:
  std::vector<HttpHeaderLine> m_headers;
};
