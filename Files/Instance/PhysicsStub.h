// The physics world's side of an instance's body. Replaced when the physics
// module (over Box2D) lands: until then no world exists and no body is made.
#pragma once

#include <vector>

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;

// What an instance asks the world to build: one fixture and the body flags.
struct PhysicsFixtureSpec {
  bool circle = false;
  float radius = 0.0f;
  float offsetX = 0.0f, offsetY = 0.0f;  // body offset (circles only)
  std::vector<float> points;             // polygon points (x, y pairs), metres
  bool sensor = false;
  float density = 0.0f, restitution = 0.0f, friction = 0.0f;
  int group = 0;
  float linearDamping = 0.0f, angularDamping = 0.0f;
  bool awake = true, kinematic = false;
};

float PhysicsWorld_PixelToMetre(CPhysicsWorld* world);
CPhysicsObject* PhysicsWorld_CreateBody(CPhysicsWorld* world, const PhysicsFixtureSpec& spec,
                                        CInstance* instance);
void PhysicsWorld_DestroyBody(CPhysicsWorld* world, CPhysicsObject* body);
// Frees a room's world (null: nothing).
void PhysicsWorld_Delete(CPhysicsWorld* world);
// Advances the world one step at this frame rate.
void PhysicsWorld_Update(CPhysicsWorld* world, int fps, bool anyPath);
