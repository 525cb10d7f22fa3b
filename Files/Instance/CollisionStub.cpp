// Replaced when the collision trees land: there is no tree yet.
#include "Files/Instance/CollisionStub.h"

void CollisionMarkDirty(CInstance*) {}
void CollisionRemove(CInstance*) {}
void CollisionUpdate(CInstance*, const InstanceBox&) {}
