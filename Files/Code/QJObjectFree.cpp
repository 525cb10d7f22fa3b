// Freeing script objects: on the main thread, on the collector thread, and
// the release of every member.
#include <typeinfo>

#include "Files/Base/GCContext.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ObjectMemberRelease.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/SlotTable.h"
#include "Files/Code/StructVarsMap.h"

GCFreeLists g_GCThreadFreeLists;

namespace {
bool IsRecycledKind(int kind) {
  return kind == OBJECT_KIND_STRUCT || kind == OBJECT_KIND_ACCESSOR || kind == OBJECT_KIND_PROPERTY;
}

void PushMainFreeList(QJObjectBase* object) {
  const int kind = object->m_kind;
  object->m_pNext = QJObjectBase::ms_pFreeList[kind];
  object->m_pPrev = nullptr;
  if (QJObjectBase::ms_pFreeList[kind] != nullptr) QJObjectBase::ms_pFreeList[kind]->m_pPrev = object;
  QJObjectBase::ms_pFreeList[kind] = object;
}
}  // namespace

void GCFreeLists::Push(QJObjectBase* object) {
  const int kind = object->m_kind;
  object->m_pNext = head[kind];
  object->m_pPrev = nullptr;
  // Linked both ways as it grows, so the main thread splices it in without
  // walking a batch of possibly a million objects.
  if (head[kind] == nullptr) {
    tail[kind] = object;
  } else {
    head[kind]->m_pPrev = object;
  }
  head[kind] = object;
}

void GCFreeLists::SpliceIntoMain() {
  for (int kind = 0; kind < OBJECT_KIND_MAX; ++kind) {
    if (head[kind] == nullptr) continue;
    QJObjectBase* mainHead = QJObjectBase::ms_pFreeList[kind];
    tail[kind]->m_pNext = mainHead;
    if (mainHead != nullptr) mainHead->m_pPrev = tail[kind];
    QJObjectBase::ms_pFreeList[kind] = head[kind];
    head[kind] = tail[kind] = nullptr;
  }
}

void QJObjectBase::Free(QJObjectBase* object, bool keepMap) {
  if (object == nullptr) return;
  // A root set must never keep the address of a freed object.
  if ((object->m_flags & OBJECT_FLAG_IN_ROOT_SET) != 0) {
    RemoveGCRoot(object);
    object->m_flags &= ~OBJECT_FLAG_IN_ROOT_SET;
  }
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
  if (IsRecycledKind(object->m_kind)) {
    object->Free(keepMap);
    PushMainFreeList(object);
    return;
  }
  // Subclasses delete themselves in their Free; a plain object made by Alloc
  // for another kind (a built-in prototype) is deleted here.
  const bool plain = typeid(*object) == typeid(QJObjectBase);
  object->Free(keepMap);
  if (plain) delete object;
}

void QJObjectBase::ThreadFree(QJObjectBase* object, bool keepMap, GCContext* context, GCFreeLists* lists) {
  if (lists == nullptr) lists = &g_GCThreadFreeLists;
  if (IsRecycledKind(object->m_kind)) {
    object->ThreadFree(keepMap, context);
    object->m_slot = -1;
    object->m_GCgen = 0;
    object->m_pPrototype = nullptr;
    object->m_class = nullptr;
    object->m_flags = OBJECT_FLAG_EXTENSIBLE;
    lists->Push(object);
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
      const uint32_t kind = element.cell->Kind();
      if (context != nullptr && (kind == VALUE_STRING || kind == VALUE_ARRAY)) {
        // Reference counts change on the main thread only: the cell waits on
        // the release list and comes back to the pool afterwards.
        context->AddRValToDecRef(element.cell, true);
      } else {
        ReleaseCell(element.cell);
        FreeRValue(element.cell, context);
      }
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
