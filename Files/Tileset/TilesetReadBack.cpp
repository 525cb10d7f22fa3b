// A CPU copy of a data-file tileset, read back from its texture page. A page
// may store the image shrunk (its crop width a whole multiple of the page
// width); the copy keeps the stored size and the new entry scales it back.
#include <algorithm>
#include <cstring>
#include <memory>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/ScriptError.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/Bitmap32.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/SurfaceFormatName.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Tileset/Tileset.h"

namespace {

struct GrabbedPixels {
  void operator()(uint8_t* block) const { QJ_MEM_FREE(block); }
};

// The loaded back-end texture under a page entry, or null after raising the
// script error that says why not.
Texture* ReadableTexture(const QJTPageEntry* entry) {
  TextureTableEntry* page = entry != nullptr ? GR_Texture_Get_NoLoad(entry->tp) : nullptr;
  if (page == nullptr) {
    QJError("GenerateBitmapData() - texture not found");
    return nullptr;
  }
  if (page->texture == nullptr || page->placeholder || !page->texture->HasGLObject()) {
    QJError("GenerateBitmapData() - texture not loaded");
    return nullptr;
  }
  if (page->texture->m_Format != eTextureFormat_RGBA8) {
    QJError("GenerateBitmapData() - can't use texture with format %s, must be %s",
            GetSurfaceFormatName(page->texture->m_Format), GetSurfaceFormatName(eTextureFormat_RGBA8));
    return nullptr;
  }
  return page->texture;
}

}  // namespace

bool CTileset::GenerateBitmapData() {
  if (bitmap != nullptr) return false;
  Texture* texture = ReadableTexture(entry);
  if (texture == nullptr) return false;
  const QJTPageEntry source = *entry;
  // Below 1 the image would be divided by zero: a page never stores an image
  // larger than its crop, so such an entry is damaged.
  const int scale = source.w > 0 ? source.CropWidth / source.w : 0;
  if (scale <= 0 || source.h <= 0 || source.ow / scale <= 0 || source.oh / scale <= 0) return false;
  std::unique_ptr<uint8_t, GrabbedPixels> grabbed(
      Graphics::Texture_GrabRect(texture, source.x, source.y, source.w, source.h));
  if (grabbed == nullptr) return false;

  const int width = source.ow / scale, height = source.oh / scale;
  std::unique_ptr<TBitmap> image(IBitmap::Create());
  image->SetPixelFormat(pf32bit);
  image->SetWidth(width);
  image->SetHeight(height);
  image->Clear();
  int stride = 0;
  auto* bits = static_cast<uint8_t*>(image->LockBits(0, nullptr, &stride));
  // Rows and columns that would land outside the untrimmed image are cut:
  // the entry's offsets come from the data file.
  const int left = source.XOffset / scale, top = source.YOffset / scale;
  const int columns = std::min(int(source.w), width - left);
  for (int row = 0; bits != nullptr && left >= 0 && columns > 0 && row < source.h; ++row) {
    const int y = top + row;
    if (y < 0 || y >= height) continue;
    std::memcpy(bits + size_t(y) * size_t(stride) + size_t(left) * 4,
                grabbed.get() + size_t(row) * size_t(source.w) * 4, size_t(columns) * 4);
  }
  if (bits != nullptr) image->UnlockBits();
  grabbed.reset();

  bitmap = new CBitmap32(image.get(), false, false, 0);
  image.reset();
  if (!localEntry) entry = nullptr;
  InitTexture();
  InitLocalTPE();
  entry->CropWidth = int16_t(entry->CropWidth * scale);
  entry->CropHeight = int16_t(entry->CropHeight * scale);
  entry->ow = entry->CropWidth;
  entry->oh = entry->CropHeight;
  return true;
}
