// A WebSocket address: "ws://" or "wss://", a host, an optional port and a
// path (queries included). A text without a scheme takes the caller's.
#pragma once

#include <cstdint>
#include <string>

class WebSocketURL {
 public:
  enum Protocol : int32_t { WS = 0, WSS = 1 };

  // Throws std::runtime_error("Invalid WebSocket URL '<text>'") on any fault.
  WebSocketURL(const std::string& text, Protocol protocol);

  // The scheme, the host, ":port" unless it is the scheme's default, the path.
  std::string to_string() const;

  Protocol protocol = WS;
  std::string host;  // never empty
  uint16_t port = 80;
  std::string path = "/";  // begins with "/"
};
