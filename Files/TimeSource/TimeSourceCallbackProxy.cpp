/*
 * Ties a callback method's lifetime to the collector: the constructor enters the proxy among the
 * global objects, a mark pass that reaches it queues the method, and Detach withdraws it.
 */
#include "Files/TimeSource/TimeSourceCallbackProxy.h"

#include "Files/Code/Collector.h"
#include "Files/Code/CollectorMark.h"
#include "Files/Code/GCObjectContainer.h"

TSCallback_GCProxy::TSCallback_GCProxy(QJObjectBase* method)
    : QJObjectBase(0, VALUE_UNSET), m_pMethod(method) {
  TakeSlot();
  m_kind = OBJECT_KIND_CONTAINER;
  DeterminePotentialRoot(this, method);
  AddGlobalObject(this);
}

void TSCallback_GCProxy::Detach() { RemoveGlobalObject(this); }

bool TSCallback_GCProxy::Mark4GC(uint32_t* bitmap, int slotCount) {
  // Without a successful base mark the method is not queued.
  if (!QJObjectBase::Mark4GC(bitmap, slotCount)) return false;
  AddGCRefObj(m_pMethod, false, this);
  return true;
}

void TSCallback_GCProxy::Free(bool keepMap) {
  FreeVars(this, keepMap, nullptr);
  delete this;
}

void TSCallback_GCProxy::ThreadFree(bool keepMap, GCContext* context) {
  FreeVars(this, keepMap, context);
  delete this;
}
