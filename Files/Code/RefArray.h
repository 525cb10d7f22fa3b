// The array record that array values (VALUE_ARRAY) point at.
#pragma once

#include <cstdint>

#include "Files/Code/RValue.h"

struct RefDynamicArrayOfRValue {
  QJObjectBase* m_pOwner;   // collected holder of this record
  RValue* m_Array;          // m_length values; null while nothing was stored
  int64_t m_Owner;          // copy-on-write owner token, 0 for none
  uint32_t m_refCount;      // copy-on-write count: values holding the record
  uint8_t m_flags;          // bit 0: immutable
  int32_t m_length;
};

constexpr uint8_t ARRAY_FLAG_IMMUTABLE = 1;

extern bool g_fCopyOnWriteEnabled;
extern int64_t g_CurrentArrayOwner;

// A new empty record (copy-on-write count 1 when copy-on-write is on).
RefDynamicArrayOfRValue* ARRAY_RefAlloc();
// A record of length values, zero-filled (numbers 0).
RefDynamicArrayOfRValue* ARRAY_RefAlloc(int32_t length);
// A new record holding count values (0x7FFFFFFF: all) copied from first on;
// the old record loses one copy-on-write count.
RefDynamicArrayOfRValue* CopyRefArrayAndUnref(RefDynamicArrayOfRValue* array, int64_t owner, int32_t first,
                                              int32_t count);
