// The byte forms the debugger link speaks: little-endian words written into a
// growing reply and read from a request that may be short or hostile. Reads
// never pass the request's end; a failed read leaves the reader failed, so a
// handler can stop at the last whole entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DbgWriter {
 public:
  explicit DbgWriter(std::vector<uint8_t>& out) : m_out(out) {}

  size_t Position() const { return m_out.size(); }
  void U8(uint8_t value) { m_out.push_back(value); }
  void U16(uint16_t value) { Bytes(&value, sizeof value); }
  void U32(uint32_t value) { Bytes(&value, sizeof value); }
  void S32(int32_t value) { Bytes(&value, sizeof value); }
  void U64(uint64_t value) { Bytes(&value, sizeof value); }
  void F32(float value) { Bytes(&value, sizeof value); }
  void F64(double value) { Bytes(&value, sizeof value); }
  void Bytes(const void* data, size_t size);
  // A u32 written as 0, to be patched once what it counts is known.
  size_t Placeholder();
  void Patch(size_t at, uint32_t value);

 private:
  std::vector<uint8_t>& m_out;
};

class DbgReader {
 public:
  DbgReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  // False (and nothing read, the reader failed from then on) when the value
  // does not fit in what is left.
  bool U32(uint32_t& value) { return Bytes(&value, sizeof value); }
  bool S32(int32_t& value) { return Bytes(&value, sizeof value); }
  bool U64(uint64_t& value) { return Bytes(&value, sizeof value); }
  bool F64(double& value) { return Bytes(&value, sizeof value); }
  bool Bytes(void* out, size_t size);
  bool Skip(size_t size);
  size_t Position() const { return m_position; }
  size_t Left() const { return m_failed ? 0 : m_size - m_position; }
  bool Failed() const { return m_failed; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
  bool m_failed = false;
};

// u32 length + 1, the bytes, a zero byte; null is sent as "<null>".
void WriteString(DbgWriter& out, const char* text);
void WriteString(DbgWriter& out, const std::string& text);
// The same, cut to its first 255 bytes (length word 256) when longer.
void WriteStringTruncated(DbgWriter& out, const char* text);
// u32 count, the bytes, zero bytes up to a multiple of 4.
void WriteData(DbgWriter& out, const void* data, uint32_t count);
// u32 count L and L bytes; the text ends at its first zero byte or after the
// L bytes. False when the request holds fewer than L bytes.
bool ReadString(DbgReader& in, std::string& text);
