#include "Files/Physics/PhysicsObject.h"

#include <cmath>

#include "Files/Physics/PhysicsChecks.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {
// The inertia left about the centre of mass must keep at least this share
// of the sum, so that the library's own subtraction stays positive.
constexpr float kInertiaMargin = 1.0e-4f;
// Below these the library's inverse mass and inertia overflow, or its
// impulses do, and the body's position and angle become NaN.
constexpr float kMinMass = 1.0e-12f;
constexpr float kMinInertia = 1.0e-20f;
}  // namespace

PhysicsFixtureEntry* Physics_EntryOf(const b2Fixture* fixture) {
  return fixture != nullptr
             ? reinterpret_cast<PhysicsFixtureEntry*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer)
             : nullptr;
}

CInstance* Physics_InstanceOf(const b2Body* body) {
  return body != nullptr ? reinterpret_cast<CInstance*>(const_cast<b2Body*>(body)->GetUserData().pointer)
                         : nullptr;
}

bool Physics_MassIsSafe(const b2Body* body, const std::vector<b2FixtureDef>* more, b2BodyType type,
                        bool fixedRotation, const PhysicsFixtureEntry* without) {
  if (type != b2_dynamicBody) return true;
  float mass = 0.0f, inertia = 0.0f;
  b2Vec2 centre(0.0f, 0.0f);
  auto add = [&](const b2Shape* shape, float density) {
    if (density == 0.0f) return;
    b2MassData data;
    shape->ComputeMass(&data, density);
    mass += data.mass;
    centre += data.mass * data.center;
    inertia += data.I;
  };
  if (body != nullptr) {
    for (const b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr;
         fixture = fixture->GetNext()) {
      if (without == nullptr || Physics_EntryOf(fixture) != without)
        add(fixture->GetShape(), fixture->GetDensity());
    }
  }
  if (more != nullptr) {
    for (const b2FixtureDef& definition : *more) add(definition.shape, definition.density);
  }
  if (!std::isfinite(mass) || !std::isfinite(inertia) || !centre.IsValid()) return false;
  if (mass > 0.0f) {
    if (mass < kMinMass) return false;
    centre *= 1.0f / mass;
  }
  return Physics_MassDataIsSafe(mass, centre, inertia, fixedRotation);
}

bool Physics_MassDataIsSafe(float mass, const b2Vec2& centre, float inertia, bool fixedRotation) {
  if (!std::isfinite(mass) || !std::isfinite(inertia) || !centre.IsValid()) return false;
  // The library takes a mass of 0 or less as 1.
  if (mass > 0.0f) {
    if (mass < kMinMass) return false;
  } else {
    mass = 1.0f;
  }
  if (inertia > 0.0f && !fixedRotation) {
    const float left = inertia - mass * b2Dot(centre, centre);
    if (!(left > inertia * kInertiaMargin) || left < kMinInertia) return false;
  }
  return true;
}

CPhysicsObject::CPhysicsObject(CPhysicsWorld* world, b2Body* body) : m_world(world), m_body(body) {
  if (body != nullptr) m_previous = body->GetPosition();
}

CPhysicsObject::~CPhysicsObject() {
  for (auto& [index, entry] : m_fixtures) m_world->InvalidateFixture(entry.get());
  // The library destroys the body's fixtures and joints with it (the world's
  // destruction listener purges their wrappers); a gear built on one of
  // those joints, perhaps between other bodies, goes first.
  if (m_body != nullptr && !m_world->World()->IsLocked()) {
    CPhysicsJointFactory::DestroyGearsOnBody(m_body);
    m_world->World()->DestroyBody(m_body);
  }
  m_body = nullptr;
  m_fixtures.clear();
}

int CPhysicsObject::AddFixtures(const std::vector<b2FixtureDef>& definitions, uint32_t category,
                                uint32_t mask, int16_t group) {
  auto entry = std::make_unique<PhysicsFixtureEntry>();
  entry->owner = this;
  entry->index = m_nextFixtureIndex++;
  entry->category = category;
  entry->mask = mask;
  entry->group = group;
  for (b2FixtureDef definition : definitions) {
    definition.userData.pointer = reinterpret_cast<uintptr_t>(entry.get());
    entry->fixtures.push_back(m_body->CreateFixture(&definition));
  }
  const int index = entry->index;
  m_fixtures[index] = std::move(entry);
  return index;
}

PhysicsFixtureEntry* CPhysicsObject::Fixture(int index) {
  auto found = m_fixtures.find(index);
  return found != m_fixtures.end() ? found->second.get() : nullptr;
}

void CPhysicsObject::SetFilter(uint32_t category, uint32_t mask) {
  for (auto& [index, entry] : m_fixtures) {
    if (entry->category == category && entry->mask == mask) continue;
    entry->category = category;
    entry->mask = mask;
    // Contacts already made are filtered again at the next step.
    for (b2Fixture* fixture : entry->fixtures) fixture->Refilter();
  }
}

void CPhysicsObject::SetPosition(float x, float y) {
  m_body->SetTransform(b2Vec2(x, y), m_body->GetAngle());
  m_body->SetAwake(true);
}

void CPhysicsObject::SetRotation(float degrees) {
  m_body->SetTransform(m_body->GetPosition(), degrees * kPhysicsPi / 180.0f);
  m_body->SetAwake(true);
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy) {
  if (vx * vx + vy * vy > 0.0f) {
    if (m_body->GetType() == b2_staticBody) m_body->SetType(b2_kinematicBody);
    m_body->SetLinearVelocity(b2Vec2(vx, vy));
  } else if (m_body->GetType() != b2_staticBody) {
    m_body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
  }
  m_body->SetAwake(true);
}

void CPhysicsObject::SetAngularVelocity(float degreesPerSecond) {
  if (m_body->GetType() != b2_staticBody) m_body->SetAngularVelocity(degreesPerSecond * kPhysicsPi / 180.0f);
  m_body->SetAwake(true);
}
