// Replaced when the collision module lands: there is no collision tree yet,
// and the bounding box is not computed (its out-of-date flag stays set).
#include "Files/Instance/CollisionStub.h"

#include "Files/Instance/Instance.h"

void CollisionMarkDirty(CInstance*) {}
void CollisionRemove(CInstance*) {}

void CInstance::Compute_BoundingBox(bool) {}
