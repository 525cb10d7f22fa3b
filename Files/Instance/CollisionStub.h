// The collision tree's hooks that instances call. Replaced when the
// collision module lands.
#pragma once

class CInstance;

// The instance's tree entry is out of date.
void CollisionMarkDirty(CInstance* instance);
// The instance leaves the collision tree.
void CollisionRemove(CInstance* instance);
