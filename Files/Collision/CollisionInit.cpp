/*
 * Connects instances and the room to the collision trees through one stateless hook object that
 * forwards to the tree functions, and gives the step its collision pass.
 */
#include "Files/Collision/CollisionInit.h"

#include "Files/Collision/CollisionTrees.h"
#include "Files/Collision/HandleCollision.h"
#include "Files/Collision/SpriteMaskTestsInstalled.h"
#include "Files/Instance/CollisionTreeHooks.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Step/StepHooks.h"

namespace {

class InstalledCollisionTrees final : public CollisionTreeHooks {
 public:
  void MarkDirty(CInstance* instance) override { CollisionMarkDirty(instance); }
  void Remove(CInstance* instance) override { CollisionRemove(instance); }
  // Being solid was only one reason to be watched: the instance goes if it has no object or its
  // object takes no part in collisions, and stays whenever all objects are kept.
  void StoppedBeingSolid(CInstance* instance) override {
    const CObjectKZ* object = instance->m_pObject;
    if (!g_fast_collision_add_all_objects && (object == nullptr || !object->TakesPartInCollisions()))
      CollisionRemove(instance);
  }
  void Update(CInstance* instance, const InstanceBox& old) override { CollisionUpdate(instance, old); }
  void Insert(CInstance* instance) override { CollisionInsert(instance); }
  void Rebuild(bool clearQueryMarks) override { RebuildTree(clearQueryMarks); }
  void RoomCleared() override {
    RebuildTree(true);
    // From here on an instance qualifies by its object's flags or by being solid.
    g_fast_collision_add_all_objects = false;
  }
  void DeleteTrees() override { DeleteCollisionTrees(); }
};

InstalledCollisionTrees g_installedCollisionTrees;

}  // namespace

void Collision_Init() {
  Instance_SetCollisionTrees(&g_installedCollisionTrees);
  Step_Hooks().collisions = HandleCollision;
  SpriteMaskTests_InstallSprites();
}
