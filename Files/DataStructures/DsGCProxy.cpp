#include "Files/DataStructures/DsGCProxy.h"

#include "Files/Code/GCObjectContainer.h"

DS_GCProxy::DS_GCProxy(int kind, void* data) : QJObjectBase(0, VALUE_UNSET), m_dsKind(kind), m_data(data) {
  TakeSlot();
  m_kind = OBJECT_KIND_CONTAINER;
  AddGlobalObject(this);
}

void DS_GCProxy::Detach() {
  if (m_dsKind == DS_KIND_DETACHED) return;
  m_dsKind = DS_KIND_DETACHED;
  m_data = nullptr;
  RemoveGlobalObject(this);
}

bool DS_GCProxy::Mark4GC(uint32_t* bitmap, int slotCount) {
  // Queuing the structure's values comes with the collector's mark queue:
  // lists, maps, stacks, queues and priority queues all hold values to queue
  // (m_dsKind says which class m_data is). A detached proxy has nothing to
  // queue.
  return MarkThisOnly4GC(bitmap, slotCount);
}

void DS_GCProxy::Free(bool keepMap) {
  FreeVars(this, keepMap, nullptr);
  delete this;
}

void DS_GCProxy::ThreadFree(bool keepMap, GCContext* context) {
  FreeVars(this, keepMap, context);
  delete this;
}

void DS_DropProxy(DS_GCProxy*& proxy) {
  if (proxy == nullptr) return;
  proxy->Detach();
  proxy = nullptr;
}
