// A short way into the open vertex batch for the draw made most: one quad of
// six textured vertices (24 bytes each) as a triangle list. While the batch
// the back end keeps open takes such quads with a texture, and nothing
// waiting (a render state, a user program, the window's owed content) would
// make it flush first, a quad of that texture goes straight in: what
// Graphics::AllocVerts would answer, without the back-end call. The back end
// opens the lane after a request and closes it whenever the batch could no
// longer take a quad without flushing (g_States closes it as soon as a state
// is dirty, so taking a quad tests no state); a texture, a vertex format or
// a primitive type of its own always goes through AllocVerts.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Files/Graphics/GraphicsBackEnd.h"

struct QuadLane {
  uint8_t* vertices = nullptr;  // the batch's vertex memory
  void* texture = nullptr;      // the texture the open batch draws with
  int count = 0;                // vertices in the batch (the batch's own count)
  int limit = 0;                // quads go in while count + 6 <= limit; 0: closed
};
extern QuadLane g_QuadLane;

constexpr int kQuadLaneVertexSize = 24;
constexpr int kQuadLanePrimitive = 4;  // a triangle list

inline void QuadLane_Close() { g_QuadLane.limit = 0; }

// Room for one quad's six vertices drawn with `texture`, or null when the
// caller must ask Graphics::AllocVerts (kPrimTriangleList, format 24, 6).
// Split in two for a caller that tests before it takes: whether the lane
// takes a quad drawn with `texture`, and the room for one it takes (never
// null: the lane opens only onto the batch's vertex memory).
inline bool QuadLane_Takes(const void* texture) {
  const QuadLane& lane = g_QuadLane;
  return lane.count + 6 <= lane.limit && lane.texture == texture;
}
inline void* QuadLane_TakeAccepted() {
  QuadLane& lane = g_QuadLane;
  void* room = lane.vertices + size_t(lane.count) * size_t(kQuadLaneVertexSize);
  lane.count += 6;
  return room;
}
inline void* QuadLane_Take(void* texture) {
  return QuadLane_Takes(texture) ? QuadLane_TakeAccepted() : nullptr;
}

// Room for one quad's six vertices drawn with `texture`: the lane's, else the
// back end's (null when it has none).
inline void* QuadLane_Alloc(void* texture) {
  void* room = QuadLane_Take(texture);
  if (room != nullptr) return room;
  return Graphics::AllocVerts(kQuadLanePrimitive, texture, kQuadLaneVertexSize, 6);
}
