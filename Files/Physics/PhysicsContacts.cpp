/*
 * Collects the contacts reported during a step and merges them into one record per pair of
 * bindings. The listener passes reports to the world; Push finds or makes the pair's record
 * through a hash table, and Pop hands records back, last one first. Records stay allocated for
 * reuse, so the count, not the vector's size, tells which are waiting. The filter decides earlier
 * on whether two fixtures may touch at all.
 */
#include "Files/Physics/PhysicsContacts.h"

#include "Files/Base/Console.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"

int PhysicsContactRecord::PointCount() const {
  int total = 0;
  for (int i = 0; i < manifoldCount; ++i) total += manifolds[i].pointCount;
  return total;
}

// With point counts 2, 1 and 2, n = 3 passes the first two manifolds (before = 3) and gives
// manifold 2, point 0.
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

// The final shift folds high bits into the low ones, which are all the mask keeps.
size_t ContactsStack::Hash(const void* low, const void* high) {
  const uint64_t a = reinterpret_cast<uintptr_t>(low), b = reinterpret_cast<uintptr_t>(high);
  uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
  return size_t(h ^ (h >> 31));
}

// Ends only at a match or an empty slot, so it relies on Insert keeping the table at most half
// full.
int ContactsStack::Find(const void* low, const void* high) const {
  const size_t mask = m_slots.size() - 1;
  for (size_t at = Hash(low, high) & mask;; at = (at + 1) & mask) {
    const Slot& slot = m_slots[at];
    if (slot.record < 0) return -1;
    if (slot.low == low && slot.high == high) return slot.record;
  }
}

void ContactsStack::Insert(const void* low, const void* high, int record) {
  // With 64 slots, 32 pairs fit; the 33rd gives 66 > 64 and doubles the table.
  if (size_t(m_usedSlots.size() + 1) * 2 > m_slots.size()) Grow();
  const size_t mask = m_slots.size() - 1;
  size_t at = Hash(low, high) & mask;
  while (m_slots[at].record >= 0) at = (at + 1) & mask;
  m_slots[at] = Slot{low, high, record};
  m_usedSlots.push_back(int(at));
}

// A slot's place depends on the table size, so the pairs are inserted afresh from m_keys, which
// Invalidate leaves intact.
void ContactsStack::Grow() {
  m_slots.assign(m_slots.size() * 2, Slot());
  m_usedSlots.clear();
  for (int i = 0; i < m_count; ++i) {
    if (m_keys[size_t(i)].first != nullptr) Insert(m_keys[size_t(i)].first, m_keys[size_t(i)].second, i);
  }
}

void ContactsStack::Push(b2Contact* contact) {
  b2Fixture* fixtureA = contact->GetFixtureA();
  b2Fixture* fixtureB = contact->GetFixtureB();
  PhysicsFixtureEntry* a = Physics_EntryOf(fixtureA);
  PhysicsFixtureEntry* b = Physics_EntryOf(fixtureB);
  b2WorldManifold worldManifold;
  contact->GetWorldManifold(&worldManifold);
  const b2Manifold* manifold = contact->GetManifold();

  // Chain segments of one binding share its record.
  const void* keyA = a != nullptr ? static_cast<const void*>(a) : fixtureA;
  const void* keyB = b != nullptr ? static_cast<const void*>(b) : fixtureB;
  // Ordering by address makes A-B and B-A the same key.
  const void* low = keyA < keyB ? keyA : keyB;
  const void* high = keyA < keyB ? keyB : keyA;
  int slot = Find(low, high);
  if (slot >= 0) {
    if (m_records[size_t(slot)].manifoldCount > kPhysicsMaxManifolds - 1) {
      dbg_csol->Output("WARNING: Too many manifolds in collision\n");
      return;
    }
  } else {
    slot = m_count++;
    // Storage grows only past its previous peak; otherwise an old record is reused, hence the
    // reset below.
    if (slot == int(m_records.size())) {
      m_records.emplace_back();
      m_keys.emplace_back();
    }
    PhysicsContactRecord& record = m_records[size_t(slot)];
    record.manifoldCount = 0;
    record.a = a;
    record.b = b;
    m_keys[size_t(slot)] = {low, high};
    Insert(low, high, slot);
  }
  PhysicsContactRecord& record = m_records[size_t(slot)];
  const int at = record.manifoldCount++;
  record.manifolds[at] = *manifold;
  record.world[at].normal = worldManifold.normal;
  for (int i = 0; i < b2_maxManifoldPoints; ++i) record.world[at].points[i] = worldManifold.points[i];
}

PhysicsContactRecord* ContactsStack::Pop() {
  if (m_count == 0) return nullptr;
  --m_count;
  if (m_count == 0) Clear();
  // Still valid after Clear, which empties slots but keeps the records.
  return &m_records[size_t(m_count)];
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
  for (int at : m_usedSlots) m_slots[size_t(at)] = Slot();
  m_usedSlots.clear();
}

void CRunnerContactListener::BeginContact(b2Contact* contact) {
  // Sensors are never solved, so this is their only report; solid pairs wait for PostSolve.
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
  // Groups 3 and 3 collide, -2 and -2 do not, 3 and 5 fall through to the masks.
  if (a->group == b->group && a->group != 0) return a->group > 0;
  // Both sides must agree: one refusing mask is enough to prevent the contact.
  return (a->mask & b->category) != 0 && (a->category & b->mask) != 0;
}
