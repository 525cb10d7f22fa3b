// The hexadecimal text form of a CStream, and the reader of scrambled
// sub-streams (a substitution table carried by the stream, a chained
// difference and a table-driven exchange).
#include <algorithm>
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Support/Support_Stream.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Skips up to count 4-byte filler words, each only while the position lies
// inside the data (a hostile count must not spin).
void SkipFillerWords(CStream& stream, int32_t count) {
  if (count <= 0 || stream.m_position < 0 || stream.m_position >= stream.m_size) return;
  const int64_t wordsInside = (stream.m_size - stream.m_position + 3) / 4;
  stream.m_position += 4 * std::min<int64_t>(count, wordsInside);
}

int32_t ReadCountInside(CStream& stream) {
  return stream.m_position >= 0 && stream.m_position < stream.m_size ? stream.ReadInteger() : 0;
}

void Unscramble(uint8_t* payload, int64_t length, const uint8_t table[256]) {
  uint8_t inverse[256] = {};
  for (int k = 0; k < 256; ++k) inverse[table[k]] = static_cast<uint8_t>(k);
  for (int64_t k = length - 1; k >= 1; --k) {
    payload[k] = static_cast<uint8_t>(inverse[payload[k]] - payload[k - 1] - k);
  }
  for (int64_t i = length - 1; i >= 0; --i) {
    const int64_t other = std::max<int64_t>(i - table[i % 256], 0);
    std::swap(payload[i], payload[other]);
  }
}

}  // namespace

char CStream::IntToHex(int value) { return kHexDigits[value & 0x0F]; }

int CStream::Hex2Int(char digit) { return (digit & 0x0F) + ((digit & 0x40) != 0 ? 9 : 0); }

bool CStream::isHexdigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

void CStream::ConvertToString(char*& out) const {
  out = nullptr;
  const int64_t end = std::min(m_position, m_size);
  if (end < 1) return;
  auto* text =
      static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(2 * end + 1), __FILE__, __LINE__, false));
  if (text == nullptr) return;
  for (int64_t i = 0; i < end; ++i) {
    text[2 * i] = IntToHex(m_data[i] >> 4);
    text[2 * i + 1] = IntToHex(m_data[i]);
  }
  text[2 * end] = '\0';
  out = text;
}

void CStream::ConvertFromString(const char* text) {
  if (text == nullptr || text[0] == '\0') return;
  int64_t pairs = 0;
  while (isHexdigit(text[2 * pairs]) && isHexdigit(text[2 * pairs + 1]) && pairs < kMaxStreamSize) ++pairs;
  // A view's block is someone else's: the text gets a block of its own.
  if (m_external) {
    m_data = nullptr;
    m_external = false;
  }
  if (pairs == 0) {
    Clear();
  } else {
    auto* block =
        static_cast<uint8_t*>(MemoryManager::ReAlloc(m_data, static_cast<size_t>(pairs), __FILE__, __LINE__));
    if (block == nullptr) return;
    m_data = block;
    for (int64_t i = 0; i < pairs; ++i) {
      m_data[i] = static_cast<uint8_t>(Hex2Int(text[2 * i]) << 4 | Hex2Int(text[2 * i + 1]));
    }
  }
  m_size = pairs;
  m_position = 0;
}

CStream* CStream::ReadEncryptedStream() {
  const int32_t leadingFiller = ReadCountInside(*this);
  const int32_t trailingFiller = ReadCountInside(*this);
  SkipFillerWords(*this, leadingFiller);
  uint8_t table[256] = {};
  Read(table, sizeof table);
  SkipFillerWords(*this, trailingFiller);
  const int32_t length = ReadInteger();
  auto* stream = new CStream();
  // The payload is cut to what remains; a length of 0 copies this whole
  // stream and unscrambles nothing.
  const int64_t copied = stream->CopyFrom(this, length);
  if (length > 0) Unscramble(stream->m_data, copied, table);
  stream->m_position = 0;
  return stream;
}
