/*
 * Turns payloads into length-prefixed frames and a received byte stream back into payloads. Append
 * adds raw bytes at the back of the buffer, and Next, called until it stops returning Message,
 * takes whole frames from m_start onward; consumed bytes stay in front of that offset until Append
 * or Clear drops them.
 */
#include "Files/Wallpaper/WallpaperFrames.h"

namespace Wallpaper {

namespace {

int32_t ReadLength(const uint8_t* bytes) {
  // Each byte is widened to unsigned first, since shifting a promoted int by 24 could reach the
  // sign bit; the bytes 0x10, 0, 0, 0 give 16.
  const uint32_t raw =
      uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
  return static_cast<int32_t>(raw);
}

}  // namespace

void FrameReader::Append(const uint8_t* data, size_t size) {
  // Handed-out bytes go once they are most of the buffer, so a long stream
  // of small messages neither grows the buffer nor moves it every message.
  if (m_start > 0 && m_start * 2 >= m_bytes.size()) {
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_start));
    m_start = 0;
  }
  m_bytes.insert(m_bytes.end(), data, data + size);
}

FrameReader::Result FrameReader::Next(std::string& payload, int32_t& badLength) {
  if (Pending() < 4) return Result::NeedMore;
  const int32_t length = ReadLength(m_bytes.data() + m_start);
  if (length < 0 || length > kMaxMessageLength) {
    badLength = length;
    return Result::BadLength;
  }
  // Pending is at least 4 here, so the subtraction cannot wrap; a 16-byte payload waits until 20
  // bytes are there.
  if (Pending() - 4 < static_cast<size_t>(length)) return Result::NeedMore;
  const char* text = reinterpret_cast<const char*>(m_bytes.data() + m_start + 4);
  payload.assign(text, static_cast<size_t>(length));
  m_start += 4 + static_cast<size_t>(length);
  if (m_start == m_bytes.size()) Clear();
  return Result::Message;
}

void FrameReader::Clear() {
  m_bytes.clear();
  m_start = 0;
}

std::vector<uint8_t> FrameMessage(const std::string& payload) {
  const auto length = static_cast<uint32_t>(payload.size());
  std::vector<uint8_t> framed;
  framed.reserve(4 + payload.size());
  for (int shift = 0; shift < 32; shift += 8) framed.push_back(static_cast<uint8_t>(length >> shift));
  framed.insert(framed.end(), payload.begin(), payload.end());
  return framed;
}

}  // namespace Wallpaper
