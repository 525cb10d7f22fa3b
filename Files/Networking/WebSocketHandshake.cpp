/*
 * Computes the key and accept texts of a WebSocket upgrade and reads values out of HTTP header
 * blocks. WebSocketKey_Accept hashes the key and sends the digest through WebSocketKey_Encode, the
 * encoder that also turns raw key bytes into text. HttpHeaderValue cuts out a header's text, and
 * HttpContentLength turns such a text into a number. No state is kept between calls.
 */
#include "Files/Networking/WebSocketHandshake.h"

#include <strings.h>

#include <cstring>

#include "Files/Buffer/Base64.h"
#include "Files/Support/SHA1.h"

namespace {

constexpr char kAcceptGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr size_t kSha1Bytes = 20;
constexpr size_t kMaxLengthDigits = 18;  // far below 2^63

}  // namespace

std::string WebSocketKey_Encode(const uint8_t* bytes, size_t count) {
  std::string text(base64_encoded_length(count) + 1, '\0');
  const int length = base64_encode(bytes, count, text.data(), text.size());
  // A failed encoding gives an empty string.
  text.resize(length < 0 ? 0 : static_cast<size_t>(length));
  return text;
}

std::string WebSocketKey_Accept(const std::string& key) {
  const std::string joined = key + kAcceptGuid;
  SHA1Context context;
  SHA1Reset(&context);
  SHA1Input(&context, reinterpret_cast<const unsigned char*>(joined.data()),
            static_cast<unsigned>(joined.size()));
  SHA1Result(&context);
  uint8_t digest[kSha1Bytes];
  for (size_t word = 0; word < 5; ++word) {
    for (size_t byte = 0; byte < 4; ++byte) {
      // High byte first, whatever the machine's byte order: the word 0x01020304 becomes 01 02 03
      // 04.
      digest[word * 4 + byte] = static_cast<uint8_t>(context.Message_Digest[word] >> (24 - 8 * byte));
    }
  }
  return WebSocketKey_Encode(digest, sizeof digest);
}

bool HttpHeaderValue(const std::string& block, const char* name, std::string& value) {
  const size_t nameLength = std::strlen(name);
  size_t line = block.find("\r\n");  // the status line carries no header
  while (line != std::string::npos) {
    line += 2;
    const size_t end = block.find("\r\n", line);
    if (end == std::string::npos) return false;
    // The colon must follow the name directly, so "Host" does not match "Hostname:". The length
    // test keeps the index inside the line.
    if (end - line > nameLength && block[line + nameLength] == ':' &&
        strncasecmp(block.c_str() + line, name, nameLength) == 0) {
      size_t first = line + nameLength + 1;
      size_t last = end;
      while (first < last && (block[first] == ' ' || block[first] == '\t')) ++first;
      while (last > first && (block[last - 1] == ' ' || block[last - 1] == '\t')) --last;
      value = block.substr(first, last - first);
      return true;
    }
    // Stays on the line's "\r\n", which the next round steps over.
    line = end;
  }
  return false;
}

bool HttpContentLength(const std::string& value, size_t& length) {
  if (value.empty() || value.size() > kMaxLengthDigits) return false;
  size_t result = 0;
  for (const char c : value) {
    // Signs and spaces fail too, and length is then left unchanged.
    if (c < '0' || c > '9') return false;
    result = result * 10 + static_cast<size_t>(c - '0');
  }
  length = result;
  return true;
}
