// Freeing script objects: on the main thread, on the collector thread, and
// the release of every member.
#include <typeinfo>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/ObjectMemberRelease.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/SlotTable.h"
#include "Files/Code/StructVarsMap.h"

void QJObjectBase::Free(QJObjectBase* object, bool keepMap) {
  if (object == nullptr) return;
  if (object->m_kind == OBJECT_KIND_SCRIPTREF) {
    g_slotObjects.releaseSlot(object->m_slot);
    object->m_slot = -1;
    object->PreFree();
    delete object;
    return;
  }
  if (object->m_slot != -1) {
    g_slotObjects.releaseSlot(object->m_slot);
    object->m_slot = -1;
    object->m_GCgen = 0;
  }
  object->m_pPrototype = nullptr;
  object->m_class = nullptr;
  object->m_flags = OBJECT_FLAG_EXTENSIBLE;
  const int kind = object->m_kind;
  if (kind == OBJECT_KIND_STRUCT || kind == OBJECT_KIND_ACCESSOR || kind == OBJECT_KIND_PROPERTY) {
    object->Free(keepMap);
    object->m_pNext = ms_pFreeList[kind];
    object->m_pPrev = nullptr;
    if (ms_pFreeList[kind] != nullptr) ms_pFreeList[kind]->m_pPrev = object;
    ms_pFreeList[kind] = object;
    return;
  }
  // Subclasses delete themselves in their Free; a plain object made by Alloc
  // for another kind (a built-in prototype) is deleted here.
  const bool plain = typeid(*object) == typeid(QJObjectBase);
  object->Free(keepMap);
  if (plain) delete object;
}

void QJObjectBase::ThreadFree(QJObjectBase* object, bool keepMap, GCContext* context) {
  // The collector's own free lists come with the collector thread; without
  // one the object is finished here as on the main thread.
  const int kind = object->m_kind;
  if (kind == OBJECT_KIND_STRUCT || kind == OBJECT_KIND_ACCESSOR || kind == OBJECT_KIND_PROPERTY) {
    object->ThreadFree(keepMap, context);
    object->m_pNext = ms_pFreeList[kind];
    object->m_pPrev = nullptr;
    if (ms_pFreeList[kind] != nullptr) ms_pFreeList[kind]->m_pPrev = object;
    ms_pFreeList[kind] = object;
    return;
  }
  const bool plain = typeid(*object) == typeid(QJObjectBase);
  object->ThreadFree(keepMap, context);
  if (plain) delete object;
}

void QJObjectBase::FreeVars(QJObjectBase* object, bool keepMap, GCContext* context) {
  ReleaseFlatMembers(object);
  object->m_varsCapacity = 0;
  object->m_numVars = 0;
  StructVarsMap* map = object->m_qjvarsMap;
  if (map != nullptr) {
    for (int i = 0; i < map->capacity(); ++i) {
      StructVarsMap::Element& element = map->ElementAt(i);
      if (element.hash == 0) continue;
      // Strings and arrays go back on the main thread once the collector
      // thread hands them over; until then they are released here.
      ReleaseCell(element.cell);
      FreeRValue(element.cell, context);
    }
    if (keepMap && map->capacity() <= 8) {
      map->Clear();
    } else {
      delete map;
      object->m_qjvarsMap = nullptr;
    }
  }
  object->m_pPrototype = nullptr;
}

void QJObjectBase::FreeAll() {
  for (int kind = 0; kind < OBJECT_KIND_MAX; ++kind) {
    QJObjectBase* object = ms_pFreeList[kind];
    ms_pFreeList[kind] = nullptr;
    while (object != nullptr) {
      QJObjectBase* next = object->m_pNext;
      delete object;
      object = next;
    }
  }
}
