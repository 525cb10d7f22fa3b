// What instances and the room tell the collision trees when a box, the
// solidity, the object or the room's contents change. The collision module
// installs its trees from its init; until then every call does nothing and
// no instance is filed anywhere.
#pragma once

class CInstance;
struct InstanceBox;

class CollisionTreeHooks {
 public:
  virtual ~CollisionTreeHooks() = default;
  // The instance's box may have changed: its tree entry and its collision
  // events are looked at again.
  virtual void MarkDirty(CInstance* instance);
  // The instance leaves its tree and the trees' bookkeeping.
  virtual void Remove(CInstance* instance);
  // The instance stopped being solid: it leaves its tree unless its object
  // keeps it there.
  virtual void StoppedBeingSolid(CInstance* instance);
  // A new finite box was computed; `old` is the box it may be filed under.
  virtual void Update(CInstance* instance, const InstanceBox& old);
  // The instance entered the room.
  virtual void Insert(CInstance* instance);
  // The trees are filled again from the room's active instances; with
  // `clearQueryMarks` the objects named by collision queries are forgotten.
  virtual void Rebuild(bool clearQueryMarks);
  // The room was emptied: empty trees, query marks forgotten.
  virtual void RoomCleared();
  // Every tree goes; they are made again on first use.
  virtual void DeleteTrees();
};

// Never null. Null installs the default (no trees).
CollisionTreeHooks* Instance_CollisionTrees();
void Instance_SetCollisionTrees(CollisionTreeHooks* trees);
