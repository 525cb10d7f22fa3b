// A growable little-endian byte buffer with the typed write and read that the
// saved forms use (see RValueSavedForm.h). Replaced when the runner's byte
// buffer and its saved-form adapter land.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Code/Conversions.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"

// Writes go to the end of the bytes while reads advance a separate position, so one buffer can be
// filled and then read from its start. Fields carry no type tag: the reader must ask for the same
// types in the same order as they were written.
class SavedFormBuffer {
 public:
  SavedFormBuffer() = default;
  SavedFormBuffer(const uint8_t* data, size_t size) : m_bytes(data, data + size) {}

  // 0 on success.
  int Write(int type, RValue* value) {
    switch (type) {
      case 5:
      case 6: {
        // Types 5 and 6 write the same four low bytes and differ only in Read: -1 is stored as
        // FFFFFFFF, which comes back as 4294967295 under type 5 and as -1 under type 6.
        const uint32_t bits = static_cast<uint32_t>(WholeNumber(value));
        Append(&bits, 4);
        return 0;
      }
      case 12: {
        const uint64_t bits = static_cast<uint64_t>(WholeNumber(value));
        Append(&bits, 8);
        return 0;
      }
      case 9: {
        const double number = REAL_RValue_Ex(value);
        Append(&number, 8);
        return 0;
      }
      case 11: {
        // A value that is no string is written as empty text, just the terminator, so the field is
        // still there for the reader.
        const char* text = value->Kind() == VALUE_STRING ? RValue_StringText(value) : nullptr;
        if (text == nullptr) text = "";
        // The added 1 stores the terminator, by which Read finds the end of the text.
        Append(text, std::strlen(text) + 1);
        return 0;
      }
      default:
        return 1;
    }
  }

  // 0 on success; value (holding nothing) receives the field.
  int Read(int type, RValue* value) {
    value->flags = 0;
    switch (type) {
      case 5:
      case 6: {
        uint32_t bits = 0;
        // A field that does not fit in the bytes left fails without moving the position.
        if (!Take(&bits, 4)) return 1;
        value->v64 = type == 5 ? static_cast<int64_t>(bits) : static_cast<int64_t>(static_cast<int32_t>(bits));
        value->kind = VALUE_INT64;
        return 0;
      }
      case 12: {
        uint64_t bits = 0;
        if (!Take(&bits, 8)) return 1;
        value->v64 = static_cast<int64_t>(bits);
        value->kind = VALUE_INT64;
        return 0;
      }
      case 9: {
        double number = 0;
        if (!Take(&number, 8)) return 1;
        value->val = number;
        value->kind = VALUE_REAL;
        return 0;
      }
      case 11: {
        // The search covers only unread bytes, so text without a terminator fails here instead of
        // being read past the end of the buffer.
        const void* end = std::memchr(m_bytes.data() + m_position, 0, m_bytes.size() - m_position);
        if (end == nullptr) return 1;
        const char* text = reinterpret_cast<const char*>(m_bytes.data() + m_position);
        // Gives the value a kind that holds nothing before QJSetString stores the text in it.
        value->kind = VALUE_UNDEFINED;
        QJSetString(value, text);
        // Moves past the terminator to the first byte of the next field.
        m_position = static_cast<size_t>(static_cast<const uint8_t*>(end) - m_bytes.data()) + 1;
        return 0;
      }
      default:
        return 1;
    }
  }

  int64_t BytesLeft() const { return static_cast<int64_t>(m_bytes.size() - m_position); }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  void Rewind() { m_position = 0; }

 private:
  static int64_t WholeNumber(const RValue* value) {
    // Reals lose their fraction toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    return value->Kind() == VALUE_REAL ? static_cast<int64_t>(value->val) : INT64_RValue(value);
  }
  void Append(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
  }
  bool Take(void* data, size_t size) {
    // The position never passes the size, so this unsigned subtraction cannot wrap.
    if (m_bytes.size() - m_position < size) return false;
    std::memcpy(data, m_bytes.data() + m_position, size);
    m_position += size;
    return true;
  }

  std::vector<uint8_t> m_bytes;
  size_t m_position = 0;
};
