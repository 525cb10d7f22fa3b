// Fill: copies of one value across a range, aligned or strided, with gaps.
#include <algorithm>
#include <cstring>

#include "Files/Buffer/BufferScalarCodec.h"
#include "Files/Buffer/IBuffer.h"

void IBuffer::Fill(int offset, int size, eBuffer_Type type, const BufferScalar& value, int stride,
                   bool clearGaps) {
  if (m_Size <= 0 || !IsValidBufferType(type)) return;
  EncodedScalar encoded;
  if (!EncodeScalar(type, value, encoded)) return;

  const bool wrap = m_Type == eBuffer_Format_Wrap;
  // A negative size means the whole buffer. Outside a wrap buffer the range is clipped at m_Size;
  // in one, a size above m_Size laps over bytes already filled.
  int64_t fillSize = size < 0 ? m_Size : size;
  int64_t start = offset;
  if (wrap) {
    // The second modulo folds negative offsets too: -3 in a 10-byte buffer becomes 7.
    start = ((start % m_Size) + m_Size) % m_Size;
  } else {
    if (start < 0 || start >= m_Size) return;
    fillSize = std::min<int64_t>(fillSize, m_Size - start);
  }
  const int64_t end = start + fillSize;

  int64_t element = encoded.length;
  if (stride > 0 && stride < element) element = stride;  // the value is cut to its first `stride` bytes
  // An empty value (an empty text) would never advance.
  if (element <= 0 || fillSize < element) return;

  const auto* bytes = encoded.data;
  // In a wrap buffer the loop below counts on past m_Size, and the position is folded only here.
  // Each piece stops at the buffer's end and the rest goes on at 0. A null `from` stores zeros.
  auto storeAt = [&](int64_t at, const unsigned char* from, int64_t count) {
    at %= m_Size;
    while (count > 0) {
      const int64_t piece = std::min(count, m_Size - at);
      if (from != nullptr) {
        std::memcpy(m_pData + at, from, static_cast<size_t>(piece));
        from += piece;
      } else {
        std::memset(m_pData + at, 0, static_cast<size_t>(piece));
      }
      RaiseUsedSize(at + piece);
      count -= piece;
      at = 0;
    }
  };

  const int64_t alignment = m_Alignment;
  int64_t current = start;
  int64_t consumed = 0;
  int64_t elementStart = start;
  // With a stride the first value goes right at start; without one, an unaligned start begins with
  // a gap. For alignment 4, start 2, size 10 and a two-byte value: gap 2-3, value 4-5, gap 6-7,
  // value 8-9, gap 10-11, then no room for another value.
  bool valueNext = stride > 0 || start % alignment == 0;
  while (true) {
    if (valueNext) {
      if (consumed + element > fillSize) break;
      storeAt(current, bytes, element);
      elementStart = current;
      current += element;
      consumed += element;
      valueNext = false;
      continue;
    }
    int64_t next = stride > 0 ? elementStart + stride : (current + alignment - 1) / alignment * alignment;
    next = std::min(next, end);
    const int64_t gap = std::max<int64_t>(next - current, 0);
    if (gap > 0) {
      if (clearGaps) {
        storeAt(current, nullptr, gap);
      } else {
        // Skipped bytes keep their content but count as used. Taking 1 off before the modulo lets
        // a gap that ends exactly at m_Size give m_Size, not 0.
        RaiseUsedSize(wrap ? (current + gap - 1) % m_Size + 1 : current + gap);
      }
    }
    current += gap;
    consumed += gap;
    if (consumed + element > fillSize) break;
    valueNext = true;
  }
}
