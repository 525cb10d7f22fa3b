// The array record that array values (VALUE_ARRAY) point at.
#pragma once

#include <cstdint>

#include "Files/Code/RValue.h"

struct RefDynamicArrayOfRValue {
  QJObjectBase* m_pOwner;  // collected holder of this record
  RValue* m_Array;         // m_length values; null while nothing was stored
  int64_t m_Owner;         // copy-on-write owner token, 0 for none
  uint32_t m_refCount;     // copy-on-write count: values holding the record
  uint8_t m_flags;         // bit 0: immutable
  int32_t m_length;
  int32_t m_capacity;  // elements m_Array has room for; never more than it holds
};

constexpr uint8_t ARRAY_FLAG_IMMUTABLE = 1;

// The most elements an array may hold: its storage stays below 2 GiB, the
// size the saved forms and the length field can describe.
constexpr int64_t kMaxArrayLength = INT32_MAX / static_cast<int64_t>(sizeof(RValue));

extern bool g_fCopyOnWriteEnabled;
extern int64_t g_CurrentArrayOwner;

// A new empty record (copy-on-write count 1 when copy-on-write is on).
RefDynamicArrayOfRValue* ARRAY_RefAlloc();
// A record of length values, zero-filled (numbers 0).
RefDynamicArrayOfRValue* ARRAY_RefAlloc(int32_t length);
// Makes room for at least length elements without changing the length. The
// room grows geometrically (appends copy each element a bounded number of
// times); when that much memory is refused, exactly length is tried. False
// when even that fails: the storage is then unchanged.
bool ARRAY_Reserve(RefDynamicArrayOfRValue* array, int64_t length);
// Storage of exactly length elements (none for 0), for shrinking: the
// elements past length must already be released. False when refused.
bool ARRAY_ShrinkStorage(RefDynamicArrayOfRValue* array, int32_t length);

// A new record holding count values (0x7FFFFFFF: all) copied from first on;
// the old record loses one copy-on-write count.
RefDynamicArrayOfRValue* CopyRefArrayAndUnref(RefDynamicArrayOfRValue* array, int64_t owner, int32_t first,
                                              int32_t count);
