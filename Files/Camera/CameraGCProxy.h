// The collected object that stands for a camera while its scripts include a
// method: it joins the global objects, and when the collector marks it the
// camera's three script values are queued, so a method stays alive as long
// as the camera holds it. The camera detaches it when it dies.
#pragma once

#include "Files/Code/QJObjectBase.h"

class CCamera;

class Camera_GCProxy : public QJObjectBase {
 public:
  explicit Camera_GCProxy(CCamera* camera);

  // Forgets the camera and leaves the global objects: the collector frees it
  // once nothing holds it.
  void Detach();

  bool Mark4GC(uint32_t* bitmap, int slotCount) override;
  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;

  CCamera* m_pCamera;
};
