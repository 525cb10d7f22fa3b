// A sprite's bounding box (automatic from the pixels, the full image, or the
// caller's) and the masks built over it. Boxes come from the CPU bitmaps when
// the sprite keeps them, else from bitmaps read back from the frames'
// textures for the one computation.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "Files/Animation/SkelSkeleton.h"
#include "Files/Graphics/Bitmap32.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite.h"

namespace {
constexpr uint32_t kAlphaBits = 0xFF000000u;

// Bitmaps read back for one computation, destroyed with it.
using TemporaryBitmaps = std::vector<std::unique_ptr<CBitmap32>>;

void Widen(tagQJRECT& box, const tagQJRECT& by) {
  box.left = std::min(box.left, by.left);
  box.top = std::min(box.top, by.top);
  box.right = std::max(box.right, by.right);
  box.bottom = std::max(box.bottom, by.bottom);
}

float Clamped(float value, int limit) { return std::clamp(value, 0.0f, float(std::max(limit, 0))); }

// The pixel at a linear index over the sprite's rows; 0 outside the bitmap.
uint32_t PixelAt(const CBitmap32& bitmap, int64_t index) {
  const int64_t count = int64_t(bitmap.GetWidth()) * bitmap.GetHeight();
  if (index < 0 || index >= count) return 0;
  return bitmap.Pixels()[index];
}

// Eight pixels from `first` on, most significant bit first, solid when their
// alpha (in the top byte) is above `tolerance`.
uint8_t MaskByte(const CBitmap32& bitmap, int64_t first, uint32_t tolerance) {
  uint8_t byte = 0;
  for (int k = 0; k < 8; ++k)
    if ((PixelAt(bitmap, first + k) & kAlphaBits) > tolerance) byte |= uint8_t(0x80u >> k);
  return byte;
}

// The box of the pixels of a bitmap whose alpha passes, over at most the
// sprite's size; false when none does.
bool OpaqueBox(const CBitmap32& bitmap, int width, int height, uint32_t tolerance, tagQJRECT* box) {
  const int w = std::min(width, bitmap.GetWidth()), h = std::min(height, bitmap.GetHeight());
  int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if ((bitmap.Pixel(x, y) & kAlphaBits) <= tolerance) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  if (right < 0) return false;
  *box = {float(left), float(top), float(right), float(bottom)};
  return true;
}

// A local page entry fitted to the frame's visible pixels, as the trimmed
// image the entry would describe on a page.
void TrimEntry(QJTPageEntry* entry, const CBitmap32& bitmap, int width, int height) {
  tagQJRECT visible;
  if (!OpaqueBox(bitmap, width, height, 0, &visible)) {
    entry->XOffset = entry->YOffset = 0;
    entry->CropWidth = entry->CropHeight = 1;
    return;
  }
  const auto left = int16_t(visible.left), top = int16_t(visible.top);
  entry->XOffset = left;
  entry->YOffset = top;
  entry->CropWidth = entry->w = int16_t(visible.right - visible.left + 1);
  entry->CropHeight = entry->h = int16_t(visible.bottom - visible.top + 1);
  entry->x = int16_t(entry->x + left);
  entry->y = int16_t(entry->y + top);
}
}  // namespace

void CSprite::SetBoundingBox(const tagQJRECT* rect) {
  if (i_bboxMode != BBOX_MODE_MANUAL || rect == nullptr) return;
  const bool changed = rect->left != i_bbox.left || rect->top != i_bbox.top || rect->right != i_bbox.right ||
                       rect->bottom != i_bbox.bottom;
  i_bbox = *rect;
  if (changed) CreateMask();
}

void CSprite::SetBoundingBoxMode(int mode) {
  if (unsigned(mode) > unsigned(BBOX_MODE_MANUAL) || mode == i_bboxMode) return;
  i_bboxMode = mode;
  ComputeBoundingBox();
}

void CSprite::ComputeBoundingBox() {
  ComputeCullRadius();
  if (i_bboxMode == BBOX_MODE_MANUAL) return;
  if (!i_transparent || i_bboxMode == BBOX_MODE_FULL) {
    if (i_kind != SPRITE_KIND_SKELETON) {
      i_bbox = {0, 0, float(i_width - 1), float(i_height - 1)};
    } else if (i_skeleton != nullptr && i_skeleton->HasData()) {
      // The setup pose (or the first skin showing anything) in the
      // skeleton's own coordinates; a skeleton showing nothing keeps its box.
      skel::Skeleton pose(i_skeleton->Data());
      tagQJRECT box{};
      if (GetSkeletonSpriteBounds(&pose, &box)) i_bbox = box;
    }
  }
  if (i_numFrames == 0) {
    i_bbox = {0, 0, 0, 0};
    return;
  }
  // SWF and vector boxes come from their shape data, read by their own
  // drawers once those exist; until then the box stays as it is.
  if (i_kind == SPRITE_KIND_SWF || i_kind == SPRITE_KIND_VECTOR) return;
  if (i_bboxMode != BBOX_MODE_AUTOMATIC) return;
  if (i_bitmaps.empty() && i_kind != SPRITE_KIND_BITMAP) return;

  TemporaryBitmaps temporary;
  std::vector<const CBitmap32*> frames(i_bitmaps.begin(), i_bitmaps.end());
  if (frames.empty()) {
    for (int i = 0; i < i_numFrames; ++i) {
      CBitmap32* bitmap = GenerateBitmapDataForFrame(i);
      if (bitmap == nullptr) break;
      temporary.emplace_back(bitmap);
      frames.push_back(bitmap);
    }
  }
  i_bbox = {float(i_width - 1), float(i_height - 1), 0, 0};
  for (const CBitmap32* bitmap : frames) {
    if (bitmap == nullptr) continue;
    tagQJRECT opaque;
    bitmap->BoundingBox(&opaque);
    Widen(i_bbox, opaque);
  }
}

void CSprite::UpdateAutomaticBoundingBoxForNewFrame() {
  if (i_bboxMode != BBOX_MODE_AUTOMATIC || i_numFrames <= 0 || i_bitmaps.size() < size_t(i_numFrames)) return;
  const CBitmap32* last = i_bitmaps[size_t(i_numFrames) - 1];
  if (last == nullptr) return;
  tagQJRECT opaque;
  last->BoundingBox(&opaque);
  const tagQJRECT before = i_bbox;
  Widen(i_bbox, opaque);
  // Masks are laid out for the box: ones made for the old box would be read
  // past their end. The caller's CreateMask builds the new ones.
  if (before.left != i_bbox.left || before.top != i_bbox.top || before.right != i_bbox.right ||
      before.bottom != i_bbox.bottom)
    FreeMask();
}

void CSprite::CreateMask() {
  FreeMask();
  const bool localFrames = i_pageEntries == nullptr || i_ownsPageEntries;
  if (i_collisionKind != COLLISION_KIND_PRECISE || !i_transparent || i_numFrames == 0 ||
      i_kind != SPRITE_KIND_BITMAP || i_bitmaps.empty() || !localFrames) {
    return;
  }
  const int rowbytes = MaskRowBytes(), rows = MaskRows();
  if (rowbytes == 0 || rows == 0) return;  // a reversed manual box: the box counts as solid
  const int left = int(i_bbox.left), top = int(i_bbox.top);
  i_masks.resize(size_t(i_numFrames));
  for (size_t j = 0; j < i_masks.size(); ++j) {
    CMask& mask = i_masks[j];
    mask.size = rowbytes * rows;
    mask.mask = new uint8_t[size_t(mask.size)]();
    // A frame whose bitmap is missing (read-back stopped early) stays empty.
    const CBitmap32* bitmap = j < i_bitmaps.size() ? i_bitmaps[j] : nullptr;
    if (bitmap == nullptr) continue;
    for (int r = 0; r < rows; ++r)
      for (int b = 0; b < rowbytes; ++b) {
        const int64_t first = (int64_t(top) + r) * i_width + left + 8 * int64_t(b);
        mask.mask[size_t(r) * size_t(rowbytes) + size_t(b)] = MaskByte(*bitmap, first, 0);
      }
  }
  i_ownsMasks = true;
}

void CSprite::TMaskCreate(const CMask* prev, CMask* dst, const CBitmap32* bmp, int kind,
                          unsigned tolerance) const {
  const int rowbytes = MaskRowBytes(), rows = MaskRows();
  if (kind == MASK_SHAPE_PRECISE) {
    std::fill_n(dst->mask, dst->size, uint8_t(0));
    const int left = int(i_bbox.left), top = int(i_bbox.top);
    for (int r = 0; bmp != nullptr && r < std::max(rows, 1); ++r)
      for (int b = 0; b < std::max(rowbytes, 1); ++b) {
        const int64_t at = int64_t(r) * rowbytes + b;
        if (at >= dst->size) continue;
        dst->mask[at] = MaskByte(*bmp, (int64_t(top) + r) * i_width + left + 8 * int64_t(b), tolerance);
      }
  } else {
    std::fill_n(dst->mask, dst->size, uint8_t(0));
    const float cx = (i_bbox.left + i_bbox.right) / 2, cy = (i_bbox.top + i_bbox.bottom) / 2;
    const float rx = cx - i_bbox.left + 0.5f, ry = cy - i_bbox.top + 0.5f;
    if (kind != MASK_SHAPE_RECTANGLE && rx > 0 && ry > 0) {
      for (int y = int(i_bbox.top); y <= int(i_bbox.bottom); ++y)
        for (int x = int(i_bbox.left); x <= int(i_bbox.right); ++x) {
          const float u = (float(x) - cx) / rx, v = (float(y) - cy) / ry;
          const bool inside =
              kind == MASK_SHAPE_ELLIPSE ? u * u + v * v < 1.0f : std::abs(u) + std::abs(v) < 1.0f;
          if (!inside) continue;
          const int c = int(float(x) - i_bbox.left);
          const int64_t at = int64_t(c >> 3) + int64_t(float(y) - i_bbox.top) * rowbytes;
          if (at < dst->size) dst->mask[at] |= uint8_t(0x80u >> (c & 7));
        }
    }
  }
  if (prev == nullptr) return;
  for (int i = 0; i < std::min(dst->size, prev->size); ++i) dst->mask[i] |= prev->mask[i];
}

void CSprite::ComputeMask(bool sepmasks, int mode, const tagQJRECT& rect, int kind, unsigned tolerance) {
  if (i_kind != SPRITE_KIND_BITMAP) return;
  FreeMask();
  if (i_pageEntries != nullptr && !i_ownsPageEntries) return;  // masks of the data file stay

  const bool ownBitmaps = !i_bitmaps.empty() || (mode != BBOX_MODE_AUTOMATIC && kind == MASK_SHAPE_RECTANGLE);
  TemporaryBitmaps temporary;
  std::vector<const CBitmap32*> frames(i_bitmaps.begin(), i_bitmaps.end());
  if (!ownBitmaps) {
    frames.clear();
    for (int i = 0; i < i_numFrames; ++i) {
      temporary.emplace_back(GenerateBitmapDataForFrame(i));
      frames.push_back(temporary.back().get());
    }
  }

  i_bboxMode = mode;
  if (mode == BBOX_MODE_MANUAL) {
    if (kind == MASK_SHAPE_ELLIPSE || kind == MASK_SHAPE_DIAMOND) {
      i_bbox = rect;
    } else {
      i_bbox = {Clamped(rect.left, i_width - 1), Clamped(rect.top, i_height - 1),
                Clamped(rect.right, i_width - 1), Clamped(rect.bottom, i_height - 1)};
    }
  } else if (mode == BBOX_MODE_FULL) {
    i_bbox = {0, 0, float(i_width - 1), float(i_height - 1)};
  } else {
    tagQJRECT box = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    const bool trim = ownBitmaps && i_ownsPageEntries && i_pageEntries != nullptr;
    for (int i = 0; i < i_numFrames && size_t(i) < frames.size(); ++i) {
      if (frames[size_t(i)] == nullptr) continue;
      tagQJRECT passed;
      if (OpaqueBox(*frames[size_t(i)], i_width, i_height, tolerance, &passed)) Widen(box, passed);
      if (trim && i < i_numLocalPageEntries && i_pageEntries[i] != nullptr)
        TrimEntry(i_pageEntries[i], *frames[size_t(i)], i_width, i_height);
    }
    i_bbox = box.left == FLT_MAX ? tagQJRECT{0, 0, 0, 0} : box;
  }
  if (i_numFrames == 0) i_bbox = {0, 0, 0, 0};
  if (kind == MASK_SHAPE_RECTANGLE) return;

  const int size = MaskRowBytes() * MaskRows();
  if (size == 0 || i_numFrames == 0) return;  // a reversed manual box: the box counts as solid
  i_masks.resize(size_t(i_numFrames));
  for (size_t i = 0; i < i_masks.size(); ++i) {
    i_masks[i].size = size;
    i_masks[i].mask = new uint8_t[size_t(size)]();
    // Without separate masks every frame holds frame 0's pixels as well.
    const CMask* prev = sepmasks || i == 0 ? nullptr : &i_masks[0];
    TMaskCreate(prev, &i_masks[i], i < frames.size() ? frames[i] : nullptr, kind, tolerance);
  }
  i_ownsMasks = true;
}
