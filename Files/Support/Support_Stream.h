// CStream: the runner's small growable byte stream. One position serves both
// writing and reading; values are little-endian with no alignment; strings
// carry a 4-byte length; sub-streams may be zlib-compressed; the written bytes
// convert to and from hexadecimal text (the data-structure text form is built
// on that).
//
// Every read is bounded by the data: a typed read that does not fit in what
// remains gives 0 and leaves the position, and lengths read from the data
// (strings, sub-streams, views, scrambled payloads) are cut to what remains,
// so a damaged or hostile stream can neither read past its block nor make the
// stream allocate more than it holds. Streams are limited to kMaxStreamSize
// bytes (their sizes and positions are read as 32-bit values).
#pragma once

#include <cstdint>

class CStream {
 public:
  static constexpr int64_t kMaxStreamSize = 0x7FFFFFFF - 1024;
  static constexpr int kZlibChunk = 16384;

  // A zero-filled block of size bytes (none for 0), position 0.
  explicit CStream(int64_t size = 0);
  ~CStream();
  CStream(const CStream&) = delete;
  CStream& operator=(const CStream&) = delete;

  // Frees an owned block (data null, size 0); the position stays.
  void Clear();
  // Tolerates null; frees an owned block, then the stream object.
  static void Free(CStream* stream);

  uint8_t* GetMemory() const { return m_data; }
  int GetSize() const { return static_cast<int>(m_size); }
  int GetPosition() const { return static_cast<int>(m_position); }
  void SetPosition(int64_t position) { m_position = position; }
  // origin 0 from the start, 1 from the position, 2 from the size; any other
  // origin changes nothing. Not clamped: reads outside the block give 0.
  int64_t Seek(int64_t offset, int origin);

  // Takes the block (not copied) as the data, size n, position 0; the stream
  // owns it unless external. For a stream that holds no block.
  void LoadFromMemory(void* block, int64_t n);
  // The file by a script name (save area first, then the bundle) from byte
  // skip on; the position stays. A missing file, or a skip at or beyond its
  // end, leaves the stream empty.
  void LoadFromFile(const char* name, int64_t skip);
  // Writes bytes 0 .. position to the path as given; failures are ignored.
  void SaveToFile(const char* path) const;

  // Bytes written: 0 for a null source, n <= 0, a negative position or a
  // failed growth.
  int64_t Write(const void* source, int64_t n);
  int64_t WriteBuffer(const void* source, int64_t n) { return Write(source, n); }
  // Bytes read: min(n, what remains), 0 for a null target.
  int64_t Read(void* target, int64_t n);
  int64_t ReadBuffer(void* target, int64_t n) { return Read(target, n); }
  // Room for n more bytes at the position without writing; n, or 0 when
  // n <= 0 or the growth fails.
  int64_t _AllocExtraSpace(int64_t n);

  // n 0: the source's whole block appended here, the source's position set to
  // its size. n > 0, not a view: up to n bytes from the source's position
  // appended, the source advancing by the count. n > 0, a view: this stream
  // looks into the source's bytes at its position (external, size and
  // position the count) and the source advances. Counts are cut to what
  // remains of the source. Returns the bytes taken.
  int64_t CopyFrom(CStream* source, int64_t n, bool view);
  int64_t CopyFrom(CStream* source, int64_t n) { return CopyFrom(source, n, false); }

  void WriteInteger(int32_t value);
  void WriteInteger64(int64_t value);
  void WriteReal(double value);
  void WriteBoolean(bool value);
  // Length, then the bytes without terminator; null writes length 0.
  void WriteString(const char* text);

  // 0 (false) and the position unchanged when the value does not fit in
  // what remains.
  int32_t ReadInteger();
  int64_t ReadInteger64();
  double ReadReal();
  bool ReadBoolean();
  // out must be null on entry. A length of 0 gives null; otherwise a new
  // memory-manager text (caller frees) of the bytes that remain, at most the
  // length. No byte left for the length gives an empty text.
  void ReadString(char*& out);
  char* ReadString();

  // A new stream (caller owns) from a count and that many bytes; a count of
  // 0 copies this whole stream.
  CStream* ReadStream();

  // Moves past a compressed block (bounded by the data); returns the position.
  int64_t SkipCompressedStream();
  // The inflated block as a new stream at position 0 (caller owns), or null
  // on any inflate error. A length of 0 inflates this whole stream.
  CStream* ReadCompressedStream();
  // Appends the length and the deflated bytes of the source's whole block
  // (the temporary stream's spare room included); returns the source's
  // position, which is kept.
  int64_t WriteCompressedStream(CStream* source);
  // Unscrambles the sub-stream at the position into a new stream (caller owns).
  CStream* ReadEncryptedStream();

  // Inflates in from its position into out; 0 or a zlib error. Output beyond
  // limit bytes is Z_DATA_ERROR rather than memory exhaustion.
  static int ZDecompressStream(CStream* in, CStream* out, int64_t limit = kMaxStreamSize);
  // Deflates in from its position into out at the level; 0 or an error.
  static int ZCompressStream(CStream* in, CStream* out, int level);
  // zlib's allocation functions: zero-filled memory-manager blocks.
  static void* MyZAlloc(void* opaque, unsigned items, unsigned size);
  static void MyZFree(void* opaque, void* block);

  // Two upper-case hex digits per byte from 0 to the position, as a new
  // memory-manager text; null when nothing was written.
  void ConvertToString(char*& out) const;
  // Pairs of hex digits (either case) up to the first pair that is not; the
  // stream holds their bytes, position 0. An empty text changes nothing.
  void ConvertFromString(const char* text);

  static char IntToHex(int value);
  static int Hex2Int(char digit);
  static bool isHexdigit(char c);

  bool m_external = false;
  int64_t m_size = 0;
  int64_t m_position = 0;
  uint8_t* m_data = nullptr;

 private:
  // Room for n bytes at the position (the growth rule); false on failure.
  bool Reserve(int64_t n);
  // Bytes from the position to the size, 0 outside the block.
  int64_t Remaining() const;
  // A view becomes an owned copy of the bytes it looks at.
  void OwnTheBytes();
  // Copies n bytes at the position into target and advances, when they fit.
  bool TakeExactly(void* target, int64_t n);
};

// Reads a whole file by a script name: a new memory-manager block and its
// length, or null. The file layer installs it; without one, LoadFromFile
// finds no file.
using StreamFileReader = uint8_t* (*)(const char* name, int64_t* length);
void CStream_SetFileReader(StreamFileReader reader);
