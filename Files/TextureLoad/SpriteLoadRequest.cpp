/*
 * Gives a sprite load request its id and its clean-up, and turns decoded RGBA pixels into trimmed
 * frame entries plus one bounding box. The box is in frame coordinates while the entries' source
 * rectangles are in strip coordinates. The array from SpriteFrameTrim_Compute has to be freed by
 * SpriteFrameTrim_FreeEntries with the same frame count, which is why the destructor passes
 * FrameCount().
 */
#include "Files/TextureLoad/SpriteLoadRequest.h"

#include <algorithm>
#include <climits>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/ImageMemory.h"
#include "Files/Graphics/TexturePageEntry.h"
#include "Files/Sprite/SkeletonSprite.h"

namespace {

int g_CurrSpriteLoadRequestID = 0;

}  // namespace

int GetNextSpriteLoadRequestID() {
  const int id = g_CurrSpriteLoadRequestID;
  // The addition is unsigned, so it wraps: after 2147483647 the counter holds -2147483648, which
  // is handed out once before the restart at 0. -1 is never handed out, and the manager's lookups
  // can return it for "no request".
  g_CurrSpriteLoadRequestID = id < -1 ? 0 : int(uint32_t(id) + 1);
  return id;
}

SSpriteLoadRequest::SSpriteLoadRequest(const char* name_, int sprite_, int frames_, int xorigin_,
                                       int yorigin_, bool prefetch_)
    : id(GetNextSpriteLoadRequestID()),
      sprite(sprite_),
      frames(frames_ > 0 ? frames_ : 0),
      xorigin(xorigin_),
      yorigin(yorigin_),
      prefetch(prefetch_),
      name(name_ != nullptr ? name_ : "") {}

SSpriteLoadRequest::~SSpriteLoadRequest() {
  // The pixels are freed even after a successful build, because CSprite::SetupFromRequest takes
  // them out of the request only with prefetch.
  ImageMemory::Free(pixels.exchange(nullptr));
  if (atlasText != nullptr) QJ_MEM_FREE(atlasText);
  if (jsonText != nullptr) QJ_MEM_FREE(jsonText);
  for (char* data : pageData)
    if (data != nullptr) QJ_MEM_FREE(data);
  delete skeleton;  // null once the sprite took it
  if (handedOver) return;
  if (char* data = fileData.exchange(nullptr)) QJ_MEM_FREE(data);
  // The count has to be the one the strip was cut with; a smaller one would leak entries, a larger
  // one would read past the array.
  SpriteFrameTrim_FreeEntries(entries.exchange(nullptr), FrameCount());
}

void SpriteFrameTrim_FreeEntries(QJTPageEntry** entries, int frames) {
  if (entries == nullptr) return;
  for (int i = 0; i < frames; ++i) delete entries[i];
  delete[] entries;
}

bool SpriteFrameTrim_Compute(const uint8_t* pixels, int width, int height, int frames,
                             SpriteFrameTrim& trim) {
  if (frames < 1) frames = 1;
  // Integer division drops the remainder: 100 columns in 3 frames give 33 each, and column 99
  // belongs to no frame.
  const int frameWidth = width / frames;
  // Entries hold positions on the whole strip in 16 bits.
  if (pixels == nullptr || frameWidth < 1 || height < 0 || width > INT16_MAX || height > INT16_MAX)
    return false;
  trim = SpriteFrameTrim{};
  // Zeroed, so each slot is null until its frame is done.
  trim.entries = new QJTPageEntry*[size_t(frames)]();
  bool any = false;
  const size_t stride = size_t(width) * 4;
  for (int k = 0; k < frames; ++k) {
    const int start = k * frameWidth;
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = pixels + size_t(y) * stride;
      for (int x = start; x < start + frameWidth; ++x) {
        if (row[size_t(x) * 4 + 3] == 0) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    const auto fw = int16_t(frameWidth), fh = int16_t(height);
    if (right < 0) {
      // Nothing visible: an empty rectangle draws nothing.
      trim.entries[k] = new QJTPageEntry{int16_t(start), 0, 0, 0, 0, 0, 0, 0, fw, fh, -1};
      continue;
    }
    const auto w = int16_t(right - left + 1), h = int16_t(bottom - top + 1);
    trim.entries[k] = new QJTPageEntry{
        int16_t(left), int16_t(top), w, h, int16_t(left - start), int16_t(top), w, h, fw, fh, -1};
    // Back to frame coordinates, both edges inclusive. With 32-column frames and visible columns
    // 40 to 50 in frame 1, the entry gets left 40, width 11 and offset 8, and the box spans 8 to
    // 18.
    const auto frameLeft = float(left - start), frameRight = float(right - start);
    // The first visible frame sets the box outright; a minimum taken against the initial 0 would
    // pin left and top to 0.
    if (!any) {
      trim.left = frameLeft;
      trim.right = frameRight;
      trim.top = float(top);
      trim.bottom = float(bottom);
      any = true;
      continue;
    }
    trim.left = std::min(trim.left, frameLeft);
    trim.right = std::max(trim.right, frameRight);
    trim.top = std::min(trim.top, float(top));
    trim.bottom = std::max(trim.bottom, float(bottom));
  }
  return true;
}
