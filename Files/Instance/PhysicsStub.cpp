// Replaced when the physics module lands.
#include "Files/Instance/PhysicsStub.h"

// The same scale for any world, null included: 50 pixels come out as 5 metres.
float PhysicsWorld_PixelToMetre(CPhysicsWorld*) { return 0.1f; }
CPhysicsObject* PhysicsWorld_CreateBody(CPhysicsWorld*, const PhysicsFixtureSpec&, CInstance*) {
  return nullptr;
}
void PhysicsWorld_DestroyBody(CPhysicsWorld*, CPhysicsObject*) {}
void PhysicsWorld_Delete(CPhysicsWorld*) {}
void PhysicsWorld_Update(CPhysicsWorld*, int, bool) {}
