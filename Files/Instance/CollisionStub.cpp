// Replaced when the collision trees land: there is no tree yet.
#include "Files/Instance/CollisionStub.h"

bool g_fast_collision_add_all_objects = false;

CollisionStubCalls& CollisionStub_Calls() {
  static CollisionStubCalls calls;
  return calls;
}

void CollisionMarkDirty(CInstance*) {}
void CollisionRemove(CInstance*) {}
void CollisionUpdate(CInstance*, const InstanceBox&) {}
void CollisionInsert(CInstance*) { ++CollisionStub_Calls().inserts; }
void RebuildTree(bool) { ++CollisionStub_Calls().rebuilds; }
void DeleteCollisionTrees() { ++CollisionStub_Calls().drops; }
