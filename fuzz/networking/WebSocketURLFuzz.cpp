// Parses arbitrary text as a WebSocket URL under both default schemes. A text
// that parses has a host, a path beginning with "/", and a printed form that
// parses back to the same parts; any other text throws the one error.
//
// Input: the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "Files/Networking/WebSocketURL.h"

namespace {

void Check(const std::string& text, WebSocketURL::Protocol protocol) {
  try {
    const WebSocketURL url(text, protocol);
    if (url.host.empty() || url.path.empty() || url.path[0] != '/') std::abort();
    if (url.host.find_first_of(":/") != std::string::npos) std::abort();
    const WebSocketURL again(url.to_string(), protocol);
    if (again.protocol != url.protocol || again.host != url.host || again.port != url.port ||
        again.path != url.path) {
      std::abort();
    }
  } catch (const std::runtime_error& error) {
    // what() is a C string: a zero byte in the text ends it there.
    const std::string expected = "Invalid WebSocket URL '" + text + "'";
    if (std::string(error.what()) != expected.substr(0, expected.find('\0'))) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Check(text, WebSocketURL::WS);
  Check(text, WebSocketURL::WSS);
  return 0;
}
