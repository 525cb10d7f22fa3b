// Frames added to a run-time sprite: one platform bitmap (a surface read
// back), every frame of another sprite, or alpha taken from another
// sprite's frames. Sprites whose frames sit on the game data file's pages
// cannot be edited in place; duplicating them gives CPU frames first.
#include <algorithm>
#include <memory>

#include "Files/Code/ScriptError.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/Bitmap32.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/Sprite.h"

bool CSprite::HasFileEntries() const { return i_pageEntries != nullptr && !i_ownsPageEntries; }

bool CSprite::TakeOwnFrames() {
  if (!GenerateBitmapData()) {
    FreeBitmapData();
    return false;
  }
  FreeOwnedPageEntries();
  InitTexture(false);
  InitLocalTPE();
  CreateMask();
  return true;
}

void CSprite::AddFromBitmap(IBitmap* bitmap, bool removeback, bool smooth, bool rawcopy) {
  if (bitmap == nullptr || HasFileEntries()) return;
  if (i_numFrames == 0) {
    i_width = bitmap->GetWidth();
    i_height = bitmap->GetHeight();
  }
  auto* frame = new CBitmap32(bitmap, removeback, smooth, rawcopy);
  frame->Stretch(i_width, i_height);
  if (frame->GetWidth() != i_width || frame->GetHeight() != i_height) {
    delete frame;  // nothing usable: no frame is added
    return;
  }
  FreeOwnedPageEntries();
  i_textures.resize(i_bitmaps.size(), -1);
  i_bitmaps.push_back(frame);
  i_numFrames = int32_t(i_bitmaps.size());
  i_textures.push_back(MakeFrameTexture(frame, false));
  InitLocalTPE();
  if (i_bboxMode != BBOX_MODE_AUTOMATIC)
    ComputeBoundingBox();
  else
    UpdateAutomaticBoundingBoxForNewFrame();
  CreateMask();
}

void CSprite::AddFromSprite(CSprite* other) {
  if (other == nullptr || other == this) return;
  if (i_numFrames == 0) {
    i_width = other->i_width;
    i_height = other->i_height;
  }
  if (i_fromGameData) {
    QJError(
        "sprite_merge() requires the destination sprite to have been either duplicated or loaded "
        "dynamically");
    return;
  }
  if (!i_bitmaps.empty() || i_pageEntries == nullptr) {
    for (int i = 0; i < other->i_numFrames; ++i) {
      const bool own = size_t(i) < other->i_bitmaps.size();
      CBitmap32* frame =
          own ? new CBitmap32(other->i_bitmaps[size_t(i)]) : other->GenerateBitmapDataForFrame(i);
      if (frame == nullptr) continue;  // a page that cannot be read back adds no frame
      frame->Stretch(i_width, i_height);
      i_bitmaps.push_back(frame);
    }
    i_numFrames = int32_t(i_bitmaps.size());
    InitTexture(false);
    InitLocalTPE();
    ComputeBoundingBox();
  } else if (other->i_ownsPageEntries && other->i_numLocalPageEntries > 0 && other->i_numFrames > 0) {
    // Frames only in the other's textures (an asynchronous load): read them
    // back and re-create them, entries scaled to this sprite's size. A source
    // on the data file's pages has no entries to copy: nothing is added.
    const float rx = float(i_width) / float(other->i_width), ry = float(i_height) / float(other->i_height);
    AppendLocalPagesOf(other, rx, ry, "CSprite::AddFromSprite()");
    i_numFrames += other->i_numFrames;
    i_bbox.left = std::min(i_bbox.left, other->i_bbox.left * rx);
    i_bbox.top = std::min(i_bbox.top, other->i_bbox.top * ry);
    i_bbox.right = std::max(i_bbox.right, other->i_bbox.right * rx);
    i_bbox.bottom = std::max(i_bbox.bottom, other->i_bbox.bottom * ry);
  }
  CreateMask();
}

void CSprite::SetAlphaFromSprite(CSprite* other) {
  if (other == nullptr || other->i_numFrames <= 0) return;
  if (HasFileEntries()) {
    QJError("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated");
    return;
  }
  if (other->HasFileEntries()) {
    QJError("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated");
    return;
  }
  // Without CPU frames on either side there is no alpha to read or write.
  if (i_bitmaps.empty() || other->i_bitmaps.empty()) return;
  const size_t sources = other->i_bitmaps.size();
  for (size_t i = 0; i < i_bitmaps.size(); ++i)
    i_bitmaps[i]->SetAlphaFromBitmap(other->i_bitmaps[i % sources]);
  InitTexture(false);
  InitLocalTPE();
}
