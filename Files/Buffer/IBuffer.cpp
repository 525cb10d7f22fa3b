// Construction, alignment, growth, positioning and typed access of IBuffer.
#include "Files/Buffer/IBuffer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/BufferScalarCodec.h"
#include "Files/Support/Support_Various.h"

namespace {

int ClampToInt(int64_t value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The mask works only for a power of two, which EffectiveAlignment guarantees. With alignment 16,
// address 0x1003 becomes 0x1010; alignment 1 leaves the address unchanged. The result moves at
// most alignment - 1 bytes, the slack that AllocateBlock and Resize add to each block.
unsigned char* AlignUp(unsigned char* block, int alignment) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(block);
  const uintptr_t mask = static_cast<uintptr_t>(alignment) - 1;
  return reinterpret_cast<unsigned char*>((address + mask) & ~mask);
}

// Index of the first zero byte from `start`, or `size` when none.
int TextEnd(const unsigned char* data, int start, int size) {
  // An empty buffer has no block at all: memchr must not see its null.
  if (start >= size) return size;
  const void* zero = std::memchr(data + start, 0, static_cast<size_t>(size - start));
  return zero ? static_cast<int>(static_cast<const unsigned char*>(zero) - data) : size;
}

}  // namespace

IBuffer::IBuffer() = default;

IBuffer::IBuffer(int size, eBuffer_Format type, int alignment) : m_Type(type) {
  AllocateBlock(size, alignment);
}

// Works in place on the given memory: nothing is copied and the data start is not aligned, so the
// alignment only governs positions. Null memory gives size 0 whatever size was passed. With
// `owned`, the memory must be something MemoryManager::Free accepts.
IBuffer::IBuffer(void* memory, int size, eBuffer_Format type, int alignment, bool owned)
    : m_pRawBlock(static_cast<unsigned char*>(memory)),
      m_pData(static_cast<unsigned char*>(memory)),
      m_Size(memory != nullptr ? std::max(size, 0) : 0),
      m_Alignment(EffectiveAlignment(alignment)),
      m_Type(type),
      m_Owned(owned) {
  m_AllocatedLength = m_Size;
  RefreshInlinePath();
}

IBuffer::~IBuffer() {
  // Frees the raw block, not m_pData, which may have been moved up for alignment.
  if (m_Owned && m_pRawBlock != nullptr) MemoryManager::Free(m_pRawBlock);
}

// Gives a buffer that has no block yet its first one; a block already held would not be released
// here. The size is clamped to 0 .. kMaxSize.
void IBuffer::AllocateBlock(int size, int alignment) {
  m_Alignment = EffectiveAlignment(alignment);
  const int wanted = std::clamp(size, 0, kMaxSize);
  const size_t blockLength = static_cast<size_t>(wanted) + static_cast<size_t>(m_Alignment);
  auto* block = static_cast<unsigned char*>(MemoryManager::Alloc(blockLength, __FILE__, __LINE__, true));
  m_Owned = true;
  if (block == nullptr) {
    // A failed allocation leaves an empty buffer rather than a dangling size.
    m_pRawBlock = m_pData = nullptr;
    m_AllocatedLength = 0;
    m_Size = 0;
    RefreshInlinePath();
    return;
  }
  m_pRawBlock = block;
  m_AllocatedLength = static_cast<int64_t>(blockLength);
  m_pData = AlignUp(block, m_Alignment);
  m_Size = wanted;
  // Runs after the data pointer and size have their final values, as it does wherever this code
  // replaces them.
  RefreshInlinePath();
}

// The leading :: picks the global function; without it the method would call itself.
bool IBuffer::IsBigEndian() { return ::IsBigEndian(); }

// Rounds a request up to a power of two from 1 to 1024: 5 gives 8, 3000 gives 1024.
int IBuffer::GetPOW2Alignment(int request) {
  if (request < 2) return 1;
  int alignment = 2;
  while (alignment < request && alignment < 1024) alignment <<= 1;
  return alignment;
}

// Only the low nine bits count, so the result is a power of two from 1 to 512: 300 gives 512,
// while 512 itself has low bits 0 and gives 1. The masks in AlignUp and AlignPosition depend on
// that power of two.
int IBuffer::EffectiveAlignment(int request) {
  const int low = request & 0x1FF;
  if (low < 2) return 1;
  int alignment = 2;
  while (alignment < low) alignment <<= 1;
  return alignment;
}

// Only ever raises the used size, and never past m_Size, so callers may pass an end beyond the
// buffer.
void IBuffer::RaiseUsedSize(int64_t end) {
  const int64_t capped = std::min<int64_t>(end, m_Size);
  if (capped > m_UsedSize) m_UsedSize = static_cast<int>(capped);
}

void IBuffer::SetUsedSize(int usedSize) { m_UsedSize = std::clamp(usedSize, 0, m_Size); }

// m_WrapOffset is the offset of the buffer's start in the endless stream a wrap buffer stands for,
// modulo the alignment. Alignment applies to that stream offset, not to the position alone. Size
// 10, alignment 4, offset 0, position 9: aligned to 12, one pass over the end, so the offset
// becomes 2 and the position 2, and 2 + 2 is again a multiple of 4. Other types may be left at or
// past the end, which callers must check.
void IBuffer::AlignPosition() {
  const int64_t alignment = m_Alignment;
  int64_t wrap = m_WrapOffset;
  int64_t position = m_Position;
  position = ((wrap + position + alignment - 1) & ~(alignment - 1)) - wrap;
  if (m_Type == eBuffer_Format_Wrap && m_Size > 0 && position >= m_Size) {
    // Each pass over the end moves the stream offset of the start by `size`.
    const int64_t passes = position / m_Size;
    wrap = (wrap + (passes % alignment) * m_Size) % alignment;
    position -= passes * m_Size;
  }
  m_Position = ClampToInt(std::max<int64_t>(position, 0));
  m_WrapOffset = static_cast<int>(wrap);
}

// Needs m_Size > 0 because of the modulo. More bytes than the buffer holds go round again and
// overwrite the first ones.
void IBuffer::StoreWrapped(int64_t offset, const unsigned char* bytes, int64_t count) {
  int64_t at = offset % m_Size;
  for (int64_t i = 0; i < count; ++i) {
    m_pData[at] = bytes[i];
    if (++at == m_Size) at = 0;
  }
}

void IBuffer::LoadWrapped(int64_t offset, unsigned char* bytes, int64_t count) const {
  int64_t at = offset % m_Size;
  for (int64_t i = 0; i < count; ++i) {
    bytes[i] = m_pData[at];
    if (++at == m_Size) at = 0;
  }
}

int IBuffer::WriteScalarElsewhere(eBuffer_Type type, const BufferScalar& value) {
  return WriteScalarGeneral(type, value);
}

int IBuffer::WriteScalarFromParts(eBuffer_Type type, BufferScalar::Kind kind, double real, int64_t integer,
                                  const char* text, int textLength) {
  BufferScalar value;
  value.kind = kind;
  value.real = real;
  value.integer = integer;
  value.text = text;
  value.textLength = textLength;
  return WriteScalarElsewhere(type, value);
}

// The position is aligned before anything is checked, so even a refused write can move it. The
// room check comes before the type check: a full buffer answers kBufferNoRoom even for an unknown
// type. It also stops an empty wrap buffer from reaching the byte loop.
int IBuffer::WriteScalarGeneral(eBuffer_Type type, const BufferScalar& value) {
  AlignPosition();
  if (m_Position >= m_Size && m_Type != eBuffer_Format_Grow) return kBufferNoRoom;
  if (!IsValidBufferType(type)) return kBufferBadType;
  EncodedScalar encoded;
  if (!EncodeScalar(type, value, encoded)) return kBufferBadType;
  return WriteBytesAtPosition(type, encoded.data,
                              static_cast<int>(std::min<int64_t>(encoded.length, INT_MAX)));
}

// Expects an aligned position. Only a grow buffer enlarges itself, and every refusal comes before
// the first byte is stored, so no partial write is left behind.
int IBuffer::WriteBytesAtPosition(eBuffer_Type type, const unsigned char* bytes, int count) {
  const int64_t end = static_cast<int64_t>(m_Position) + count;
  if (end > m_Size) {
    if (m_Type == eBuffer_Format_Grow) {
      if (end > kMaxSize) return kBufferNoRoom;
      // Doubles from the current size, or from 4 when empty: size 10 with end 25 goes to 20, then
      // 40. The 64-bit type keeps the doubling from overflowing.
      int64_t newSize = m_Size > 0 ? m_Size : 4;
      while (newSize < end) newSize *= 2;
      // Doubling past the limit would refuse a write that still fits exactly.
      if (newSize > kMaxSize) newSize = end;
      if (!Resize(static_cast<int>(newSize))) return kBufferNoRoom;
    } else if (m_Type != eBuffer_Format_Wrap) {
      return kBufferNoRoom;
    }
  }

  if (m_Type == eBuffer_Format_Wrap) {
    // The position is inside the buffer here (checked before the call).
    const bool singleByte = type == eBuffer_U8 || type == eBuffer_S8;
    int position = m_Position;
    for (int i = 0; i < count; ++i) {
      m_pData[position++] = bytes[i];
      // Must come before the position returns to 0: a U8 stored at 7 of an 8-byte buffer raises
      // the used size to 8 here, while the raise after the loop sees only 0.
      if (singleByte) RaiseUsedSize(position);
      if (position == m_Size) {
        m_WrapOffset = static_cast<int>((static_cast<int64_t>(m_WrapOffset) + m_Size) % m_Alignment);
        position = 0;
      }
    }
    m_Position = position;
    RaiseUsedSize(m_Position);
    return kBufferOk;
  }

  CopyScalarBytes(m_pData + m_Position, bytes, count);
  m_Position += count;
  RaiseUsedSize(m_Position);
  return kBufferOk;
}

int IBuffer::ReadScalarElsewhere(eBuffer_Type type, BufferScalar& value) {
  return ReadScalarGeneral(type, value);
}

// A read outside the buffer returns kBufferBadType and sets the value to real -3. Like writes,
// reads align the position first, even when they then fail.
int IBuffer::ReadScalarGeneral(eBuffer_Type type, BufferScalar& value) {
  AlignPosition();
  if (m_Position >= m_Size) {
    value = BufferScalar::Real(kBufferOutside);
    return kBufferBadType;
  }

  if (type == eBuffer_String || type == eBuffer_Text) {
    // Texts never wrap: they end at a zero byte or at the end of the buffer,
    // and the terminator is consumed even when there was none.
    const int end = TextEnd(m_pData, m_Position, m_Size);
    value.kind = BufferScalar::Kind::Text;
    value.text = reinterpret_cast<const char*>(m_pData + m_Position);
    value.textLength = end - m_Position;
    // Without a terminator the position ends one past the size: text from 5 in an 8-byte buffer
    // leaves 9. The next read then finds itself outside, or in a wrap buffer AlignPosition brings
    // it back round.
    m_Position = end + 1;
    return kBufferOk;
  }

  const int count = SizeOf(type);
  if (count == 0) return kBufferBadType;

  // Eight bytes hold the widest numeric types. Collecting them here lets DecodeScalar see a value
  // in one piece even when it straddles the end of a wrap buffer.
  unsigned char bytes[8];
  if (m_Type == eBuffer_Format_Wrap) {
    int position = m_Position;
    for (int i = 0; i < count; ++i) {
      bytes[i] = m_pData[position++];
      if (position == m_Size) {
        m_WrapOffset = static_cast<int>((static_cast<int64_t>(m_WrapOffset) + m_Size) % m_Alignment);
        position = 0;
      }
    }
    m_Position = position;
  } else {
    // The position has not advanced, so a narrower read may still succeed: with alignment 1, a U32
    // at 6 of 8 bytes fails, but a U16 there works.
    if (static_cast<int64_t>(m_Position) + count > m_Size) {
      value = BufferScalar::Real(kBufferOutside);
      return kBufferBadType;
    }
    CopyScalarBytes(bytes, m_pData + m_Position, count);
    m_Position += count;
  }
  DecodeScalar(type, bytes, value);
  return kBufferOk;
}

// Reads at a given offset without aligning or touching the position. A wrap buffer takes the
// offset modulo its size, so 11 of 8 reads at 3. An unknown type at an offset inside the buffer
// succeeds with real 0.
bool IBuffer::PeekScalar(int offset, eBuffer_Type type, BufferScalar& value) {
  if (offset < 0) return false;
  const int count = IsValidBufferType(type) ? SizeOf(type) : 0;
  if (m_Type == eBuffer_Format_Wrap) {
    if (m_Size <= 0) return false;
    offset %= m_Size;
  } else if (static_cast<int64_t>(offset) + count > m_Size) {
    return false;
  }

  if (type == eBuffer_String || type == eBuffer_Text) {
    const int end = TextEnd(m_pData, offset, m_Size);
    value = BufferScalar();
    value.kind = BufferScalar::Kind::Text;
    value.text = reinterpret_cast<const char*>(m_pData + offset);
    value.textLength = end - offset;
    return true;
  }
  if (count == 0) {
    value = BufferScalar::Real(0.0);
    return true;
  }
  unsigned char bytes[8];
  if (m_Type == eBuffer_Format_Wrap) {
    LoadWrapped(offset, bytes, count);
  } else {
    std::memcpy(bytes, m_pData + offset, static_cast<size_t>(count));
  }
  DecodeScalar(type, bytes, value);
  return true;
}

// Never grows the buffer or moves the position; anything that cannot be stored is dropped
// silently. In an 8-byte wrap buffer a U32 at 6 fills bytes 6, 7, 0 and 1, and its end of 10
// raises the used size to 8.
void IBuffer::PokeScalar(int offset, eBuffer_Type type, const BufferScalar& value) {
  if (offset < 0 || !IsValidBufferType(type)) return;
  EncodedScalar encoded;
  if (!EncodeScalar(type, value, encoded)) return;
  if (m_Type == eBuffer_Format_Wrap) {
    if (m_Size <= 0) return;
    offset %= m_Size;
    StoreWrapped(offset, encoded.data, encoded.length);
  } else {
    if (offset + encoded.length > m_Size) return;
    if (encoded.length > 0) std::memcpy(m_pData + offset, encoded.data, static_cast<size_t>(encoded.length));
  }
  RaiseUsedSize(offset + encoded.length);
}

// Returns the new position; an unknown origin changes nothing. Start and End also restart the
// stream at offset 0. A start or relative seek may land past the end of a buffer that does not
// wrap.
int IBuffer::Seek(eBuffer_Seek origin, int offset) {
  switch (origin) {
    case eBuffer_Start:
      m_Position = std::max(offset, 0);
      m_WrapOffset = 0;
      break;
    case eBuffer_End:
      // Counts backwards from the end: 3 in a 10-byte buffer gives 7. Negative offsets act as 0,
      // and large ones stop at the start.
      m_Position = m_Size - std::min(std::max(offset, 0), m_Size);
      m_WrapOffset = 0;
      break;
    case eBuffer_Relative: {
      int64_t position = static_cast<int64_t>(m_Position) + offset;
      if (m_Type != eBuffer_Format_Wrap) {
        m_Position = ClampToInt(std::max<int64_t>(position, 0));
        break;
      }
      if (m_Size <= 0) {  // nothing to wrap around
        m_Position = 0;
        break;
      }
      const int64_t alignment = m_Alignment;
      int64_t wrap = m_WrapOffset;
      if (position < 0) {
        // Each step back over the start moves the start's stream offset back by `size`.
        const int64_t passes = (-position + m_Size - 1) / m_Size;
        // Going back by `size` is done as a forward step modulo the alignment, which keeps the
        // offset from turning negative. Size 10, alignment 4, position 2, seek -5: the position is
        // -3, one pass, step 4 - 2 = 2, so the offset goes from 0 to 2 and the position becomes 7.
        const int64_t stepBack = alignment - (m_Size % alignment);
        wrap = (wrap + (passes % alignment) * stepBack) % alignment;
        position += passes * m_Size;
      }
      if (position >= m_Size) {
        const int64_t passes = position / m_Size;
        wrap = (wrap + (passes % alignment) * m_Size) % alignment;
        position -= passes * m_Size;
      }
      m_WrapOffset = static_cast<int>(wrap);
      m_Position = static_cast<int>(position);
      break;
    }
    default:
      break;
  }
  return m_Position;
}

// Refused while the buffer is pinned, since the data moves to a new address. The new block is
// obtained and filled before the old one is released, so a failure leaves the buffer unchanged.
bool IBuffer::Resize(int newSize) {
  if (newSize < 0 || newSize > kMaxSize || m_PinCount > 0) return false;
  const size_t blockLength = static_cast<size_t>(newSize) + static_cast<size_t>(m_Alignment);
  auto* block = static_cast<unsigned char*>(MemoryManager::Alloc(blockLength, __FILE__, __LINE__, true));
  if (block == nullptr) return false;
  unsigned char* data = AlignUp(block, m_Alignment);
  const int kept = std::min(m_Size, newSize);
  if (kept > 0) std::memcpy(data, m_pData, static_cast<size_t>(kept));

  if (m_Owned && m_pRawBlock != nullptr) MemoryManager::Free(m_pRawBlock);
  m_pRawBlock = block;
  m_AllocatedLength = static_cast<int64_t>(blockLength);
  m_pData = data;
  m_Size = newSize;
  // Memory wrapped without ownership is left to its owner; from here on the buffer uses its own
  // copy, and writes no longer reach the original.
  m_Owned = true;
  RefreshInlinePath();

  if (m_Position >= newSize) {
    m_Position = 0;
    m_WrapOffset = 0;
  }
  // Uses the position after the reset above. Shrinking from 100 to 40 with 70 used gives 40;
  // growing with the position beyond the used size raises it to the position.
  m_UsedSize = std::min(std::max(m_UsedSize, m_Position), newSize);
  return true;
}
