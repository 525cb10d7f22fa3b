// The physics body of one instance: the library body, the fixtures bound to
// it under their indices, and what the world's update keeps for it. The
// instance owns it; deleting it destroys the body (the library drops the
// body's joints with it).
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;

// One binding of a fixture definition: the library fixtures it made (one,
// or one per chain segment) and its collision filter. Our categories and
// masks are 32-bit; the library's filter bits are 16-bit, so the world's
// contact filter reads them from here (each library fixture's user data).
struct PhysicsFixtureEntry {
  CPhysicsObject* owner = nullptr;
  int index = -1;
  uint32_t category = 0;
  uint32_t mask = 0;
  int16_t group = 0;
  std::vector<b2Fixture*> fixtures;
};

PhysicsFixtureEntry* Physics_EntryOf(const b2Fixture* fixture);

class CPhysicsObject {
 public:
  CPhysicsObject(CPhysicsWorld* world, b2Body* body);
  ~CPhysicsObject();
  CPhysicsObject(const CPhysicsObject&) = delete;
  CPhysicsObject& operator=(const CPhysicsObject&) = delete;

  // Makes fixtures of `shapes` on the body from `material`, files them under
  // the next fixture index (the counter always advances) and returns it.
  int AddFixtures(const std::vector<b2FixtureDef>& definitions, uint32_t category, uint32_t mask,
                  int16_t group);
  PhysicsFixtureEntry* Fixture(int index);
  bool IsOurFixture(const PhysicsFixtureEntry* entry) const {
    return entry != nullptr && entry->owner == this;
  }
  // Each binding's filter becomes (category, mask), group kept.
  void SetFilter(uint32_t category, uint32_t mask);
  // The world is going and takes the body with it: nothing is destroyed.
  void ForgetBody() { m_body = nullptr; }

  // Moves and turns the body (metres, degrees), waking it.
  void SetPosition(float x, float y);
  void SetRotation(float degrees);
  // A static body given a speed becomes kinematic; always woken.
  void SetLinearVelocity(float vx, float vy);
  void SetAngularVelocity(float degreesPerSecond);

  // Forces and impulses at a world point (metres), or turned from the body's
  // frame into the world; torques. Only dynamic bodies move (and wake).
  void ApplyForce(float px, float py, float fx, float fy);
  void ApplyImpulse(float px, float py, float ix, float iy);
  void ApplyLocalForce(float px, float py, float fx, float fy);
  void ApplyLocalImpulse(float px, float py, float ix, float iy);
  void ApplyTorque(float torque);
  void ApplyAngularImpulse(float impulse);
  // Mass, local centre (metres) and rotational inertia about the body origin.
  void SetMass(float mass, float centreX, float centreY, float inertia);

  // The material of the binding with that index: 0 for an unknown index,
  // which a setter leaves alone. A density change recomputes the mass.
  float GetFriction(int index);
  float GetDensity(int index);
  float GetRestitution(int index);
  void SetFriction(int index, float value);
  void SetDensity(int index, float value);
  void SetRestitution(int index, float value);
  // Drops the binding from the pending contacts and the library; false for
  // an unknown index.
  bool RemoveFixture(int index);

  // The nearest hit of the ray (metres) on the body's fixtures within
  // maxFraction of it: its normal and fraction.
  bool Raycast(float x1, float y1, float x2, float y2, float maxFraction, float* normalX, float* normalY,
               float* fraction) const;

  // The body's shapes and its joints in the current draw colour, in pixels.
  void DebugRender(float pixelsPerMetre) const;

  CPhysicsWorld* m_world;
  b2Body* m_body;
  b2Vec2 m_visualOffset{0.0f, 0.0f};  // pixels
  b2Vec2 m_previous{0.0f, 0.0f};      // metres
  int m_category = -1;
  int m_nextFixtureIndex = 0;
  std::map<int, std::unique_ptr<PhysicsFixtureEntry>> m_fixtures;
};

// The instance owning the body (its user data), or null.
CInstance* Physics_InstanceOf(const b2Body* body);

// Whether the body's mass can be reset by the library with these fixtures
// (its own and, when given, one more shape of that density), and with
// rotation free or fixed: the library stops when the inertia about the
// centre of mass comes out not positive, which large offsets and sizes can
// cause through rounding.
// Fixtures of `without` are left out.
bool Physics_MassIsSafe(const b2Body* body, const std::vector<b2FixtureDef>* more, b2BodyType type,
                        bool fixedRotation, const PhysicsFixtureEntry* without = nullptr);
// The same for mass data given outright (centre in the body's frame).
bool Physics_MassDataIsSafe(float mass, const b2Vec2& centre, float inertia, bool fixedRotation);
