// The shared instance layer scripts run on when they are given as script
// indices: one per room, made on first need and let go when the room's
// layer run-time data is cleaned. The collector sees it as a root while it
// exists.
#include "Files/Code/Collector.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"

namespace {
QJObjectBase* LayerScriptInstanceRoot() { return CLayerManager::m_pScriptInstance; }
}  // namespace

CInstance* CLayerManager::GetScriptInstance() {
  if (m_pScriptInstance == nullptr) {
    m_pScriptInstance = CInstance::Alloc(0.0f, 0.0f, 0, g_DummyObjectIndex, false);
    GC_AddDynamicRootSource(LayerScriptInstanceRoot);
  }
  return m_pScriptInstance;
}

void CLayerManager::ForgetScriptInstance() {
  if (m_pScriptInstance == nullptr) return;
  GC_RemoveDynamicRootSource(LayerScriptInstanceRoot);
  // With the collector on, it frees the instance once nothing holds it.
  if (!g_fGarbageCollection) delete m_pScriptInstance;
  m_pScriptInstance = nullptr;
}
