// The collected object that stands for a layer once one of its script
// values is a method: it joins the global objects, and when the collector
// marks it the layer's begin script, end script and effect are queued, so a
// method stays alive as long as the layer holds it. The layer detaches it
// when it is destroyed; the collector then frees it like any other object.
#pragma once

#include "Files/Code/QJObjectBase.h"

class CLayer;

class Layer_GCProxy : public QJObjectBase {
 public:
  explicit Layer_GCProxy(CLayer* layer);

  // Forgets the layer and leaves the global objects: a detached proxy marks
  // nothing and is freed once nothing holds it.
  void Detach();

  bool Mark4GC(uint32_t* bitmap, int slotCount) override;
  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;

  CLayer* m_pLayer;
};
