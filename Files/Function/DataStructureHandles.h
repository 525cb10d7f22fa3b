// Reading data-structure handle arguments, shared by the list and map
// built-ins.
#pragma once

#include "Files/Code/ArgReaders.h"
#include "Files/Code/RefTypes.h"
#include "Files/DataStructures/DsPools.h"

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
