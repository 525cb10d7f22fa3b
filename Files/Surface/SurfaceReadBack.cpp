// Reading a rectangle of a surface back into a CPU bitmap.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/SurfaceFormatName.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Surface/Surface.h"

namespace {

// The size of an rgba8 pixel. GR_Surface_Screenshot_Part turns other formats away before any
// copying relies on it.
constexpr int kBytesPerPixel = 4;
// Read-backs larger than this are refused rather than allocated.
constexpr int64_t kMaxReadBackBytes = int64_t(1) << 30;

// w x h rgba8 pixels with the rectangle's part inside the texture read back
// and the rest transparent black; null when nothing could be read.
uint8_t* GrabClipped(Texture* texture, int x, int y, int w, int h) {
  dbg_csol->Output("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x, y,
                   w, h);
  // The edges are clipped in 64 bits so that x + w cannot overflow an int. With x = -10, w = 64
  // and a texture 100 wide, left is 0 and right is 54, so 54 columns are read.
  const int64_t left = x < 0 ? 0 : x;
  const int64_t top = y < 0 ? 0 : y;
  const int64_t right = std::min<int64_t>(int64_t(x) + w, texture->m_Width);
  const int64_t bottom = std::min<int64_t>(int64_t(y) + h, texture->m_Height);
  auto* pixels = static_cast<uint8_t*>(
      MemoryManager::Alloc(size_t(w) * size_t(h) * kBytesPerPixel, __FILE__, __LINE__, true));
  if (pixels == nullptr) return nullptr;
  // The rectangle misses the texture altogether, so there is nothing to copy into the buffer.
  if (right <= left || bottom <= top) return pixels;
  const int innerW = int(right - left), innerH = int(bottom - top);
  uint8_t* inner = Graphics::Surface_GrabRect(texture, int(left), int(top), innerW, innerH);
  if (inner == nullptr) return pixels;
  const size_t rowBytes = size_t(innerW) * kBytesPerPixel;
  for (int row = 0; row < innerH; ++row) {
    // The offset moves from texture to rectangle coordinates. In the example with x = -10 and y =
    // 0, row 0 starts at pixel 10, which is byte 40.
    const size_t to = (size_t(top - y + row) * size_t(w) + size_t(left - x)) * kBytesPerPixel;
    std::memcpy(pixels + to, inner + size_t(row) * rowBytes, rowBytes);
  }
  MemoryManager::Free(inner);
  return pixels;
}

}  // namespace

IBitmap* GR_Surface_Screenshot_Part(int id, int x, int y, int w, int h) {
  if (!g_GraphicsInitialised) return nullptr;
  // Drawing that is still queued has to reach the surface before its pixels are read.
  Graphics::Flush();
  // The limit itself is allowed: 16384 x 16384 pixels of 4 bytes are exactly 1 << 30 bytes.
  if (w <= 0 || h <= 0 || int64_t(w) * h * kBytesPerPixel > kMaxReadBackBytes) return nullptr;
  const RSurface* surface = GR_Surface_Get(id);
  Texture* texture = surface != nullptr ? GR_Texture_Get_Surface(surface->texture) : nullptr;
  if (texture == nullptr) return nullptr;
  if (texture->m_Format != eTextureFormat_RGBA8) {
    dbg_csol->Output("GR_Surface_Screenshot_Part - can't add surface with format %s, must be %s\n",
                     GetSurfaceFormatName(texture->m_Format), GetSurfaceFormatName(eTextureFormat_RGBA8));
    return nullptr;
  }
  // An edge that just touches the texture's border is still inside: x = 36 with w = 64 fits a
  // width of 100. Such rectangles are read directly, without the clipping copy.
  const bool outside =
      x < 0 || y < 0 || int64_t(x) + w > texture->m_Width || int64_t(y) + h > texture->m_Height;
  uint8_t* pixels =
      outside ? GrabClipped(texture, x, y, w, h) : Graphics::Surface_GrabRect(texture, x, y, w, h);
  if (pixels == nullptr) return nullptr;
  IBitmap* bitmap = IBitmap::Create();
  bitmap->SetPixelFormat(pf32bit);
  bitmap->SetWidth(w);
  bitmap->SetHeight(h);
  void* row0 = nullptr;
  int stride = 0;
  auto* bits = static_cast<uint8_t*>(bitmap->LockBits(0, &row0, &stride));
  const size_t rowBytes = size_t(w) * kBytesPerPixel;
  // Rows are copied one by one because the bitmap's stride may be wider than the w * 4 bytes of a
  // packed row.
  for (int row = 0; row < h; ++row)
    std::memcpy(bits + size_t(row) * size_t(stride), pixels + row * rowBytes, rowBytes);
  bitmap->UnlockBits();
  // The bitmap holds its own copy by now, and both ways of reading leave a buffer that is freed
  // here.
  MemoryManager::Free(pixels);
  return bitmap;
}
