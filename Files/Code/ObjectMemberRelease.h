// Releasing an object's member cells, shared by member replacement, the
// object's reset and both free paths so each releases the same way.
#pragma once

#include <cstdint>

#include "Files/Code/QJMemory.h"
#include "Files/Code/QJObjectBase.h"

// Frees what the cell holds and leaves it undefined, so a later release of
// the same cell frees nothing twice.
inline void ReleaseCell(RValue* cell) {
  FREE_RValue(cell);
  RValue_SetUndefined(cell);
}

// Releases every flat (array-stored) member and the member array itself.
inline void ReleaseFlatMembers(QJObjectBase* object) {
  if (object->m_qjvars != nullptr) {
    for (uint32_t i = 0; i < object->m_varsCapacity; ++i) ReleaseCell(&object->m_qjvars[i]);
    QJFree(object->m_qjvars);
    object->m_qjvars = nullptr;
  }
}
