// The texts of the WebSocket upgrade that both ends compute: the key, its
// accept value and the header lines they travel in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Base64 of the key's random bytes (24 characters for 16 bytes).
std::string WebSocketKey_Encode(const uint8_t* bytes, size_t count);
// Base64(SHA-1(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11")), RFC 6455 4.2.2.
std::string WebSocketKey_Accept(const std::string& key);

// The value of the first header line of `name` (any letter case) in a header
// block of "\r\n"-ended lines, without the spaces around it.
bool HttpHeaderValue(const std::string& block, const char* name, std::string& value);
// A Content-Length value: decimal digits only, at most 18 of them.
bool HttpContentLength(const std::string& value, size_t& length);
