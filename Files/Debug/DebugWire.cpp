/*
 * Implements the writer, the reader and the string and data forms built on them. The writer only
 * appends, except that Patch fills in a word reserved by Placeholder. The reader checks each size
 * before copying, and its first failure is final.
 */
#include "Files/Debug/DebugWire.h"

#include <cstring>

void DbgWriter::Bytes(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  m_out.insert(m_out.end(), bytes, bytes + size);
}

size_t DbgWriter::Placeholder() {
  // An offset, not a pointer, since later writes may reallocate the vector.
  const size_t at = m_out.size();
  U32(0);
  return at;
}

void DbgWriter::Patch(size_t at, uint32_t value) {
  if (at + sizeof value <= m_out.size()) std::memcpy(m_out.data() + at, &value, sizeof value);
}

bool DbgReader::Bytes(void* out, size_t size) {
  // Subtracting avoids the overflow that adding size to the position could cause. At position 8 of
  // 10, a 4-byte read fails and the position stays 8.
  if (m_failed || size > m_size - m_position) {
    m_failed = true;
    return false;
  }
  if (size != 0) std::memcpy(out, m_data + m_position, size);
  m_position += size;
  return true;
}

bool DbgReader::Skip(size_t size) {
  if (m_failed || size > m_size - m_position) {
    m_failed = true;
    return false;
  }
  m_position += size;
  return true;
}

namespace {

constexpr char kNullText[] = "<null>";
constexpr size_t kTruncatedLength = 255;

void WriteCounted(DbgWriter& out, const char* text, size_t length) {
  // "abc" gives the word 4, then three letters and the zero.
  out.U32(static_cast<uint32_t>(length + 1));
  out.Bytes(text, length);
  out.U8(0);
}

}  // namespace

void WriteString(DbgWriter& out, const char* text) {
  if (text == nullptr) text = kNullText;
  WriteCounted(out, text, std::strlen(text));
}

void WriteString(DbgWriter& out, const std::string& text) { WriteCounted(out, text.c_str(), text.size()); }

void WriteStringTruncated(DbgWriter& out, const char* text) {
  if (text == nullptr) text = kNullText;
  const size_t length = std::strlen(text);
  WriteCounted(out, text, length > kTruncatedLength ? kTruncatedLength : length);
}

void WriteData(DbgWriter& out, const void* data, uint32_t count) {
  out.U32(count);
  out.Bytes(data, count);
  static constexpr uint8_t kZeros[3] = {};
  // A count of 5 adds 3 zeros; the outer remainder makes 8 add none.
  out.Bytes(kZeros, (4 - count % 4) % 4);
}

bool ReadString(DbgReader& in, std::string& text) {
  uint32_t length = 0;
  if (!in.U32(length)) return false;
  // Checked before the string is allocated, so a huge length word costs no memory.
  if (length > in.Left()) {
    in.Skip(in.Left() + 1);  // fails the reader
    return false;
  }
  std::string bytes(length, '\0');
  in.Bytes(bytes.data(), length);
  const size_t end = bytes.find('\0');
  text = end == std::string::npos ? bytes : bytes.substr(0, end);
  return true;
}
