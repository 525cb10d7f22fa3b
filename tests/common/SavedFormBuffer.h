// A little-endian byte buffer with the typed write and read the saved forms
// use (RValueSavedForm.h): type codes 5 u32, 6 s32, 8 f32, 9 f64, 11 text,
// 12 u64. The value, instance and global saved-form tests and fuzz targets
// share it; it stands in for the runner's IBuffer, which sits in a module
// above theirs (tests/Files/Buffer runs a saved form through the real one).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Conversions.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"

class SavedFormBuffer {
 public:
  SavedFormBuffer() = default;
  SavedFormBuffer(const uint8_t* data, size_t size) : m_bytes(data, data + size) {}

  // 0 on success, -1 for a type it does not write.
  int Write(int type, RValue* value) {
    switch (type) {
      case 5:
      case 6: {
        const uint32_t v = static_cast<uint32_t>(INT64_RValue(value));
        return Put(&v, 4);
      }
      case 8: {
        const float v = static_cast<float>(REAL_RValue_Ex(value));
        return Put(&v, 4);
      }
      case 9: {
        const double v = REAL_RValue_Ex(value);
        return Put(&v, 8);
      }
      case 12: {
        const uint64_t v = static_cast<uint64_t>(INT64_RValue(value));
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

  // 0 on success; value (holding nothing) receives the field: numbers as
  // reals except u64, as IBuffer gives them. -1 when the bytes run out or a
  // text has no terminator.
  int Read(int type, RValue* value) {
    value->flags = 0;
    switch (type) {
      case 5:
      case 6: {
        uint32_t v = 0;
        if (!Take(&v, 4)) return -1;
        RValue_SetReal(value,
                       type == 5 ? static_cast<double>(v) : static_cast<double>(static_cast<int32_t>(v)));
        return 0;
      }
      case 8: {
        float v = 0;
        if (!Take(&v, 4)) return -1;
        RValue_SetReal(value, v);
        return 0;
      }
      case 9: {
        double v = 0;
        if (!Take(&v, 8)) return -1;
        RValue_SetReal(value, v);
        return 0;
      }
      case 12: {
        uint64_t v = 0;
        if (!Take(&v, 8)) return -1;
        RValue_SetInt64(value, static_cast<int64_t>(v));
        return 0;
      }
      case 11: {
        if (m_position >= m_bytes.size()) return -1;
        const char* start = reinterpret_cast<const char*>(m_bytes.data() + m_position);
        const size_t length = strnlen(start, m_bytes.size() - m_position);
        if (m_position + length >= m_bytes.size()) return -1;
        const std::string text(start, length);
        m_position += length + 1;
        value->kind = VALUE_UNDEFINED;
        QJSetString(value, text.c_str());
        return 0;
      }
      default:
        return -1;
    }
  }

  int64_t BytesLeft() const { return static_cast<int64_t>(m_bytes.size() - m_position); }
  const std::vector<uint8_t>& bytes() const { return m_bytes; }
  size_t position() const { return m_position; }
  void Rewind() { m_position = 0; }

 private:
  int Put(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + n);
    return 0;
  }
  bool Take(void* data, size_t n) {
    if (m_bytes.size() - m_position < n) return false;
    std::memcpy(data, m_bytes.data() + m_position, n);
    m_position += n;
    return true;
  }

  std::vector<uint8_t> m_bytes;
  size_t m_position = 0;
};
