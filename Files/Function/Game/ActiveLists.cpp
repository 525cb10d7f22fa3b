/*
 * Keeps two shared arrays for the current room, one of live and one of sleeping instances, rebuilt
 * from the room's linked lists when dirty or when a visit is given. The flags of an instance, not
 * the list it sits in, decide which array it joins. Callers get references to static storage, so
 * one that changes activation while looping has to copy first.
 */
#include "Files/Function/Game/ActiveLists.h"

#include "Files/GameFlow/InstanceQueries.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"

namespace {

constexpr uint32_t kDeactivatedState = INSTANCE_MARKED | INSTANCE_DEACTIVATED | INSTANCE_DESTROYED;

std::vector<CInstance*>& ActiveCache() {
  static std::vector<CInstance*> cache;
  return cache;
}

std::vector<CInstance*>& DeactiveCache() {
  static std::vector<CInstance*> cache;
  return cache;
}

template <class Keep>
void Collect(const CInstanceRoomList& list, Keep keep, InstanceVisit visit, std::vector<CInstance*>& cache) {
  for (CInstance* instance = list.first(); instance != nullptr; instance = instance->m_pRoomNext) {
    if (!keep(instance)) continue;
    // The next link is read after the visit, which may change flags but must not unlink the
    // instance.
    if (visit != nullptr) visit(instance);
    cache.push_back(instance);
  }
}

}  // namespace

bool Instance_IsAsleep(const CInstance* instance) {
  // True only with the deactivated bit set and the other two clear.
  return (instance->i_flags & kDeactivatedState) == INSTANCE_DEACTIVATED;
}

const std::vector<CInstance*>& GetActiveList(InstanceVisit visit) {
  std::vector<CInstance*>& cache = ActiveCache();
  if (visit == nullptr && !g_ActiveListDirty) return cache;
  cache.clear();
  // Cleared before the walk, so a visit that dirties the cache leaves it dirty.
  g_ActiveListDirty = false;
  if (Run_Room == nullptr) return cache;
  Collect(Run_Room->m_Active, Instance_IsLive, visit, cache);
  if (g_InstanceActivateDeactive.count > 0) Collect(Run_Room->m_Deactive, Instance_IsLive, visit, cache);
  return cache;
}

const std::vector<CInstance*>& GetDeactiveList(InstanceVisit visit) {
  std::vector<CInstance*>& cache = DeactiveCache();
  if (visit == nullptr && !g_DeactiveListDirty) return cache;
  cache.clear();
  g_DeactiveListDirty = false;
  if (Run_Room == nullptr) return cache;
  if (g_InstanceActivateDeactive.count > 0) Collect(Run_Room->m_Active, Instance_IsAsleep, visit, cache);
  Collect(Run_Room->m_Deactive, Instance_IsAsleep, visit, cache);
  return cache;
}

void ActiveLists_Reset() {
  ActiveCache().clear();
  DeactiveCache().clear();
  g_ActiveListDirty = g_DeactiveListDirty = true;
}
