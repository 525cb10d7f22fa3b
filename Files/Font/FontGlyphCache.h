// The glyph cache of a FreeType font: one texture cut into equal cells, each
// holding one rendered glyph image. Cells are handed out in a fixed cycle
// (the one assigned longest ago is reused next; using a cached glyph never
// moves it), and the batch is flushed before a cell is overwritten only when
// its image was used in the current frame. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct FT_FaceRec_;
struct QJGlyph2;
struct Texture;

struct QJFTGlyphSlot {
  QJFTGlyphSlot* next = nullptr;      // toward the tail
  QJFTGlyphSlot* previous = nullptr;  // toward the head
  QJGlyph2* glyph = nullptr;
  int32_t x = 0;  // the glyph image's top-left inside the texture
  int32_t y = 0;
  int32_t frame = 0;  // last frame that used it
};

class QJFTGlyphCache {
 public:
  QJFTGlyphCache() = default;
  ~QJFTGlyphCache();
  QJFTGlyphCache(const QJFTGlyphCache&) = delete;
  QJFTGlyphCache& operator=(const QJFTGlyphCache&) = delete;

  // An empty white, transparent width x height texture; no slots yet.
  void Init(int width, int height, FT_FaceRec_* face, int glyphCount, int spread);
  // Forgets every cached image and cuts the texture anew for the cell size.
  void BuildGlyphSlotList();
  // Renders the glyph into the next slot and returns it; the glyph stays
  // uncached (x = y = -1) when its cell does not fit the texture.
  QJFTGlyphSlot* GetLRUSlot(QJGlyph2* glyph, int frame, bool antialias);
  // Frees the slots and forgets the face (the font closes it).
  void Release();

  QJFTGlyphSlot* head = nullptr;
  QJFTGlyphSlot* tail = nullptr;
  Texture* texture = nullptr;
  FT_FaceRec_* face = nullptr;
  int32_t textureId = -1;
  int32_t slotCount = 0;
  int32_t cellWidth = -1;
  int32_t cellHeight = -1;
  int32_t textureWidth = 0;
  int32_t textureHeight = 0;
  int32_t marginX = 2;
  int32_t marginY = 2;
  bool sdf = false;
  int32_t spread = 0;

  // The cache's pixels: the texture's CPU copy when it has one, else a copy
  // of our own (a back end without a device), rows of textureWidth words.
  uint32_t* Pixels();

 private:
  void DeleteSlots();
  void ClearCell(int left, int top, int width, int height);
  std::vector<uint32_t> m_ownPixels;
};
