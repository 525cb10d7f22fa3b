// Stands in for the collector in tests and fuzz targets: frees every live object that is not
// a global object (nor the global-object container itself), as a full
// collection would once nothing else refers to them.
#pragma once

#include <string>
#include <vector>

#include "Files/Code/GCArrayThing.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/SlotTable.h"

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
inline int SweepUnreachableForTest() {
  EnsureTestObjectContainer();
  std::vector<QJObjectBase*> dead;
  for (int slot = 0; slot < g_slotObjects.capacity(); ++slot) {
    QJObjectBase* object = g_slotObjects.at(slot);
    if (object != nullptr && !KeptByTest(object)) dead.push_back(object);
  }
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
  return static_cast<int>(dead.size());
}
