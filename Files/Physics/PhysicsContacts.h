// Contacts gathered while a world steps: one record per pair of bindings
// per update, holding up to 8 manifolds with their world points, merged as
// the library reports them again. The world dispatches them as collision
// events after the step.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

struct PhysicsFixtureEntry;
class CPhysicsWorld;

constexpr int kPhysicsMaxManifolds = 8;

struct PhysicsWorldManifold {
  b2Vec2 normal;
  b2Vec2 points[b2_maxManifoldPoints];
};

struct PhysicsContactRecord {
  int manifoldCount = 0;
  // Null once the binding is gone.
  PhysicsFixtureEntry* a = nullptr;
  PhysicsFixtureEntry* b = nullptr;
  b2Manifold manifolds[kPhysicsMaxManifolds];
  PhysicsWorldManifold world[kPhysicsMaxManifolds];

  int PointCount() const;
  // The manifold holding point n over all stored manifolds and the point's
  // index within it; false when no manifold holds it.
  bool Locate(int n, int* manifold, int* point) const;
};

class ContactsStack {
 public:
  ContactsStack() {
    m_records.reserve(10);
    m_slots.resize(64);
  }
  // Stores the contact's manifold in its pair's record (made at the first
  // report); a pair with 8 manifolds drops the report with a warning.
  void Push(b2Contact* contact);
  // The last record made, or null; it stays valid until the next push.
  PhysicsContactRecord* Pop();
  int Count() const { return m_count; }
  // Records naming the binding no longer name it.
  void Invalidate(const PhysicsFixtureEntry* entry);
  void Clear();

 private:
  // The record of a pair pushed since the stack was last empty: an open-
  // addressed table (linear probing, power-of-two size) keyed by the pair,
  // emptied slot by slot when the stack drains.
  struct Slot {
    const void* low = nullptr;
    const void* high = nullptr;
    int record = -1;
  };
  int Find(const void* low, const void* high) const;
  void Insert(const void* low, const void* high, int record);
  void Grow();
  static size_t Hash(const void* low, const void* high);

  std::vector<PhysicsContactRecord> m_records;
  // The pair each record was made for (its bindings may be cleared later).
  std::vector<std::pair<const void*, const void*>> m_keys;
  int m_count = 0;
  std::vector<Slot> m_slots;
  std::vector<int> m_usedSlots;
};

// Hands the library's reports to the world: sensor overlaps when they
// begin, solid contacts after every solve.
class CRunnerContactListener final : public b2ContactListener {
 public:
  explicit CRunnerContactListener(CPhysicsWorld* world) : m_world(world) {}
  void BeginContact(b2Contact* contact) override;
  void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

 private:
  CPhysicsWorld* m_world;
};

// The group rule, then the 32-bit category and mask test of each binding.
class CPhysicsContactFilter final : public b2ContactFilter {
 public:
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
};
