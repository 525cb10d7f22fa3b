// Counted string records shared by string values, and the string makers.
#pragma once

#include <cstdint>

#include "Files/Code/RValue.h"
#include "Files/Code/RefStringRecord.h"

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
