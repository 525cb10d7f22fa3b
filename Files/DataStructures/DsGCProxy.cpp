/*
 * Links a data structure to the garbage collector. The proxy joins the global objects when
 * constructed, and marking it passes on to the structure behind m_data, chosen by m_dsKind. Once
 * detached it marks no contents, and the collector later ends it through Free or ThreadFree.
 */
#include "Files/DataStructures/DsGCProxy.h"

#include "Files/Code/GCObjectContainer.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsPriority.h"
#include "Files/DataStructures/DsQueue.h"
#include "Files/DataStructures/DsStack.h"

DS_GCProxy::DS_GCProxy(int kind, void* data) : QJObjectBase(0, VALUE_UNSET), m_dsKind(kind), m_data(data) {
  TakeSlot();
  m_kind = OBJECT_KIND_CONTAINER;
  AddGlobalObject(this);
}

void DS_GCProxy::Detach() {
  // A second call returns here, so the proxy leaves the global objects only once.
  if (m_dsKind == DS_KIND_DETACHED) return;
  m_dsKind = DS_KIND_DETACHED;
  m_data = nullptr;
  RemoveGlobalObject(this);
}

bool DS_GCProxy::Mark4GC(uint32_t* bitmap, int slotCount) {
  // When the base class answers false, the contents are not walked and the lock is not taken.
  if (!QJObjectBase::Mark4GC(bitmap, slotCount)) return false;
  // The structures are plain heap objects: what they hold is reached only
  // through here. Threads that build event maps change maps under the lock.
  DS_AutoMutex lock;
  switch (m_dsKind) {
    case DS_KIND_LIST:
      static_cast<const CDS_List*>(m_data)->Mark4GC();
      break;
    case DS_KIND_MAP:
      static_cast<const CDS_Map*>(m_data)->Mark4GC();
      break;
    case DS_KIND_STACK:
      static_cast<const CDS_Stack*>(m_data)->Mark4GC();
      break;
    case DS_KIND_QUEUE:
      static_cast<const CDS_Queue*>(m_data)->Mark4GC();
      break;
    case DS_KIND_GRID:
      static_cast<const CDS_Grid*>(m_data)->Mark4GC();
      break;
    case DS_KIND_PRIORITY:
      static_cast<const CDS_Priority*>(m_data)->Mark4GC();
      break;
    default:  // detached
      break;
  }
  return true;
}

void DS_GCProxy::Free(bool keepMap) {
  FreeVars(this, keepMap, nullptr);
  delete this;
}

// Same ending as Free, but the collector's context goes along to FreeVars.
void DS_GCProxy::ThreadFree(bool keepMap, GCContext* context) {
  FreeVars(this, keepMap, context);
  delete this;
}

// Clears the owner's pointer without deleting the proxy, since the collector may still reach it.
void DS_DropProxy(DS_GCProxy*& proxy) {
  if (proxy == nullptr) return;
  proxy->Detach();
  proxy = nullptr;
}
