/*
 * Implements the storage and the typed values of a byte stream built on one block, its size and a
 * single position. Writes go through Write, which calls Reserve to grow the block; fixed-size
 * reads go through TakeExactly and variable ones through Read, both bounded by Remaining. The size
 * counts usable room, including zeroed spare bytes from growth, so it is the position that marks
 * how far writing has come. A stream may also be a view of another's bytes, flagged by m_external,
 * and OwnTheBytes turns it into an owner before its block has to grow.
 */
#include "Files/Support/Support_Stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/MemoryManager.h"

namespace {

// Shared by all streams; while it is null, LoadFromFile just empties the stream.
StreamFileReader s_streamFileReader = nullptr;
}  // namespace

void CStream_SetFileReader(StreamFileReader reader) { s_streamFileReader = reader; }

CStream::CStream(int64_t size) {
  // A refused size or a failed allocation leaves an empty stream, which can still grow on the
  // first write.
  if (size <= 0 || size > kMaxStreamSize) return;
  m_data = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(size), __FILE__, __LINE__, true));
  if (m_data != nullptr) m_size = size;
}

CStream::~CStream() { Clear(); }

void CStream::Clear() {
  // The external flag is left set here; the next growth passes through OwnTheBytes, which finds no
  // bytes and clears it.
  if (!m_external) MemoryManager::Free(m_data);
  m_data = nullptr;
  m_size = 0;
}

void CStream::Free(CStream* stream) { delete stream; }

int64_t CStream::Seek(int64_t offset, int origin) {
  switch (origin) {
    case 0:
      m_position = offset;
      break;
    case 1:
      m_position += offset;
      break;
    case 2:
      m_position = m_size + offset;
      break;
    default:
      break;
  }
  return m_position;
}

void CStream::LoadFromMemory(void* block, int64_t n) {
  m_data = static_cast<uint8_t*>(block);
  m_size = block != nullptr && n > 0 ? n : 0;
  m_position = 0;
}

void CStream::LoadFromFile(const char* name, int64_t skip) {
  Clear();
  // Cleared because the block loaded below belongs to this stream, even if it was a view before.
  m_external = false;
  if (s_streamFileReader == nullptr || name == nullptr) return;
  int64_t length = 0;
  uint8_t* file = s_streamFileReader(name, &length);
  if (file == nullptr) return;
  // A skip outside the file leaves nothing to hold (it would otherwise copy
  // from before or beyond the file's block).
  if (skip >= 0 && skip < length && length - skip <= kMaxStreamSize) {
    const int64_t kept = length - skip;
    m_data =
        static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(kept), __FILE__, __LINE__, false));
    if (m_data != nullptr) {
      std::memcpy(m_data, file + skip, static_cast<size_t>(kept));
      m_size = kept;
    }
  }
  // The reader's block is released whether or not its bytes were kept.
  MemoryManager::Free(file);
}

void CStream::SaveToFile(const char* path) const {
  if (m_data == nullptr || path == nullptr) return;
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return;
  // Ends at the position rather than the size, which keeps the spare room out of the file; a
  // position past the end is cut to the size.
  const int64_t end = std::clamp<int64_t>(m_position, 0, m_size);
  if (end > 0) std::fwrite(m_data, 1, static_cast<size_t>(end), file);
  std::fclose(file);
}

int64_t CStream::Remaining() const {
  if (m_position < 0 || m_position >= m_size) return 0;
  return m_size - m_position;
}

bool CStream::Reserve(int64_t n) {
  // Expects n above 0, as both callers check. The limit is compared by subtraction so that the sum
  // below cannot overflow.
  if (m_position < 0 || n > kMaxStreamSize || m_position > kMaxStreamSize - n) return false;
  const int64_t end = m_position + n;
  if (end <= m_size) return true;
  if (m_external) OwnTheBytes();  // someone else's bytes never move
  // Doubling keeps repeated small writes from reallocating each time: at size and position 100, 4
  // more bytes need 104 and the block grows to 200. The cap cannot fall below end, which was
  // checked against the same limit.
  const int64_t grown = std::min(std::max(end, 2 * m_size), kMaxStreamSize);
  // A failed growth keeps the old block: the data written so far stays.
  auto* block =
      static_cast<uint8_t*>(MemoryManager::ReAlloc(m_data, static_cast<size_t>(grown), __FILE__, __LINE__));
  if (block == nullptr) return false;
  // The new tail is zeroed because it counts as readable data at once.
  std::memset(block + m_size, 0, static_cast<size_t>(grown - m_size));
  m_data = block;
  m_size = grown;
  return true;
}

int64_t CStream::Write(const void* source, int64_t n) {
  if (source == nullptr || n <= 0 || !Reserve(n)) return 0;
  std::memmove(m_data + m_position, source, static_cast<size_t>(n));
  m_position += n;
  return n;
}

int64_t CStream::Read(void* target, int64_t n) {
  if (target == nullptr || n <= 0) return 0;
  // A short read is allowed here, unlike in TakeExactly, which copies all n bytes or none.
  const int64_t count = std::min(n, Remaining());
  if (count == 0) return 0;
  std::memcpy(target, m_data + m_position, static_cast<size_t>(count));
  m_position += count;
  return count;
}

int64_t CStream::_AllocExtraSpace(int64_t n) {
  if (n <= 0 || !Reserve(n)) return 0;
  return n;
}

int64_t CStream::CopyFrom(CStream* source, int64_t n, bool view) {
  if (view) {
    Clear();  // an owned block would be lost behind the view
    m_external = true;
  } else if (m_external) {
    OwnTheBytes();  // appending must never move or free someone else's block
  }
  if (source == nullptr || n < 0) return 0;
  // With view set and bytes to copy, the result is still an owned copy: the cleared stream has no
  // room, so Write goes through Reserve and drops the external flag.
  if (n == 0) {
    const int64_t whole = source->m_size;
    source->m_position = source->m_size;
    return Write(source->m_data, whole);
  }
  const int64_t count = std::min(n, source->Remaining());
  if (view) {
    // The view shares the source's memory and is usable only as long as that block stays in place.
    m_data = count > 0 ? source->m_data + source->m_position : nullptr;
    m_size = count;
    m_position = count;
    source->m_position += count;
    return count;
  }
  if (count == 0) return 0;
  const int64_t written = Write(source->m_data + source->m_position, count);
  // The source advances by what was stored, so a failed growth leaves its bytes unread.
  source->m_position += written;
  return written;
}

void CStream::OwnTheBytes() {
  // The fields are reset before allocating, so a failure leaves an empty owned stream instead of a
  // pointer to bytes it does not own.
  uint8_t* viewed = m_data;
  const int64_t size = m_size;
  m_data = nullptr;
  m_size = 0;
  m_external = false;
  if (viewed == nullptr || size <= 0) return;
  m_data = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(size), __FILE__, __LINE__, false));
  if (m_data == nullptr) return;
  std::memcpy(m_data, viewed, static_cast<size_t>(size));
  m_size = size;
}

bool CStream::TakeExactly(void* target, int64_t n) {
  if (Remaining() < n) return false;
  std::memcpy(target, m_data + m_position, static_cast<size_t>(n));
  m_position += n;
  return true;
}

void CStream::WriteInteger(int32_t value) {
  uint8_t bytes[4];
  WriteU32LE(bytes, static_cast<uint32_t>(value));
  Write(bytes, sizeof bytes);
}

void CStream::WriteInteger64(int64_t value) {
  uint8_t bytes[8];
  WriteU64LE(bytes, static_cast<uint64_t>(value));
  Write(bytes, sizeof bytes);
}

void CStream::WriteReal(double value) {
  uint64_t bits = 0;
  // Copies the bit pattern unchanged, so NaN and -0 survive the trip; 1.0 is stored as six zero
  // bytes, then F0 and 3F.
  std::memcpy(&bits, &value, sizeof bits);
  WriteInteger64(static_cast<int64_t>(bits));
}

void CStream::WriteBoolean(bool value) { WriteInteger(value ? 1 : 0); }

void CStream::WriteString(const char* text) {
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  // Checked first, so that the length fits its 32-bit word and no length is written without its
  // text.
  if (static_cast<int64_t>(length) > kMaxStreamSize) return;
  WriteInteger(static_cast<int32_t>(length));
  Write(text, static_cast<int64_t>(length));
}

int32_t CStream::ReadInteger() {
  uint8_t bytes[4];
  return TakeExactly(bytes, sizeof bytes) ? static_cast<int32_t>(ReadU32LE(bytes)) : 0;
}

int64_t CStream::ReadInteger64() {
  uint8_t bytes[8];
  return TakeExactly(bytes, sizeof bytes) ? static_cast<int64_t>(ReadU64LE(bytes)) : 0;
}

double CStream::ReadReal() {
  const uint64_t bits = static_cast<uint64_t>(ReadInteger64());
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

bool CStream::ReadBoolean() { return ReadInteger() != 0; }

void CStream::ReadString(char*& out) { out = ReadString(); }

char* CStream::ReadString() {
  // The length word may be cut short by the end of the data; its missing
  // high bytes count as zero.
  uint8_t lengthBytes[4] = {0, 0, 0, 0};
  const int64_t lengthRead = Read(lengthBytes, sizeof lengthBytes);
  const int32_t length = static_cast<int32_t>(ReadU32LE(lengthBytes));
  // A stored length of 0 gives null, while no length byte at all falls through to an empty text,
  // as does a negative length.
  if (lengthRead > 0 && length == 0) return nullptr;
  // At most what remains: a hostile length must not size the block.
  const int64_t count = length > 0 ? std::min<int64_t>(length, Remaining()) : 0;
  // The block is zero-filled and one byte longer than the text, which supplies the terminator. A
  // length of 10 with 3 bytes left gives a 4-byte block holding those 3.
  auto* text =
      static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(count) + 1, __FILE__, __LINE__, true));
  if (text == nullptr) return nullptr;
  Read(text, count);
  return text;
}

CStream* CStream::ReadStream() {
  // Fewer than 4 bytes left also read as a count of 0 and so copy the whole stream; a negative
  // count gives an empty one.
  const int32_t count = ReadInteger();
  auto* stream = new CStream();
  stream->CopyFrom(this, count);
  // Copying leaves the new stream at its end, so it is rewound for the caller to read.
  stream->m_position = 0;
  return stream;
}
