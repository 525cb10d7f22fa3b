/*
 * Turns header text into name and value pairs and back. Request text is cut strictly in one pass,
 * and a line that does not fit is dropped without an error. Response lines arrive one at a time
 * and edit a list, so the effect of a line depends on those before it; the final text is built
 * from that list.
 */
#include "Files/Http/HttpHeaderText.h"

#include <strings.h>

namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kSeparator = ": ";

bool HasBreakOrZero(std::string_view text) {
  // The length 3 is given because a view made from the bare literal would end at its zero byte,
  // and zero bytes would then pass unnoticed.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

bool SameName(const std::string& a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::vector<HttpHeaderLine> HttpHeaderText_Split(std::string_view text) {
  std::vector<HttpHeaderLine> headers;
  while (!text.empty()) {
    const size_t end = text.find(kLineBreak);
    const std::string_view line = text.substr(0, end);
    // On the last line `end` is npos, and npos + 2 wraps round to 1: without this case the loop
    // would go on from the second character.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + kLineBreak.size());
    const size_t separator = line.find(kSeparator);
    if (separator == 0 || separator == std::string_view::npos) continue;
    const std::string_view value = line.substr(separator + kSeparator.size());
    // A second ": " would make three parts, so "A: b: c" is dropped while "Host: a:80" passes.
    if (value.find(kSeparator) != std::string_view::npos || HasBreakOrZero(line)) continue;
    headers.push_back({std::string(line.substr(0, separator)), std::string(value)});
  }
  return headers;
}

void HttpResponseHeaders::AddLine(std::string_view line) {
  // The header map splits its text at every carriage return and line feed:
  // one inside a value would become a header of the server's choosing.
  line = line.substr(0, line.find_first_of("\r\n"));
  if (line.starts_with("HTTP/")) {
    m_headers.clear();
    return;
  }
  if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
    const std::string_view more = TrimSpaces(line);
    if (m_headers.empty() || more.empty()) return;
    std::string& value = m_headers.back().value;
    value.append(value.empty() ? "" : " ").append(more);
    return;
  }
  const size_t colon = line.find(':');
  // The blank line that closes a header block has no colon and ends here.
  if (colon == 0 || colon == std::string_view::npos) return;
  const std::string_view name = line.substr(0, colon);
  const std::string_view value = TrimSpaces(line.substr(colon + 1));
  for (HttpHeaderLine& header : m_headers) {
    if (!SameName(header.name, name)) continue;
    // An empty value adds nothing: "a, " would lose its blank on the way back.
    if (!value.empty()) header.value.append(header.value.empty() ? "" : ", ").append(value);
    return;
  }
  m_headers.push_back({std::string(name), std::string(value)});
}

std::string HttpResponseHeaders::Text() const {
  std::string text;
  for (const HttpHeaderLine& header : m_headers)
    text.append(header.name).append(": ").append(header.value).append("\r\n");
  return text;
}
