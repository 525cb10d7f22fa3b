// Counted string records shared by string values, and the string makers.
#pragma once

#include <cstdint>

#include "Files/Code/RValue.h"

// Top bit of the length: the text is a constant the record does not own.
constexpr uint32_t REFSTRING_CONSTANT_BIT = 0x80000000u;

template <>
class _RefThing<char const*> {
 public:
  const char* m_thing;  // zero-terminated text, or null
  int32_t m_refCount;
  uint32_t m_size;  // length in bytes (low 31 bits) | REFSTRING_CONSTANT_BIT

  const char* get() const { return m_thing; }
  uint32_t size() const { return m_size & ~REFSTRING_CONSTANT_BIT; }
  bool isConstant() const { return (m_size & REFSTRING_CONSTANT_BIT) != 0; }

  // Raising a count takes no lock; only dropping one does.
  void inc() { ++m_refCount; }
  // Drops one count under the value mutex; at zero frees an owned text and
  // the record itself. The record must not be used afterwards.
  void dec();

  // A new record (count 1) with a copy of text; null text gives a null text.
  static RefString* CreateCopy(const char* text);
  // A new record (count 1) that takes over text allocated with QJAlloc.
  static RefString* Adopt(char* text, uint32_t length);
  // A new record (count 1) pointing at a constant text it never frees.
  static RefString* CreateConstant(const char* text);
};
static_assert(sizeof(RefString) == 16, "string record layout");

// The longest text a string value may hold: it and its terminator fit the
// 32-bit sizes of records and builders.
constexpr int64_t kMaxStringLength = 0x7FFFFFFE;
// Raises "string too long" when a text of length bytes could not be a string.
void QJCheckStringLength(int64_t length);

// Makers of string values (StringValues.cpp).
void QJCreateString(RValue* value, const char* text);
void QJSetString(RValue* value, const char* text);
void QJConstString(RValue* value, const char* text);
// These share the record and raise its count.
void QJCreateString(RValue* value, RefString* record);
void QJSetString(RValue* value, RefString* record);

// Concatenation: a new text (null when both are null) in runtime memory.
char* QJKZL_AddString(const char* left, const char* right);
// Concatenates two string values into left.
void QJKZL_AddString(RValue* left, const RValue* right);

// The text of a string value, or null (no record, no text, or not a string).
inline const char* RValue_StringText(const RValue* value) {
  if (value->Kind() != VALUE_STRING || value->pRefString == nullptr) return nullptr;
  return value->pRefString->get();
}
