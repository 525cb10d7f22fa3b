// The collected object that keeps a time source's callback method alive: it
// joins the global objects and, when the collector marks it, queues the
// method.
#pragma once

#include "Files/Code/QJObjectBase.h"

class TSCallback_GCProxy : public QJObjectBase {
 public:
  explicit TSCallback_GCProxy(QJObjectBase* method);

  // Out of the global objects: the collector frees it (and the method, if
  // nothing else holds it) once nothing holds it.
  void Detach();

  bool Mark4GC(uint32_t* bitmap, int slotCount) override;
  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;

  QJObjectBase* m_pMethod;
};
