// A little-endian byte buffer with the typed write and read the saved form
// of values needs (type codes 5 u32, 6 s32, 9 f64, 11 text, 12 u64). Used
// by the saved-form tests and the fuzz target in place of the runner's byte
// buffer, which lives in another module.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Conversions.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"

// Keeps bytes in a vector that Write extends at the end and Read consumes from a separate
// position, so a fresh buffer can be written and then read without a rewind. Both return 0 on
// success and -1 on failure. Numbers are copied in the host's byte order, so the layout is
// little-endian on a little-endian host.
class TypedTestBuffer {
 public:
  TypedTestBuffer() = default;
  TypedTestBuffer(const uint8_t* data, size_t size) : m_bytes(data, data + size) {}

  int Write(int type, RValue* value) {
    switch (type) {
      case 5:
      case 6: {
        // Both types store the low 32 bits; the sign matters only when reading.
        uint32_t v = static_cast<uint32_t>(INT64_RValue(value));
        return Put(&v, 4);
      }
      case 9: {
        double v = REAL_RValue_Ex(value);
        return Put(&v, 8);
      }
      case 12: {
        uint64_t v = static_cast<uint64_t>(INT64_RValue(value));
        return Put(&v, 8);
      }
      case 11: {
        const char* text = RValue_StringText(value);
        if (text == nullptr) return -1;
        return Put(text, std::strlen(text) + 1);
      }
      default:
        return -1;
    }
  }

  int Read(int type, RValue* value) {
    switch (type) {
      case 5:
      case 6: {
        uint32_t v = 0;
        if (!Take(&v, 4)) return Fail(value);
        value->kind = VALUE_REAL;
        // The bytes FF FF FF FF give 4294967295 for type 5 and -1 for type 6; a double holds
        // either exactly.
        value->val = type == 5 ? static_cast<double>(v) : static_cast<double>(static_cast<int32_t>(v));
        return 0;
      }
      case 9: {
        double v = 0;
        if (!Take(&v, 8)) return Fail(value);
        value->kind = VALUE_REAL;
        value->val = v;
        return 0;
      }
      case 12: {
        uint64_t v = 0;
        if (!Take(&v, 8)) return Fail(value);
        // Stays an integer because a double cannot hold every 64-bit value.
        value->kind = VALUE_INT64;
        value->v64 = static_cast<int64_t>(v);
        return 0;
      }
      case 11: {
        if (m_position >= m_bytes.size()) return Fail(value);
        const char* start = reinterpret_cast<const char*>(m_bytes.data() + m_position);
        // The search stops at the end of the data, since the terminator may be absent.
        size_t length = strnlen(start, m_bytes.size() - m_position);
        std::string text(start, length);
        // Skips the terminator only if there is one, so the position never passes the end and
        // BytesLeft cannot go negative.
        m_position += length + (m_position + length < m_bytes.size() ? 1 : 0);
        value->flags = 0;
        QJSetString(value, text.c_str());
        return 0;
      }
      default:
        return -1;
    }
  }

  int64_t BytesLeft() const { return static_cast<int64_t>(m_bytes.size() - m_position); }
  const std::vector<uint8_t>& bytes() const { return m_bytes; }
  void Rewind() { m_position = 0; }

 private:
  int Put(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + n);
    return 0;
  }
  bool Take(void* data, size_t n) {
    // A short read takes nothing and leaves the position where it was.
    if (m_position + n > m_bytes.size()) return false;
    std::memcpy(data, m_bytes.data() + m_position, n);
    m_position += n;
    return true;
  }
  static int Fail(RValue* value) {
    value->kind = VALUE_REAL;
    value->val = -3;
    return -1;
  }

  std::vector<uint8_t> m_bytes;
  size_t m_position = 0;
};
