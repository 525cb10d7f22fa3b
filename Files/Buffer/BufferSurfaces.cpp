// Pixel and depth transfers between surfaces and buffers.
#include <cstdint>
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TextureTable.h"

namespace {

int BytesPerPixel(int format) { return Texture_BytesPerPixel(static_cast<eTextureFormat>(format)); }

// Appends the rows of a read-back block at the position; a row that does not
// fit is skipped and the later rows are still tried.
void AppendRows(IBuffer& buffer, const unsigned char* pixels, int width, int height, int bytesPerPixel) {
  const int64_t rowLength = static_cast<int64_t>(width) * bytesPerPixel;
  if (rowLength <= 0 || rowLength > IBuffer::kMaxSize) return;
  for (int row = 0; row < height; ++row) {
    buffer.WriteArray(eBuffer_U8, pixels + row * rowLength, static_cast<int>(rowLength));
  }
}

// The texture behind a surface's texture id; null when none is in memory.
Texture* SurfaceTexture(int id) { return GR_Texture_Get_Surface(id); }

int64_t SurfaceBytes(const BufferSurface& surface) {
  return static_cast<int64_t>(surface.width) * surface.height *
         BytesPerPixel(GR_Texture_Get_Format(surface.texture));
}

}  // namespace

void IBuffer::GetSurface(const BufferSurface& surface) {
  const int texture = surface.texture;
  if (texture < 0) return;
  const int width = surface.width;
  const int height = surface.height;
  unsigned char* pixels = Graphics::Surface_GrabRect(SurfaceTexture(texture), 0, 0, width, height);
  if (pixels == nullptr) return;
  AppendRows(*this, pixels, width, height, BytesPerPixel(GR_Texture_Get_Format(texture)));
  MemoryManager::Free(pixels);
}

bool IBuffer::GetSurfaceDepth(const BufferSurface& surface) {
  const int texture = surface.depthTexture;
  if (texture < 0) return false;
  Texture* depthTexture = SurfaceTexture(texture);
  float* depth = Graphics::Surface_GrabDepth(depthTexture);
  if (depth == nullptr) return false;
  // One float per pixel of the whole depth texture.
  AppendRows(*this, reinterpret_cast<const unsigned char*>(depth), depthTexture->m_Width,
             depthTexture->m_Height, int(sizeof(float)));
  MemoryManager::Free(depth);
  return true;
}

void IBuffer::SetSurface(const BufferSurface& surface, int offset) {
  const int texture = surface.texture;
  if (texture < 0 || offset < 0) return;
  if (static_cast<int64_t>(offset) + SurfaceBytes(surface) > m_Size) return;
  Graphics::Surface_SetRect(m_pData + offset, SurfaceTexture(texture), 0, 0, surface.width, surface.height);
}

bool IBuffer::SetSurfaceDepth(const BufferSurface& surface, int offset) {
  const int texture = surface.depthTexture;
  if (texture < 0 || offset < 0) return false;
  Texture* depth = SurfaceTexture(texture);
  if (depth == nullptr) return false;
  // The whole depth texture is written, so the buffer must hold all of it.
  const int64_t count = int64_t(depth->m_Width) * depth->m_Height;
  if (count <= 0 || static_cast<int64_t>(offset) + count * int64_t(sizeof(float)) > m_Size) return false;
  // The buffer's bytes need not be aligned for floats.
  auto* values = static_cast<float*>(QJ_MEM_ALLOC(size_t(count) * sizeof(float)));
  std::memcpy(values, m_pData + offset, size_t(count) * sizeof(float));
  const bool written = Graphics::Surface_SetDepth(values, depth);
  QJ_MEM_FREE(values);
  return written;
}
