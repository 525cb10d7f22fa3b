/*
 * Holds a tileset image with its tile table and draws parts of it. The contents come from a data
 * file record, a bitmap or another tileset, and all three ways clear the old contents first. The
 * page entry is either borrowed from the data file or, when localEntry is set, owned and deleted
 * here. For bitmap contents the texture has to be made before the local entry, which stores its
 * id. Drawing goes through the entry when there is one and through the bare texture id otherwise.
 */
#include "Files/Tileset/Tileset.h"

#include <algorithm>
#include <numbers>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/Bitmap32.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TextureDraw.h"
#include "Files/Graphics/TextureTable.h"

namespace {

// What replaces an image too large for any texture: one flat colour, so the
// game sees something is wrong without the driver refusing the upload.
constexpr uint32_t kOversizeColour = 0xFF0000FF;

int32_t I32At(const uint8_t* record, size_t at) { return int32_t(ReadU32LE(record + at)); }

}  // namespace

CTileset::~CTileset() { Clear(); }

void CTileset::Clear() {
  delete bitmap;
  bitmap = nullptr;
  width = height = 0;
  transparent = smooth = preload = false;
  collisionSprite = -1;
  // Only a local entry may be deleted; a borrowed one is data file memory. Its handle is forgotten
  // first, while the entry still exists.
  if (localEntry) {
    GR_Texture_ForgetHandle(entry);
    delete entry;
  }
  entry = nullptr;
  localEntry = false;
  FreeTexture();
  tileWidth = tileHeight = separatorX = separatorY = columns = 0;
}

bool CTileset::LoadFromChunk(const uint8_t* record) {
  Clear();
  uint8_t* page = nullptr;
  Wad_Pointer(ReadU32LE(record + 16), sizeof(QJTPageEntry), page);
  // The entry is used in place and localEntry stays false, so Clear just drops the pointer.
  // Without an entry the size stays 0 x 0.
  entry = reinterpret_cast<QJTPageEntry*>(page);
  if (entry != nullptr) {
    width = entry->ow;
    height = entry->oh;
  }
  transparent = ReadU32LE(record + 4) != 0;
  smooth = ReadU32LE(record + 8) != 0;
  preload = ReadU32LE(record + 12) != 0;
  // Clear leaves these fields alone, so they are reset here, before the return for older records
  // that carry no tile geometry.
  frameCount = tileCount = 0;
  frameLengthUs = 0;
  tiles = nullptr;
  if (I32At(record, 20) < kTilesetGeometryFormat) return true;
  tileWidth = I32At(record, 24);
  tileHeight = I32At(record, 28);
  separatorX = I32At(record, 32);
  separatorY = I32At(record, 36);
  columns = I32At(record, 40);
  frameCount = I32At(record, 44);
  tileCount = I32At(record, 48);
  collisionSprite = I32At(record, 52);
  frameLengthUs = int64_t(ReadU64LE(record + 56));
  // The table follows the fixed record directly and is read where it lies, so the record's memory
  // has to outlive this tileset's use of it.
  tiles = record + kTilesetRecordSize;
  return true;
}

uint32_t CTileset::TileAt(uint32_t index, int frame) const {
  if (tiles == nullptr || frameCount <= 0 || frame < 0 || frame >= frameCount) return 0;
  if (index >= uint32_t(tileCount)) return 0;
  // The frames of one tile lie next to each other: with 4 frames, tile 3 at frame 2 is word 14, at
  // byte 56.
  return ReadU32LE(tiles + (size_t(index) * size_t(frameCount) + size_t(frame)) * 4);
}

bool CTileset::CreateFromBitmap(IBitmap* image, bool transparentOption, bool smoothOption, bool preloadOption,
                                bool frameConstructor) {
  Clear();
  transparent = transparentOption;
  smooth = smoothOption;
  preload = preloadOption;
  if (image == nullptr) return false;
  width = image->GetWidth();
  height = image->GetHeight();
  IBitmap* replacement = nullptr;
  // A back end without a device reports 0: no limit to hold to.
  const int largest = Graphics::GetMaxTextureSize();
  if (largest > 0 && (width > largest || height > largest)) {
    dbg_csol->Output("Error creating background: image width or height exceeds maximum texture size of %d\n",
                     largest);
    // Each side is limited by itself, so with a limit of 4096 an image of 5000 x 300 becomes a
    // flat 4096 x 300 one.
    width = std::min(width, largest);
    height = std::min(height, largest);
    CBitmap32 flat(width, height, kOversizeColour);
    replacement = flat.CreateBitmap32();
    image = replacement;
  }
  bitmap = frameConstructor ? new CBitmap32(image, transparent, smooth, 0)
                            : new CBitmap32(image, transparent, smooth);
  delete replacement;
  InitTexture();
  InitLocalTPE();
  return true;
}

void CTileset::Assign(const CTileset& other) {
  Clear();
  width = other.width;
  height = other.height;
  transparent = other.transparent;
  smooth = other.smooth;
  preload = other.preload;
  // A borrowed entry can be shared, since neither tileset deletes it. A local one belongs to the
  // other tileset, so this one builds its own below, after InitTexture has set the texture id it
  // stores.
  if (other.entry != nullptr && !other.localEntry) entry = other.entry;
  if (other.bitmap != nullptr) bitmap = new CBitmap32(other.bitmap);
  InitTexture();
  if (other.entry == nullptr || other.localEntry) InitLocalTPE();
}

void CTileset::InitTexture() {
  // The old texture is freed before its id is overwritten, or nothing would be left to free it by.
  // Without a bitmap the id is -1.
  FreeTexture();
  texture = bitmap != nullptr ? GR_Texture_Create_Direct(bitmap) : -1;
  if (texture >= 0 && preload) GR_Texture_Preload(texture);
}

void CTileset::InitLocalTPE() {
  // A borrowed entry is kept as it is; a local one is replaced, as its size and texture id may be
  // out of date.
  if (entry != nullptr && !localEntry) return;
  if (localEntry) {
    GR_Texture_ForgetHandle(entry);
    delete entry;
  }
  // Without a CPU copy the entry is 0 x 0 over no texture: nothing draws.
  const int16_t w = int16_t(bitmap != nullptr ? bitmap->GetWidth() : 0);
  const int16_t h = int16_t(bitmap != nullptr ? bitmap->GetHeight() : 0);
  entry = new QJTPageEntry{0, 0, w, h, 0, 0, w, h, w, h, int16_t(texture)};
  localEntry = true;
}

void CTileset::FreeTexture() {
  if (texture >= 0) GR_Texture_Free(texture);
  texture = -1;
}

int64_t CTileset::GetTexture() const { return entry != nullptr ? GR_Texture_Handle(entry) : texture; }

bool CTileset::DrawGeneral(float left, float top, float w, float h, float x, float y, float xscale,
                           float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                           float alpha) const {
  // Angles arrive in degrees and are passed on in radians: 90 becomes about 1.571.
  const float radians = angle * std::numbers::pi_v<float> / 180.0f;
  if (entry != nullptr)
    return GR_Texture_Draw_Part_Color(entry, left, top, w, h, x, y, xscale, yscale, radians, c1, c2, c3, c4,
                                      alpha);
  return GR_Texture_Draw_Part_Color(texture, left, top, w, h, x, y, xscale, yscale, radians, c1, c2, c3, c4,
                                    alpha);
}
