// The world variable access asks about instances, and the empty world that
// answers until the instance layer installs its own.
#include "Files/Variable/InstanceAccess.h"

namespace {

// Every query answers with its form of "absent" (null, -1, 0 or false) and the walks call no
// visitor, so callers run their ordinary code before a world is installed.
class EmptyWorld final : public InstanceWorld {
 public:
  QJObjectBase* FindById(int) override { return nullptr; }
  int Id(QJObjectBase*) override { return -1; }
  uint32_t Flags(QJObjectBase*) override { return 0; }
  int ObjectIndex(QJObjectBase*) override { return -1; }
  const char* ObjectName(int) override { return nullptr; }
  bool ObjectExists(int) override { return false; }
  bool ObjectIsOrDescends(int, int) override { return false; }
  bool ObjectManaged(int) override { return false; }
  void ForEachOfObject(int, InstanceVisitor, void*) override {}
  void ForEachChanged(InstanceVisitor, void*) override {}
  void ForEachActivating(InstanceVisitor, void*) override {}
  bool HasRoom() override { return false; }
  void ForEachInRoom(InstanceVisitor, void*) override {}
};

EmptyWorld g_emptyWorld;
// Points at a world from the start, which lets callers use Instance_World without a null test.
InstanceWorld* g_world = &g_emptyWorld;

}  // namespace

namespace {
// Answering true passes over a marked, deactivated or destroyed instance and goes on; the first
// other instance is stored and ends the walk.
bool TakeFirstNotSkipped(QJObjectBase* instance, void* context) {
  auto* found = static_cast<QJObjectBase**>(context);
  if ((Instance_World()->Flags(instance) & INSTANCE_SKIP_IN_WALKS) != 0) return true;
  *found = instance;
  return false;
}
}  // namespace

QJObjectBase* InstanceWorld::FirstOfObject(int objectIndex) {
  // Stays null when the walk offers no acceptable instance.
  QJObjectBase* found = nullptr;
  ForEachOfObject(objectIndex, TakeFirstNotSkipped, &found);
  return found;
}

InstanceWorld* Instance_World() { return g_world; }

// Only the pointer is kept, so an installed world must outlive its use here.
void Instance_SetWorld(InstanceWorld* world) { g_world = world != nullptr ? world : &g_emptyWorld; }
