// Untyped byte transfer of IBuffer: WriteArray, raw Write/Read and texts.
#include <algorithm>
#include <climits>
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/IBuffer.h"

namespace {

// elementSize * count, or -1 when it overflows what a buffer can hold.
int64_t TransferLength(size_t elementSize, size_t count) {
  // Also keeps the division below from dividing by zero.
  if (elementSize == 0 || count == 0) return 0;
  // Dividing instead of multiplying tests for overflow without causing it: with 8-byte elements
  // the limit is 2^60 - 1, so a count of 2^60 gives -1.
  if (count > static_cast<size_t>(INT64_MAX) / elementSize) return -1;
  const uint64_t length = static_cast<uint64_t>(elementSize) * count;
  return length > static_cast<uint64_t>(INT64_MAX) ? -1 : static_cast<int64_t>(length);
}

}  // namespace

// All or nothing: when the bytes do not fit, nothing is copied and the position stays, which lets
// AppendRows go on with its next row. Wrap buffers do not wrap here.
int IBuffer::WriteArray(eBuffer_Type type, const unsigned char* bytes, int count) {
  if (type != eBuffer_U8) return kBufferFastOnly;
  if (bytes == nullptr || count <= 0) return kBufferOk;
  const int64_t end = static_cast<int64_t>(m_Position) + count;
  if (end > m_Size) {
    if (m_Type != eBuffer_Format_Grow || end > kMaxSize) return kBufferNoRoom;
    // Doubling keeps repeated appends from resizing each time. With 100 bytes, an end of 110 grows
    // to 200 and an end of 590 to 590, capped at kMaxSize.
    const int64_t newSize = std::min<int64_t>(std::max<int64_t>(2LL * m_Size, end), kMaxSize);
    if (!Resize(static_cast<int>(newSize))) return kBufferNoRoom;
  }
  std::memcpy(m_pData + m_Position, bytes, static_cast<size_t>(count));
  m_Position += count;
  RaiseUsedSize(m_Position);
  return kBufferOk;
}

// Returns the number of bytes written, not of elements as fwrite does.
size_t IBuffer::Write(const void* data, size_t elementSize, size_t count) {
  if (data == nullptr) return 0;
  int64_t length = TransferLength(elementSize, count);
  if (length < 0) return 0;
  if (length == 0) {
    // An empty write still marks the bytes before the position as used.
    RaiseUsedSize(m_Position);
    return 0;
  }
  const auto* bytes = static_cast<const unsigned char*>(data);
  int64_t position = std::max(m_Position, 0);

  if (m_Type == eBuffer_Format_Grow) {
    // Tested before the casts to int below. A grow buffer writes everything or nothing, and grows
    // to the exact end instead of doubling.
    if (position + length > kMaxSize) return 0;
    if (position + length > m_Size && !Resize(static_cast<int>(position + length))) return 0;
    std::memcpy(m_pData + position, bytes, static_cast<size_t>(length));
    m_Position = static_cast<int>(position + length);
  } else if (m_Type == eBuffer_Format_Wrap) {
    if (m_Size <= 0) return 0;
    position = ((m_Position % m_Size) + m_Size) % m_Size;
    // Crossing the end splits the copy. With m_Size 10, position 8 and length 5, two bytes go to
    // 8-9 and three to 0-2, leaving the position at 3. A length above m_Size overwrites its own
    // earlier bytes.
    if (position + length > m_Size) {
      int64_t done = 0;
      while (done < length) {
        const int64_t piece = std::min<int64_t>(length - done, m_Size - position);
        std::memcpy(m_pData + position, bytes + done, static_cast<size_t>(piece));
        // Needed for each piece, since the final position may be a small one that no longer shows
        // the end was reached.
        RaiseUsedSize(position + piece);
        done += piece;
        position = (position + piece) % m_Size;
      }
      m_Position = static_cast<int>(position);
    } else {
      std::memcpy(m_pData + position, bytes, static_cast<size_t>(length));
      // May leave the position equal to m_Size. Folding it to 0 here would make the RaiseUsedSize
      // call below miss these bytes; the next raw transfer folds it.
      m_Position = static_cast<int>(position + length);
    }
  } else {
    if (m_Size <= 0 || position >= m_Size) return 0;
    // Other buffers take what fits: 5 bytes at position 8 of 10 store 2 and return 2.
    length = std::min<int64_t>(length, m_Size - position);
    std::memcpy(m_pData + position, bytes, static_cast<size_t>(length));
    m_Position = static_cast<int>(position + length);
  }
  RaiseUsedSize(m_Position);
  return static_cast<size_t>(length);
}

size_t IBuffer::Read(void* dest, size_t elementSize, size_t count) {
  int64_t length = TransferLength(elementSize, count);
  // Covers an empty transfer and the -1 of an overflowing one.
  if (dest == nullptr || length <= 0) return 0;
  auto* bytes = static_cast<unsigned char*>(dest);

  if (m_Type == eBuffer_Format_Wrap) {
    if (m_Size <= 0) return 0;
    int64_t position = ((m_Position % m_Size) + m_Size) % m_Size;
    // Mirrors the wrapped write, so a length above m_Size repeats the buffer's content in dest.
    if (position + length > m_Size) {
      int64_t done = 0;
      while (done < length) {
        const int64_t piece = std::min<int64_t>(length - done, m_Size - position);
        std::memcpy(bytes + done, m_pData + position, static_cast<size_t>(piece));
        done += piece;
        position = (position + piece) % m_Size;
      }
      m_Position = static_cast<int>(position);
    } else {
      std::memcpy(bytes, m_pData + position, static_cast<size_t>(length));
      m_Position = static_cast<int>(position + length);
    }
    return static_cast<size_t>(length);
  }

  const int64_t position = std::max(m_Position, 0);
  if (position >= m_Size) return 0;
  // The limit is m_Size, not the used size, so bytes that were never written can be read too.
  length = std::min<int64_t>(length, m_Size - position);
  std::memcpy(bytes, m_pData + position, static_cast<size_t>(length));
  m_Position = static_cast<int>(position + length);
  return static_cast<size_t>(length);
}

int IBuffer::Write(const char* text) {
  static const char kNullText[] = "\x04";
  // A null text is stored as a one-character string holding byte 4, which keeps it distinct from
  // an empty string.
  return WriteScalar(eBuffer_String, BufferScalar::Text(text != nullptr ? text : kNullText));
}

// The caller owns the returned block and releases it with MemoryManager::Free. If the allocation
// fails, the string has already been read.
char* IBuffer::ReadString() {
  BufferScalar value;
  if (ReadScalar(eBuffer_String, value) != kBufferOk || value.kind != BufferScalar::Kind::Text)
    return nullptr;
  auto* copy = static_cast<char*>(
      MemoryManager::Alloc(static_cast<size_t>(value.textLength) + 1, __FILE__, __LINE__, false));
  if (copy == nullptr) return nullptr;
  // An empty text skips the copy, as memcpy must not be given a null source even for zero bytes.
  if (value.textLength > 0) std::memcpy(copy, value.text, static_cast<size_t>(value.textLength));
  copy[value.textLength] = '\0';
  return copy;
}
