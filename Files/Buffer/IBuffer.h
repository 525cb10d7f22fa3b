// The runner's byte buffer: typed little-endian values, positioning, raw byte
// transfer, growth, wrapping, and the block operations built on them.
//
// Every operation checks its range against the buffer: a read or write that
// would leave the buffer reports a status (or moves 0 bytes) and never touches
// memory outside the data block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Files/Buffer/BufferScalarCodec.h"
#include "Files/Buffer/BufferTypes.h"

struct RValue;

// A surface as the pixel transfers need it: its textures (-1 when none) and
// size. The surface built-ins look it up; a default one has no pixels.
struct BufferSurface {
  int texture = -1;
  int depthTexture = -1;
  int width = 0;
  int height = 0;
};

class IBuffer {
 public:
  // No memory, size 0, alignment 1, type grow.
  IBuffer();
  // A zero-filled block of `size` bytes whose data start is aligned.
  IBuffer(int size, eBuffer_Format type, int alignment);
  // Wraps caller memory unchanged (not realigned); freed on destruction only
  // when `owned`, and then it must come from the memory manager.
  IBuffer(void* memory, int size, eBuffer_Format type, int alignment, bool owned);
  virtual ~IBuffer();

  IBuffer(const IBuffer&) = delete;
  IBuffer& operator=(const IBuffer&) = delete;

  // Rounds a request up to a power of two, at most 1024.
  static int GetPOW2Alignment(int request);
  // The constructors' rule: the request modulo 512, rounded up to a power of
  // two (so 512 and 1024 give 1, 600 gives 128, 300 gives 512).
  static int EffectiveAlignment(int request);
  // Bytes of a fixed-size data type; 0 for the text types and unknown numbers.
  static int SizeOf(eBuffer_Type type) { return FixedScalarSize(type); }
  // Typed values are stored in the machine's order; the one answer of the
  // support library, so a test can force the big-endian paths.
  static bool IsBigEndian();
  // The largest size a buffer may reach (size plus alignment fits in an int).
  static constexpr int kMaxSize = 0x7FFFFFFF - 1024;

  // --- Typed access with script values ------------------------------------
  // Values are converted with the argument readers the data type names (a
  // value of a refused kind raises their script error); reads replace what
  // the value held.
  int Write(eBuffer_Type type, RValue* value);
  int Read(eBuffer_Type type, RValue* value);
  // Peek and Poke neither align nor move the position; out-of-range offsets
  // change nothing. Files/Buffer/BufferRValue.h has them inline.
  void Peek(int offset, eBuffer_Type type, RValue* value);
  void Poke(int offset, eBuffer_Type type, RValue* value);
  // Their cases other than a fixed-size value held in place (InPlaceAt).
  void PeekOutOfPlace(int offset, eBuffer_Type type, RValue* value);
  void PokeOutOfPlace(int offset, eBuffer_Type type, RValue* value);
  // Where `count` bytes (a fixed-size type) at `offset` lie when the buffer
  // keeps values in place (neither wrapping nor with typed access of its
  // own) and they fit inside it; null otherwise.
  unsigned char* InPlaceAt(int offset, int count) const {
    if (count <= 0 || offset < 0 || static_cast<int64_t>(offset) + count > m_InlineLimit) return nullptr;
    return m_pData + offset;
  }
  // Stores a value's bits at `offset`, which InPlaceAt accepted for `count`,
  // and raises the used size past them.
  void StoreInPlace(int offset, uint64_t bits, int count) {
    StoreScalarBits(m_pData + offset, bits, count);
    if (offset + count > m_UsedSize) m_UsedSize = offset + count;
  }
  void Fill(int offset, int size, eBuffer_Type type, RValue* value, int stride, bool clearGaps);
  // Plain type numbers, for code that names data types by number.
  int Write(int type, RValue* value) { return Write(static_cast<eBuffer_Type>(type), value); }
  int Read(int type, RValue* value) { return Read(static_cast<eBuffer_Type>(type), value); }
  // Bytes a sequential read can still take before the end.
  int64_t BytesLeft() const { return m_Position < m_Size ? static_cast<int64_t>(m_Size) - m_Position : 0; }

  // Results as script values; nothing happens without a result value.
  void Base64encode(RValue* result, int offset, int size);
  void MD5(RValue* result, int offset, int size);
  void SHA1(RValue* result, int offset, int size);
  void CRC32(RValue* result, int offset, int size);

  // --- Typed access (status 0, -1, -2, or -4 on fast buffers) -------------
  // The common write and read run inline, so a loop of typed accesses compiles
  // to stores and loads: a fixed-size value at an aligned position with room
  // for it, in a buffer that neither wraps nor keeps its own typed access
  // (fast buffers). Everything else takes the buffer's own path.
  int WriteScalar(eBuffer_Type type, const BufferScalar& value) {
    const int count = SizeOf(type);
    const uint32_t position = static_cast<uint32_t>(m_Position);
    const int64_t end = static_cast<int64_t>(position) + count;
    if (FitsAlignedInPlace(count, position, end)) {
      // The fields change before the bytes are stored: a byte store may alias
      // them, and after it they would be loaded again.
      unsigned char* at = m_pData + position;
      m_Position = static_cast<int>(end);
      if (m_Position > m_UsedSize) m_UsedSize = m_Position;
      StoreScalarBits(at, FixedScalarBits(type, value), count);
      return kBufferOk;
    }
    // In parts, so that a value built for the call needs no memory on the
    // inline path.
    return WriteScalarFromParts(type, value.kind, value.real, value.integer, value.text, value.textLength);
  }
  int ReadScalar(eBuffer_Type type, BufferScalar& value) {
    const int count = SizeOf(type);
    const uint32_t position = static_cast<uint32_t>(m_Position);
    const int64_t end = static_cast<int64_t>(position) + count;
    if (FitsAlignedInPlace(count, position, end)) {
      // Decoded aside first: the byte loads may alias the value, which then
      // takes each field once.
      BufferScalar decoded;
      DecodeScalar(type, m_pData + position, decoded);
      m_Position = static_cast<int>(end);
      value = decoded;
      return kBufferOk;
    }
    value = BufferScalar::Real(0.0);
    return ReadScalarElsewhere(type, value);
  }
  // Neither align nor move the position; out-of-range offsets change nothing
  // (false: the value was left as it was).
  virtual bool PeekScalar(int offset, eBuffer_Type type, BufferScalar& value);
  virtual void PokeScalar(int offset, eBuffer_Type type, const BufferScalar& value);
  // Bytes of data type 1 only (else -4), without alignment.
  virtual int WriteArray(eBuffer_Type type, const unsigned char* bytes, int count);
  virtual int Seek(eBuffer_Seek origin, int offset);

  // Raw transfer of elementSize * count bytes at the position, in the manner
  // of block file writes and reads; answers the bytes moved.
  size_t Write(const void* data, size_t elementSize, size_t count);
  size_t Read(void* dest, size_t elementSize, size_t count);
  // A type-11 text (alignment applies); null writes the text "\x04".
  int Write(const char* text);
  // A type-11 text as a new memory-manager copy, or null when none could be read.
  char* ReadString();

  // Changes the size, keeping min(old, new) bytes and zeroing the rest. False
  // (and no change) for a negative or too large size, a failed allocation or
  // a pinned buffer.
  virtual bool Resize(int newSize);

  // --- Block operations ----------------------------------------------------
  // Copies a range into a buffer; answers the destination offset just past
  // the last byte written, or -1.
  static int CopyMemoryToBuffer(IBuffer* dst, const unsigned char* src, int srcSize, int srcOffset, int size,
                                int dstOffset, bool mayGrow, bool dstWrap, bool srcWrap);
  static int CopyMemoryToMemory(unsigned char* dst, int dstSize, const unsigned char* src, int srcSize,
                                int srcOffset, int size, int dstOffset, bool dstWrap, bool srcWrap);
  // Answers what CopyMemoryToBuffer answered, or -1 when nothing was copied.
  virtual int Copy(int srcOffset, int size, IBuffer* dst, int dstOffset, bool checkUsed);
  virtual void Fill(int offset, int size, eBuffer_Type type, const BufferScalar& value, int stride,
                    bool clearGaps);

  // New memory-manager blocks owned by the caller, or null.
  virtual unsigned char* Compress(int offset, int size, unsigned int& outLength);
  virtual unsigned char* Decompress(unsigned int& outLength);

  // Base64 of a range of the used part (the empty text for an empty one).
  virtual void Base64encode(std::string& result, int offset, int size);
  virtual bool Base64decode(const char* text, int dstOffset, int size);

  // Digests of a range of the whole size. False (result untouched) when the
  // operation does nothing.
  virtual bool MD5(std::string& hex, int offset, int size);
  virtual bool SHA1(std::string& hex, int offset, int size);
  virtual bool CRC32(uint32_t& crc, int offset, int size);

  virtual bool Save(const char* path, int offset, int size);
  bool SaveToFileInMemory(char** outData, int* outLength, int offset, int size, bool circular);
  virtual bool Load(const char* path, int srcOffset, int size, int dstOffset);
  bool LoadFromFileInMemory(const char* data, int length, int srcOffset, int size, int dstOffset);
  static bool GetBufferFileHeader(const char* path, BufferFileHeader& header);
  static bool GetBufferFileHeaderFromBase64(const char* text, BufferFileHeader& header);

  virtual void GetSurface(const BufferSurface& surface);
  virtual bool GetSurfaceDepth(const BufferSurface& surface);
  virtual void SetSurface(const BufferSurface& surface, int offset);
  virtual bool SetSurfaceDepth(const BufferSurface& surface, int offset);

  // --- State ------------------------------------------------------------------
  unsigned char* Data() const { return m_pData; }
  int Size() const { return m_Size; }
  int Alignment() const { return m_Alignment; }
  eBuffer_Format Type() const { return m_Type; }
  int Position() const { return m_Position; }
  int UsedSize() const { return m_UsedSize; }
  int WrapOffset() const { return m_WrapOffset; }
  bool Owned() const { return m_Owned; }
  // Holders other than the table (pending loads, sounds, requests): the
  // buffer may not be deleted while positive.
  int m_RefCount = 0;
  // Holders among those that keep the data block's address and read it later
  // (buffer sounds, queued audio): while positive the block may not move, so
  // Resize refuses and the buffer keeps its size and block.
  int m_PinCount = 0;

  // Raises the used size to `end`, capped at the size.
  void RaiseUsedSize(int64_t end);
  // Sets the used size directly (clamped to 0..size).
  void SetUsedSize(int usedSize);

 protected:
  // Fast buffers check type and room before a value is converted.
  virtual bool IsFast() const { return false; }
  // Moves the position to the next aligned stream offset (wrapping in wrap
  // buffers) and stores it.
  void AlignPosition();
  // True when count bytes (a fixed-size type) fit at the aligned position as
  // it stands, in a buffer that takes the inline typed path: no alignment
  // step, growth or wrap needed, so the general path would do nothing more
  // than copy the bytes. `position` is m_Position as unsigned, so a negative
  // one is far out of range, and `end` is position + count. m_InlineLimit
  // folds the buffer's kind into its size (0 for wrap and fast buffers); only
  // wrap buffers move their wrap offset, so the others align on the position
  // alone.
  bool FitsAlignedInPlace(int count, uint32_t position, int64_t end) const {
    return count > 0 && (position & m_AlignmentMask) == 0 && end <= m_InlineLimit;
  }
  // Sets the fields of FitsAlignedInPlace after a change of size, alignment
  // or path.
  void RefreshInlinePath() {
    m_InlineLimit = m_Type != eBuffer_Format_Wrap && !m_ownScalarPath ? m_Size : 0;
    m_AlignmentMask = static_cast<uint32_t>(m_Alignment - 1);
  }
  // For buffers with typed access of their own: every typed write and read
  // goes to the Elsewhere paths.
  void TakeOwnScalarPath() {
    m_ownScalarPath = true;
    RefreshInlinePath();
  }
  // The typed write and read when the inline case does not apply (a read's
  // value has been reset to real 0); a fast buffer has its own.
  virtual int WriteScalarElsewhere(eBuffer_Type type, const BufferScalar& value);
  // Rebuilds the value and calls WriteScalarElsewhere.
  __attribute__((noinline)) int WriteScalarFromParts(eBuffer_Type type, BufferScalar::Kind kind, double real,
                                                     int64_t integer, const char* text, int textLength);
  virtual int ReadScalarElsewhere(eBuffer_Type type, BufferScalar& value);
  // Every other scalar write and read: alignment, growth, wrap, texts, errors.
  __attribute__((noinline)) int WriteScalarGeneral(eBuffer_Type type, const BufferScalar& value);
  __attribute__((noinline)) int ReadScalarGeneral(eBuffer_Type type, BufferScalar& value);
  // Rounds a request to the constructors' alignment.
  void AllocateBlock(int size, int alignment);
  // Feeds the bytes of a digest range to `sink`, in order.
  template <typename Sink>
  bool ForEachDigestPiece(int offset, int size, Sink&& sink) const;
  // The used-part range rule of compress, Base64 and save: false when the used
  // part is empty.
  bool UsedRange(int& offset, int& size) const;

  unsigned char* m_pRawBlock = nullptr;
  int64_t m_AllocatedLength = 0;
  unsigned char* m_pData = nullptr;
  int m_Size = 0;
  int m_Alignment = 1;
  eBuffer_Format m_Type = eBuffer_Format_Grow;
  int m_Position = 0;
  int m_UsedSize = 0;
  int m_WrapOffset = 0;
  bool m_Owned = true;
  bool m_ownScalarPath = false;  // see TakeOwnScalarPath
  int64_t m_InlineLimit = 0;     // see FitsAlignedInPlace and RefreshInlinePath
  uint32_t m_AlignmentMask = 0;

 private:
  int WriteBytesAtPosition(eBuffer_Type type, const unsigned char* bytes, int count);
  void StoreWrapped(int64_t offset, const unsigned char* bytes, int64_t count);
  void LoadWrapped(int64_t offset, unsigned char* bytes, int64_t count) const;
};

// Types 0, 1, 2 and 4, and every buffer the runner makes for itself.
class Buffer_Standard : public IBuffer {
 public:
  using IBuffer::IBuffer;
};

// Type 3: unsigned bytes only, no alignment, wrap or growth.
class Buffer_Fast : public IBuffer {
 public:
  Buffer_Fast(int size, eBuffer_Format type, int alignment) : IBuffer(size, type, alignment) {
    TakeOwnScalarPath();
  }
  Buffer_Fast(void* memory, int size, eBuffer_Format type, int alignment, bool owned)
      : IBuffer(memory, size, type, alignment, owned) {
    TakeOwnScalarPath();
  }
  bool IsFast() const override { return true; }
  int WriteScalarElsewhere(eBuffer_Type type, const BufferScalar& value) override;
  int ReadScalarElsewhere(eBuffer_Type type, BufferScalar& value) override;
  bool PeekScalar(int offset, eBuffer_Type type, BufferScalar& value) override;
  void PokeScalar(int offset, eBuffer_Type type, const BufferScalar& value) override;
};
