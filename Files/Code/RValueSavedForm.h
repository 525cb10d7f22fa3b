// The saved form of a value, used when instances and global variables are
// saved: the kind word (type 5), then a payload by kind, through the typed
// write and read of a byte buffer.
//
// Buffer contract (an adapter over the runner's byte buffer):
//   int Write(int type, RValue* value);  // 0 on success
//   int Read(int type, RValue* value);   // 0 on success; value receives it
//   int64_t BytesLeft() const;           // bytes a read can still take
// Type codes: 5 u32, 6 s32, 9 f64, 11 text, 12 u64.
#pragma once

#include <cstdint>

#include "Files/Code/Conversions.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"

namespace saved_form {

enum : int { kU32 = 5, kS32 = 6, kF64 = 9, kText = 11, kU64 = 12 };

// Nesting deeper than this is refused rather than exhausting the stack.
constexpr int kMaxDepth = 256;

inline RValue IntegerValue(int64_t number) {
  RValue value;
  RValue_SetInt64(&value, number);
  return value;
}

template <typename Buffer>
void Write(Buffer* buffer, const RValue& value) {
  RValue kindWord = IntegerValue(value.kind);
  buffer->Write(kU32, &kindWord);
  switch (value.kind) {  // a marked kind word writes nothing more
    case VALUE_REAL:
    case VALUE_BOOL: {
      RValue number;
      RValue_SetReal(&number, value.val);
      buffer->Write(kF64, &number);
      break;
    }
    case VALUE_STRING: {
      RValue text;
      text.flags = 0;
      const char* string = RValue_StringText(&value);
      QJSetString(&text, string != nullptr ? string : "\x04");
      buffer->Write(kText, &text);
      FREE_RValue(&text);
      break;
    }
    case VALUE_ARRAY: {
      const RefDynamicArrayOfRValue* array = value.pRefArray;
      if (array == nullptr) break;
      RValue count = IntegerValue(array->m_length);
      buffer->Write(kS32, &count);
      for (int32_t i = 0; i < array->m_length; ++i) Write(buffer, array->m_Array[i]);
      break;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF: {
      RValue bits = IntegerValue(value.v64);
      buffer->Write(kU64, &bits);
      break;
    }
    case VALUE_INT32: {
      RValue number = IntegerValue(value.v32);
      buffer->Write(kS32, &number);
      break;
    }
    default:
      break;
  }
}

// Reads one typed field; false when the buffer could not supply it.
template <typename Buffer>
bool ReadField(Buffer* buffer, int type, RValue* out) {
  RValue_SetUndefined(out);
  if (buffer->Read(type, out) != 0) {
    FREE_RValue(out);
    RValue_SetUndefined(out);
    return false;
  }
  return true;
}

template <typename Buffer>
bool ReadInteger(Buffer* buffer, int type, int64_t* number) {
  RValue field;
  if (!ReadField(buffer, type, &field)) return false;
  *number = field.Kind() == VALUE_REAL ? static_cast<int64_t>(field.val) : INT64_RValue(&field);
  FREE_RValue(&field);
  return true;
}

// value holds nothing on entry. On failure it is left undefined.
template <typename Buffer>
bool Read(Buffer* buffer, RValue* value, int depth) {
  RValue_SetUndefined(value);
  int64_t kindWord = 0;
  if (!ReadInteger(buffer, kS32, &kindWord)) return false;
  const uint32_t kind = static_cast<uint32_t>(kindWord);
  RValue field;
  switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
      if (!ReadField(buffer, kF64, &field)) return false;
      value->val = REAL_RValue_Ex(&field);
      FREE_RValue(&field);
      value->kind = kind;
      return true;
    case VALUE_STRING: {
      if (!ReadField(buffer, kText, &field)) return false;
      RValue_SetString(value, RefString::CreateCopy(RValue_StringText(&field)));
      FREE_RValue(&field);
      return true;
    }
    case VALUE_ARRAY: {
      int64_t count = 0;
      if (depth >= kMaxDepth || !ReadInteger(buffer, kS32, &count)) return false;
      // Every element takes at least its 4-byte kind word: a larger count
      // than the data left is a damaged or hostile file.
      if (count < 0 || count > buffer->BytesLeft() / 4) return false;
      RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(static_cast<int32_t>(count));
      for (int32_t i = 0; i < array->m_length; ++i) {
        if (!Read(buffer, &array->m_Array[i], depth + 1)) {
          for (int32_t j = 0; j < i; ++j) FREE_RValue(&array->m_Array[j]);
          array->m_length = 0;
          RValue dropped;
          RValue_SetArray(&dropped, array);
          FREE_RValue(&dropped);
          return false;
        }
      }
      RValue_SetArray(value, array);
      return true;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF: {
      int64_t bits = 0;
      if (!ReadInteger(buffer, kU64, &bits)) return false;
      value->v64 = bits;
      value->kind = kind;
      return true;
    }
    case VALUE_INT32: {
      int64_t number = 0;
      if (!ReadInteger(buffer, kS32, &number)) return false;
      RValue_SetInt32(value, static_cast<int32_t>(number));
      return true;
    }
    default:
      value->kind = kind;
      return true;
  }
}

}  // namespace saved_form

template <typename Buffer>
void RValue::Serialise(Buffer* buffer) const {
  saved_form::Write(buffer, *this);
}

// Replaces nothing: the value must hold nothing on entry. False when the
// data is short or damaged; the value is then undefined.
template <typename Buffer>
bool RValue::DeSerialise(Buffer* buffer) {
  return saved_form::Read(buffer, this, 0);
}
