// Run-time sprites from images: files in the save area or the bundle, "data:"
// texts, encoded PNG, JPEG, GIF and ASTC bytes, decoded pixels cut into a
// strip of frames, and platform bitmaps. Each frame keeps a CPU copy, a
// texture and an owned page entry, so drawing treats it as a file sprite.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/Base64.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/Bitmap32.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/IO/LoadSave.h"
#include "Files/Sprite/Sprite.h"

namespace {

constexpr uint8_t kASTCSignature[4] = {0x13, 0xAB, 0xA1, 0x5C};
constexpr int kASTCHeaderSize = 16;

bool StartsWith(const void* data, int len, const void* prefix, int count) {
  return data != nullptr && len >= count && std::memcmp(data, prefix, size_t(count)) == 0;
}

struct MemBlockFree {
  void operator()(char* block) const { QJ_MEM_FREE(block); }
};
using MemBlock = std::unique_ptr<char, MemBlockFree>;

// The bytes of a "data:" text: Base64 after the first comma. Null without a comma.
MemBlock DecodeDataURL(const char* text, int* length) {
  const char* comma = std::strchr(text, ',');
  if (comma == nullptr) return nullptr;
  const int size = base64_decoded_length(comma + 1);
  MemBlock bytes(static_cast<char*>(QJ_MEM_ALLOC(size_t(size) + 1)));
  *length = base64_decode(comma + 1, size_t(size), reinterpret_cast<unsigned char*>(bytes.get()), false);
  return bytes;
}

// A 24-bit little-endian value of the ASTC header.
int ASTCSize(const uint8_t* at) { return at[0] | at[1] << 8 | at[2] << 16; }

// Whether the header's size fits the blocks the data carries (each 16 bytes
// for a block of 4 to 12 pixels a side), so a frame never claims more
// pixels than its data could describe.
bool ASTCFits(const uint8_t* data, int len, int* width, int* height) {
  if (len < kASTCHeaderSize) return false;
  const int bx = data[4], by = data[5];
  *width = ASTCSize(data + 7);
  *height = ASTCSize(data + 10);
  if (bx < 4 || bx > 12 || by < 4 || by > 12 || *width <= 0 || *height <= 0) return false;
  const int64_t blocks = int64_t((*width + bx - 1) / bx) * int64_t((*height + by - 1) / by);
  return blocks * 16 <= int64_t(len) - kASTCHeaderSize;
}

}  // namespace

bool CSprite::LoadFromFile(const char* path, int imgnum, bool precise, bool removeback, bool smooth, bool,
                           int xorig, int yorig, bool rawcopy) {
  if (path == nullptr) return false;
  // A ".json" that is no skeleton is tried as an image.
  if (LoadSkeletonFromFile(path)) return true;
  int length = 0;
  MemBlock bytes;
  if (std::strncmp(path, "data:", 5) == 0) {
    bytes = DecodeDataURL(path, &length);
  } else if (LoadSave::SaveFileExists(path)) {
    bytes.reset(LoadSave::ReadSaveFile(path, &length));
  } else if (LoadSave::BundleFileExists(path)) {
    bytes.reset(LoadSave::ReadBundleFile(path, &length));
  }
  if (bytes == nullptr) return false;
  return LoadFromBuffer(bytes.get(), length, imgnum, precise, removeback, smooth, xorig, yorig, rawcopy);
}

bool CSprite::LoadFromBuffer(void* data, int len, int imgnum, bool precise, bool removeback, bool smooth,
                             int xorig, int yorig, bool rawcopy) {
  if (StartsWith(data, len, kASTCSignature, 4))
    return LoadFromASTCData(data, len, 0, precise, false, false, xorig, yorig, false);
  if (StartsWith(data, len, "GIF8", 4))
    return LoadFromGIFData(data, len, imgnum, precise, removeback, smooth, xorig, yorig, rawcopy);
  if (StartsWith(data, len, "\x89PNG", 4))
    return LoadFromPNGData(data, len, imgnum, precise, removeback, smooth, xorig, yorig, rawcopy);
  if (StartsWith(data, len, "\xFF\xD8\xFF", 3))
    return LoadFromJPEGData(data, len, imgnum, precise, removeback, smooth, xorig, yorig, rawcopy);
  return false;
}

bool CSprite::LoadFromPNGData(void* data, int len, int imgnum, bool precise, bool removeback, bool smooth,
                              int xorig, int yorig, bool rawcopy) {
  int w = 0, h = 0;
  unsigned char* pixels = ReadPNGFile(data, len, &w, &h, false);
  const bool loaded = pixels != nullptr &&
                      LoadFromData(pixels, w, h, imgnum, precise, removeback, smooth, xorig, yorig, rawcopy);
  FreePNGFile();
  return loaded;
}

bool CSprite::LoadFromJPEGData(void* data, int len, int imgnum, bool precise, bool removeback, bool smooth,
                               int xorig, int yorig, bool rawcopy) {
  int w = 0, h = 0;
  unsigned char* pixels = ReadJPEGFile(data, len, &w, &h, false);
  if (pixels == nullptr) return false;
  const bool loaded = LoadFromData(pixels, w, h, imgnum, precise, removeback, smooth, xorig, yorig, rawcopy);
  FreeJPEGFile(pixels);
  return loaded;
}

bool CSprite::LoadFromGIFData(void* data, int len, int imgnum, bool precise, bool removeback, bool smooth,
                              int xorig, int yorig, bool rawcopy) {
  int w = 0, h = 0;
  unsigned char* pixels = ReadGIFFile(data, len, &w, &h, false, false);
  if (pixels == nullptr) return false;
  const bool loaded = LoadFromData(pixels, w, h, imgnum, precise, removeback, smooth, xorig, yorig, rawcopy);
  FreeGIFFile(pixels);
  return loaded;
}

bool CSprite::LoadFromASTCData(void* data, int len, int, bool precise, bool, bool, int xorig, int yorig,
                               bool) {
  int w = 0, h = 0;
  if (!ASTCFits(static_cast<const uint8_t*>(data), len, &w, &h)) return false;
  // The frame's bytes are the compressed data; the CPU copy holds only as
  // many bytes as were given, the rest zero.
  const size_t pixelBytes = size_t(w) * size_t(h) * 4;
  std::unique_ptr<TBitmap> shell(IBitmap::Create());
  shell->SetPixelFormat(pf32bit);
  shell->SetWidth(w);
  shell->SetHeight(h);
  auto* pixels = static_cast<uint8_t*>(shell->LockBits(0, nullptr, nullptr));
  if (pixels == nullptr) return false;
  std::memset(pixels, 0, pixelBytes);
  std::memcpy(pixels, data, std::min(pixelBytes, size_t(len)));
  auto* frame = new CBitmap32(shell.get(), false, false, true);
  if (frame->GetWidth() != w) {
    delete frame;
    return false;
  }
  FreeBitmapData();
  FreeOwnedPageEntries();
  i_bitmaps.push_back(frame);
  i_numFrames = 1;
  i_width = w;
  i_height = h;
  FinishFrames(precise, xorig, yorig, true);
  return true;
}

bool CSprite::LoadFromData(void* pixels, int width, int height, int imgnum, bool precise, bool removeback,
                           bool smooth, int xorig, int yorig, bool rawcopy) {
  std::unique_ptr<IBitmapLoader> loader(IBitmapLoader::Create(pixels, width, height));
  if (loader->Animated())
    LoadFromAnimation(loader.get(), removeback, smooth);
  else
    LoadStrip(loader.get(), removeback, smooth, imgnum, rawcopy);
  loader.reset();
  // A strip with no image (or frames narrower than a pixel, or too large to
  // hold) leaves no frames to make textures, entries or masks of.
  if (i_bitmaps.empty() || i_bitmaps.size() != size_t(i_numFrames) || i_bitmaps[0]->Pixels() == nullptr) {
    Clear();
    return false;
  }
  FinishFrames(precise, xorig, yorig, false);
  return true;
}

void CSprite::FinishFrames(bool precise, int xorig, int yorig, bool rawdata) {
  i_bboxMode = BBOX_MODE_AUTOMATIC;
  i_preload = true;
  i_collisionKind = precise ? COLLISION_KIND_PRECISE : COLLISION_KIND_BOX;
  i_xorigin = xorig;
  i_yorigin = yorig;
  InitTexture(rawdata);
  InitLocalTPE();
  ComputeBoundingBox();
  CreateMask();
}

void CSprite::LoadStrip(IBitmapLoader* loader, bool removeback, bool smooth, int imgnum, bool rawcopy) {
  std::unique_ptr<TBitmap> strip(loader->Create(0));
  Clear();
  i_transparent = removeback;
  i_smooth = smooth;
  i_numFrames = imgnum;
  if (strip == nullptr) {
    dbg_csol->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
    return;
  }
  if (i_numFrames < 1) i_numFrames = 1;
  i_width = strip->GetWidth() / i_numFrames;
  i_height = strip->GetHeight();
  if (i_width < 1) return;
  const CBitmap32 whole =
      rawcopy ? CBitmap32(strip.get(), false, false, 0) : CBitmap32(strip.get(), removeback, smooth);
  strip.reset();
  for (int i = 0; i < i_numFrames; ++i)
    i_bitmaps.push_back(new CBitmap32(&whole, i_width * i, 0, i_width, i_height));
}

void CSprite::LoadFromAnimation(IBitmapLoader* loader, bool removeback, bool smooth) {
  Clear();
  i_transparent = removeback;
  i_smooth = smooth;
  i_numFrames = std::max(loader->GetFrameCount(), 0);
  for (int i = 0; i < i_numFrames; ++i) {
    std::unique_ptr<TBitmap> frame(loader->Create(i));
    if (frame != nullptr) i_bitmaps.push_back(new CBitmap32(frame.get(), removeback, smooth));
  }
  if (!i_bitmaps.empty()) {
    i_width = i_bitmaps[0]->GetWidth();
    i_height = i_bitmaps[0]->GetHeight();
  }
}

void CSprite::CreateFromBitmap(IBitmap* bitmap, bool precise, bool removeback, bool smooth, bool preload,
                               int xorig, int yorig, bool rawcopy) {
  // The table's name and slot stay with the sprite.
  const char* name = i_name;
  const int32_t index = i_index;
  Clear();
  i_name = name;
  i_index = index;
  if (bitmap == nullptr) return;
  i_numFrames = 1;
  i_width = bitmap->GetWidth();
  i_height = bitmap->GetHeight();
  i_bboxMode = BBOX_MODE_AUTOMATIC;
  i_transparent = removeback;
  i_smooth = smooth;
  i_preload = preload;
  i_collisionKind = precise ? COLLISION_KIND_PRECISE : COLLISION_KIND_BOX;
  i_xorigin = xorig;
  i_yorigin = yorig;
  i_bitmaps.push_back(new CBitmap32(bitmap, i_transparent, i_smooth, rawcopy));
  InitTexture(false);
  InitLocalTPE();
  ComputeBoundingBox();
  CreateMask();
}
