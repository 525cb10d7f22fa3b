/*
 * Renders glyphs one at a time into the cells of a texture and records each cell's position in the
 * glyph's x and y, where -1 means not cached. Init makes the blank texture but no cells; the first
 * images passed through GetLRUSlot set the cell size, and a larger one later rebuilds the whole
 * list. Slots form a doubly linked list whose tail is reused next and then moved to the head.
 * Pixels are written to CPU memory first and the changed cell is then passed to the graphics
 * layer.
 */
#include "Files/Font/FontGlyphCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Font/Glyph.h"
#include "Files/Font/TextCodes.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TextureTable.h"

namespace {

using text_codes::Ceil64;
constexpr uint32_t kClearPixel = 0x00FFFFFF;  // white, fully transparent

// Coverage of pixel x of a bitmap row as alpha.
uint8_t Coverage(const FT_Bitmap& bitmap, const uint8_t* row, unsigned x) {
  switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
      // Eight pixels share a byte, leftmost in the top bit: x = 10 tests bit 0x20 of row[1].
      return (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
    case FT_PIXEL_MODE_GRAY2:
      return uint8_t(((row[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 63);
    case FT_PIXEL_MODE_GRAY4:
      return uint8_t(((row[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 7);
    case FT_PIXEL_MODE_GRAY:
    case FT_PIXEL_MODE_LCD:
    case FT_PIXEL_MODE_LCD_V:
      return row[x];
    default:
      return 0;
  }
}

}  // namespace

QJFTGlyphCache::~QJFTGlyphCache() { DeleteSlots(); }

uint32_t* QJFTGlyphCache::Pixels() {
  if (texture != nullptr && texture->m_pPixels != nullptr)
    return reinterpret_cast<uint32_t*>(texture->m_pPixels);
  return m_ownPixels.data();
}

void QJFTGlyphCache::Init(int width, int height, FT_FaceRec_* fontFace, int, int fontSpread) {
  face = fontFace;
  spread = fontSpread;
  textureId = GR_Texture_Create_Empty(width, height, false, false, eTextureFormat_RGBA8);
  const TextureTableEntry* entry = GR_Texture_Get_NoLoad(textureId);
  texture = entry != nullptr ? entry->texture : nullptr;
  textureWidth = width;
  textureHeight = height;
  // At -1 any rendered image counts as too large, so the first one sets the cell size.
  cellWidth = cellHeight = -1;
  if (texture == nullptr || texture->m_pPixels == nullptr)
    m_ownPixels.assign(size_t(width) * size_t(height), 0);
  std::fill_n(Pixels(), size_t(width) * size_t(height), kClearPixel);
}

void QJFTGlyphCache::DeleteSlots() {
  for (QJFTGlyphSlot* slot = head; slot != nullptr;) {
    QJFTGlyphSlot* next = slot->next;
    // This writes into the glyph records, so they must still be alive whenever slots are deleted,
    // including in the destructor.
    if (slot->glyph != nullptr) slot->glyph->x = slot->glyph->y = -1;
    delete slot;
    slot = next;
  }
  head = tail = nullptr;
  slotCount = 0;
}

void QJFTGlyphCache::Release() {
  DeleteSlots();
  face = nullptr;
  texture = nullptr;
  textureId = -1;
  m_ownPixels.clear();
}

void QJFTGlyphCache::BuildGlyphSlotList() {
  // Pending quads may sample images about to be discarded.
  Graphics::Flush();
  DeleteSlots();
  if (cellWidth < 1 || cellHeight < 1) return;
  const int stepX = cellWidth + 2 * marginX, stepY = cellHeight + 2 * marginY;
  // A 256x256 texture with 20x28 cells and margins of 2 has steps of 24x32, giving 10 * 8 = 80
  // slots; x runs from 2 to 218 and wraps at 242, past the limit of 234. A cell too big for the
  // texture still gets one slot, which GetLRUSlot then turns down.
  slotCount = std::max(1, (textureWidth / stepX) * (textureHeight / stepY));
  int x = marginX, y = marginY;
  for (int i = 0; i < slotCount; ++i) {
    QJFTGlyphSlot* slot = new QJFTGlyphSlot;
    slot->x = x;
    slot->y = y;
    slot->previous = tail;
    if (tail != nullptr) tail->next = slot;
    if (head == nullptr) head = slot;
    tail = slot;
    x += stepX;
    if (x > textureWidth - cellWidth - marginX) {
      x = marginX;
      y += stepY;
    }
  }
}

void QJFTGlyphCache::ClearCell(int left, int top, int width, int height) {
  uint32_t* pixels = Pixels();
  for (int row = top; row < top + height; ++row)
    std::fill_n(pixels + size_t(row) * size_t(textureWidth) + size_t(left), size_t(width), kClearPixel);
}

QJFTGlyphSlot* QJFTGlyphCache::GetLRUSlot(QJGlyph2* glyph, int frame, bool antialias) {
  const FT_Pos ascender = face->size->metrics.ascender;
  bool rendered = FT_Load_Char(face, glyph->ch, FT_LOAD_DEFAULT) == 0 &&
                  FT_Render_Glyph(face->glyph, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0;
  // The SDF is made from the bitmap just rendered, which is why the library's "bsdf" spread
  // applies to it.
  if (rendered && sdf) rendered = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF) == 0;
  const FT_GlyphSlot g = face->glyph;
  if (rendered) {
    // The blank rows between the ascender line and the glyph count towards the cell height:
    // ascender 1152 and bearing 640 give 8 rows, so a 10-row bitmap needs 18.
    const int t = std::max(0, Ceil64(ascender - g->metrics.horiBearingY));
    const int neededHeight = t + int(g->bitmap.rows);
    if (int(g->bitmap.width) > cellWidth || neededHeight > cellHeight) {
      cellWidth = std::max(cellWidth, int(g->bitmap.width));
      cellHeight = std::max(cellHeight, neededHeight);
      // Growing the cells discards every cached image. An image of zero width can leave cellWidth
      // at 0, in which case no slots are made and the function returns null below.
      BuildGlyphSlotList();
    }
  }
  QJFTGlyphSlot* slot = tail;
  if (slot == nullptr) return nullptr;  // nothing rendered yet to size the cells by
  if (slot != head) {
    tail = slot->previous;
    tail->next = nullptr;
    slot->previous = nullptr;
    slot->next = head;
    head->previous = slot;
    head = slot;
  }
  if (slot->glyph != nullptr) {
    // Quads of this frame still sample the image about to be replaced.
    if (slot->frame == frame) Graphics::Flush();
    // The old owner is reset before the new position is stored, so the order also holds when both
    // are the same glyph.
    slot->glyph->x = slot->glyph->y = -1;
  }
  slot->glyph = glyph;
  glyph->x = int16_t(slot->x);
  glyph->y = int16_t(slot->y);
  const int left = slot->x - marginX, top = slot->y - marginY;
  const int cellW = cellWidth + 2 * marginX, cellH = cellHeight + 2 * marginY;
  // This check keeps the writes below inside the pixel buffer, since neither ClearCell nor the
  // copy loop tests bounds.
  if (left < 0 || top < 0 || left + cellW > textureWidth || top + cellH > textureHeight) {
    dbg_csol->Output(
        "ERROR: Font cache too small for font glyph - cache size is %dx%d, glyph bounds are %d,%d to %d,%d\n",
        textureWidth, textureHeight, left, top, left + cellW, top + cellH);
    glyph->x = glyph->y = -1;
    slot->glyph = nullptr;
    return slot;
  }
  // The margins are cleared too, so nothing of a larger earlier image is left around the new one.
  // If rendering failed, the glyph stays cached as a blank cell.
  ClearCell(left, top, cellW, cellH);
  if (rendered) {
    glyph->w = int16_t(g->bitmap.width);
    glyph->shift = int16_t(Ceil64(g->advance.x));
    glyph->offset = int16_t(Ceil64(g->metrics.horiBearingX));
    int t = Ceil64(ascender - g->metrics.horiBearingY);
    // A glyph rising above the ascender line starts at the cell's top and keeps the overshoot in
    // yoffset, for example -2 for ascender 1152 and bearing 1280.
    if (t < 0) {
      glyph->yoffset = int16_t(t);
      t = 0;
    }
    glyph->h = int16_t(t + int(g->bitmap.rows));
    const int rows = std::min(int(g->bitmap.rows), cellHeight - t);
    uint32_t* pixels = Pixels();
    for (int r = 0; r < rows; ++r) {
      const uint8_t* source = g->bitmap.buffer + ptrdiff_t(r) * g->bitmap.pitch;
      uint32_t* target = pixels + size_t(slot->y + t + r) * size_t(textureWidth) + size_t(slot->x);
      for (unsigned x = 0; x < g->bitmap.width; ++x)
        target[x] = uint32_t(Coverage(g->bitmap, source, x)) << 24 | 0xFFFFFFu;
    }
  }
  if (texture != nullptr) Graphics::UpdateRegion(texture, left, top, cellW, cellH);
  return slot;
}
