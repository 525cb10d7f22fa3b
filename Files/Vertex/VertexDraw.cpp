/*
 * Freezes vertex buffers into GPU copies and draws ranges of them. A submit resolves the texture,
 * trims the vertex range to what the buffer holds, and then takes one of two routes. A frozen
 * buffer with a natively supported primitive type is drawn from its GPU copy, which is rebuilt
 * first if it was lost. Other submits, including those whose rebuild fails, copy the kept vertices
 * into the batch, in chunks if needed.
 */
#include "Files/Vertex/VertexDraw.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/ScriptError.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TexturePageEntry.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/OpenGL/VertexBatch.h"
#include "Files/Vertex/BufferVertex.h"
#include "Files/Vertex/VertexFormat.h"

namespace {

constexpr int64_t kNoTexture = -1;

// The texture of a script texture value, through the texture table's ids and
// handles only; false when the value names no texture.
bool ResolveTexture(int64_t value, void*& texture) {
  texture = nullptr;
  // -1 has to be accepted before the lookups, since "no texture" is a valid request and must not
  // end in the error for unknown textures.
  if (value == kNoTexture) return true;
  int id = -1;
  // The range test comes first because the cast to int could turn a large handle into the id of an
  // unrelated texture.
  if (value >= INT_MIN && value <= INT_MAX && GR_Texture_Exists(int(value), false, false, false, true)) {
    id = int(value);
  } else if (const QJTPageEntry* page = GR_Texture_HandleEntry(value); page != nullptr) {
    if (GR_Texture_Exists(page->tp, false, false, false, true)) id = page->tp;
  }
  if (id < 0) return false;
  const TextureTableEntry* entry = GR_Texture_Get(id, false, false, false, true);
  texture = entry != nullptr ? entry->texture : nullptr;
  return true;
}

// Vertices per primitive for the types a submit may split; 0 for the others.
int SplitUnit(int type) {
  switch (type) {
    case kPrimPointList:
      return 1;
    case kPrimLineList:
      return 2;
    case kPrimTriangleList:
      return 3;
    default:
      return 0;
  }
}

void CopyIntoBatch(const Buffer_Vertex& buffer, int type, void* texture, int first, int count, int stride) {
  void* room = Graphics::AllocVerts(type, texture, buffer.m_Format, count);
  if (room == nullptr) return;
  // The offset and length are computed as size_t, so large buffers do not overflow int. The caller
  // must already have trimmed the range to the block.
  std::memcpy(room, buffer.m_pData + size_t(first) * size_t(stride), size_t(count) * size_t(stride));
}

void SubmitCopied(const Buffer_Vertex& buffer, int type, void* texture, int first, int count, int stride) {
  const int maxVerts = Graphics::GetMaxDynamicVertexCount();
  const int maxBytes = Graphics::GetMaxDynamicVertexSpace();
  if (int64_t(count) * stride < maxBytes && count < maxVerts) {
    CopyIntoBatch(buffer, type, texture, first, count, stride);
    return;
  }
  const int unit = SplitUnit(type);
  // With 1000 bytes of space, a stride of 24 and a limit of 100 vertices, 41 vertices fit. A
  // triangle list rounds that down to 39, so 90 vertices go out as 39, 39 and 12.
  int chunk = std::min(maxBytes / stride, maxVerts);
  if (unit > 0) chunk -= chunk % unit;
  if (unit == 0 || chunk <= 0) {
    dbg_csol->Output("vertex_submit()::size exceeds maximum allowable size\n");
    return;
  }
  for (int done = 0; done < count; done += chunk)
    CopyIntoBatch(buffer, type, texture, first + done, std::min(chunk, count - done), stride);
}

// A frozen buffer whose GPU copy went (a context reset) uploads its kept data
// again; false when that fails and the buffer is no longer frozen.
bool EnsureGpuCopy(Buffer_Vertex& buffer) {
  // An invalid copy is dropped first, so that the null test below covers both a lost copy and one
  // that was never made.
  if (buffer.m_pVB != nullptr && !buffer.m_pVB->IsValid()) {
    delete buffer.m_pVB;
    buffer.m_pVB = nullptr;
  }
  return buffer.m_pVB != nullptr || _FreezeBuffer(buffer) == 0;
}

}  // namespace

int _FreezeBuffer(Buffer_Vertex& buffer) {
  // Writes that go through the last opened slot skip the frozen test, so the buffer has to leave
  // that slot before it freezes.
  VertexBuffers_ForgetOpened(&buffer);
  delete buffer.m_pVB;
  buffer.m_pVB = new VertexBuffer();
  if (!buffer.m_pVB->Init(buffer.m_Format, buffer.m_NumVerts, 0)) {
    delete buffer.m_pVB;
    buffer.m_pVB = nullptr;
    // A rebuild can fail on a buffer that was already frozen, so the flag is cleared here and
    // later submits copy the data instead.
    buffer.m_Frozen = false;
    return -1;
  }
  buffer.m_pVB->UpdateFromBuffer(buffer.m_pData,
                                 static_cast<int>(std::min<uint32_t>(buffer.m_WriteOffset, INT_MAX)));
  buffer.m_Frozen = true;
  return 0;
}

void QJKZL_Vertex_Submit(int index, int type, int64_t textureValue, int first, int count) {
  Buffer_Vertex* buffer = GetBufferVertex(index);
  if (buffer == nullptr) {
    QJError("Vertex Submit being passed an invalid buffer index");
    return;
  }
  if (type < kPrimPointList || type > kPrimTriangleFan || first < 0) return;
  int64_t n = count < 0 ? buffer->m_NumVerts : count;
  // With 10 vertices, first 8 and count 5, n becomes 2. A first vertex past the end makes n zero
  // or negative, and the next test then draws nothing.
  if (int64_t(first) + n > buffer->m_NumVerts) n = int64_t(buffer->m_NumVerts) - first;
  if (n < 1) return;
  void* texture = nullptr;
  if (!ResolveTexture(textureValue, texture)) {
    QJError("vertex_submit: trying to use a texture that does not exist");
    return;
  }
  const VertexFormat* format = GetVertexFormat(buffer->m_Format);
  if (format == nullptr) {
    QJError("vertex_submit: vertex format invalid");
    return;
  }
  const int stride = format->m_ByteSize;
  if (stride <= 0) return;
  // Never past the block, whatever the counts say.
  n = std::min<int64_t>(n, int64_t(buffer->m_Size) / stride - first);
  if (n < 1) return;
  if (buffer->m_Frozen && IsSupportedNativePrimtype(type) && EnsureGpuCopy(*buffer)) {
    // Vertices batched by earlier draws must go out first, or this immediate draw would appear
    // beneath them.
    Graphics::Flush();
    VertexBatch_DrawArrayFromVB(type, int(n), first * stride, buffer->m_Format, texture, buffer->m_pVB);
    return;
  }
  SubmitCopied(*buffer, type, texture, first, int(n), stride);
}
