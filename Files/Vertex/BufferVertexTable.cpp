// The vertex-buffer table and the record's block management.
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "Files/OpenGL/VertexBatch.h"
#include "Files/Vertex/BufferVertex.h"
#include "Files/Vertex/VertexFormat.h"

namespace {

// Size of the table after the first allocation; each later growth doubles it, giving 32, 64, 128
// and so on.
constexpr int kFirstTableSize = 32;

}  // namespace

std::vector<Buffer_Vertex*> g_VertexBuffers;
VertexBufferLastOpened g_VertexBufferLastOpened;

Buffer_Vertex::~Buffer_Vertex() {
  QJ_MEM_FREE(m_pData);
  delete m_pVB;
}

// A null block from the reallocation returns before any member is written, so the old data and
// size stay valid. Size 0 frees the block here instead of asking for an empty one.
bool Buffer_Vertex::Realloc(uint32_t size) {
  if (size == m_Size) return true;
  if (size == 0) {
    QJ_MEM_FREE(m_pData);
    m_pData = nullptr;
    m_Size = 0;
    return true;
  }
  void* block = QJ_MEM_REALLOC(m_pData, size);
  if (block == nullptr) return false;
  m_pData = static_cast<unsigned char*>(block);
  m_Size = size;
  return true;
}

bool Buffer_Vertex::Reserve(uint32_t stride) {
  // The sums are 64-bit so that they cannot wrap. With a block of 100 bytes, a write offset of 90
  // and a stride of 24, 114 bytes are needed and the block grows to 100 + 50 + 24 = 174.
  const uint64_t needed = uint64_t(m_WriteOffset) + stride;
  if (needed <= m_Size) return true;
  uint64_t grown = uint64_t(m_Size) + m_Size / 2 + stride;
  if (grown < needed) grown = needed;
  if (grown > UINT32_MAX) return false;
  return Realloc(static_cast<uint32_t>(grown));
}

void Buffer_Vertex::CloseWith(const VertexFormat& format) {
  VertexBuffers_ForgetOpened(this);
  m_BuilderFormatID = -1;
  m_BuilderStride = 0;
  m_ElementCounter = 0;
  m_WrittenBits = 0;
  m_NumElements = static_cast<uint32_t>(format.m_NumElements);
}

int AllocBufferVertex(uint32_t size) {
  auto* record = new Buffer_Vertex();
  if (size > 0) {
    record->m_pData = static_cast<unsigned char*>(QJ_MEM_ALLOC_ZERO(size));
    // Giving up before the table is touched means a failed request takes no slot.
    if (record->m_pData == nullptr) {
      delete record;
      return -1;
    }
    record->m_Size = size;
  }
  // The lowest free slot is reused, so a freed index can later name a different buffer. When 32
  // slots are all taken, the table grows to 64 and the new buffer gets slot 32.
  for (size_t i = 0; i < g_VertexBuffers.size(); ++i) {
    if (g_VertexBuffers[i] != nullptr) continue;
    g_VertexBuffers[i] = record;
    return static_cast<int>(i);
  }
  const size_t first = g_VertexBuffers.size();
  g_VertexBuffers.resize(first == 0 ? kFirstTableSize : first * 2, nullptr);
  g_VertexBuffers[first] = record;
  return static_cast<int>(first);
}

bool FreeBufferVertex(int index) {
  Buffer_Vertex* record = GetBufferVertex(index);
  if (record == nullptr) return false;
  delete record;
  g_VertexBuffers[static_cast<size_t>(index)] = nullptr;
  // Otherwise GetBufferVertexToWrite would go on returning the deleted record for this index.
  if (g_VertexBufferLastOpened.index == index) g_VertexBufferLastOpened = VertexBufferLastOpened();
  return true;
}

void InvalidateFrozenVBs() {
  for (Buffer_Vertex* record : g_VertexBuffers) {
    if (record == nullptr || record->m_pVB == nullptr) continue;
    delete record->m_pVB;
    record->m_pVB = nullptr;
  }
}

int CountVertexBuffers(int& highest, int& slots) {
  int live = 0;
  highest = -1;
  slots = static_cast<int>(g_VertexBuffers.size());
  for (int i = 0; i < slots; ++i) {
    if (g_VertexBuffers[static_cast<size_t>(i)] == nullptr) continue;
    ++live;
    highest = i;
  }
  return live;
}

int VertexBuffers_SlotCount() { return static_cast<int>(g_VertexBuffers.size()); }

void VertexBuffers_Init() {
  HandleValidation_SetVertexBufferCountSource(VertexBuffers_SlotCount);
  // Starts from the hooks already installed, so that setting this one keeps the others.
  GraphicsFrameHooks hooks = GraphicsFrame_Hooks();
  hooks.invalidateFrozenVertexBuffers = InvalidateFrozenVBs;
  GraphicsFrame_SetHooks(hooks);
}

void VertexBuffers_Reset() {
  for (Buffer_Vertex* record : g_VertexBuffers) delete record;
  g_VertexBuffers.clear();
  g_VertexBuffers.shrink_to_fit();
  g_VertexBufferLastOpened = VertexBufferLastOpened();
}
