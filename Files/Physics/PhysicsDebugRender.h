// The physics library's debug drawing through the runner's 2-D primitives,
// in room pixels. Every drawing operation sets the draw colour to the
// library's colour and puts the draw colour back afterwards.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

class CPhysicsWorld;

// The primitives debug drawing uses; by default the runner's shapes and
// draw colour (the GL batch). Tests put a recorder in their place.
struct PhysicsDrawPrimitives {
  void (*line)(float x1, float y1, float x2, float y2) = nullptr;
  void (*triangle)(float x1, float y1, float x2, float y2, float x3, float y3) = nullptr;  // filled
  void (*ellipse)(float x1, float y1, float x2, float y2, bool outline) = nullptr;
  void (*rectangle)(float x1, float y1, float x2, float y2) = nullptr;  // filled
  uint32_t (*getColour)() = nullptr;                                    // script layout, red low
  void (*setColour)(uint32_t colour) = nullptr;
};

// Null restores the runner's own.
void Physics_SetDrawPrimitives(const PhysicsDrawPrimitives* primitives);
const PhysicsDrawPrimitives& Physics_DrawPrimitives();

class CPhysicsDebugRender : public b2Draw {
 public:
  explicit CPhysicsDebugRender(const CPhysicsWorld* world) : m_world(world) {}

  // Each component × 256, truncated and held to 0-255 (a component of 1 is
  // 255); red in the low byte.
  static uint32_t TranslateColour(const b2Color& colour);

  void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
  void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
  void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
  void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis,
                       const b2Color& colour) override;
  void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
  // A red line along the transform's x axis and a blue one along its y
  // axis, 0.4 m each.
  void DrawTransform(const b2Transform& transform) override;
  // A filled square of `size` pixels.
  void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;
  // Particles as outlines of the radius, each in its own colour (four bytes,
  // red lowest). The library never asks for these: liquid particles draw
  // them.
  void DrawParticles(const b2Vec2* centres, float radius, const uint32_t* colours, int count);

 private:
  float ToPixels() const;
  const CPhysicsWorld* m_world;
};
