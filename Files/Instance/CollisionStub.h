// The collision tree's hooks that instances call. Replaced when the
// collision trees land.
#pragma once

class CInstance;
struct InstanceBox;

// The instance's tree entry is out of date.
void CollisionMarkDirty(CInstance* instance);
// The instance leaves the collision tree.
void CollisionRemove(CInstance* instance);
// The instance got a new bounding box; `old` is the one it may be filed under.
void CollisionUpdate(CInstance* instance, const InstanceBox& old);
