// The link's byte stream: each message is a signed 32-bit little-endian
// payload length followed by that many bytes of JSON text. The reader keeps
// the bytes of a message that is not complete yet, across reads and steps,
// so a message split anywhere is read whole once its last byte arrives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Wallpaper {

// The largest payload a peer may announce; a longer (or negative) length
// means the stream is not ours to read any further.
constexpr int32_t kMaxMessageLength = int32_t{16} << 20;

class FrameReader {
 public:
  enum class Result { Message, NeedMore, BadLength };

  void Append(const uint8_t* data, size_t size);
  // Message: payload holds the next message's text and its bytes are gone.
  // NeedMore: nothing complete waits. BadLength: the next length is below 0
  // or above kMaxMessageLength (given in badLength); nothing is consumed.
  Result Next(std::string& payload, int32_t& badLength);
  void Clear();
  size_t Pending() const { return m_bytes.size() - m_start; }

 private:
  std::vector<uint8_t> m_bytes;
  size_t m_start = 0;  // bytes before it were handed out already
};

// The length prefix and the payload, in one buffer of their own size.
std::vector<uint8_t> FrameMessage(const std::string& payload);

}  // namespace Wallpaper
