/*
 * Gathers the instances that a rollback section saves into a snapshot list, and releases the id
 * list handed out beside that section.
 */
#include "Files/Multiplayer/ManagedInstances.h"

#include "Files/Base/MemoryManager.h"
#include "Files/Event/WithObjIterator.h"

namespace Rollback {

std::vector<CInstance*> LivingManagedInstances() {
  std::vector<CInstance*> instances;
  for (WithObjIterator it(-3, nullptr, nullptr, false); *it != nullptr; ++it) {
    CInstance* instance = *it;
    // One comparison tests three flags: managed must be set while marked and destroyed are both
    // clear.
    if ((instance->i_flags & kSaveFlagMask) == kSaveFlagWanted) instances.push_back(instance);
  }
  return instances;
}

void FreeInstanceIdList(unsigned char* ids) {
  if (ids != nullptr) MemoryManager::Free(ids);
}

}  // namespace Rollback
