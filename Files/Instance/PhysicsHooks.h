// What instances, rooms and the step ask of the physics world. The physics
// module sits above all three and installs these (Physics_Install); with
// none installed no body is made, a world is not stepped and a room frees
// no world.
#pragma once

#include <vector>

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;

// What an instance asks the world to build for its object: one fixture and
// the body flags.
struct PhysicsFixtureSpec {
  bool circle = false;
  float radius = 0.0f;
  float offsetX = 0.0f, offsetY = 0.0f;  // visual offset in pixels (circles only)
  std::vector<float> points;             // polygon points (x, y pairs), metres
  bool sensor = false;
  float density = 0.0f, restitution = 0.0f, friction = 0.0f;
  int group = 0;
  float linearDamping = 0.0f, angularDamping = 0.0f;
  bool awake = true, kinematic = false;
};

struct InstancePhysicsHooks {
  // Metres per pixel of the world.
  float (*pixelToMetre)(CPhysicsWorld* world) = nullptr;
  // Builds the instance's body in the world and makes it the instance's
  // physics object (none after an error).
  void (*createBody)(CPhysicsWorld* world, const PhysicsFixtureSpec& spec, CInstance* instance) = nullptr;
  // Deletes a physics object with its body (in whichever world it lives).
  void (*destroyBody)(CPhysicsObject* body) = nullptr;
  // Frees a room's world.
  void (*deleteWorld)(CPhysicsWorld* world) = nullptr;
  // Advances the world one game step at this frame rate.
  void (*update)(CPhysicsWorld* world, int fps, bool anyPath) = nullptr;
};

// Null restores the defaults.
void Instance_SetPhysicsHooks(const InstancePhysicsHooks* hooks);
const InstancePhysicsHooks& Instance_PhysicsHooks();
