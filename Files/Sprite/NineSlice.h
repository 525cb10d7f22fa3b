// Nine-slice settings of a bitmap sprite: four insets cut each frame into a
// 3 x 3 grid, so the sprite can fill a box of any size with its corners at
// natural size, its edges and centre stretched, repeated, mirrored, drawn
// once or hidden. Scripts see the settings as a "NineSlice" object with the
// properties left, top, right, bottom, enabled and tilemode. Tiled layouts
// are kept in a vertex cache while box, frame and sprite stay the same.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Code/QJObjectBase.h"

class CSprite;

enum : int32_t { OBJECT_KIND_NINESLICE = 20 };

enum NineSliceMode : int32_t {
  NINESLICE_STRETCH = 0,
  NINESLICE_REPEAT = 1,
  NINESLICE_MIRROR = 2,
  NINESLICE_BLANK_REPEAT = 3,  // one copy at natural size, the rest empty
  NINESLICE_HIDE = 4,
};

// Slices in the order of the tile modes.
enum NineSliceSlice : int {
  NINESLICE_LEFT = 0,
  NINESLICE_TOP,
  NINESLICE_RIGHT,
  NINESLICE_BOTTOM,
  NINESLICE_CENTRE
};
constexpr int kNineSliceModes = 5;

// The vertices of the last tiled layout, box-relative (before placement).
struct CNineSliceCacheData {
  bool outOfDate = true;
  float width = 0;  // the box as drawn, signed
  float height = 0;
  int32_t spriteIndex = -1;
  int32_t frame = -1;
  float originX = 0;
  float originY = 0;
  std::vector<float> positions;  // x, y pairs
  std::vector<float> uvs;        // u, v pairs

  int Count() const { return int(positions.size() / 2); }
  void Reset(float w, float h, int sprite, int frame);
  void AddVert(float x, float y, float u, float v);
};

class CNineSliceData : public QJObjectBase {
 public:
  CNineSliceData();
  ~CNineSliceData() override;

  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;

  // Draws frame `frame` of a bitmap sprite into a w x h box at (x, y);
  // negative sizes mirror the box. Without `ignoreOrigin` the sprite's
  // origin, scaled with the box, lands on (x, y). Angle in degrees.
  void Draw(float x, float y, float w, float h, float angle, uint32_t colour, float alpha, int frame,
            CSprite* sprite, bool ignoreOrigin);
  // The cached path alone: lays out when the cache does not match, then draws.
  void DrawComplex(float x, float y, float w, float h, float angle, uint32_t colour, float alpha, int frame,
                   CSprite* sprite, bool ignoreOrigin);
  void GenerateCacheData(float w, float h, int frame, CSprite* sprite);
  void DrawFromCache(uint32_t colour, CSprite* sprite, bool ignoreOrigin, float x, float y, float angle,
                     float alpha);

  // Copies insets, enabled flag and modes; the copy's cache is out of date.
  void CopySettingsFrom(const CNineSliceData& other);
  void MarkChanged() { m_cache.outOfDate = true; }

  int32_t m_left = 0;
  int32_t m_top = 0;
  int32_t m_right = 0;
  int32_t m_bottom = 0;
  bool m_enabled = false;
  int32_t m_tileModes[kNineSliceModes] = {0, 0, 0, 0, 0};
  CNineSliceCacheData m_cache;
};

// The shared prototype of "NineSlice" objects (null until the first is made).
extern QJObjectBase* g_pNineSlicePrototype;
