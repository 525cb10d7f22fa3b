// Range digests (MD5, SHA-1, CRC-32) and Base64 of buffer contents.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/Base64.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Support/CRC32.h"
#include "Files/Support/MD5.h"
#include "Files/Support/SHA1.h"

// Hands the range to sink in order, as pieces that are contiguous in memory, so a digest can run
// over a wrapping range without joining it first. An empty buffer leads to no call of sink.
template <typename Sink>
bool IBuffer::ForEachDigestPiece(int offset, int size, Sink&& sink) const {
  if (m_Size <= 0 || m_pData == nullptr) return true;  // the digest of no bytes
  // A negative size stands for the full buffer size, not just the used part.
  int64_t remaining = size < 0 ? m_Size : size;
  int64_t at = offset;
  if (m_Type == eBuffer_Format_Wrap) {
    // The range may run round the buffer as many times as it needs.
    at = ((at % m_Size) + m_Size) % m_Size;
  } else {
    at = std::clamp<int64_t>(at, 0, m_Size - 1);
    remaining = std::min<int64_t>(remaining, m_Size - at);
  }
  // In a wrapping buffer of 10 bytes, offset 8 and size 15 give pieces of 2, 10 and 3. For other
  // types the size was cut at the end, so there is at most one piece.
  while (remaining > 0) {
    const int64_t piece = std::min<int64_t>(remaining, m_Size - at);
    sink(m_pData + at, static_cast<unsigned int>(piece));
    remaining -= piece;
    at = 0;
  }
  return true;
}

bool IBuffer::MD5(std::string& hex, int offset, int size) {
  // An empty buffer is refused here, while SHA1 and CRC32 go on and answer for no bytes.
  if (m_Size == 0) return false;
  MD5_CTX context;
  MD5Init(&context);
  ForEachDigestPiece(offset, size, [&](const unsigned char* bytes, unsigned int count) {
    MD5Update(&context, bytes, count);
  });
  MD5Final(&context);
  char text[33];
  // Each call writes two digits and a zero byte that the next call overwrites; the 33rd byte of
  // text takes the last one.
  for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", context.digest[i]);
  hex.assign(text, 32);
  return true;
}

bool IBuffer::SHA1(std::string& hex, int offset, int size) {
  SHA1Context context;
  SHA1Reset(&context);
  ForEachDigestPiece(offset, size, [&](const unsigned char* bytes, unsigned int count) {
    SHA1Input(&context, bytes, count);
  });
  SHA1Result(&context);
  char text[41];
  // The digest is five 32-bit words, each printed as eight digits with leading zeros kept, which
  // makes 40.
  for (int i = 0; i < 5; ++i) std::snprintf(text + 8 * i, 9, "%08x", context.Message_Digest[i]);
  hex.assign(text, 40);
  return true;
}

bool IBuffer::CRC32(uint32_t& crc, int offset, int size) {
  // Each piece continues from the value the one before left, so the pieces must come in order.
  // With no bytes, crc receives this starting value.
  uint32_t value = 0xFFFFFFFFu;
  ForEachDigestPiece(offset, size, [&](const unsigned char* bytes, unsigned int count) {
    value = CalcCRCBytes(bytes, count, value);
  });
  crc = value;
  return true;
}

void IBuffer::Base64encode(std::string& result, int offset, int size) {
  result.clear();
  if (m_pData == nullptr || !UsedRange(offset, size) || size <= 0) return;
  // The extra byte is room for the encoder's closing zero; the resize below cuts it off again, and
  // empties the text after an error.
  result.resize(base64_encoded_length(static_cast<size_t>(size)) + 1);
  const int length = base64_encode(m_pData + offset, static_cast<size_t>(size), result.data(), result.size());
  result.resize(length > 0 ? static_cast<size_t>(length) : 0);
}

bool IBuffer::Base64decode(const char* text, int dstOffset, int size) {
  if (text == nullptr) return false;
  const int length = base64_decoded_length(text);
  if (length <= 0) return false;
  // The block has exactly the decoded length, so base64_decode drops nothing. Decoding here first
  // lets CopyMemoryToBuffer apply this buffer's growing or wrapping, with size counted in decoded
  // bytes.
  std::vector<unsigned char> block(static_cast<size_t>(length), 0);
  base64_decode(text, block.size(), block.data(), false);
  const bool mayGrow = m_Type == eBuffer_Format_Grow || m_Size == 0;
  CopyMemoryToBuffer(this, block.data(), length, 0, size, dstOffset, mayGrow, m_Type == eBuffer_Format_Wrap,
                     false);
  return true;
}
