// Sprites drawn as text for the box, mask and precise-collision tests: '#'
// is an opaque pixel, '.' a transparent one, a digit d an alpha of d x 16.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Files/Graphics/Bitmap32.h"
#include "Files/Sprite/Sprite.h"

namespace sprite_test {

inline CBitmap32* Picture(const std::vector<std::string>& rows) {
  const int h = int(rows.size()), w = h > 0 ? int(rows[0].size()) : 0;
  auto* bitmap = new CBitmap32(w, h, 0);
  auto* pixels = reinterpret_cast<uint32_t*>(bitmap->GetData(nullptr));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const char c = rows[size_t(y)][size_t(x)];
      const uint32_t alpha = c == '#' ? 255u : c == '.' ? 0u : uint32_t(c - '0') * 16u;
      pixels[y * w + x] = (alpha << 24) | 0x00FFFFFFu;
    }
  return bitmap;
}

// A bitmap sprite of these frames (all of one size, owned by it), its box
// automatic and its masks precise, built as a loader builds them.
inline std::unique_ptr<CSprite> SpriteOfFrames(const std::vector<CBitmap32*>& frames, int xorigin = 0,
                                               int yorigin = 0) {
  auto sprite = std::make_unique<CSprite>();
  sprite->i_bitmaps.assign(frames.begin(), frames.end());
  sprite->i_numFrames = int(frames.size());
  sprite->i_width = frames.empty() ? 1 : frames[0]->GetWidth();
  sprite->i_height = frames.empty() ? 1 : frames[0]->GetHeight();
  sprite->i_xorigin = xorigin;
  sprite->i_yorigin = yorigin;
  sprite->ComputeBoundingBox();
  sprite->CreateMask();
  return sprite;
}

// The same with frames drawn as text.
inline std::unique_ptr<CSprite> DrawnSprite(const std::vector<std::vector<std::string>>& frames,
                                            int xorigin = 0, int yorigin = 0) {
  std::vector<CBitmap32*> pictures;
  for (const auto& frame : frames) pictures.push_back(Picture(frame));
  return SpriteOfFrames(pictures, xorigin, yorigin);
}

}  // namespace sprite_test
