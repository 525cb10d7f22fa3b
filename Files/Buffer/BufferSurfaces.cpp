// Pixel and depth transfers between surfaces and buffers.
#include <cstdint>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Buffer/SurfaceStub.h"
#include "Files/Graphics/TextureTable.h"

namespace {

int BytesPerPixel(int format) {
  switch (format) {
    case 6:
      return 4;
    case 7:
      return 1;
    case 8:
      return 4;
    case 9:
      return 2;
    case 10:
      return 4;
    case 11:
      return 2;
    case 12:
      return 1;
    case 13:
      return 2;
    case 14:
      return 8;
    case 15:
      return 16;
    default:
      return 1;
  }
}

// Appends the rows of a read-back block at the position; a row that does not
// fit is skipped and the later rows are still tried.
void AppendRows(IBuffer& buffer, const unsigned char* pixels, int width, int height, int bytesPerPixel) {
  const int64_t rowLength = static_cast<int64_t>(width) * bytesPerPixel;
  if (rowLength <= 0 || rowLength > IBuffer::kMaxSize) return;
  for (int row = 0; row < height; ++row) {
    buffer.WriteArray(eBuffer_U8, pixels + row * rowLength, static_cast<int>(rowLength));
  }
}

int64_t SurfaceBytes(int surface, int texture) {
  return static_cast<int64_t>(GR_Surface_Get_Width(surface)) * GR_Surface_Get_Height(surface) *
         BytesPerPixel(GR_Texture_Get_Format(texture));
}

}  // namespace

void IBuffer::GetSurface(int surface) {
  if (!GR_Surface_Exists(surface)) return;
  const int texture = GR_Surface_Get_Texture(surface);
  if (texture < 0) return;
  const int width = GR_Surface_Get_Width(surface);
  const int height = GR_Surface_Get_Height(surface);
  unsigned char* pixels = Graphics::Surface_GrabRect(texture, 0, 0, width, height);
  if (pixels == nullptr) return;
  AppendRows(*this, pixels, width, height, BytesPerPixel(GR_Texture_Get_Format(texture)));
  MemoryManager::Free(pixels);
}

bool IBuffer::GetSurfaceDepth(int surface) {
  if (!GR_Surface_Exists(surface)) return false;
  const int texture = GR_Surface_Get_DepthTexture(surface);
  if (texture < 0) return false;
  unsigned char* depth = Graphics::Surface_GrabDepth(texture);
  if (depth == nullptr) return false;
  AppendRows(*this, depth, GR_Surface_Get_Width(surface), GR_Surface_Get_Height(surface),
             BytesPerPixel(GR_Texture_Get_Format(texture)));
  MemoryManager::Free(depth);
  return true;
}

void IBuffer::SetSurface(int surface, int offset) {
  if (!GR_Surface_Exists(surface) || offset < 0) return;
  const int texture = GR_Surface_Get_Texture(surface);
  if (texture < 0) return;
  if (static_cast<int64_t>(offset) + SurfaceBytes(surface, texture) > m_Size) return;
  Graphics::Surface_SetRect(m_pData + offset, texture, 0, 0, GR_Surface_Get_Width(surface),
                            GR_Surface_Get_Height(surface));
}

bool IBuffer::SetSurfaceDepth(int surface, int offset) {
  if (!GR_Surface_Exists(surface) || offset < 0) return false;
  const int texture = GR_Surface_Get_DepthTexture(surface);
  if (texture < 0) return false;
  if (static_cast<int64_t>(offset) + SurfaceBytes(surface, texture) > m_Size) return false;
  return Graphics::Surface_SetDepth(m_pData + offset, texture);
}
