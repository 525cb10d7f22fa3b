// Activation changes take effect in the room lists at the next list rebuild;
// here they only set the flag, queue the instance and raise the dirty flags.
#include "Files/Instance/CollisionTreeHooks.h"
#include "Files/Instance/Instance.h"

namespace {
void ListsChanged() {
  g_DeactiveListDirty = true;
  g_ActiveListDirty = true;
}
}  // namespace

void CInstance::Deactivate() {
  if (!Is(INSTANCE_IN_DEACTIVE_LIST)) g_InstanceActivateDeactive.AppendOnce(this);
  const bool was = Is(INSTANCE_DEACTIVATED);
  i_flags |= INSTANCE_DEACTIVATED;
  if (!was) ListsChanged();
}

void CInstance::Activate() {
  if (Is(INSTANCE_IN_DEACTIVE_LIST)) g_InstanceActivateDeactive.AppendOnce(this);
  const bool was = Is(INSTANCE_DEACTIVATED);
  if (was) Instance_CollisionTrees()->MarkDirty(this);
  i_flags &= ~INSTANCE_DEACTIVATED;
  if (was) ListsChanged();
}

void CInstance::SetDeactivated(bool on) {
  const bool was = Is(INSTANCE_DEACTIVATED);
  if (on) {
    i_flags |= INSTANCE_DEACTIVATED;
  } else {
    if (was) Instance_CollisionTrees()->MarkDirty(this);
    i_flags &= ~INSTANCE_DEACTIVATED;
  }
  if (was != on) ListsChanged();
}
