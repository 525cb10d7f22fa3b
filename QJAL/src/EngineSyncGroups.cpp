// The engine's sync-group slots; the slot index is the group's handle.
#include "QJAL/src/Engine.h"
#include "QJAL/src/SyncGroup.h"

int32_t Engine::CreateSyncGroup(bool loop) {
  std::vector<SyncGroup*>& slots = GetInst()->m_syncGroups;
  auto* group = new SyncGroup(loop);
  for (size_t i = 0; i < slots.size(); ++i) {
    // Taking the first empty slot reuses handles: with slots 0 and 2 in use, the new group gets
    // handle 1.
    if (slots[i]) continue;
    slots[i] = group;
    return static_cast<int32_t>(i);
  }
  slots.push_back(group);
  return static_cast<int32_t>(slots.size() - 1);
}

SyncGroup* Engine::GetSyncGroup(int32_t handle) {
  const std::vector<SyncGroup*>& slots = GetSyncGroups();
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (handle < 0 || static_cast<size_t>(handle) >= slots.size()) return nullptr;
  return slots[static_cast<size_t>(handle)];
}

bool Engine::DestroySyncGroup(int32_t handle) {
  SyncGroup* group = GetSyncGroup(handle);
  if (!group) return false;
  // The slot is emptied, not erased, because erasing would shift later groups and change their
  // handles.
  GetInst()->m_syncGroups[static_cast<size_t>(handle)] = nullptr;
  delete group;
  return true;
}

void Engine::TickSyncGroups() {
  for (SyncGroup* group : GetSyncGroups()) {
    if (group) group->Tick();
  }
}

const std::vector<SyncGroup*>& Engine::GetSyncGroups() {
  // A static empty vector gives the returned reference something lasting to refer to when there is
  // no engine.
  static const std::vector<SyncGroup*> kNone;
  return Exists() ? GetInst()->m_syncGroups : kNone;
}

void Engine::DestroyAllSyncGroups() {
  for (SyncGroup* group : m_syncGroups) delete group;
  m_syncGroups.clear();
}
