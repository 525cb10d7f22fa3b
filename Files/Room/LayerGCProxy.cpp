/*
 * Keeps a layer's script values alive by way of a collected object registered among the global
 * objects. Layer and proxy point at each other, so whichever goes first clears the pointer the
 * other would follow.
 */
#include "Files/Room/LayerGCProxy.h"

#include <initializer_list>

#include "Files/Code/Collector.h"
#include "Files/Code/CollectorMark.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Room/LayerRecords.h"

Layer_GCProxy::Layer_GCProxy(CLayer* layer) : QJObjectBase(0, VALUE_UNSET), m_pLayer(layer) {
  TakeSlot();
  m_kind = OBJECT_KIND_CONTAINER;
  AddGlobalObject(this);
}

void Layer_GCProxy::Detach() {
  // With the pointer cleared, a later Free or ThreadFree does not write to a layer that has been
  // destroyed.
  m_pLayer = nullptr;
  RemoveGlobalObject(this);
}

bool Layer_GCProxy::Mark4GC(uint32_t* bitmap, int slotCount) {
  // The layer's values are queued only when the base class accepts the mark.
  if (!QJObjectBase::Mark4GC(bitmap, slotCount)) return false;
  if (m_pLayer == nullptr) return true;
  for (const RValue* value : {&m_pLayer->m_beginScript, &m_pLayer->m_endScript, &m_pLayer->m_effect})
    AddGCRefRValue(value, this);
  return true;
}

// A proxy freed while still attached (the collector shutting down) leaves
// its layer without one rather than with a dangling pointer.
void Layer_GCProxy::Free(bool keepMap) {
  if (m_pLayer != nullptr) m_pLayer->m_pGCProxy = nullptr;
  FreeVars(this, keepMap, nullptr);
  delete this;
}

// Does the same as Free, but hands the collector's context on to FreeVars.
void Layer_GCProxy::ThreadFree(bool keepMap, GCContext* context) {
  if (m_pLayer != nullptr) m_pLayer->m_pGCProxy = nullptr;
  FreeVars(this, keepMap, context);
  delete this;
}
