/*
 * Whichever of the camera and its collected object goes first tells the other: Detach drops the
 * pointer, and both free paths call ProxyFreed while it is still set.
 */
#include "Files/Camera/CameraGCProxy.h"

#include "Files/Camera/Camera.h"
#include "Files/Code/Collector.h"
#include "Files/Code/GCObjectContainer.h"

Camera_GCProxy::Camera_GCProxy(CCamera* camera) : QJObjectBase(0, VALUE_UNSET), m_pCamera(camera) {
  TakeSlot();
  m_kind = OBJECT_KIND_CONTAINER;
  AddGlobalObject(this);
}

void Camera_GCProxy::Detach() {
  m_pCamera = nullptr;
  RemoveGlobalObject(this);
}

bool Camera_GCProxy::Mark4GC(uint32_t* bitmap, int slotCount) {
  // When the base answers false the marking stops here and the camera's scripts are not queued.
  if (!QJObjectBase::Mark4GC(bitmap, slotCount)) return false;
  if (m_pCamera != nullptr) m_pCamera->Mark4GC();
  return true;
}

void Camera_GCProxy::Free(bool keepMap) {
  if (m_pCamera != nullptr) m_pCamera->ProxyFreed();
  FreeVars(this, keepMap, nullptr);
  delete this;
}

void Camera_GCProxy::ThreadFree(bool keepMap, GCContext* context) {
  if (m_pCamera != nullptr) m_pCamera->ProxyFreed();
  FreeVars(this, keepMap, context);
  delete this;
}
