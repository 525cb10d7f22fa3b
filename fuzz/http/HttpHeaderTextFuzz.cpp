// Feeds arbitrary bytes to both header texts: the request header split a
// script's text goes through before it reaches the client, and the response
// header collection fed line by line as a server would send them. A request
// header never carries a line break or a zero byte and never an empty name;
// the collected response text reads back into the same text.
//
// Input: a byte choosing where the bytes are cut into response lines (every
// line feed, or pieces of that many bytes), then the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Files/Http/HttpHeaderText.h"

namespace {

void CheckRequestSplit(std::string_view text) {
  for (const HttpHeaderLine& header : HttpHeaderText_Split(text)) {
    if (header.name.empty()) std::abort();
    for (const std::string* part : {&header.name, &header.value}) {
      if (part->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) std::abort();
    }
    if (header.value.find(": ") != std::string::npos || header.name.find(": ") != std::string::npos)
      std::abort();
  }
}

void CheckResponseHeaders(std::string_view text, size_t piece) {
  HttpResponseHeaders headers;
  while (!text.empty()) {
    size_t length = piece == 0 ? text.find('\n') : piece;
    length =
        length == std::string_view::npos ? text.size() : std::min(length + (piece == 0 ? 1 : 0), text.size());
    headers.AddLine(text.substr(0, length));
    text.remove_prefix(length);
  }
  const std::string collected = headers.Text();
  HttpResponseHeaders again;
  for (size_t start = 0; start < collected.size();) {
    const size_t end = collected.find("\r\n", start);
    if (end == std::string::npos) std::abort();  // every line ends with its break
    again.AddLine(std::string_view(collected).substr(start, end + 2 - start));
    start = end + 2;
  }
  if (again.Text() != collected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  CheckRequestSplit(text);
  CheckResponseHeaders(text, data[0] % 16);
  return 0;
}
