// Reading data-structure handle arguments, creating and destroying
// structures in their pools and the text results, shared by the
// data-structure built-ins.
#pragma once

#include <cstring>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/RefTypes.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/Common/BuiltinArguments.h"

class CDS_List;
class CDS_Map;

// The live list or map the argument names, or null after the handle error
// (wrong kind, outside the pool or a free slot) when errors are suppressed.
inline CDS_List* DsListArgument(RValue* arguments, int index) {
  const int id =
      QJGetRef(arguments, index, REFTYPE_DS_LIST, thelists.count, reinterpret_cast<void**>(thelists.items));
  return thelists.At(id);
}
inline CDS_Map* DsMapArgument(RValue* arguments, int index) {
  const int id =
      QJGetRef(arguments, index, REFTYPE_DS_MAP, themaps.count, reinterpret_cast<void**>(themaps.items));
  return themaps.At(id);
}

// A new handle of refType to the structure, stored in the lowest free slot.
template <typename T>
void DsCreateInPool(RValue& result, DsPool<T>& pool, uint32_t refType) {
  const int index = pool.FindFree();
  pool.items[index] = new T();
  FREE_RValue(&result);
  RValue_SetRef(&result, refType, index);
}

// Destroys the structure a live handle names and empties its slot; a handle
// to a free slot is the invalid-reference error.
template <typename T>
void DsDestroyInPool(RValue* arguments, DsPool<T>& pool, uint32_t refType) {
  const int id = QJGetRef(arguments, 0, refType, pool.count, reinterpret_cast<void**>(pool.items));
  T* structure = pool.At(id);
  if (structure == nullptr) return;
  pool.Empty(id);
  delete structure;
}

// result becomes the text form a structure wrote (the block taken over).
inline void SetDsTextResult(RValue& result, const char* text) {
  if (text == nullptr) return;
  AdoptStringResult(result, const_cast<char*>(text), std::strlen(text));
}

// The slot a destroy names, checked against the pool's range only (a free
// slot is accepted); -1 after the handle error.
inline int DsDestroyIndex(RValue* arguments, uint32_t refType, int slotCount) {
  const int id = QJGetRef(arguments, 0, refType, slotCount, nullptr);
  return id >= 0 && id < slotCount ? id : -1;
}

// result becomes a copy of the stored value without its nested marks.
inline void SetStoredResult(RValue& result, const RValue* stored) {
  RValue plain = *stored;
  plain.kind &= KIND_MASK;
  RValue_Assign(&result, &plain);
}
