// zlib compression of a used range, and inflation of the used part.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/IBuffer.h"

// Fits a requested range to the used bytes, changing both arguments in place. A negative size
// means up to the used end. With 10 bytes used, offset 12 and size 5 become 9 and 1.
bool IBuffer::UsedRange(int& offset, int& size) const {
  // Must come first: with nothing used, the upper bound of the clamp would fall below its lower
  // one.
  if (m_UsedSize <= 0) return false;
  offset = std::clamp(offset, 0, m_UsedSize - 1);
  if (size < 0) size = m_UsedSize;
  size = std::min(size, m_UsedSize - offset);
  return true;
}

// Returns a MemoryManager block that the caller owns, or null; outLength is written only on
// success.
unsigned char* IBuffer::Compress(int offset, int size, unsigned int& outLength) {
  if (m_pData == nullptr || !UsedRange(offset, size)) return nullptr;
  const uLong sourceLength = static_cast<uLong>(size);
  // Leaves headroom for data that does not shrink: 1000 bytes get 1000 + 10 + 12 = 1022. compress
  // then replaces capacity with the real length.
  uLongf capacity = sourceLength + sourceLength / 100 + 12;
  auto* out = static_cast<unsigned char*>(MemoryManager::Alloc(capacity, __FILE__, __LINE__, false));
  if (out == nullptr) return nullptr;
  if (compress(out, &capacity, m_pData + offset, sourceLength) != Z_OK) {
    MemoryManager::Free(out);
    return nullptr;
  }
  // Shrink to what zlib produced.
  auto* shrunk =
      static_cast<unsigned char*>(MemoryManager::ReAlloc(out, capacity, __FILE__, __LINE__, false));
  // A failed shrink is no error, since the larger block already holds the whole result.
  if (shrunk != nullptr) out = shrunk;
  outLength = static_cast<unsigned int>(capacity);
  return out;
}

unsigned char* IBuffer::Decompress(unsigned int& outLength) {
  outLength = 0;
  if (m_pData == nullptr || m_UsedSize <= 0) return nullptr;

  z_stream stream;
  // Zeroed allocator fields make zlib use its own allocation functions.
  std::memset(&stream, 0, sizeof stream);
  stream.next_in = m_pData;
  stream.avail_in = static_cast<uInt>(m_UsedSize);
  const int initResult = inflateInit(&stream);
  if (initResult != Z_OK) {
    dbg_csol->Output("inflateInit failed with error:%d\n", initResult);
    return nullptr;
  }

  // The output grows by its initial capacity each time, not by doubling. It
  // may not outgrow what a buffer can hold: a bomb fails instead of eating memory.
  const size_t step = std::max<size_t>(8192, 2 * static_cast<size_t>(m_UsedSize));
  const size_t limit = static_cast<size_t>(kMaxSize);
  size_t capacity = step;
  auto* out = static_cast<unsigned char*>(MemoryManager::Alloc(capacity, __FILE__, __LINE__, false));
  if (out == nullptr) {
    inflateEnd(&stream);
    return nullptr;
  }
  stream.next_out = out;
  stream.avail_out = static_cast<uInt>(capacity);

  int result = Z_OK;
  const char* failure = nullptr;
  while (true) {
    // Grows only once inflate has filled the block. With 5000 bytes used, the capacity starts at
    // 10000 and goes on to 20000 and 30000, up to the limit.
    if (stream.avail_out == 0) {
      if (capacity >= limit) {
        result = Z_BUF_ERROR;
        failure = "output too large";
        break;
      }
      const size_t grown = std::min(capacity + step, limit);
      auto* larger =
          static_cast<unsigned char*>(MemoryManager::ReAlloc(out, grown, __FILE__, __LINE__, false));
      if (larger == nullptr) {
        result = Z_MEM_ERROR;
        break;
      }
      out = larger;
      // The block may have moved, so the write position is rebuilt from the new address, just
      // after the bytes already produced.
      stream.next_out = out + capacity;
      stream.avail_out = static_cast<uInt>(grown - capacity);
      capacity = grown;
    }
    result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) break;
    // Cut-off input also ends the loop: with nothing left to read, inflate makes no progress and
    // reports Z_BUF_ERROR.
    if (result != Z_OK) break;
  }

  if (result != Z_STREAM_END) {
    dbg_csol->Output("inflate failed with error:%d %s\n", result,
                     failure != nullptr ? failure : (stream.msg != nullptr ? stream.msg : ""));
    inflateEnd(&stream);
    MemoryManager::Free(out);
    return nullptr;
  }
  // The block is not shrunk here, so outLength, not the block's size, tells how much is valid.
  outLength = static_cast<unsigned int>(stream.total_out);
  inflateEnd(&stream);
  return out;
}
