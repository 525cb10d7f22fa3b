// The liquid particles of a physics world: a store of flat arrays and the
// solver that moves them once per sub-step after the library world's own
// step (Files/Physics/README.md describes the dynamics). Units are metres,
// seconds and radians throughout.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Files/Physics/LiquidShape.h"

// Particle flags the solver acts on; every other bit is kept as given.
constexpr uint32_t kLiquidZombie = 0x2;  // removed at the next sub-step
constexpr uint32_t kLiquidWall = 0x4;    // held in place
// Group flag: the group moves as one rigid piece.
constexpr uint32_t kLiquidRigidGroup = 0x2;

// A colour as red in the low byte, then green, blue and alpha.
inline uint32_t Liquid_Colour(uint32_t scriptColour, double alpha) {
  const double scaled = alpha * 255.0;
  // The low byte of the integer part; out of range or NaN reads as 0.
  const uint32_t a = scaled > -9.0e18 && scaled < 9.0e18 ? uint32_t(int64_t(scaled)) & 0xFFu : 0u;
  return (scriptColour & 0xFFFFFFu) | a << 24;
}

struct LiquidGroupDef {
  uint32_t flags = 0;
  uint32_t groupFlags = 0;
  b2Vec2 position = b2Vec2(0.0f, 0.0f);
  float angle = 0.0f;
  b2Vec2 linearVelocity = b2Vec2(0.0f, 0.0f);
  float angularVelocity = 0.0f;
  uint32_t colour = 0;
  float strength = 1.0f;
  bool destroyAutomatically = true;
  int32_t category = 0;
  LiquidShape shape;
};

// A group's particles are the range first .. first + count - 1.
struct LiquidGroup {
  int32_t first = 0;
  int32_t count = 0;
  uint32_t groupFlags = 0;
  b2Vec2 position = b2Vec2(0.0f, 0.0f);
  float angle = 0.0f;
  float strength = 1.0f;
};

// Whole-group figures worked out from its particles.
struct LiquidGroupMotion {
  float mass = 0.0f, inertia = 0.0f;
  b2Vec2 centre = b2Vec2(0.0f, 0.0f);
  b2Vec2 velocity = b2Vec2(0.0f, 0.0f);
  float angularVelocity = 0.0f;
};

class LiquidParticles {
 public:
  LiquidParticles();
  ~LiquidParticles();
  LiquidParticles(const LiquidParticles&) = delete;
  LiquidParticles& operator=(const LiquidParticles&) = delete;

  // The new particle's index, or -1 past the maximum count.
  int Create(uint32_t flags, const b2Vec2& position, const b2Vec2& velocity, uint32_t colour,
             int32_t category);
  // Marks for removal at the next sub-step; indices hold until then.
  void Destroy(int index);
  // Every particle inside the shape placed at `at` without rotation.
  void DestroyInside(const LiquidShape& shape, const b2Vec2& at);
  // Groups.
  LiquidGroup* CreateGroup(const LiquidGroupDef& def);
  // b's particles join a (moved next to a's) and b is freed.
  void JoinGroups(LiquidGroup* a, LiquidGroup* b);
  // The group's particles are marked for removal and the group freed.
  void DestroyGroup(LiquidGroup* group);
  LiquidGroupMotion Motion(const LiquidGroup* group) const;

  // One sub-step of dt seconds in the world (after its own step).
  void Step(b2World* world, float dt);

  int Count() const { return int(m_flags.size()); }
  int GroupCount() const { return int(m_groups.size()); }
  uint32_t* Flags() { return m_flags.data(); }
  const uint32_t* Flags() const { return m_flags.data(); }
  const b2Vec2* Positions() const { return m_position.data(); }
  const b2Vec2* Velocities() const { return m_velocity.data(); }
  const uint32_t* Colours() const { return m_colour.data(); }
  const int32_t* Categories() const { return m_category.data(); }
  LiquidGroup* const* GroupOf() const { return m_group.data(); }
  float ParticleMass() const;

  // Settings: metres, kg per m², 0-1, a factor; maximum 0 means none.
  float m_radius = 1.0f;
  float m_density = 1.0f;
  float m_damping = 1.0f;
  float m_gravityScale = 1.0f;
  int32_t m_maxCount = 0;

 private:
  bool Full() const { return m_maxCount > 0 && Count() >= m_maxCount; }
  void Append(uint32_t flags, const b2Vec2& position, const b2Vec2& velocity, uint32_t colour,
              int32_t category, LiquidGroup* group);
  void RemoveZombies();
  // Every group's range from the particles' order.
  void Reindex();
  void Gravity(const b2Vec2& gravity, float dt);
  void Neighbours();
  void RigidGroups(float dt);
  void Fixtures(b2World* world, float dt);

  std::vector<uint32_t> m_flags;
  std::vector<b2Vec2> m_position;
  std::vector<b2Vec2> m_velocity;
  std::vector<uint32_t> m_colour;
  std::vector<int32_t> m_category;
  std::vector<LiquidGroup*> m_group;
  std::vector<std::unique_ptr<LiquidGroup>> m_groups;
  // The neighbour grid's buckets, kept between steps.
  std::vector<uint32_t> m_bucketStart, m_bucketNext, m_bucketItems, m_cellOf;
};
