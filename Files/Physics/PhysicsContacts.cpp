#include "Files/Physics/PhysicsContacts.h"

#include "Files/Base/Console.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"

int PhysicsContactRecord::PointCount() const {
  int total = 0;
  for (int i = 0; i < manifoldCount; ++i) total += manifolds[i].pointCount;
  return total;
}

bool PhysicsContactRecord::Locate(int n, int* manifold, int* point) const {
  if (n < 0) return false;
  int before = 0;
  for (int i = 0; i < manifoldCount; ++i) {
    if (before + manifolds[i].pointCount > n) {
      *manifold = i;
      *point = n - before;
      return true;
    }
    before += manifolds[i].pointCount;
  }
  return false;
}

void ContactsStack::Push(b2Contact* contact) {
  b2Fixture* fixtureA = contact->GetFixtureA();
  b2Fixture* fixtureB = contact->GetFixtureB();
  PhysicsFixtureEntry* a = Physics_EntryOf(fixtureA);
  PhysicsFixtureEntry* b = Physics_EntryOf(fixtureB);
  b2WorldManifold worldManifold;
  contact->GetWorldManifold(&worldManifold);
  const b2Manifold* manifold = contact->GetManifold();

  const void* keyA = a != nullptr ? static_cast<const void*>(a) : fixtureA;
  const void* keyB = b != nullptr ? static_cast<const void*>(b) : fixtureB;
  const PairKey key = keyA < keyB ? PairKey{keyA, keyB} : PairKey{keyB, keyA};
  int slot;
  auto found = m_index.find(key);
  if (found != m_index.end() && found->second < m_count) {
    slot = found->second;
    PhysicsContactRecord& record = m_records[slot];
    if (record.manifoldCount > kPhysicsMaxManifolds - 1) {
      dbg_csol->Output("WARNING: Too many manifolds in collision\n");
      return;
    }
  } else {
    slot = m_count++;
    if (slot == int(m_records.size())) {
      if (m_records.size() == m_records.capacity()) m_records.reserve(m_records.size() + 10);
      m_records.emplace_back();
    }
    PhysicsContactRecord& record = m_records[slot];
    record.manifoldCount = 0;
    record.a = a;
    record.b = b;
    m_index[key] = slot;
  }
  PhysicsContactRecord& record = m_records[slot];
  const int at = record.manifoldCount++;
  record.manifolds[at] = *manifold;
  record.world[at].normal = worldManifold.normal;
  for (int i = 0; i < b2_maxManifoldPoints; ++i) record.world[at].points[i] = worldManifold.points[i];
}

PhysicsContactRecord* ContactsStack::Pop() {
  if (m_count == 0) return nullptr;
  --m_count;
  if (m_count == 0) m_index.clear();
  return &m_records[m_count];
}

void ContactsStack::Invalidate(const PhysicsFixtureEntry* entry) {
  // Popped records too: the one being dispatched sits past the count.
  for (PhysicsContactRecord& record : m_records) {
    if (record.a == entry) record.a = nullptr;
    if (record.b == entry) record.b = nullptr;
  }
}

void ContactsStack::Clear() {
  m_count = 0;
  m_index.clear();
}

void CRunnerContactListener::BeginContact(b2Contact* contact) {
  if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor())
    m_world->RegisterContactResult(contact);
}

void CRunnerContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) {
  m_world->RegisterContactResult(contact);
}

bool CPhysicsContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
  const PhysicsFixtureEntry* a = Physics_EntryOf(fixtureA);
  const PhysicsFixtureEntry* b = Physics_EntryOf(fixtureB);
  if (a == nullptr || b == nullptr) return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
  if (a->group == b->group && a->group != 0) return a->group > 0;
  return (a->mask & b->category) != 0 && (a->category & b->mask) != 0;
}
