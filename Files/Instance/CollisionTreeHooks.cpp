/*
 * Holds the one pointer through which the collision trees are told of changes, with an object of
 * empty methods as the default.
 */
#include "Files/Instance/CollisionTreeHooks.h"

void CollisionTreeHooks::MarkDirty(CInstance*) {}
void CollisionTreeHooks::Remove(CInstance*) {}
void CollisionTreeHooks::StoppedBeingSolid(CInstance*) {}
void CollisionTreeHooks::Update(CInstance*, const InstanceBox&) {}
void CollisionTreeHooks::Insert(CInstance*) {}
void CollisionTreeHooks::Rebuild(bool) {}
void CollisionTreeHooks::RoomCleared() {}
void CollisionTreeHooks::DeleteTrees() {}

namespace {
CollisionTreeHooks g_noTrees;
CollisionTreeHooks* g_trees = &g_noTrees;
}  // namespace

CollisionTreeHooks* Instance_CollisionTrees() { return g_trees; }
// The pointer is not owned: the trees must stay alive until others, or null, are installed.
void Instance_SetCollisionTrees(CollisionTreeHooks* trees) {
  g_trees = trees != nullptr ? trees : &g_noTrees;
}
