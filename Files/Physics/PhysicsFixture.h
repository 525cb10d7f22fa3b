// Fixture definitions: a reusable shape with its material that scripts
// build and then bind to any number of instances, each binding making real
// fixtures from it. Definitions live in one global table under ids that
// start at 1 and are never reused; they belong to no room or world.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

class CInstance;

enum class PhysicsShapeKind { kNone, kCircle, kBox, kEdge, kPolygon, kChain };

// How an added point went.
enum class PhysicsPointResult {
  kAdded,
  kRefused,      // the caller raises the shape message
  kErrorRaised,  // a script error was raised already
};

// The library shapes one binding makes: one shape, or one two-sided edge
// per segment of a chain (the library's own chains collide from one side).
using PhysicsShapeList = std::vector<std::unique_ptr<b2Shape>>;

class CPhysicsFixture {
 public:
  explicit CPhysicsFixture(int id) : m_id(id) {}

  // Shape setters: each drops the old shape and its points first. Lengths
  // are metres; they are checked when the definition is bound.
  void DeleteShape();
  void SetCircleShape(float radius);
  void SetBoxShape(float halfWidth, float halfHeight);
  void SetEdgeShape(float x1, float y1, float x2, float y2);
  void SetPolygonShape();
  void SetChainShape(bool closed);
  // A polygon takes at most the library's 8 points, each keeping the list
  // convex and clockwise on screen; a chain takes any number; other shapes
  // none.
  PhysicsPointResult AddShapePoint(float x, float y);
  // The convexity and order test over the point list (true under 3
  // points); raises the concave/anti-clockwise error when it fails.
  bool CheckPolygonIntegrity() const;

  // The library shapes for a binding to `instance`, moved by `offset`
  // (metres). False after a script error or a refusal: too few points
  // raise "Too few vertices in polygon shape fixture for <object>", values
  // the library would stop on are refused.
  bool BuildShapes(const CInstance* instance, const b2Vec2& offset, PhysicsShapeList* shapes) const;

  int Id() const { return m_id; }
  PhysicsShapeKind Shape() const { return m_shape; }
  const std::vector<b2Vec2>& Points() const { return m_points; }
  // Only the runner's own bodies set points directly (no order test).
  void SetPolygonPoints(std::vector<b2Vec2> points);

  float m_linearDamping = 0.0f;
  float m_angularDamping = 0.0f;
  bool m_awake = true;
  bool m_kinematic = false;
  // Material handed to every fixture made from this definition.
  float m_friction = 0.2f;
  float m_restitution = 0.0f;
  float m_density = 0.0f;
  bool m_sensor = false;
  uint32_t m_category = 1;
  uint32_t m_mask = 0xFFFF;
  int16_t m_group = 0;

 private:
  int m_id;
  PhysicsShapeKind m_shape = PhysicsShapeKind::kNone;
  bool m_closed = false;
  float m_radius = 0.0f;
  b2Vec2 m_half{0.0f, 0.0f};
  std::vector<b2Vec2> m_points;
};

// The global table of definitions.
namespace CPhysicsFixtureFactory {
CPhysicsFixture* CreateFixture();
CPhysicsFixture* FindFixture(int id);
// False when the id is unknown.
bool DestroyFixture(int id);
// Frees every definition (at exit); ids keep counting.
void Clear();
}  // namespace CPhysicsFixtureFactory

// Checks points as the library's polygon builder will take them (welding,
// hull, area); false with the refusal reported when it would stop.
bool Physics_CheckPolygon(const b2Vec2* points, int count);
