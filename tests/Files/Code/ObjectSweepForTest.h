// Stands in for the collector in tests, benchmarks and fuzz targets: frees
// every live object that is not a global object (nor the global-object
// container itself), as a full collection would once nothing else refers to
// them.
#pragma once

#include <string>
#include <vector>

#include "Files/Code/GCArrayThing.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/SlotTable.h"
#include "Files/Code/StructVarsMap.h"

// The container every test run keeps engine objects in (prototypes, cached
// methods, static objects), made once as the game data loader does.
inline GCObjectContainer* EnsureTestObjectContainer() {
  if (g_pGCObjectContainer == nullptr) g_pGCObjectContainer = new GCObjectContainer();
  return g_pGCObjectContainer;
}

inline bool KeptByTest(QJObjectBase* object) {
  return object == g_pGCObjectContainer || (g_pGCObjectContainer != nullptr && g_pGCObjectContainer->Contains(object));
}

// Frees in two passes so no release touches a record already freed: first
// every member and element is released, then the objects go.
inline void FreeObjectsForTest(const std::vector<QJObjectBase*>& dead) {
  for (QJObjectBase* object : dead) {
    if (object->m_kind == OBJECT_KIND_ARRAY_HOLDER) {
      RefDynamicArrayOfRValue* array = static_cast<GCArrayThing*>(object)->m_pArray;
      for (int32_t i = 0; i < array->m_length; ++i) {
        FREE_RValue(&array->m_Array[i]);
        RValue_SetUndefined(&array->m_Array[i]);
      }
    }
    QJObjectBase::FreeVars(object, true, nullptr);
  }
  for (QJObjectBase* object : dead) QJObjectBase::Free(object, false);
}

inline int SweepUnreachableForTest() {
  EnsureTestObjectContainer();
  std::vector<QJObjectBase*> dead;
  for (int slot = 0; slot < g_slotObjects.capacity(); ++slot) {
    QJObjectBase* object = g_slotObjects.at(slot);
    if (object != nullptr && !KeptByTest(object)) dead.push_back(object);
  }
  FreeObjectsForTest(dead);
  return static_cast<int>(dead.size());
}

// Like SweepUnreachableForTest, but also keeps whatever hangs off a global
// object through members and prototypes, for callers (JSON) whose global
// prototypes hold script objects made on first use.
inline int SweepUnreachableFromGlobalsForTest() {
  EnsureTestObjectContainer();
  const int capacity = g_slotObjects.capacity();
  std::vector<char> kept(static_cast<size_t>(capacity), 0);
  std::vector<QJObjectBase*> work;
  auto keep = [&](QJObjectBase* object) {
    if (object == nullptr || object->m_slot < 0 || object->m_slot >= capacity || kept[object->m_slot]) return;
    kept[object->m_slot] = 1;
    work.push_back(object);
  };
  auto keepValue = [&](const RValue* value) {
    const uint32_t kind = value->Kind();
    if (kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) keep(value->pObj);
  };
  for (int slot = 0; slot < capacity; ++slot) {
    QJObjectBase* object = g_slotObjects.at(slot);
    if (object != nullptr && KeptByTest(object)) keep(object);
  }
  while (!work.empty()) {
    QJObjectBase* object = work.back();
    work.pop_back();
    keep(object->m_pPrototype);
    if (object->m_qjvarsMap != nullptr) {
      for (int i = 0; i < object->m_qjvarsMap->capacity(); ++i) {
        const StructVarsMap::Element& element = object->m_qjvarsMap->ElementAt(i);
        if (element.hash != 0) keepValue(element.cell);
      }
    }
    if (object->m_qjvars != nullptr) {
      for (uint32_t i = 0; i < object->m_varsCapacity; ++i) keepValue(&object->m_qjvars[i]);
    }
  }
  std::vector<QJObjectBase*> dead;
  for (int slot = 0; slot < capacity; ++slot) {
    QJObjectBase* object = g_slotObjects.at(slot);
    if (object != nullptr && !kept[slot]) dead.push_back(object);
  }
  FreeObjectsForTest(dead);
  return static_cast<int>(dead.size());
}
