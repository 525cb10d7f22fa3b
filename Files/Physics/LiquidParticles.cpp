/*
 * Stores particles as parallel arrays in which one index means the same particle throughout, and
 * keeps each group as a contiguous range of those indices. Creation appends at the end, so
 * existing ranges stay put; destruction only sets a flag, so indices do not move at once. Joining
 * two groups is the operation here that reorders particles, and it rotates all the arrays alike
 * before rebuilding the ranges. Group motion is not stored but summed from the particles on
 * request.
 */
#include "Files/Physics/LiquidParticles.h"

#include <algorithm>
#include <cmath>

namespace {
// A group fills its shape on a square grid of this many radii.
constexpr float kSpacingRadii = 1.5f;
// A group scans at most this many grid points: a huge shape makes an empty
// group instead of exhausting memory.
constexpr double kMostGridPoints = 1 << 20;
}  // namespace

LiquidParticles::LiquidParticles() = default;
LiquidParticles::~LiquidParticles() = default;

// The mass of one grid square of the spacing CreateGroup fills with: radius 2 and density 1 give a
// spacing of 3 and a mass of 9.
float LiquidParticles::ParticleMass() const {
  const float spacing = kSpacingRadii * m_radius;
  return m_density * spacing * spacing;
}

// Every array must grow here together, or indices would stop matching. The maximum count is not
// tested; callers check Full first.
void LiquidParticles::Append(uint32_t flags, const b2Vec2& position, const b2Vec2& velocity, uint32_t colour,
                             int32_t category, LiquidGroup* group) {
  m_flags.push_back(flags);
  m_position.push_back(position);
  m_velocity.push_back(velocity);
  m_colour.push_back(colour);
  m_category.push_back(category);
  m_group.push_back(group);
}

int LiquidParticles::Create(uint32_t flags, const b2Vec2& position, const b2Vec2& velocity, uint32_t colour,
                            int32_t category) {
  if (Full()) return -1;
  Append(flags, position, velocity, colour, category, nullptr);
  return Count() - 1;
}

void LiquidParticles::Destroy(int index) {
  if (index >= 0 && index < Count()) m_flags[size_t(index)] |= kLiquidZombie;
}

void LiquidParticles::DestroyInside(const LiquidShape& shape, const b2Vec2& at) {
  b2Vec2 lower, upper;
  if (!shape.Bounds(&lower, &upper)) return;
  for (size_t i = 0; i < m_flags.size(); ++i) {
    // The position is taken relative to the shape's origin, because Contains works in the shape's
    // own coordinates.
    if (shape.Contains(m_position[i] - at)) m_flags[i] |= kLiquidZombie;
  }
}

LiquidGroup* LiquidParticles::CreateGroup(const LiquidGroupDef& def) {
  auto group = std::make_unique<LiquidGroup>();
  group->first = Count();
  group->groupFlags = def.groupFlags;
  group->position = def.position;
  group->angle = def.angle;
  group->strength = def.strength;
  LiquidGroup* made = group.get();
  // Stored before the shape is examined, so the early returns below hand back a valid, empty group
  // rather than null. The raw pointer survives growth of m_groups, as the group is a separate heap
  // object.
  m_groups.push_back(std::move(group));

  b2Vec2 lower, upper;
  const float spacing = kSpacingRadii * m_radius;
  if (!def.shape.Bounds(&lower, &upper) || !(spacing > 0.0f) || !std::isfinite(spacing)) return made;
  // Grid points are whole multiples of the spacing in the shape's coordinates. With spacing 1.5
  // and x bounds -2 to 2, the columns run from -1 to 1, at -1.5, 0 and 1.5.
  const double x0 = std::ceil(double(lower.x) / spacing), x1 = std::floor(double(upper.x) / spacing);
  const double y0 = std::ceil(double(lower.y) / spacing), y1 = std::floor(double(upper.y) / spacing);
  // Written as a negation so that NaN bounds also fail, and counted in doubles so that a huge
  // shape cannot overflow the product.
  if (!(x1 >= x0 && y1 >= y0) || (x1 - x0 + 1) * (y1 - y0 + 1) > kMostGridPoints) return made;
  const b2Rot rotation(def.angle);
  for (double gy = y0; gy <= y1; ++gy) {
    for (double gx = x0; gx <= x1; ++gx) {
      const b2Vec2 local(float(gx * spacing), float(gy * spacing));
      if (!def.shape.Contains(local)) continue;
      // Leaves only the current row; later rows stop at their first contained point, as the store
      // stays full.
      if (Full()) break;
      const b2Vec2 offset = b2Mul(rotation, local);
      // Spin adds a velocity perpendicular to the offset from the group's origin, so the particles
      // start out turning as one body.
      const b2Vec2 velocity = def.linearVelocity + b2Cross(def.angularVelocity, offset);
      Append(def.flags, def.position + offset, velocity, def.colour, def.category, made);
      ++made->count;
    }
  }
  return made;
}

void LiquidParticles::JoinGroups(LiquidGroup* a, LiquidGroup* b) {
  if (a == nullptr || b == nullptr || a == b) return;
  // b's range moves to just after a's; everything between shifts over.
  const int aEnd = a->first + a->count;
  // If b lies after a, it rotates back to a's end. If it lies before, it rotates forward past a,
  // which slides a down by b's count: b at 0-1 and a at 4-6 become a at 2-4 and b at 5-6.
  if (b->count > 0) {
    const size_t from = size_t(b->first), to = size_t(b->first + b->count);
    auto move = [&](auto& column) {
      if (int(from) >= aEnd)
        std::rotate(column.begin() + aEnd, column.begin() + long(from), column.begin() + long(to));
      else
        std::rotate(column.begin() + long(from), column.begin() + long(to), column.begin() + aEnd);
    };
    move(m_flags);
    move(m_position);
    move(m_velocity);
    move(m_colour);
    move(m_category);
    move(m_group);
  }
  const int first = b->first < a->first ? a->first - b->count : a->first;
  // Repoints b's particles before b is freed, since Reindex follows every pointer in m_group.
  for (int i = first; i < first + a->count + b->count; ++i) m_group[size_t(i)] = a;
  m_groups.erase(std::find_if(m_groups.begin(), m_groups.end(), [b](const auto& g) { return g.get() == b; }));
  Reindex();
}

// Records just the first index and a count, so each group's particles must already be adjacent.
// Groups without particles end up with first at the end of the arrays.
void LiquidParticles::Reindex() {
  for (const auto& g : m_groups) {
    g->first = Count();
    g->count = 0;
  }
  for (size_t i = 0; i < m_group.size(); ++i) {
    LiquidGroup* g = m_group[i];
    if (g == nullptr) continue;
    if (g->count++ == 0) g->first = int32_t(i);
  }
}

void LiquidParticles::DestroyGroup(LiquidGroup* group) {
  if (group == nullptr) return;
  for (int i = group->first; i < group->first + group->count; ++i) {
    m_flags[size_t(i)] |= kLiquidZombie;
    // Cleared because the particles outlive the group until their removal and must not point to
    // freed memory.
    m_group[size_t(i)] = nullptr;
  }
  m_groups.erase(
      std::find_if(m_groups.begin(), m_groups.end(), [group](const auto& g) { return g.get() == group; }));
}

// Particles have equal mass, so plain averages give the centre and velocity. Spin is angular
// momentum about the centre divided by inertia: unit masses at x -1 and 1 moving at y velocities
// -1 and 1 give 2 / 2 = 1. A lone particle has no inertia and reports 0.
LiquidGroupMotion LiquidParticles::Motion(const LiquidGroup* group) const {
  LiquidGroupMotion m;
  if (group == nullptr || group->count <= 0) return m;
  const float mass = ParticleMass();
  const size_t first = size_t(group->first), end = first + size_t(group->count);
  for (size_t i = first; i < end; ++i) {
    m.centre += m_position[i];
    m.velocity += m_velocity[i];
  }
  const float n = float(group->count);
  m.centre = (1.0f / n) * m.centre;
  m.velocity = (1.0f / n) * m.velocity;
  m.mass = mass * n;
  float angular = 0.0f;
  for (size_t i = first; i < end; ++i) {
    const b2Vec2 r = m_position[i] - m.centre;
    m.inertia += mass * b2Dot(r, r);
    angular += mass * b2Cross(r, m_velocity[i] - m.velocity);
  }
  m.angularVelocity = m.inertia > 0.0f ? angular / m.inertia : 0.0f;
  return m;
}
