/*
 * Turns shape definitions held in metres into Box2D shapes, refusing values the library would stop
 * on. A definition is made in a global table and found by id, given a kind by a shape setter, and
 * for polygons and chains filled point by point. The setters store lengths untested; BuildShapes
 * checks them at binding time, with the offset added. CheckPolygonIntegrity tests the order of the
 * raw point list, while Physics_CheckPolygon looks at the hull and does not depend on order.
 */
#include "Files/Physics/PhysicsFixture.h"

#include <cfloat>
#include <map>

#include "Files/Code/ScriptError.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Physics/PhysicsChecks.h"

namespace {

// Compared with a cross product in square metres. The small negative limit lets points on one
// line, whose cross product is 0, and slight rounding pass as convex.
constexpr float kConcaveLimit = -0.00001f;
// The library welds points closer than half its linear slop.
constexpr float kWeldDistanceSquared = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
// The library stops on a polygon whose area is not above its epsilon; a
// margin keeps rounding differences on our side.
constexpr float kMinPolygonArea = 4.0f * FLT_EPSILON;

// Raised before use, so the first id is 1. Clear leaves it alone, which keeps an old id from
// naming a newer definition.
int g_lastFixtureId = 0;
std::map<int, std::unique_ptr<CPhysicsFixture>>& Table() {
  static std::map<int, std::unique_ptr<CPhysicsFixture>> table;
  return table;
}

const char* ObjectNameOf(const CInstance* instance) {
  return instance != nullptr ? Object_Name(instance->i_objindex) : "<undefined>";
}

bool TooFewVertices(const CInstance* instance) {
  QJError("Too few vertices in polygon shape fixture for %s", ObjectNameOf(instance));
  return false;
}

}  // namespace

bool Physics_CheckPolygon(const b2Vec2* points, int count) {
  // This bound comes first because the two local arrays below hold b2_maxPolygonVertices points.
  if (count > b2_maxPolygonVertices)
    return Physics_Refuse("a polygon of %d points (at most %d)", count, b2_maxPolygonVertices);
  for (int i = 0; i < count; ++i) {
    if (!Physics_CheckVector("polygon point", points[i].x, points[i].y)) return false;
  }
  // The library's own steps: weld, then wrap the hull from the rightmost point.
  b2Vec2 unique[b2_maxPolygonVertices];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    bool isNew = true;
    for (int j = 0; j < n; ++j) {
      if (b2DistanceSquared(points[i], unique[j]) < kWeldDistanceSquared) isNew = false;
    }
    if (isNew) unique[n++] = points[i];
  }
  if (n < 3) return Physics_Refuse("a polygon with fewer than 3 distinct points");
  // The rightmost point, with the lowest y on a tie, is a corner of the hull, so the wrap can
  // start and end there.
  int start = 0;
  for (int i = 1; i < n; ++i) {
    if (unique[i].x > unique[start].x || (unique[i].x == unique[start].x && unique[i].y < unique[start].y))
      start = i;
  }
  b2Vec2 hull[b2_maxPolygonVertices];
  int m = 0;
  // Finds the next corner by trying the points in turn. A negative cross product puts j outside
  // the line to the present candidate, so j replaces it; on a tie the farther point wins, which
  // drops points in the middle of a straight side.
  for (int current = start;;) {
    // Rounding could keep the wrap from meeting its start again; without this test hull would be
    // written past its end.
    if (m >= b2_maxPolygonVertices) return Physics_Refuse("a polygon whose hull does not close");
    hull[m] = unique[current];
    int end = 0;
    for (int j = 1; j < n; ++j) {
      if (end == current) {
        end = j;
        continue;
      }
      const b2Vec2 r = unique[end] - hull[m];
      const b2Vec2 v = unique[j] - hull[m];
      const float c = b2Cross(r, v);
      if (c < 0.0f) end = j;
      if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) end = j;
    }
    ++m;
    current = end;
    if (end == start) break;
  }
  // Points (0,0), (1,0), (2,0) wrap from (2,0) to (0,0) and back, giving m = 2.
  if (m < 3) return Physics_Refuse("a polygon whose points lie on one line");
  float area = 0.0f;
  for (int i = 0; i < m; ++i) {
    const b2Vec2 edge = hull[(i + 1) % m] - hull[i];
    if (edge.LengthSquared() <= FLT_EPSILON * FLT_EPSILON)
      return Physics_Refuse("a polygon with an edge of no length");
    // Adds up a fan of triangles from hull[0]. A unit square gives two of 0.5, so an area of 1.
    if (i >= 1 && i + 1 < m) area += 0.5f * b2Cross(hull[i] - hull[0], hull[i + 1] - hull[0]);
  }
  if (!(area > kMinPolygonArea)) return Physics_Refuse("a polygon of area %g (too small)", double(area));
  return true;
}

// Material, radius, half extents and the closed flag stay as they were; the shape kind decides
// which of them BuildShapes reads.
void CPhysicsFixture::DeleteShape() {
  m_shape = PhysicsShapeKind::kNone;
  m_points.clear();
  m_points.shrink_to_fit();
}

void CPhysicsFixture::SetCircleShape(float radius) {
  DeleteShape();
  m_shape = PhysicsShapeKind::kCircle;
  m_radius = radius;
}

void CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight) {
  DeleteShape();
  m_shape = PhysicsShapeKind::kBox;
  m_half.Set(halfWidth, halfHeight);
}

// Stores exactly two points, and AddShapePoint refuses more for an edge, so BuildShapes can index
// both without a size test.
void CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2) {
  DeleteShape();
  m_shape = PhysicsShapeKind::kEdge;
  m_points = {b2Vec2(x1, y1), b2Vec2(x2, y2)};
}

void CPhysicsFixture::SetPolygonShape() {
  DeleteShape();
  m_shape = PhysicsShapeKind::kPolygon;
  m_points.reserve(b2_maxPolygonVertices);
}

void CPhysicsFixture::SetChainShape(bool closed) {
  DeleteShape();
  m_shape = PhysicsShapeKind::kChain;
  m_closed = closed;
  m_points.reserve(32);
}

// Skips the order test and the limit of 8 points; BuildShapes still applies that limit and the
// hull tests when the definition is bound.
void CPhysicsFixture::SetPolygonPoints(std::vector<b2Vec2> points) {
  DeleteShape();
  m_shape = PhysicsShapeKind::kPolygon;
  m_points = std::move(points);
}

// kRefused leaves the message to the caller, while kErrorRaised means one was raised here, so the
// caller must not raise a second.
PhysicsPointResult CPhysicsFixture::AddShapePoint(float x, float y) {
  switch (m_shape) {
    case PhysicsShapeKind::kNone:
      QJError("physics_fixture_add_point called without shape having been set");
      return PhysicsPointResult::kErrorRaised;
    case PhysicsShapeKind::kChain:
      m_points.emplace_back(x, y);
      return PhysicsPointResult::kAdded;
    case PhysicsShapeKind::kPolygon:
      if (int(m_points.size()) >= b2_maxPolygonVertices) return PhysicsPointResult::kRefused;
      m_points.emplace_back(x, y);
      // A point that fails the test stays in the list.
      if (m_points.size() >= 3 && !CheckPolygonIntegrity()) return PhysicsPointResult::kErrorRaised;
      return PhysicsPointResult::kAdded;
    default:
      return PhysicsPointResult::kRefused;
  }
}

// Tests each vertex against each edge it does not belong to, the closing edge included. With y
// pointing down, the square (0,0), (1,0), (1,1), (0,1) gives cross products of 1 and passes; the
// reverse order gives -1 and fails.
bool CPhysicsFixture::CheckPolygonIntegrity() const {
  const int n = int(m_points.size());
  if (n < 3) return true;
  for (int i = 0; i < n; ++i) {
    const b2Vec2& a = m_points[i];
    const b2Vec2& b = m_points[(i + 1) % n];
    for (int j = 0; j < n; ++j) {
      if (j == i || j == (i + 1) % n) continue;
      const float cross = (b.x - a.x) * (m_points[j].y - a.y) - (b.y - a.y) * (m_points[j].x - a.x);
      if (cross <= kConcaveLimit) {
        QJError("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", m_id);
        return false;
      }
    }
  }
  return true;
}

// Shapes are pushed after the last check of their case, so a false return leaves the list empty. A
// definition without a shape returns false with no message raised here.
bool CPhysicsFixture::BuildShapes(const CInstance* instance, const b2Vec2& offset,
                                  PhysicsShapeList* shapes) const {
  shapes->clear();
  switch (m_shape) {
    case PhysicsShapeKind::kNone:
      return false;
    case PhysicsShapeKind::kCircle: {
      if (!Physics_CheckValue("circle radius", m_radius)) return false;
      if (!(m_radius > 0.0f))
        return Physics_Refuse("a circle radius of %g (must be greater than 0)", double(m_radius));
      auto circle = std::make_unique<b2CircleShape>();
      circle->m_radius = m_radius;
      circle->m_p = offset;
      shapes->push_back(std::move(circle));
      return true;
    }
    case PhysicsShapeKind::kBox: {
      if (!Physics_CheckVector("box half extents", m_half.x, m_half.y)) return false;
      if (!(m_half.x > 0.0f && m_half.y > 0.0f))
        return Physics_Refuse("box half extents of %g and %g (both must be greater than 0)", double(m_half.x),
                              double(m_half.y));
      const b2Vec2 corners[4] = {offset + b2Vec2(-m_half.x, -m_half.y), offset + b2Vec2(m_half.x, -m_half.y),
                                 offset + b2Vec2(m_half.x, m_half.y), offset + b2Vec2(-m_half.x, m_half.y)};
      // The corners are tested where they will lie, since adding a large offset can round small
      // half extents away.
      if (!Physics_CheckPolygon(corners, 4)) return false;
      auto box = std::make_unique<b2PolygonShape>();
      box->SetAsBox(m_half.x, m_half.y, offset, 0.0f);
      shapes->push_back(std::move(box));
      return true;
    }
    case PhysicsShapeKind::kEdge: {
      const b2Vec2 a = m_points[0] + offset, b = m_points[1] + offset;
      if (!Physics_CheckVector("edge point", a.x, a.y) || !Physics_CheckVector("edge point", b.x, b.y))
        return false;
      auto edge = std::make_unique<b2EdgeShape>();
      edge->SetTwoSided(a, b);
      shapes->push_back(std::move(edge));
      return true;
    }
    case PhysicsShapeKind::kPolygon: {
      if (m_points.size() < 3) return TooFewVertices(instance);
      std::vector<b2Vec2> moved(m_points);
      for (b2Vec2& point : moved) point += offset;
      if (!Physics_CheckPolygon(moved.data(), int(moved.size()))) return false;
      auto polygon = std::make_unique<b2PolygonShape>();
      polygon->Set(moved.data(), int(moved.size()));
      shapes->push_back(std::move(polygon));
      return true;
    }
    case PhysicsShapeKind::kChain: {
      const int n = int(m_points.size());
      if (n < (m_closed ? 3 : 2)) return TooFewVertices(instance);
      std::vector<b2Vec2> moved(m_points);
      for (b2Vec2& point : moved) {
        point += offset;
        if (!Physics_CheckVector("chain point", point.x, point.y)) return false;
      }
      // Four points make 4 segments when closed and 3 when open.
      const int segments = m_closed ? n : n - 1;
      for (int i = 0; i < segments; ++i) {
        const b2Vec2& a = moved[i];
        const b2Vec2& b = moved[(i + 1) % n];
        // The whole chain is tested before the first edge is made, so a refusal at a late segment
        // leaves no partial chain.
        if (b2DistanceSquared(a, b) <= b2_linearSlop * b2_linearSlop)
          return Physics_Refuse("chain points %d and %d lie within %g m", i, (i + 1) % n,
                                double(b2_linearSlop));
      }
      for (int i = 0; i < segments; ++i) {
        auto edge = std::make_unique<b2EdgeShape>();
        edge->SetTwoSided(moved[i], moved[(i + 1) % n]);
        shapes->push_back(std::move(edge));
      }
      return true;
    }
  }
  return false;
}

namespace CPhysicsFixtureFactory {

CPhysicsFixture* CreateFixture() {
  const int id = ++g_lastFixtureId;
  auto fixture = std::make_unique<CPhysicsFixture>(id);
  CPhysicsFixture* made = fixture.get();
  // The table owns the definition. The returned pointer stays valid while other entries come and
  // go, until this id is erased.
  Table()[id] = std::move(fixture);
  return made;
}

CPhysicsFixture* FindFixture(int id) {
  auto found = Table().find(id);
  return found != Table().end() ? found->second.get() : nullptr;
}

bool DestroyFixture(int id) { return Table().erase(id) != 0; }

void Clear() { Table().clear(); }

}  // namespace CPhysicsFixtureFactory
