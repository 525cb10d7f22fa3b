// Script vertex buffers: a block of vertex data in the layout of one vertex
// format, written element by element while open (vertex_begin ...
// vertex_end), drawn through the vertex batch or, once frozen, from an
// OpenGL buffer object. The table hands out slots; scripts hold references
// of REFTYPE_VERTEX_BUFFER with the slot index. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class VertexBuffer;
class VertexFormat;

struct Buffer_Vertex {
  ~Buffer_Vertex();

  // Resizes the block to exactly `size` bytes (new bytes read as zero);
  // false, and nothing changed, when the memory could not be had.
  bool Realloc(uint32_t size);
  // Room for one more vertex of `stride` bytes after the write offset
  // (grows by half the block plus the stride).
  bool Reserve(uint32_t stride);
  // Open for writing with a builder format.
  bool IsOpen() const { return m_BuilderFormatID != -1; }
  // Closes writing with the data in `format` (copies and vertex_end).
  void CloseWith(const VertexFormat& format);

  // The data. A frozen buffer keeps it, so losing the GPU copy (a context
  // reset) can upload the same vertices again.
  unsigned char* m_pData = nullptr;
  uint32_t m_Size = 0;            // capacity in bytes
  uint32_t m_WriteOffset = 0;     // bytes held (start of the vertex being written)
  uint32_t m_ElementCounter = 0;  // elements of the current vertex (fast path)
  uint32_t m_NumElements = 0;     // element count of the data's format
  int m_WrittenBits = 0;          // element bits of the current vertex (checking path)
  int m_NumVerts = 0;             // complete vertices
  bool m_Frozen = false;
  int m_BuilderFormatID = -1;  // format given to vertex_begin while open
  int m_Format = -1;           // format of the data, set when closed
  // The builder format's stride, kept at vertex_begin so the fast path
  // needs no lookup (formats never change once ended).
  uint32_t m_BuilderStride = 0;
  VertexBuffer* m_pVB = nullptr;  // the GPU copy of a frozen buffer
};

// A new buffer with a zero-filled block of `size` bytes; its slot index, or
// -1 when the memory could not be had.
int AllocBufferVertex(uint32_t size);
// The slots (a null slot is free); read through GetBufferVertex, which
// every vertex write calls.
extern std::vector<Buffer_Vertex*> g_VertexBuffers;
// The buffer of a slot, null outside the table or for an empty slot.
inline Buffer_Vertex* GetBufferVertex(int index) {
  if (index < 0 || static_cast<size_t>(index) >= g_VertexBuffers.size()) return nullptr;
  return g_VertexBuffers[static_cast<size_t>(index)];
}
// The slot last opened by vertex_begin and its buffer, so the run of
// writes that follows skips the table and the state tests. It names a live
// buffer that is open and not frozen, or no slot (-1): ending, closing,
// freezing or freeing that buffer, or emptying the table, forgets it.
struct VertexBufferLastOpened {
  int index = -1;
  Buffer_Vertex* buffer = nullptr;
  int64_t reference = 0;  // the payload of a vertex-buffer reference to the slot
};
extern VertexBufferLastOpened g_VertexBufferLastOpened;
// Forgets `buffer` if it is the last opened one (it stops being writable).
inline void VertexBuffers_ForgetOpened(const Buffer_Vertex* buffer) {
  if (g_VertexBufferLastOpened.buffer == buffer) g_VertexBufferLastOpened = VertexBufferLastOpened();
}
// GetBufferVertex through the last opened slot.
inline Buffer_Vertex* GetBufferVertexToWrite(int index) {
  if (__builtin_expect(index == g_VertexBufferLastOpened.index, 1)) return g_VertexBufferLastOpened.buffer;
  return GetBufferVertex(index);
}
// Frees a live slot; false for any other index.
bool FreeBufferVertex(int index);
// Drops every GPU copy (the graphics shutdown); the frozen flags stay and
// the next submit uploads again.
void InvalidateFrozenVBs();
// Live buffers; `highest` gets the last live index (-1), `slots` the table size.
int CountVertexBuffers(int& highest, int& slots);
// The table size: vertex-buffer handles below it may be valid.
int VertexBuffers_SlotCount();

// Installs the handle check and the graphics shutdown hook (start-up).
void VertexBuffers_Init();
// Every buffer freed and the table emptied (tests).
void VertexBuffers_Reset();
