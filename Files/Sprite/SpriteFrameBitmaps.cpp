// CPU copies of a bitmap sprite's frames, read back from their texture
// pages: boxes, masks and hulls of sprites whose pixels only live on the GPU
// are computed from these. The page may hold a frame trimmed and shrunk; the
// copy has the frame's untrimmed size, sampled back up to it.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/ScriptError.h"
#include "Files/Graphics/Bitmap32.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/SurfaceFormatName.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/Sprite.h"

namespace {
// The placement of the read-back rectangle inside the bitmap on one axis.
struct AxisFit {
  int size = 0;    // the bitmap's side
  int offset = 0;  // where the crop area starts
  float frac = 0;  // what truncating the offset lost, in page pixels
  float step = 1;  // page pixels per bitmap pixel
};

AxisFit FitAxis(int original, int offset, int crop, int page) {
  AxisFit fit;
  const float scale = page > 0 ? float(crop) / float(page) : 0.0f;
  fit.size = std::max(int(float(original) * scale), crop);
  const float scaledOffset = float(offset) * scale;
  fit.offset = int(scaledOffset);
  fit.frac = scaledOffset - float(fit.offset);
  if (fit.offset + crop > fit.size) fit.offset = fit.size - crop;
  fit.offset = std::max(fit.offset, 0);
  fit.step = scale > 0 ? 1.0f / scale : 1.0f;
  return fit;
}

struct GrabbedPixels {
  void operator()(uint8_t* block) const { QJ_MEM_FREE(block); }
};
}  // namespace

CBitmap32* CSprite::GenerateBitmapDataForFrame(int frame) const {
  if (frame < 0 || frame >= i_numFrames || i_kind != SPRITE_KIND_BITMAP) return nullptr;
  if (i_pageEntries == nullptr || frame >= m_entryCount || i_pageEntries[frame] == nullptr) return nullptr;
  const QJTPageEntry& entry = *i_pageEntries[frame];
  TextureTableEntry* page = GR_Texture_Get(entry.tp, false, true, true, false);
  if (page == nullptr || page->placeholder || page->texture == nullptr || !page->texture->HasGLObject())
    return nullptr;
  if (page->texture->m_Format != eTextureFormat_RGBA8) {
    QJError("GenerateBitmapDataForFrame() - can't use texture with format %s, must be %s",
            GetSurfaceFormatName(page->texture->m_Format), GetSurfaceFormatName(eTextureFormat_RGBA8));
    return nullptr;
  }
  if (entry.w <= 0 || entry.h <= 0 || entry.CropWidth <= 0 || entry.CropHeight <= 0) return nullptr;
  std::unique_ptr<uint8_t, GrabbedPixels> grabbed(
      Graphics::Texture_GrabRect(page->texture, entry.x, entry.y, entry.w, entry.h));
  if (grabbed == nullptr) return nullptr;

  const AxisFit fx = FitAxis(entry.ow, entry.XOffset, entry.CropWidth, entry.w);
  const AxisFit fy = FitAxis(entry.oh, entry.YOffset, entry.CropHeight, entry.h);
  auto* bitmap = new CBitmap32(fx.size, fy.size, 0);
  auto* out = reinterpret_cast<uint32_t*>(bitmap->GetData(nullptr));
  if (out == nullptr) return bitmap;
  std::fill_n(out, size_t(bitmap->GetWidth()) * size_t(bitmap->GetHeight()), 0u);
  const auto* in = reinterpret_cast<const uint32_t*>(grabbed.get());
  const bool sameSize = entry.w == entry.CropWidth && entry.h == entry.CropHeight;
  for (int j = 0; j < entry.CropHeight && fy.offset + j < bitmap->GetHeight(); ++j) {
    uint32_t* row = out + size_t(fy.offset + j) * size_t(bitmap->GetWidth()) + size_t(fx.offset);
    const int width = std::min(int(entry.CropWidth), bitmap->GetWidth() - fx.offset);
    if (sameSize) {
      std::memcpy(row, in + size_t(j) * size_t(entry.w), size_t(width) * 4);
      continue;
    }
    const int v = std::min(int(fy.frac + float(j) * fy.step), entry.h - 1);
    for (int i = 0; i < width; ++i) {
      const int u = std::min(int(fx.frac + float(i) * fx.step), entry.w - 1);
      row[i] = in[size_t(v) * size_t(entry.w) + size_t(u)];
    }
  }
  return bitmap;
}

bool CSprite::GenerateBitmapData() {
  if (i_kind != SPRITE_KIND_BITMAP) return false;
  FreeBitmapData();
  if (i_numFrames <= 0) return true;
  for (int i = 0; i < i_numFrames; ++i) {
    CBitmap32* bitmap = GenerateBitmapDataForFrame(i);
    if (bitmap == nullptr) return false;
    i_bitmaps.push_back(bitmap);
  }
  return true;
}

void CSprite::FreeBitmapData() {
  for (CBitmap32* bitmap : i_bitmaps) delete bitmap;
  i_bitmaps.clear();
}
