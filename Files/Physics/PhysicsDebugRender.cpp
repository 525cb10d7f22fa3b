/*
 * Draws physics shapes, joints and particles for debugging, through a replaceable table of drawing
 * functions. The library's debug draw calls back into the renderer, which converts metres to
 * pixels and colours to the runner's format before using that table. A single object can also draw
 * itself directly, bypassing those callbacks. The renderer's drawing methods change the global
 * draw colour only within a scope that puts it back.
 */
#include "Files/Physics/PhysicsDebugRender.h"

#include <cmath>

#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/DrawShapes.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {

void RunnerTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
  GR_Draw_Triangle(x1, y1, x2, y2, x3, y3, false);
}
void RunnerRectangle(float x1, float y1, float x2, float y2) { QJKZL_draw_rectangle(x1, y1, x2, y2, false); }
// Keeps the 24 colour bits and drops whatever sits above them.
uint32_t RunnerGetColour() { return GR_Draw_Get_Color() & 0xFFFFFFu; }
void RunnerSetColour(uint32_t colour) { QJKZL_draw_set_colour(int(colour)); }

PhysicsDrawPrimitives RunnerPrimitives() {
  PhysicsDrawPrimitives primitives;
  primitives.line = GR_Draw_Line;
  primitives.triangle = RunnerTriangle;
  primitives.ellipse = GR_Draw_Ellipse;
  primitives.rectangle = RunnerRectangle;
  primitives.getColour = RunnerGetColour;
  primitives.setColour = RunnerSetColour;
  return primitives;
}

PhysicsDrawPrimitives g_primitives = RunnerPrimitives();

// Sets the draw colour for one drawing and puts the old one back.
class ColourScope {
 public:
  // m_saved is initialised before the body runs, so the old colour is read before the new one
  // replaces it.
  explicit ColourScope(uint32_t colour) : m_saved(g_primitives.getColour()) {
    g_primitives.setColour(colour);
  }
  // For drawings that set several colours themselves and only need the old one restored.
  ColourScope() : m_saved(g_primitives.getColour()) {}
  ~ColourScope() { g_primitives.setColour(m_saved); }
  // A copy would restore the colour a second time, at the wrong moment.
  ColourScope(const ColourScope&) = delete;
  ColourScope& operator=(const ColourScope&) = delete;

 private:
  uint32_t m_saved;
};

// Maps 0..1 to a byte: 0.5 gives 128, while 1.0 gives 256 and is held at 255.
uint32_t Component(float value) {
  const float scaled = value * 256.0f;
  // Written as a negated comparison so that NaN, like zero and negative values, ends up as 0
  // instead of reaching the integer cast.
  if (!(scaled > 0.0f)) return 0;
  return scaled >= 255.0f ? 255u : uint32_t(scaled);
}

void Line(const b2Vec2& a, const b2Vec2& b, float toPixels) {
  g_primitives.line(a.x * toPixels, a.y * toPixels, b.x * toPixels, b.y * toPixels);
}

}  // namespace

// The table is copied, so the caller's struct need not outlive the call; null brings the runner's
// own functions back.
void Physics_SetDrawPrimitives(const PhysicsDrawPrimitives* primitives) {
  g_primitives = primitives != nullptr ? *primitives : RunnerPrimitives();
}

const PhysicsDrawPrimitives& Physics_DrawPrimitives() { return g_primitives; }

// Red goes in the lowest byte: (1, 0.5, 0) becomes 0x0080FF.
uint32_t CPhysicsDebugRender::TranslateColour(const b2Color& colour) {
  return Component(colour.r) | Component(colour.g) << 8 | Component(colour.b) << 16;
}

// Scale is in metres per pixel, so 0.1 gives 10 pixels per metre.
float CPhysicsDebugRender::ToPixels() const { return 1.0f / m_world->Scale(); }

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) {
  if (count <= 0) return;
  ColourScope scope(TranslateColour(colour));
  const float toPixels = ToPixels();
  // The modulo joins the last vertex back to the first.
  for (int32 i = 0; i < count; ++i) Line(vertices[i], vertices[(i + 1) % count], toPixels);
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) {
  if (count <= 2) return;
  ColourScope scope(TranslateColour(colour));
  const float s = ToPixels();
  // Fans out from vertex 0, which fills convex outlines only; 5 vertices make 3 triangles.
  for (int32 i = 2; i < count; ++i) {
    g_primitives.triangle(vertices[0].x * s, vertices[0].y * s, vertices[i - 1].x * s, vertices[i - 1].y * s,
                          vertices[i].x * s, vertices[i].y * s);
  }
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) {
  ColourScope scope(TranslateColour(colour));
  const float s = ToPixels();
  // The ellipse call takes the corners of the bounding box; its last argument asks for an outline,
  // where DrawSolidCircle passes false to fill.
  g_primitives.ellipse((centre.x - radius) * s, (centre.y - radius) * s, (centre.x + radius) * s,
                       (centre.y + radius) * s, true);
}

void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&,
                                          const b2Color& colour) {
  ColourScope scope(TranslateColour(colour));
  const float s = ToPixels();
  g_primitives.ellipse((centre.x - radius) * s, (centre.y - radius) * s, (centre.x + radius) * s,
                       (centre.y + radius) * s, false);
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) {
  ColourScope scope(TranslateColour(colour));
  Line(p1, p2, ToPixels());
}

void CPhysicsDebugRender::DrawTransform(const b2Transform& transform) {
  constexpr float kAxisLength = 0.4f;
  ColourScope scope;
  const float s = ToPixels();
  const b2Vec2& p = transform.p;
  // With red in the low byte this is red for the x axis, and the 0xFF0000 below is blue for y.
  g_primitives.setColour(0x0000FFu);
  Line(p, p + kAxisLength * transform.q.GetXAxis(), s);
  g_primitives.setColour(0xFF0000u);
  Line(p, p + kAxisLength * transform.q.GetYAxis(), s);
}

void CPhysicsDebugRender::DrawPoint(const b2Vec2& p, float size, const b2Color& colour) {
  ColourScope scope(TranslateColour(colour));
  // Only the position is scaled. The size is already in pixels, so size 4 reaches 2 pixels each
  // way at any zoom.
  const float s = ToPixels(), half = size * 0.5f;
  g_primitives.rectangle(p.x * s - half, p.y * s - half, p.x * s + half, p.y * s + half);
}

void CPhysicsDebugRender::DrawParticles(const b2Vec2* centres, float radius, const uint32_t* colours,
                                        int count) {
  ColourScope scope;
  const float s = ToPixels();
  for (int i = 0; i < count; ++i) {
    // Particle colours are used as they come, without TranslateColour.
    g_primitives.setColour(colours[i]);
    g_primitives.ellipse((centres[i].x - radius) * s, (centres[i].y - radius) * s,
                         (centres[i].x + radius) * s, (centres[i].y + radius) * s, true);
  }
}

// Rearranges the caller's bits into the library's: 1 and 2 (shapes, joints) stay, 4 becomes 0x10
// (centre of mass), 8 becomes 4 (bounding boxes) and 0x40 becomes 8 (pairs). So 0x4D turns into
// 0x1D; other bits are dropped.
uint32_t CPhysicsWorld::DebugDrawFlags(uint32_t flags) {
  return (flags & 0x3u) | ((flags & 0x4u) << 2) | ((flags >> 1) & 0x4u) | ((flags >> 3) & 0x8u);
}

void CPhysicsWorld::DebugRender(uint32_t flags) {
  m_debugRender->SetFlags(DebugDrawFlags(flags));
  m_world->DebugDraw();
  // Switches the flags off again, so they hold for this one call only.
  m_debugRender->SetFlags(0);
}

// Uses whatever draw colour is current and takes the scale from the caller. Polygons and circles
// are outlined; edge and chain shapes draw nothing.
void CPhysicsObject::DebugRender(float pixelsPerMetre) const {
  if (m_body == nullptr) return;
  const float s = pixelsPerMetre;
  const b2Transform& transform = m_body->GetTransform();
  for (const b2Fixture* fixture = m_body->GetFixtureList(); fixture != nullptr;
       fixture = fixture->GetNext()) {
    const b2Shape* shape = fixture->GetShape();
    if (shape->GetType() == b2Shape::e_polygon) {
      const auto* polygon = static_cast<const b2PolygonShape*>(shape);
      const int count = polygon->m_count;
      for (int i = 0; i < count; ++i) {
        // Vertices are stored in body space and have to be transformed before scaling.
        Line(b2Mul(transform, polygon->m_vertices[i]), b2Mul(transform, polygon->m_vertices[(i + 1) % count]),
             s);
      }
    } else if (shape->GetType() == b2Shape::e_circle) {
      const auto* circle = static_cast<const b2CircleShape*>(shape);
      const b2Vec2 centre = b2Mul(transform, circle->m_p);
      const float r = circle->m_radius;
      g_primitives.ellipse((centre.x - r) * s, (centre.y - r) * s, (centre.x + r) * s, (centre.y + r) * s,
                           true);
    }
  }
  for (const b2JointEdge* edge = m_body->GetJointList(); edge != nullptr; edge = edge->next) {
    const CPhysicsJoint* wrapper = CPhysicsJointFactory::FindJoint(edge->joint);
    // Joints without a wrapper have no kind to choose a drawing by.
    if (wrapper == nullptr) continue;
    b2Joint* joint = edge->joint;
    const b2Vec2 a = s * joint->GetAnchorA();
    switch (wrapper->m_kind) {
      case kJointRevolute:
        // a is already in pixels, so the cross keeps its 4-pixel width at any scale.
        g_primitives.line(a.x - 2.0f, a.y - 2.0f, a.x + 2.0f, a.y + 2.0f);
        g_primitives.line(a.x - 2.0f, a.y + 2.0f, a.x + 2.0f, a.y - 2.0f);
        break;
      case kJointPrismatic:
        Line(joint->GetAnchorA(), m_body->GetPosition(), s);
        break;
      case kJointDistance:
        Line(joint->GetAnchorA(), joint->GetAnchorB(), s);
        break;
      case kJointPulley: {
        auto* pulley = static_cast<b2PulleyJoint*>(joint);
        // Each body draws the rope on its own side; the line between the ground anchors is drawn
        // whichever body asks.
        if (joint->GetBodyA() == m_body) {
          Line(joint->GetAnchorA(), pulley->GetGroundAnchorA(), s);
        } else {
          Line(joint->GetAnchorB(), pulley->GetGroundAnchorB(), s);
        }
        Line(pulley->GetGroundAnchorA(), pulley->GetGroundAnchorB(), s);
        break;
      }
      default:
        break;
    }
  }
}
