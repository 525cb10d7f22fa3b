// What scripts do to a body once it exists: forces, impulses and torques,
// mass data, the material of single bindings, removing bindings, ray casts
// and overlap tests. Values are checked before the library sees them.
#include <cfloat>

#include "Files/Physics/PhysicsChecks.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {

// The point is tested first and && stops there, so a call where both are bad reports one refusal,
// the point's. Impulses come through here too and are reported as "a force".
bool Usable(float a, float b, float c, float d) {
  return Physics_CheckVector("a point", a, b) && Physics_CheckVector("a force", c, d);
}

}  // namespace

// Point and force are in world axes. The force only adds to the body's sum for the next step, and
// the final true wakes a sleeping body, which would otherwise ignore it.
void CPhysicsObject::ApplyForce(float px, float py, float fx, float fy) {
  if (m_body == nullptr || !Usable(px, py, fx, fy)) return;
  m_body->ApplyForce(b2Vec2(fx, fy), b2Vec2(px, py), true);
}

// Unlike a force, an impulse changes the velocity at once, without waiting for a step.
void CPhysicsObject::ApplyImpulse(float px, float py, float ix, float iy) {
  if (m_body == nullptr || !Usable(px, py, ix, iy)) return;
  m_body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(px, py), true);
}

void CPhysicsObject::ApplyLocalForce(float px, float py, float fx, float fy) {
  if (m_body == nullptr || !Usable(px, py, fx, fy)) return;
  // A direction is only rotated, while a point is rotated and moved. For a body at (10, 0) turned
  // by 90 degrees, local force (1, 0) at local point (1, 0) becomes (0, 1) at (10, 1).
  m_body->ApplyForce(m_body->GetWorldVector(b2Vec2(fx, fy)), m_body->GetWorldPoint(b2Vec2(px, py)), true);
}

void CPhysicsObject::ApplyLocalImpulse(float px, float py, float ix, float iy) {
  if (m_body == nullptr || !Usable(px, py, ix, iy)) return;
  m_body->ApplyLinearImpulse(m_body->GetWorldVector(b2Vec2(ix, iy)), m_body->GetWorldPoint(b2Vec2(px, py)),
                             true);
}

void CPhysicsObject::ApplyTorque(float torque) {
  if (m_body == nullptr || !Physics_CheckValue("torque", torque)) return;
  m_body->ApplyTorque(torque, true);
}

void CPhysicsObject::ApplyAngularImpulse(float impulse) {
  if (m_body == nullptr || !Physics_CheckValue("angular impulse", impulse)) return;
  m_body->ApplyAngularImpulse(impulse, true);
}

void CPhysicsObject::SetMass(float mass, float centreX, float centreY, float inertia) {
  if (m_body == nullptr) return;
  if (!Physics_CheckValue("mass", mass) || !Physics_CheckVector("centre of mass", centreX, centreY) ||
      !Physics_CheckValue("inertia", inertia))
    return;
  // The library asserts that the world is unlocked when mass data is set, so a call from inside a
  // step has to be turned away first.
  if (m_body->GetWorld()->IsLocked()) {
    Physics_Refuse("bodies cannot change while the world steps");
    return;
  }
  const b2Vec2 centre(centreX, centreY);
  // The library keeps the inertia about the centre of mass, which must come
  // out positive.
  if (m_body->GetType() == b2_dynamicBody &&
      !Physics_MassDataIsSafe(mass, centre, inertia, m_body->IsFixedRotation())) {
    // With mass 2 and centre (3, 0) the distance squared is 9, so the inertia about the origin has
    // to exceed 18. Bodies that are not dynamic skip this test, since the library ignores mass
    // data for them.
    Physics_Refuse(
        "mass %g with inertia %g about the origin and centre (%g, %g) (the inertia must be above "
        "mass x distance squared)",
        double(mass), double(inertia), double(centreX), double(centreY));
    return;
  }
  b2MassData data;
  data.mass = mass;
  data.center = centre;
  data.I = inertia;
  m_body->SetMassData(&data);
}

// One binding can own several fixtures. The setters below write the same value to each of them, so
// the first can answer for all; a missing or empty entry reads as 0.
float CPhysicsObject::GetFriction(int index) {
  const PhysicsFixtureEntry* entry = Fixture(index);
  return entry != nullptr && !entry->fixtures.empty() ? entry->fixtures[0]->GetFriction() : 0.0f;
}

float CPhysicsObject::GetDensity(int index) {
  const PhysicsFixtureEntry* entry = Fixture(index);
  return entry != nullptr && !entry->fixtures.empty() ? entry->fixtures[0]->GetDensity() : 0.0f;
}

float CPhysicsObject::GetRestitution(int index) {
  const PhysicsFixtureEntry* entry = Fixture(index);
  return entry != nullptr && !entry->fixtures.empty() ? entry->fixtures[0]->GetRestitution() : 0.0f;
}

void CPhysicsObject::SetFriction(int index, float value) {
  PhysicsFixtureEntry* entry = Fixture(index);
  if (entry == nullptr || !Physics_CheckValue("friction", value)) return;
  // Contacts that already exist keep the friction they were made with; the new value counts from
  // the next contact on.
  for (b2Fixture* fixture : entry->fixtures) fixture->SetFriction(value);
}

void CPhysicsObject::SetRestitution(int index, float value) {
  PhysicsFixtureEntry* entry = Fixture(index);
  if (entry == nullptr || !Physics_CheckValue("restitution", value)) return;
  for (b2Fixture* fixture : entry->fixtures) fixture->SetRestitution(value);
}

// Works as a trial: the new density is written, the resulting mass is judged, and the old values
// come back if it fails. The body's own mass stays as it was until ResetMassData, so a refused
// call leaves it unchanged.
void CPhysicsObject::SetDensity(int index, float value) {
  PhysicsFixtureEntry* entry = Fixture(index);
  if (entry == nullptr || !Physics_CheckValue("density", value)) return;
  // Physics_CheckValue lets negative numbers through, but the library asserts on a negative
  // density.
  if (value < 0.0f) {
    Physics_Refuse("a density of %g (must not be negative)", double(value));
    return;
  }
  if (m_body->GetWorld()->IsLocked()) {
    Physics_Refuse("bodies cannot change while the world steps");
    return;
  }
  // Filled in the order of entry->fixtures, so that index i restores the right fixture in the
  // rollback.
  std::vector<float> before;
  for (b2Fixture* fixture : entry->fixtures) {
    before.push_back(fixture->GetDensity());
    fixture->SetDensity(value);
  }
  if (!Physics_MassIsSafe(m_body, nullptr, m_body->GetType(), m_body->IsFixedRotation())) {
    for (size_t i = 0; i < entry->fixtures.size(); ++i) entry->fixtures[i]->SetDensity(before[i]);
    Physics_Refuse("a density of %g gives a mass the library cannot place", double(value));
    return;
  }
  // Recomputes mass, centre and inertia from the fixtures, which also replaces whatever SetMass
  // had put there.
  m_body->ResetMassData();
}

bool CPhysicsObject::RemoveFixture(int index) {
  auto found = m_fixtures.find(index);
  if (found == m_fixtures.end() || m_body == nullptr) return false;
  PhysicsFixtureEntry* entry = found->second.get();
  if (m_body->GetWorld()->IsLocked()) return Physics_Refuse("bodies cannot change while the world steps");
  // What stays must still give a mass the library can place.
  if (!Physics_MassIsSafe(m_body, nullptr, m_body->GetType(), m_body->IsFixedRotation(), entry))
    return Physics_Refuse("removing fixture %d leaves a mass the library cannot place", index);
  // Goes before the erase, because contact records hold bare pointers to the entry and must drop
  // them while it still exists.
  m_world->InvalidateFixture(entry);
  // The entry's list is only read here; the erase that follows lets go of the entry itself.
  for (b2Fixture* fixture : entry->fixtures) m_body->DestroyFixture(fixture);
  m_fixtures.erase(found);
  return true;
}

// Tests this body's fixtures only, not the whole world, and keeps the nearest hit. The hit lies at
// start + fraction x (end - start): from (0, 0) to (10, 0) a fraction of 0.25 means (2.5, 0). On a
// miss the three outputs are left untouched.
bool CPhysicsObject::Raycast(float x1, float y1, float x2, float y2, float maxFraction, float* normalX,
                             float* normalY, float* fraction) const {
  // The library stops on a fraction that is negative or not a number.
  if (m_body == nullptr || !(maxFraction >= 0.0f) || !Physics_Usable(maxFraction) ||
      !Physics_Usable(b2Vec2(x1, y1)) || !Physics_Usable(b2Vec2(x2, y2)))
    return false;
  b2RayCastInput input;
  input.p1.Set(x1, y1);
  input.p2.Set(x2, y2);
  input.maxFraction = maxFraction;
  const b2Transform& transform = m_body->GetTransform();
  // Doubles as the "no hit" mark: a fraction comes from a float and cannot reach DBL_MAX.
  double best = DBL_MAX;
  b2Vec2 normal(0.0f, 0.0f);
  for (const b2Fixture* fixture = m_body->GetFixtureList(); fixture != nullptr;
       fixture = fixture->GetNext()) {
    const b2Shape* shape = fixture->GetShape();
    // A chain shape has one child per segment, and each has to be cast against separately.
    for (int child = 0; child < shape->GetChildCount(); ++child) {
      b2RayCastOutput output;
      if (!shape->RayCast(&output, input, transform, child)) continue;
      if (double(output.fraction) < best) {
        best = output.fraction;
        normal = output.normal;
      }
    }
  }
  if (best == DBL_MAX) return false;
  *normalX = normal.x;
  *normalY = normal.y;
  *fraction = float(best);
  return true;
}

// Asks whether a would touch b if a's origin stood at (x, y), turned by angle in radians. Neither
// body is moved: a's shapes are tested with a made-up transform, b's with its current one.
bool CPhysicsWorld::TestOverlap(const CPhysicsObject* a, const CPhysicsObject* b, float x, float y,
                                float angle) {
  if (a == nullptr || b == nullptr || a->m_body == nullptr || b->m_body == nullptr) return false;
  if (a->m_body->GetFixtureList() == nullptr) return false;
  const b2Transform placed(b2Vec2(x, y), b2Rot(angle));
  const b2Transform& where = b->m_body->GetTransform();
  // Tries the fixtures pair by pair and leaves at the first overlap, so 2 fixtures against 3 cost
  // at most 6 tests.
  for (const b2Fixture* fa = a->m_body->GetFixtureList(); fa != nullptr; fa = fa->GetNext()) {
    for (const b2Fixture* fb = b->m_body->GetFixtureList(); fb != nullptr; fb = fb->GetNext()) {
      if (b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, placed, where)) return true;
    }
  }
  return false;
}
