// The collision trees: every collidable instance of the current room is
// filed in the R-tree of its collision domain under its bounding box. Boxes
// are refreshed lazily: a change puts the instance on the dirty list, and
// every search refreshes the dirty instances first. Instances whose objects
// have collision events also go on the test list, the instances the next
// collision pass searches for partners.
#pragma once

#include <cstdint>

#include "Files/Collision/RTree.h"

class CInstance;
class QJObjectBase;
struct InstanceBox;
class CollisionInstanceList;

// Ordinary room layers, UI-space layers and GUI-space layers; queries and
// collision events never mix domains.
enum class CollisionDomain : int { Room = 0, UI = 1, GUI = 2, MAX = 2 };
constexpr int kCollisionDomainCount = 3;

// Instance flags that keep an instance out of the trees on a rebuild
// (marked, deactivated, destroyed, managed while a rollback game runs).
extern uint32_t g_CollisionTestFlags;
// Set once a query has named all instances: from then on every object's
// instances stay in the trees.
extern bool g_fast_collision_add_all_objects;

CollisionDomain CollisionDomainOf(const CInstance* instance);
// Made empty on first use.
InstanceRTree* GetCollisionTreeForDomain(CollisionDomain domain);
// The domain of `object` when it is an instance, else of the object the
// running code works on when that is an instance, else the room's.
CollisionDomain GetCollisionDomainForContext(QJObjectBase* object);
// Whether the instance belongs in its domain's tree.
bool CollisionQualifies(const CInstance* instance);

void CollisionMarkDirty(CInstance* instance);
void CollisionMarkTest(CInstance* instance);
void CollisionInsert(CInstance* instance);
void CollisionUpdate(CInstance* instance, const InstanceBox& old);
void CollisionRemove(CInstance* instance);
bool CollisionIsRemoved(CInstance* instance);
// Refreshes the tree entry of every instance on the dirty list.
void UpdateTree();
void RebuildTree(bool clearQueryMarks);
void CleanCollisions();
void DeleteCollisionTrees();

// The lists, for the collision pass.
CollisionInstanceList& Collision_DirtyList();
CollisionInstanceList& Collision_TestList();

// The tree's rectangle for a box, its edges ordered.
void Collision_NormalisedBox(const InstanceBox& box, float min[2], float max[2]);
