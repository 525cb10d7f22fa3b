// The sub-step of the liquid particles: removals, gravity, neighbours pushed
// apart, rigid groups, fixtures, then positions advance.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Files/Physics/LiquidParticles.h"
#include "Files/Physics/PhysicsChecks.h"

namespace {

// Of a fixture child: how far p lies outside the shape (negative inside) and
// the normal pointing out of it at p. False when the shape is not one
// particles meet (chains are made of edges here).
bool SignedDistance(const b2Fixture* fixture, const b2Vec2& p, float* distance, b2Vec2* normal) {
  const b2Transform& xf = fixture->GetBody()->GetTransform();
  const b2Vec2 local = b2MulT(xf, p);
  b2Vec2 n(0.0f, -1.0f);
  float d;
  switch (fixture->GetType()) {
    case b2Shape::e_circle: {
      const auto* circle = static_cast<const b2CircleShape*>(fixture->GetShape());
      const b2Vec2 r = local - circle->m_p;
      const float length = r.Length();
      if (length > b2_epsilon) n = (1.0f / length) * r;
      d = length - circle->m_radius;
      break;
    }
    case b2Shape::e_edge: {
      const auto* edge = static_cast<const b2EdgeShape*>(fixture->GetShape());
      const b2Vec2 e = edge->m_vertex2 - edge->m_vertex1;
      const float ee = b2Dot(e, e);
      float t = ee > 0.0f ? b2Dot(local - edge->m_vertex1, e) / ee : 0.0f;
      t = b2Clamp(t, 0.0f, 1.0f);
      const b2Vec2 r = local - (edge->m_vertex1 + t * e);
      const float length = r.Length();
      if (length > b2_epsilon) {
        n = (1.0f / length) * r;
      } else if (ee > 0.0f) {
        n = b2Vec2(e.y, -e.x);
        n.Normalize();
      }
      d = length;
      break;
    }
    case b2Shape::e_polygon: {
      const auto* polygon = static_cast<const b2PolygonShape*>(fixture->GetShape());
      const int count = polygon->m_count;
      // The face the point is farthest out of; inside, that is the way out.
      int face = 0;
      float separation = -b2_maxFloat;
      for (int i = 0; i < count; ++i) {
        const float s = b2Dot(polygon->m_normals[i], local - polygon->m_vertices[i]);
        if (s > separation) {
          separation = s;
          face = i;
        }
      }
      n = polygon->m_normals[face];
      d = separation;
      if (separation > 0.0f) {
        // Outside: the nearest point of the outline.
        float best = b2_maxFloat;
        for (int i = 0; i < count; ++i) {
          const b2Vec2 a = polygon->m_vertices[i], b = polygon->m_vertices[(i + 1) % count];
          const b2Vec2 e = b - a;
          const float ee = b2Dot(e, e);
          const float t = ee > 0.0f ? b2Clamp(b2Dot(local - a, e) / ee, 0.0f, 1.0f) : 0.0f;
          const b2Vec2 r = local - (a + t * e);
          const float length = r.Length();
          if (length < best) {
            best = length;
            if (length > b2_epsilon) n = (1.0f / length) * r;
          }
        }
        d = best;
      }
      d -= polygon->m_radius;
      break;
    }
    default:
      return false;
  }
  *distance = d;
  *normal = b2Mul(xf.q, n);
  return true;
}

// The first fixture surface on a segment.
class FirstHit : public b2RayCastCallback {
 public:
  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                      float fraction) override {
    if (fixture->IsSensor()) return -1.0f;
    hit = true;
    m_point = point;
    m_normal = normal;
    return fraction;
  }
  bool hit = false;
  b2Vec2 m_point, m_normal;
};

// The fixtures near one particle.
class Near : public b2QueryCallback {
 public:
  bool ReportFixture(b2Fixture* fixture) override {
    if (!fixture->IsSensor()) fixtures.push_back(fixture);
    return true;
  }
  std::vector<b2Fixture*> fixtures;
};

uint32_t CellHash(int32_t x, int32_t y) { return uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u; }

int32_t CellOf(float at, float inverse) {
  const float c = std::floor(at * inverse);
  // Far-away or broken positions share the outermost cells.
  return c > 1.0e9f ? 1000000000 : c < -1.0e9f ? -1000000000 : c == c ? int32_t(c) : 0;
}

}  // namespace

void LiquidParticles::Step(b2World* world, float dt) {
  RemoveZombies();
  if (m_flags.empty() || !(dt > 0.0f)) return;
  Gravity(world->GetGravity(), dt);
  Neighbours();
  RigidGroups(dt);
  Fixtures(world, dt);
}

void LiquidParticles::RemoveZombies() {
  size_t kept = 0;
  for (size_t i = 0; i < m_flags.size(); ++i) {
    if (m_flags[i] & kLiquidZombie) continue;
    if (kept != i) {
      m_flags[kept] = m_flags[i];
      m_position[kept] = m_position[i];
      m_velocity[kept] = m_velocity[i];
      m_colour[kept] = m_colour[i];
      m_category[kept] = m_category[i];
      m_group[kept] = m_group[i];
    }
    ++kept;
  }
  if (kept == m_flags.size()) return;
  m_flags.resize(kept);
  m_position.resize(kept);
  m_velocity.resize(kept);
  m_colour.resize(kept);
  m_category.resize(kept);
  m_group.resize(kept);
  Reindex();
}

void LiquidParticles::Gravity(const b2Vec2& gravity, float dt) {
  const b2Vec2 dv = (dt * m_gravityScale) * gravity;
  for (size_t i = 0; i < m_flags.size(); ++i) {
    if (m_flags[i] & kLiquidWall)
      m_velocity[i].SetZero();
    else if (dv.x != 0.0f || dv.y != 0.0f)
      m_velocity[i] += dv;
  }
}

void LiquidParticles::Neighbours() {
  const float diameter = 2.0f * m_radius;
  if (!(diameter > 0.0f) || !std::isfinite(diameter)) return;
  const size_t n = m_flags.size();
  size_t buckets = 1;
  while (buckets < 2 * n) buckets <<= 1;
  const uint32_t mask = uint32_t(buckets - 1);
  const float inverse = 1.0f / diameter;
  m_cellOf.resize(n);
  m_bucketStart.assign(buckets + 1, 0);
  m_bucketItems.resize(n);
  for (size_t i = 0; i < n; ++i) {
    m_cellOf[i] = CellHash(CellOf(m_position[i].x, inverse), CellOf(m_position[i].y, inverse)) & mask;
    ++m_bucketStart[m_cellOf[i] + 1];
  }
  for (size_t b = 0; b < buckets; ++b) m_bucketStart[b + 1] += m_bucketStart[b];
  m_bucketNext.assign(m_bucketStart.begin(), m_bucketStart.end() - 1);
  for (size_t i = 0; i < n; ++i) m_bucketItems[m_bucketNext[m_cellOf[i]]++] = uint32_t(i);
  const float limit = diameter * diameter;
  const float cut = 0.5f * b2Clamp(m_damping, 0.0f, 1.0f);
  for (size_t i = 0; i < n; ++i) {
    const int32_t cx = CellOf(m_position[i].x, inverse), cy = CellOf(m_position[i].y, inverse);
    const bool iWall = (m_flags[i] & kLiquidWall) != 0;
    for (int32_t dy = -1; dy <= 1; ++dy) {
      for (int32_t dx = -1; dx <= 1; ++dx) {
        const uint32_t bucket = CellHash(cx + dx, cy + dy) & mask;
        for (uint32_t k = m_bucketStart[bucket]; k < m_bucketStart[bucket + 1]; ++k) {
          const size_t j = m_bucketItems[k];
          if (j <= i) continue;
          const b2Vec2 r = m_position[j] - m_position[i];
          const float rr = b2Dot(r, r);
          if (rr >= limit) continue;
          const bool jWall = (m_flags[j] & kLiquidWall) != 0;
          if (iWall && jWall) continue;
          // A rigid group's own particles keep their places.
          if (m_group[i] != nullptr && m_group[i] == m_group[j] &&
              (m_group[i]->groupFlags & kLiquidRigidGroup))
            continue;
          const float length = std::sqrt(rr);
          const b2Vec2 normal = length > b2_epsilon ? (1.0f / length) * r : b2Vec2(1.0f, 0.0f);
          // Each side takes half, or all of it against a wall particle.
          const float wi = jWall ? 1.0f : iWall ? 0.0f : 0.5f, wj = 1.0f - wi;
          const b2Vec2 push = (0.5f * (diameter - length)) * normal;
          m_position[i] -= wi * push;
          m_position[j] += wj * push;
          const float approach = b2Dot(m_velocity[j] - m_velocity[i], normal);
          if (approach < 0.0f) {
            const b2Vec2 impulse = (2.0f * cut * approach) * normal;
            m_velocity[i] += wi * impulse;
            m_velocity[j] -= wj * impulse;
          }
        }
      }
    }
  }
}

void LiquidParticles::RigidGroups(float dt) {
  for (const auto& group : m_groups) {
    if (!(group->groupFlags & kLiquidRigidGroup) || group->count <= 0) continue;
    LiquidGroupMotion m = Motion(group.get());
    // Each particle gets the velocity that lands it where the turned and
    // moved group puts it, so the shape holds over many steps. Those chord
    // velocities read back as sin(ω dt) / dt: undone here, or the spin
    // would fade step by step.
    const float chord = m.angularVelocity * dt;
    if (std::fabs(chord) < 1.0f) m.angularVelocity = std::asin(chord) / dt;
    const b2Rot turn(m.angularVelocity * dt);
    const b2Vec2 centre = m.centre + dt * m.velocity;
    for (int i = group->first; i < group->first + group->count; ++i) {
      if (m_flags[size_t(i)] & kLiquidWall) continue;
      const b2Vec2 p = m_position[size_t(i)];
      m_velocity[size_t(i)] = (1.0f / dt) * (centre + b2Mul(turn, p - m.centre) - p);
    }
    // The group's transform turns about the centre and follows it.
    group->position = m.centre + dt * m.velocity + b2Mul(turn, group->position - m.centre);
    group->angle += m.angularVelocity * dt;
  }
}

void LiquidParticles::Fixtures(b2World* world, float dt) {
  // A radius a script broke counts as none: particles still meet surfaces.
  const float radius = m_radius > 0.0f && Physics_Usable(m_radius) ? m_radius : 0.0f;
  Near near;
  for (size_t i = 0; i < m_flags.size(); ++i) {
    if (m_flags[i] & kLiquidWall) continue;
    const b2Vec2 from = m_position[i];
    b2Vec2 to = from + dt * m_velocity[i];
    // Positions the library cannot take simply move on.
    if (!Physics_Usable(from) || !Physics_Usable(to)) {
      m_position[i] = to;
      continue;
    }
    // A long move could cross a thin fixture: it stops at the first surface.
    const float moved = b2DistanceSquared(from, to);
    if (moved > 0.0f && moved >= radius * radius) {
      FirstHit hit;
      world->RayCast(&hit, from, to);
      if (hit.hit) {
        to = hit.m_point + radius * hit.m_normal;
        const float vn = b2Dot(m_velocity[i], hit.m_normal);
        if (vn < 0.0f) m_velocity[i] -= vn * hit.m_normal;
      }
    }
    b2AABB box;
    box.lowerBound = to - b2Vec2(radius, radius);
    box.upperBound = to + b2Vec2(radius, radius);
    near.fixtures.clear();
    world->QueryAABB(&near, box);
    for (b2Fixture* fixture : near.fixtures) {
      float distance;
      b2Vec2 normal;
      if (!SignedDistance(fixture, to, &distance, &normal) || distance >= radius) continue;
      to += (radius - distance) * normal;
      const float vn = b2Dot(m_velocity[i], normal);
      if (vn < 0.0f) m_velocity[i] -= vn * normal;
    }
    m_position[i] = to;
  }
}
