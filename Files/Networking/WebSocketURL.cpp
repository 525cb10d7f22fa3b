/*
 * Parses a WebSocket address from left to right into scheme, host, port and path, and builds the
 * text again from those fields. The constructor moves one index through the text and throws as
 * soon as a part does not fit. Both directions share DefaultPort, so a port left out on input is
 * also left out on output.
 */
#include "Files/Networking/WebSocketURL.h"

#include <stdexcept>

namespace {

constexpr uint16_t kDefaultWsPort = 80;
constexpr uint16_t kDefaultWssPort = 443;

uint16_t DefaultPort(WebSocketURL::Protocol protocol) {
  return protocol == WebSocketURL::WSS ? kDefaultWssPort : kDefaultWsPort;
}

}  // namespace

WebSocketURL::WebSocketURL(const std::string& text, Protocol given) {
  const auto invalid = [&text]() { return std::runtime_error("Invalid WebSocket URL '" + text + "'"); };
  size_t at = 0;
  const size_t schemeEnd = text.find("://");
  if (schemeEnd != std::string::npos) {
    const std::string scheme = text.substr(0, schemeEnd);
    if (scheme == "ws") {
      protocol = WS;
    } else if (scheme == "wss") {
      protocol = WSS;
    } else {
      throw invalid();
    }
    // Starts at the first slash after the colon and skips the whole run of them.
    at = schemeEnd + 1;
    while (at < text.size() && text[at] == '/') ++at;
  } else {
    protocol = given;
  }
  if (at >= text.size()) throw invalid();
  // find_first_of returns npos, the largest size_t, when nothing matches; min turns that into the
  // end of the text.
  const size_t hostEnd = std::min(text.find_first_of(":/", at), text.size());
  if (hostEnd == at) throw invalid();
  host = text.substr(at, hostEnd - at);
  at = hostEnd;
  port = DefaultPort(protocol);
  if (at < text.size() && text[at] == ':') {
    ++at;
    const size_t digitsEnd = std::min(text.find_first_not_of("1234567890", at), text.size());
    if (digitsEnd == at) throw invalid();
    uint32_t value = 0;
    for (size_t i = at; i < digitsEnd; ++i) {
      value = value * 10 + static_cast<uint32_t>(text[i] - '0');
      // Checked after each digit, so value cannot overflow however many digits follow.
      if (value > 65535) throw invalid();
    }
    port = static_cast<uint16_t>(value);
    at = digitsEnd;
  }
  if (at >= text.size()) return;  // the path stays "/"
  if (text[at] != '/') throw invalid();
  path = text.substr(at);
}

std::string WebSocketURL::to_string() const {
  std::string text = protocol == WSS ? "wss://" : "ws://";
  text += host;
  if (port != DefaultPort(protocol)) {
    text += ':';
    text += std::to_string(port);
  }
  return text + path;
}
