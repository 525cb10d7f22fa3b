// Range copies between buffers and memory blocks, with wrapping and growth.
#include <algorithm>
#include <cstring>

#include "Files/Buffer/IBuffer.h"

namespace {

// The % operator keeps the sign of the value, so a negative rest is lifted into range: -3 in a
// size of 10 gives 7.
int64_t Modulo(int64_t value, int64_t size) {
  const int64_t rest = value % size;
  return rest < 0 ? rest + size : rest;
}

// Copies `size` bytes in pieces that stop at either block's end; offsets then
// continue from the start of a wrapping block. memmove keeps each piece right
// when both blocks are the same memory.
template <typename OnPiece>
int64_t CopyInPieces(unsigned char* dst, int64_t dstSize, int64_t dstOffset, const unsigned char* src,
                     int64_t srcSize, int64_t srcOffset, int64_t size, OnPiece&& onPiece) {
  // Both sizes must be positive and both offsets inside their blocks, so that a piece has at least
  // one byte and the loop ends. Five bytes to offset 6 of an 8-byte block, from a source that does
  // not wrap, go as 2 and then 3, and the result is 3.
  while (size > 0) {
    const int64_t piece = std::min({size, dstSize - dstOffset, srcSize - srcOffset});
    std::memmove(dst + dstOffset, src + srcOffset, static_cast<size_t>(piece));
    // The piece's end is passed before wrapping, so a piece that reaches the end of the block
    // reports dstSize and not 0.
    onPiece(dstOffset + piece);
    size -= piece;
    dstOffset = (dstOffset + piece) % dstSize;
    srcOffset = (srcOffset + piece) % srcSize;
  }
  return dstOffset;
}

struct SourceRange {
  int64_t offset;
  int64_t size;
};

// A negative size means the whole source. Of 10 bytes, offset 8 and size 5 keep only 2 bytes
// without wrapping; with wrapping all 5 stay, as the copy continues from the start. srcSize must
// be positive, which both callers check first.
SourceRange ClipSource(int srcSize, int srcOffset, int size, bool srcWrap) {
  SourceRange range{srcOffset, size < 0 ? srcSize : size};
  if (srcWrap) {
    range.offset = Modulo(range.offset, srcSize);
  } else {
    range.offset = std::clamp<int64_t>(range.offset, 0, srcSize - 1);
    range.size = std::min<int64_t>(range.size, srcSize - range.offset);
  }
  return range;
}

}  // namespace

int IBuffer::CopyMemoryToBuffer(IBuffer* dst, const unsigned char* src, int srcSize, int srcOffset, int size,
                                int dstOffset, bool mayGrow, bool dstWrap, bool srcWrap) {
  if (dst == nullptr || src == nullptr || srcSize <= 0) return -1;
  const SourceRange source = ClipSource(srcSize, srcOffset, size, srcWrap);
  int64_t length = source.size;
  int64_t at = dstOffset;

  // mayGrow has an effect only on a grow buffer; any other type falls to the fixed-size rules
  // below.
  if (mayGrow && dst->m_Type == eBuffer_Format_Grow) {
    at = std::max<int64_t>(at, 0);
    if (at + length > dst->m_Size) {
      // at and length are 64-bit, so their sum cannot overflow before it is compared, and the cast
      // for Resize is then in range.
      if (at + length > kMaxSize) return -1;
      // The source may be this very buffer: find it again after the move.
      const bool sourceInside =
          dst->m_pData != nullptr && src >= dst->m_pData && src < dst->m_pData + dst->m_Size;
      const int64_t sourceDelta = sourceInside ? src - dst->m_pData : 0;
      if (!dst->Resize(static_cast<int>(at + length))) return -1;
      if (sourceInside) src = dst->m_pData + sourceDelta;
    }
  } else {
    if (dst->m_Size <= 0) return -1;
    if (dstWrap) {
      at = Modulo(at, dst->m_Size);
    } else {
      at = std::max<int64_t>(at, 0);
      // Without wrapping, a start past the end is refused, while a copy that merely runs over the
      // end is shortened.
      if (at >= dst->m_Size) return -1;
      length = std::min<int64_t>(length, dst->m_Size - at);
    }
  }

  const bool srcCrosses = srcWrap && source.offset + length > srcSize;
  const bool dstCrosses = dstWrap && at + length > dst->m_Size;
  if (!srcCrosses && !dstCrosses) {
    if (length > 0) std::memmove(dst->m_pData + at, src + source.offset, static_cast<size_t>(length));
    dst->RaiseUsedSize(at + length);
    // A copy that ends exactly at the end of the block returns the block's size here, whereas the
    // piecewise path below returns the wrapped offset 0.
    return static_cast<int>(at + length);
  }
  const int64_t end = CopyInPieces(dst->m_pData, dst->m_Size, at, src, srcSize, source.offset, length,
                                   [dst](int64_t pieceEnd) { dst->RaiseUsedSize(pieceEnd); });
  return static_cast<int>(end);
}

// Follows the range rules of CopyMemoryToBuffer for two fixed blocks, with the same result: the
// offset after the last byte written, or -1.
int IBuffer::CopyMemoryToMemory(unsigned char* dst, int dstSize, const unsigned char* src, int srcSize,
                                int srcOffset, int size, int dstOffset, bool dstWrap, bool srcWrap) {
  if (dst == nullptr || src == nullptr || srcSize <= 0 || dstSize <= 0) return -1;
  const SourceRange source = ClipSource(srcSize, srcOffset, size, srcWrap);
  int64_t length = source.size;
  int64_t at = dstOffset;
  if (dstWrap) {
    at = Modulo(at, dstSize);
  } else {
    at = std::max<int64_t>(at, 0);
    if (at >= dstSize) return -1;
    length = std::min<int64_t>(length, dstSize - at);
  }
  const bool srcCrosses = srcWrap && source.offset + length > srcSize;
  const bool dstCrosses = dstWrap && at + length > dstSize;
  if (!srcCrosses && !dstCrosses) {
    if (length > 0) std::memmove(dst + at, src + source.offset, static_cast<size_t>(length));
    return static_cast<int>(at + length);
  }
  return static_cast<int>(
      CopyInPieces(dst, dstSize, at, src, srcSize, source.offset, length, [](int64_t) {}));
}

int IBuffer::Copy(int srcOffset, int size, IBuffer* dst, int dstOffset, bool checkUsed) {
  if (dst == nullptr) return -1;
  if (checkUsed) {
    // Counts the used bytes from srcOffset on: with 10 used and srcOffset 10 it is 0, and the copy
    // is refused. This only decides whether to copy; the length is limited later by m_Size.
    const int64_t available = static_cast<int64_t>(m_UsedSize) - std::min(m_UsedSize, srcOffset);
    // A negative size still copies (up to the source's size).
    if (std::min<int64_t>(available, size) == 0) return -1;
  }
  const bool mayGrow = dst->m_Type == eBuffer_Format_Grow || dst->m_Size == 0;
  return CopyMemoryToBuffer(dst, m_pData, m_Size, srcOffset, size, dstOffset, mayGrow,
                            dst->m_Type == eBuffer_Format_Wrap, m_Type == eBuffer_Format_Wrap);
}
