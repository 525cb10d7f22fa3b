// The one vertex batch every immediate draw goes through. A caller reserves
// room for n vertices of a primitive type, texture and vertex format and
// writes them in place; consecutive requests that agree on all three share
// one glDrawArrays when the batch is flushed. The batch is flushed when a
// request does not fit with it, when render states or the user program are
// about to change, and whenever something needs the GPU up to date.
// Main thread only.
#pragma once

#include <cstdint>

// Primitive types (ePrimType).
enum : int {
  kPrimPointList = 1,
  kPrimLineList = 2,
  kPrimLineStrip = 3,
  kPrimTriangleList = 4,
  kPrimTriangleStrip = 5,
  kPrimTriangleFan = 6,
};

// Room for `count` vertices of the format's size, valid until the next
// AllocVerts or Flush. The caller fills every byte of every vertex.
void* VertexBatch_AllocVerts(int type, void* texture, int format, int count);
// Opens the quad lane (QuadLane.h) onto the open batch when it draws
// textured triangle lists and no user program waits; the back end calls it
// after each request it hands on. Requests made here directly, flushes,
// resets and forgetting the batch's texture close it.
void VertexBatch_OpenQuadLane();
// Gives back the last `count` reserved vertices (at most as many as reserved).
void VertexBatch_FreeVerts(int count);
// Draws and closes the open batch, then applies pending render and sampler
// states and commits a pending user program. Safe at any time.
void VertexBatch_Flush();
// A texture being freed: the open batch draws with the blank texture instead.
void VertexBatch_ForgetTexture(void* texture);
// Discards the open batch without drawing.
void VertexBatch_Reset();
// Draws from caller memory at once, past the batch (the batch is flushed first).
void VertexBatch_DrawArrayEx(int type, int count, const void* data, int format);

// Largest request callers that split their meshes make.
constexpr int kMaxDynamicVertexCount = 16384;
constexpr int kMaxDynamicVertexSpace = 0x90000;

// One draw: the program chosen by the shader block, the attributes pointed at
// `data` (client memory, or an offset into the bound array buffer),
// glDrawArrays from vertex `first`.
void _DrawArray(int type, int count, int first, const void* data, int format);
unsigned VertexBatch_GLMode(int type);

// A script vertex buffer frozen into an OpenGL buffer object.
class VertexBuffer {
 public:
  VertexBuffer() = default;
  ~VertexBuffer();
  VertexBuffer(const VertexBuffer&) = delete;
  VertexBuffer& operator=(const VertexBuffer&) = delete;
  // True when an OpenGL buffer was created (a context with buffer objects exists).
  bool Init(int format, int vertexCount, int flags);
  // Uploads the whole contents (stream usage with flag value 2).
  void UpdateFromBuffer(const void* data, int bytes);
  bool IsValid() const;
  // Contents arrive whole through UpdateFromBuffer; there is nothing to map.
  void Lock() {}
  void Unlock() {}
  int Format() const { return m_format; }
  int VertexSize() const { return m_vertexSize; }
  unsigned Name() const { return m_name; }

 private:
  int m_format = 0;
  int m_vertexSize = 0;
  int m_vertexCount = 0;
  int m_flags = 0;
  unsigned m_name = 0;  // 0: no OpenGL buffer
};

// Frozen buffers may be drawn as any primitive type.
inline bool IsSupportedNativePrimtype(int) { return true; }

void VertexBatch_DrawArrayFromVB(int type, int count, int byteOffset, int format, void* texture,
                                 const VertexBuffer* vb);

// What the batch holds (tests and the performance overlay).
int VertexBatch_CurrentVertexCount();
int VertexBatch_OpenType();  // -1 with no batch open
int VertexBatch_Capacity();  // bytes
extern int g_numVertexBatches;

// The batch closed and its buffer freed (tests).
void VertexBatch_FreeAll();
