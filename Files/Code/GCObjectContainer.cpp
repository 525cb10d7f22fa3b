/*
 * Holds objects in a hash set and marks each of them whenever the container itself is marked, so
 * membership is what keeps them reachable. AddGlobalObject and RemoveGlobalObject are the
 * null-checked way in; the methods behind them expect a container. The set belongs to the
 * container, the objects in it do not: deleting the container frees only the set.
 */
#include "Files/Code/GCObjectContainer.h"

#include "Files/Code/Collector.h"
#include "Files/Code/CollectorMark.h"
#include "Files/Variable/InstanceAccess.h"
#include "Files/Variable/VariableNames.h"

GCObjectContainer* g_pGCObjectContainer = nullptr;

GCObjectContainer::GCObjectContainer()
    : QJObjectBase(g_nInstanceVariables, VALUE_UNSET),
      m_set(new CHashMap<QJObjectBase*, QJObjectBase*, 3>()) {
  TakeSlot();
  m_kind = OBJECT_KIND_CONTAINER;
}

GCObjectContainer::~GCObjectContainer() { delete m_set; }

void GCObjectContainer::AddObject(QJObjectBase* object) {
  m_set->Insert(object, object);
  // The insert bypasses the variable layer, so the new link from container to object is reported
  // here.
  DeterminePotentialRoot(this, object);
}

void GCObjectContainer::RemoveObject(QJObjectBase* object) {
  m_set->Delete(object);
  // Shrinks below a quarter full: with 128 slots, 32 entries stay (128 < 128 fails) and 31 shrink
  // it.
  if (m_set->GetCount() * 4 < m_set->GetSize()) m_set->Shrink();
}

bool GCObjectContainer::Mark4GC(uint32_t* bitmap, int slotCount) {
  if (!QJObjectBase::Mark4GC(bitmap, slotCount)) return false;
  // Key and value are the same pointer, so queuing the key covers the entry.
  for (auto& element : *m_set) AddGCRefObj(element.key, false, this);
  return true;
}

void GCObjectContainer::Free(bool keepMap) {
  FreeVars(this, keepMap, nullptr);
  delete this;
}

void GCObjectContainer::ThreadFree(bool keepMap, GCContext* context) {
  FreeVars(this, keepMap, context);
  delete this;
}

void AddGlobalObject(QJObjectBase* object) {
  if (g_pGCObjectContainer != nullptr && object != nullptr) g_pGCObjectContainer->AddObject(object);
}

// An instance is reported to the world before it leaves the set, and also when no container
// exists.
void RemoveGlobalObject(QJObjectBase* object) {
  // An instance's body lives in the room's world, outside the collector:
  // it goes as soon as the engine lets go of the instance.
  if (object != nullptr && object->m_kind == OBJECT_KIND_INSTANCE) Instance_World()->LeavingEngine(object);
  if (g_pGCObjectContainer != nullptr && object != nullptr) g_pGCObjectContainer->RemoveObject(object);
}
