// The collision tree's hooks that instances and rooms call. Replaced when the
// collision trees land.
#pragma once

class CInstance;
struct InstanceBox;

// Once set, every object's instances stay in the collision tree.
extern bool g_fast_collision_add_all_objects;

// The instance's tree entry is out of date.
void CollisionMarkDirty(CInstance* instance);
// The instance leaves the collision tree.
void CollisionRemove(CInstance* instance);
// The instance got a new bounding box; `old` is the one it may be filed under.
void CollisionUpdate(CInstance* instance, const InstanceBox& old);
// The instance enters the tree of its domain by its bounding box.
void CollisionInsert(CInstance* instance);
// Rebuilds the trees from the active instances (every domain, or those in use).
void RebuildTree(bool allDomains);
// Drops every collision tree.
void DeleteCollisionTrees();

// What the room asked of the trees, for tests. Goes away with the stub.
struct CollisionStubCalls {
  int inserts = 0;
  int rebuilds = 0;
  int drops = 0;
};
CollisionStubCalls& CollisionStub_Calls();
