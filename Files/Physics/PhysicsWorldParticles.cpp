// The world's liquid particles and particle groups in room units: pixels
// and degrees in, metres and radians kept.
#include <cmath>

#include "Files/Buffer/IBuffer.h"
#include "Files/Physics/PhysicsChecks.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {

// Moves liquid particles and particle groups between room units and the world's own: lengths are
// multiplied by m_scale on the way in and by 1 / m_scale on the way out. A group is made in steps
// that share m_groupDef: BeginParticleGroup, one shape call, points if it is a polygon, then
// EndParticleGroup, which returns a slot of m_groupTable. The other group methods take that slot
// and look it up with GetParticleGroup. Particle reads end in WriteParticle, where a buffer write
// counts as done only if it returns 0.
bool WriteScalar(IBuffer* buffer, eBuffer_Type type, const BufferScalar& value) {
  return buffer->WriteScalar(type, value) == 0;
}

// One particle's fields; false once the buffer takes no more.
bool WriteParticle(IBuffer* buffer, uint32_t fields, const LiquidParticles& particles, size_t i,
                   float toPixels) {
  // The order of these tests is the layout a reader of the buffer relies on. With the five bits
  // set a particle gives seven values: flags, x, y, x velocity, y velocity, colour, category. A
  // cleared bit leaves no gap.
  if ((fields & 0x1) && !WriteScalar(buffer, eBuffer_U32, BufferScalar::Integer(particles.Flags()[i])))
    return false;
  if (fields & 0x2) {
    const b2Vec2 p = particles.Positions()[i];
    if (!WriteScalar(buffer, eBuffer_F32, BufferScalar::Real(double(p.x * toPixels))) ||
        !WriteScalar(buffer, eBuffer_F32, BufferScalar::Real(double(p.y * toPixels))))
      return false;
  }
  if (fields & 0x4) {
    const b2Vec2 v = particles.Velocities()[i];
    if (!WriteScalar(buffer, eBuffer_F32, BufferScalar::Real(double(v.x * toPixels))) ||
        !WriteScalar(buffer, eBuffer_F32, BufferScalar::Real(double(v.y * toPixels))))
      return false;
  }
  if (fields & 0x8) {
    const uint32_t c = particles.Colours()[i];
    // Swaps the lowest and third bytes and keeps the other two in place: 0x80112233 is written as
    // 0x80332211.
    const uint32_t argb = (c & 0xFF000000u) | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
    if (!WriteScalar(buffer, eBuffer_U32, BufferScalar::Integer(argb))) return false;
  }
  if ((fields & 0x10) && !WriteScalar(buffer, eBuffer_S32, BufferScalar::Integer(particles.Categories()[i])))
    return false;
  return true;
}

constexpr float kDegrees = 180.0f / kPhysicsPi;

}  // namespace

// Velocities are scaled like positions. With a scale of 0.1, x = 50 is kept as 5 and a velocity of
// 20 as 2.
int CPhysicsWorld::CreateParticle(uint32_t flags, float x, float y, float vx, float vy, uint32_t colour,
                                  double alpha, int32_t category) {
  return m_particles.Create(flags, b2Vec2(x * m_scale, y * m_scale), b2Vec2(vx * m_scale, vy * m_scale),
                            Liquid_Colour(colour, alpha), category);
}

void CPhysicsWorld::DeleteParticle(int index) { m_particles.Destroy(index); }

void CPhysicsWorld::DeleteParticleCircleRegion(float x, float y, float radius) {
  LiquidShape shape;
  shape.kind = LiquidShape::Kind::Circle;
  // A negative radius acts as its positive counterpart.
  shape.radius = std::fabs(radius * m_scale);
  m_particles.DestroyInside(shape, b2Vec2(x * m_scale, y * m_scale));
}

void CPhysicsWorld::DeleteParticleBoxRegion(float x, float y, float halfWidth, float halfHeight) {
  LiquidShape shape;
  shape.kind = LiquidShape::Kind::Box;
  shape.halfWidth = std::fabs(halfWidth * m_scale);
  shape.halfHeight = std::fabs(halfHeight * m_scale);
  m_particles.DestroyInside(shape, b2Vec2(x * m_scale, y * m_scale));
}

void CPhysicsWorld::DeleteParticlePolyRegion(const float* points, int count) {
  // The count is in points, not floats: the array must hold 2 * count values, x before y. Points
  // past kLiquidMaxPolygonPoints are ignored.
  if (points == nullptr || count <= 0) return;
  std::vector<b2Vec2> given;
  for (int i = 0; i < count && i < kLiquidMaxPolygonPoints; ++i)
    given.emplace_back(points[2 * i] * m_scale, points[2 * i + 1] * m_scale);
  LiquidShape shape;
  shape.kind = LiquidShape::Kind::Polygon;
  shape.points = Liquid_ConvexHull(given);
  // The hull's points are already world positions, so the shape is placed at the origin; another
  // offset would move the region.
  m_particles.DestroyInside(shape, b2Vec2(0.0f, 0.0f));
}

void CPhysicsWorld::SetParticleFlags(int index, uint32_t flags) {
  // An index outside the live particles is ignored, which keeps the write inside the array.
  if (index >= 0 && index < m_particles.Count()) m_particles.Flags()[index] = flags;
}

void CPhysicsWorld::SetParticleCategoryFlags(int32_t category, uint32_t flags) {
  const int32_t* categories = m_particles.Categories();
  uint32_t* all = m_particles.Flags();
  for (int i = 0; i < m_particles.Count(); ++i) {
    // Category 0 acts as a wildcard and sets the flags of every particle, not just those whose
    // category is 0.
    if (category == 0 || categories[i] == category) all[i] = flags;
  }
}

void CPhysicsWorld::GetParticleData(IBuffer* buffer, uint32_t fields, int first, int last) {
  // The range is half-open, so last may equal the particle count. A range that reaches too far is
  // refused whole rather than shortened: with 10 particles, 8 to 10 writes two and 8 to 11 writes
  // none.
  if (buffer == nullptr || first < 0 || first > last || first >= m_particles.Count() ||
      last > m_particles.Count())
    return;
  // Kept so that the seek at the end puts the buffer back where it was, and the caller can read
  // the particles from there without seeking.
  const int position = buffer->Position();
  const float toPixels = 1.0f / m_scale;
  // A fixed buffer's end stops the writing, as buffer_write does.
  for (int i = first; i < last; ++i) {
    if (!WriteParticle(buffer, fields, m_particles, size_t(i), toPixels)) break;
  }
  buffer->Seek(eBuffer_Start, position);
}

void CPhysicsWorld::GetParticleData(IBuffer* buffer, uint32_t fields) {
  GetParticleData(buffer, fields, 0, m_particles.Count());
}

void CPhysicsWorld::GetParticleDataParticle(int index, IBuffer* buffer, uint32_t fields) {
  // INT32_MAX is turned away because index + 1 would overflow a signed int. Other indices that are
  // too large are caught by the range check of GetParticleData.
  if (index < 0 || index == INT32_MAX) return;
  GetParticleData(buffer, fields, index, index + 1);
}

void CPhysicsWorld::BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle,
                                       float vx, float vy, float angularVelocity, uint32_t colour,
                                       double alpha, float strength, int32_t category) {
  // Only the definition is filled in here; no particle exists until EndParticleGroup. The shape is
  // not touched, so a shape call has to follow or the one from an earlier group stays in place.
  m_groupDef.flags = flags;
  m_groupDef.groupFlags = groupFlags;
  m_groupDef.position = b2Vec2(x * m_scale, y * m_scale);
  m_groupDef.angle = angle * (-kPhysicsPi / 180.0f);
  m_groupDef.linearVelocity = b2Vec2(vx * m_scale, vy * m_scale);
  m_groupDef.angularVelocity = angularVelocity * (kPhysicsPi / 180.0f);
  m_groupDef.colour = Liquid_Colour(colour, alpha);
  m_groupDef.strength = strength;
  m_groupDef.destroyAutomatically = true;
  m_groupDef.category = category;
}

void CPhysicsWorld::ParticleGroupCircle(float radius) {
  // Starting from a fresh shape drops the sizes and points left by an earlier group.
  m_groupDef.shape = LiquidShape();
  m_groupDef.shape.kind = LiquidShape::Kind::Circle;
  m_groupDef.shape.radius = std::fabs(radius * m_scale);
}

void CPhysicsWorld::ParticleGroupBox(float halfWidth, float halfHeight) {
  m_groupDef.shape = LiquidShape();
  m_groupDef.shape.kind = LiquidShape::Kind::Box;
  // A half size of 0 is taken as one pixel before scaling, so with a scale of 0.1 it becomes 0.1.
  // Negative sizes lose their sign.
  m_groupDef.shape.halfWidth = std::fabs((halfWidth == 0.0f ? 1.0f : halfWidth) * m_scale);
  m_groupDef.shape.halfHeight = std::fabs((halfHeight == 0.0f ? 1.0f : halfHeight) * m_scale);
}

// Begins with no points; they come from ParticleGroupAddPoint, which does nothing unless the shape
// is a polygon.
void CPhysicsWorld::ParticleGroupPoly() {
  m_groupDef.shape = LiquidShape();
  m_groupDef.shape.kind = LiquidShape::Kind::Polygon;
}

void CPhysicsWorld::ParticleGroupAddPoint(float x, float y) {
  LiquidShape& shape = m_groupDef.shape;
  // Points beyond the limit are dropped silently, so the earliest ones are kept.
  if (shape.kind != LiquidShape::Kind::Polygon || int(shape.points.size()) >= kLiquidMaxPolygonPoints) return;
  shape.points.emplace_back(x * m_scale, y * m_scale);
}

int CPhysicsWorld::EndParticleGroup() {
  LiquidShape& shape = m_groupDef.shape;
  // The points may be added in any order, since the hull replaces them here.
  if (shape.kind == LiquidShape::Kind::Polygon && !shape.points.empty())
    shape.points = Liquid_ConvexHull(shape.points);
  LiquidGroup* group = m_particles.CreateGroup(m_groupDef);
  // Takes the lowest free slot, so an index given up by a delete or a join is handed out again.
  size_t slot = 0;
  while (slot < m_groupTable.size() && m_groupTable[slot] != nullptr) ++slot;
  if (slot == m_groupTable.size()) {
    const size_t size = m_groupTable.size();
    // Grows by about half: 0, 1, 3, 6, 10. The + 3 makes even an empty table gain a slot, so the
    // old size is a valid index afterwards.
    m_groupTable.resize((size * 3 + 3) / 2, nullptr);
  }
  m_groupTable[slot] = group;
  return int(slot);
}

LiquidGroup* CPhysicsWorld::GetParticleGroup(int index) const {
  // Null stands for both an index out of range and an empty slot, and the group methods below rely
  // on that one test.
  return index >= 0 && size_t(index) < m_groupTable.size() ? m_groupTable[size_t(index)] : nullptr;
}

void CPhysicsWorld::JoinParticleGroups(int a, int b) {
  LiquidGroup* first = GetParticleGroup(a);
  LiquidGroup* second = GetParticleGroup(b);
  // Joining a group to itself must stop here, or the slot cleared below would be the one of the
  // surviving group.
  if (first == nullptr || second == nullptr || first == second) return;
  m_particles.JoinGroups(first, second);
  // The joined group is reached through a from now on; b becomes a free slot.
  m_groupTable[size_t(b)] = nullptr;
}

void CPhysicsWorld::DeleteParticleGroup(int index) {
  LiquidGroup* group = GetParticleGroup(index);
  if (group == nullptr) return;
  m_particles.DestroyGroup(group);
  // Clearing the slot keeps later lookups from returning the destroyed group.
  m_groupTable[size_t(index)] = nullptr;
}

void CPhysicsWorld::SetParticleGroupFlags(int index, uint32_t flags) {
  if (LiquidGroup* group = GetParticleGroup(index)) group->groupFlags = flags;
}

uint32_t CPhysicsWorld::GetParticleGroupFlags(int index) const {
  const LiquidGroup* group = GetParticleGroup(index);
  return group != nullptr ? group->groupFlags : 0;
}

int CPhysicsWorld::GetParticleGroupCount(int index) const {
  const LiquidGroup* group = GetParticleGroup(index);
  return group != nullptr ? group->count : 0;
}

void CPhysicsWorld::GetParticleDataGroup(int index, IBuffer* buffer, uint32_t fields) {
  const LiquidGroup* group = GetParticleGroup(index);
  // A group's particles stand next to each other, so the group is read as one range.
  if (group != nullptr) GetParticleData(buffer, fields, group->first, group->first + group->count);
}

float CPhysicsWorld::QueryParticleGroup(int index, GroupQuery query) const {
  const LiquidGroup* group = GetParticleGroup(index);
  if (group == nullptr) return 0.0f;
  const float toPixels = 1.0f / m_scale;
  // Position and angle are stored on the group and answered at once. The remaining queries need
  // Motion, which is reached only when this switch falls through.
  switch (query) {
    case GroupQuery::X:
      return group->position.x * toPixels;
    case GroupQuery::Y:
      return group->position.y * toPixels;
    case GroupQuery::Angle:
      return group->angle * kDegrees;
    default:
      break;
  }
  const LiquidGroupMotion m = m_particles.Motion(group);
  switch (query) {
    // Mass and inertia go back as Motion gives them, with no conversion to pixels.
    case GroupQuery::Mass:
      return m.mass;
    case GroupQuery::Inertia:
      return m.inertia;
    case GroupQuery::CentreX:
      return m.centre.x * toPixels;
    case GroupQuery::CentreY:
      return m.centre.y * toPixels;
    case GroupQuery::VelocityX:
      return m.velocity.x * toPixels;
    case GroupQuery::VelocityY:
      return m.velocity.y * toPixels;
    case GroupQuery::AngularVelocity:
      return m.angularVelocity * kDegrees;
    default:
      return 0.0f;
  }
}
