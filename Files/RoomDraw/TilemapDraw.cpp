/*
 * Draws grids of tiles and single tiles. Both drawing routines mask the tile words, have
 * CalcLayerTilemapParams work out where the tileset lies in its texture, and then take one of two
 * paths. On the direct path a QuadReserve hands out vertex space and WriteQuad fills it, and a
 * tilemap is first cut down to the cells inside the culling rectangle. On the other path each tile
 * goes through DrawGeneralTile. TileShown decides for both paths whether a word draws anything,
 * and it has to run first because the later steps divide by the tileset's column count.
 */
#include "Files/RoomDraw/TilemapDraw.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/TileData.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Tileset/Tileset.h"
#include "Files/Tileset/TilesetTable.h"

namespace {

constexpr int kTriangleList = 4;
constexpr int kTexturedLayout = 24;
// Two triangles of three vertices each; a triangle list shares no corners, so the two on the
// diagonal are written twice.
constexpr int kVertsPerQuad = 6;

// Batch memory is written through this struct, so its field order and size must agree with the
// layout requested as kTexturedLayout.
struct TileVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

// The image tile a masked word shows at a frame: 0 (nothing) for an empty
// word, an index past the table or a tileset without columns or frames.
uint32_t TileShown(const CTileset& tileset, uint32_t word, int frame) {
  // Zero doubles as the "nothing" mark, so image tile 0 is never drawn. A result other than zero
  // also promises columns > 0, which WriteQuad and DrawGeneralTile rely on when they divide.
  if (!TileData_Draws(word) || tileset.columns <= 0) return 0;
  return tileset.TileAt(TileData_Index(word), frame);
}

// Writes one quad (two triangles) for image tile `tile` drawn as `word`.
void WriteQuad(TileVertex* v, const TilemapParams& p, const CTileset& tileset, uint32_t tile, uint32_t word,
               float x, float y, float z, const uint32_t colours[4]) {
  // Tiles are numbered row by row: with 8 columns, tile 11 is at column 3, row 1.
  const float ic = float(tile % uint32_t(tileset.columns)), ir = float(tile / uint32_t(tileset.columns));
  float uL = ic * p.strideU + p.uBase, uR = uL + p.tileU;
  float vT = ir * p.strideV + p.vBase, vB = vT + p.tileV;
  // Swapping texture edges mirrors the image while the quad stays in its cell. This must precede
  // the turns, since mirroring after a quarter turn would act on the other axis of the image.
  if ((word & kTileMirror) != 0) std::swap(uL, uR);
  if ((word & kTileFlip) != 0) std::swap(vT, vB);
  // Corners top-left, top-right, bottom-left, bottom-right. The rotation code
  // (bits 30 and 31) turns the mirrored and flipped image that many quarter
  // turns clockwise, as the tile collisions read it: each turn the top-left
  // takes the bottom-left's texel, the top-right the top-left's, and so on.
  float u[4] = {uL, uR, uL, uR}, vv[4] = {vT, vT, vB, vB};
  for (int turn = 0; turn < TileData_Turns(word); ++turn) {
    // The turned corners go into fresh arrays because each one reads another corner's old value.
    const float ru[4] = {u[2], u[0], u[3], u[1]}, rv[4] = {vv[2], vv[0], vv[3], vv[1]};
    std::copy(ru, ru + 4, u), std::copy(rv, rv + 4, vv);
  }
  const float x2 = x + float(tileset.tileWidth), y2 = y + float(tileset.tileHeight);
  // The colours run clockwise from the top left, while the texel arrays run row by row. That is
  // why the bottom-left corner pairs colour 3 with texel 2, and the bottom-right colour 2 with
  // texel 3.
  const TileVertex tl{x, y, z, colours[0], u[0], vv[0]}, tr{x2, y, z, colours[1], u[1], vv[1]};
  const TileVertex bl{x, y2, z, colours[3], u[2], vv[2]}, br{x2, y2, z, colours[2], u[3], vv[3]};
  v[0] = tl, v[1] = tr, v[2] = bl, v[3] = bl, v[4] = tr, v[5] = br;
}

// Through the tileset's general routine, for trimmed or unloaded images.
void DrawGeneralTile(const TilemapParams& p, const CTileset& tileset, uint32_t tile, uint32_t word, float x,
                     float y, uint32_t colour, float alpha) {
  const int ic = int(tile % uint32_t(tileset.columns)), ir = int(tile / uint32_t(tileset.columns));
  const float tw = float(tileset.tileWidth), th = float(tileset.tileHeight);
  const float bx = float(tileset.separatorX), by = float(tileset.separatorY);
  // A cell is the tile with a separator on both sides, and the tile starts one separator in. With
  // 16-pixel tiles and separators of 2, column 3 starts at 3 * 20 + 2 = 62, then scaled to the
  // size the image has in its texture.
  const float left = float(ic) * (2 * bx + tw) * p.scaleX + bx * p.scaleX;
  const float top = float(ir) * (2 * by + th) * p.scaleY + by * p.scaleY;
  const float xs = (word & kTileMirror) != 0 ? -1.0f : 1.0f, ys = (word & kTileFlip) != 0 ? -1.0f : 1.0f;
  const int turns = TileData_Turns(word);
  // The image is drawn about its anchor, then turned clockwise; the anchor
  // moves so that the turned image's box starts at (x, y).
  float minX = 0, minY = 0;
  // Finds how far the turned image reaches left of and above its anchor. For a 16 by 16 tile with
  // one turn, corner (0, 16) goes to (-16, 0), so minX is -16 and the anchor moves 16 to the
  // right. The pair copies both values before they are assigned, so px is not overwritten too
  // early.
  for (const float cx : {0.0f, xs * tw})
    for (const float cy : {0.0f, ys * th}) {
      float px = cx, py = cy;
      for (int turn = 0; turn < turns; ++turn) std::tie(px, py) = std::pair(-py, px);
      minX = std::min(minX, px), minY = std::min(minY, py);
    }
  // The source rectangle is in placed pixels, so dividing by the scale restores the tile's size:
  // at scale 0.5 a 16-pixel tile is read 8 wide and drawn at scale 2.
  tileset.DrawGeneral(left, top, tw * p.scaleX, th * p.scaleY, x - minX, y - minY, xs / p.scaleX,
                      ys / p.scaleY, -90.0f * float(turns), colour, colour, colour, colour, alpha);
}

// Hands out reserved quads, reserving as many as the cells left need (at
// most a batch's worth) when the last reservation is used up.
class QuadReserve {
 public:
  // `remaining` must be the number of Next calls to come, as it bounds each reservation.
  QuadReserve(Texture* texture, int64_t remaining) : m_texture(texture), m_remaining(remaining) {}
  ~QuadReserve() {
    // Gives back quads that empty cells left unused: if the first of ten cells draws and three
    // others are empty, 3 quads (18 vertices) are returned.
    if (m_left > 0) Graphics::FreeVerts(int(m_left) * kVertsPerQuad);
  }
  // A copy would give the same leftover vertices back a second time.
  QuadReserve(const QuadReserve&) = delete;
  QuadReserve& operator=(const QuadReserve&) = delete;
  // Called once per cell visited; null when the cell draws nothing or the
  // batch refused.
  TileVertex* Next(bool draws) {
    // Counts down for empty cells as well, so a new reservation covers just this cell and those
    // after it. With room for 100 quads in a batch, 250 drawing cells reserve 100, 100 and then
    // 50.
    const int64_t remaining = m_remaining--;
    if (!draws) return nullptr;
    if (m_left == 0) {
      const int64_t perBatch = std::max(Graphics::GetMaxDynamicVertexCount() / kVertsPerQuad, 1);
      const int64_t count = std::min(remaining, perBatch);
      m_next = static_cast<TileVertex*>(
          Graphics::AllocVerts(kTriangleList, m_texture, kTexturedLayout, int(count) * kVertsPerQuad));
      // m_left is still 0 after a refusal, so the next drawing cell asks again.
      if (m_next == nullptr) return nullptr;
      m_left = count;
    }
    --m_left;
    TileVertex* quad = m_next;
    m_next += kVertsPerQuad;
    return quad;
  }

 private:
  Texture* m_texture;
  int64_t m_remaining;
  int64_t m_left = 0;
  TileVertex* m_next = nullptr;
};

// The visible cells [first, end) along one axis.
void VisibleSpan(float low, float high, float origin, int size, int count, int* first, int* end) {
  // Adding one cell size to the far edge includes the cell that edge falls in. With cells of 16,
  // origin 0 and an edge range of 40 to 100, the results are 2 and 7, so cells 2 to 6 are visited.
  // Clamping happens before the conversion to int, so a distant rectangle cannot overflow it.
  const double a = std::trunc((double(low) - origin) / size),
               b = std::trunc((double(high) - origin + size) / size);
  *first = int(std::clamp(a, 0.0, double(count)));
  *end = int(std::clamp(b, 0.0, double(count)));
}

}  // namespace

// Expects freshly constructed params, as the early returns leave most fields untouched. If no
// texture is found, `direct` then stays false: the tilemap element still goes through the general
// routine, while DrawTile stops at the null texture.
void CalcLayerTilemapParams(const CTileset* tileset, TilemapParams& p) {
  p.texture = nullptr;
  if (tileset == nullptr) return;
  const QJTPageEntry* entry = tileset->entry;
  if (entry == nullptr) {
    if (tileset->texture < 0 || !GR_Texture_Exists(tileset->texture, false, true, true, false)) return;
    const TextureTableEntry* t = GR_Texture_Get(tileset->texture, false, true, true, false);
    const float w = float(tileset->GetWidth()), h = float(tileset->GetHeight());
    if (t == nullptr || w <= 0 || h <= 0) return;
    p.texture = t->texture;
    // For an image with its own texture, coordinates are plain fractions of its size. At width 160
    // with 16-pixel tiles and separators of 2, uBase is 0.0125, tileU 0.1 and strideU 0.125.
    p.uBase = float(tileset->separatorX) / w, p.vBase = float(tileset->separatorY) / h;
    p.tileU = float(tileset->tileWidth) / w, p.tileV = float(tileset->tileHeight) / h;
    p.strideU = 2 * p.uBase + p.tileU, p.strideV = 2 * p.vBase + p.tileV;
    p.scaleX = p.scaleY = 1;
    p.direct = true;
    return;
  }
  const TextureTableEntry* t = GR_Texture_Get(entry->tp, false, true, true, false);
  if (t == nullptr || t->texture == nullptr) return;
  p.texture = t->texture;
  // Trimming removes margins from the stored image, so a tile's place can no longer be computed
  // from the grid alone; such images take the general path.
  const bool untrimmed = entry->XOffset == 0 && entry->YOffset == 0 && entry->CropWidth == entry->ow &&
                         entry->CropHeight == entry->oh;
  if (entry->CropWidth <= 0 || entry->CropHeight <= 0 || entry->ow <= 0 || entry->oh <= 0) return;
  if (!untrimmed) {
    p.scaleX = float(entry->w) / float(entry->ow), p.scaleY = float(entry->h) / float(entry->oh);
    p.direct = false;
    return;
  }
  p.scaleX = float(entry->w) / float(entry->CropWidth), p.scaleY = float(entry->h) / float(entry->CropHeight);
  const float du = t->inverseTextureWidth, dv = t->inverseTextureHeight;
  p.tileU = float(tileset->tileWidth) * du * p.scaleX, p.tileV = float(tileset->tileHeight) * dv * p.scaleY;
  // The entry's x is already in texture pixels, but the separator is in original image pixels, so
  // only the separator is scaled.
  p.uBase = float(entry->x) * du + float(tileset->separatorX) * du * p.scaleX;
  p.vBase = float(entry->y) * dv + float(tileset->separatorY) * dv * p.scaleY;
  p.strideU = 2 * float(tileset->separatorX) * du * p.scaleX + p.tileU;
  p.strideV = 2 * float(tileset->separatorY) * dv * p.scaleY + p.tileV;
  p.direct = true;
}

void DrawLayerTilemapElement(const float rect[4], CLayer* layer, CLayerElementBase* element, float x, float y,
                             float depth) {
  auto* tilemap = static_cast<CLayerTilemapElement*>(element);
  const CTileset* tileset = Tileset_Data(tilemap->m_backgroundIndex);
  if (tileset == nullptr || tilemap->m_pTiles == nullptr || tileset->tileWidth <= 0 ||
      tileset->tileHeight <= 0)
    return;
  // With a layer, the position and depth passed in are replaced; they count only when the layer is
  // null.
  if (layer != nullptr) {
    x = tilemap->m_x + layer->m_xoffset, y = tilemap->m_y + layer->m_yoffset;
    depth = GR_Depth;
  }
  TilemapParams p;
  CalcLayerTilemapParams(tileset, p);
  // A bit of a tile word survives only if both the element's mask and the global one keep it.
  const uint32_t mask = tilemap->m_tiledataMask & CLayerManager::m_TiledataMask;
  const int frame = int(tilemap->m_animationFrame);
  const int width = tilemap->m_mapWidth, height = tilemap->m_mapHeight;
  const int tw = tileset->tileWidth, th = tileset->tileHeight;
  auto word = [&](int column, int row) {
    // Cells are stored row by row; widening first keeps the index from overflowing int.
    return tilemap->m_pTiles[size_t(row) * size_t(width) + size_t(column)] & mask;
  };
  // This path visits the whole map without culling, and comes before the texture test because it
  // does not use p.texture.
  if (!p.direct) {
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column) {
        const uint32_t w = word(column, row), tile = TileShown(*tileset, w, frame);
        if (tile != 0)
          DrawGeneralTile(p, *tileset, tile, w, x + float(column * tw), y + float(row * th), 0xFFFFFFFFu,
                          1.0f);
      }
    return;
  }
  if (p.texture == nullptr) return;
  int c0 = 0, c1 = width, r0 = 0, r1 = height;
  // The truncated origin serves culling only; the quads are placed at the exact x and y.
  const float px = std::trunc(x), py = std::trunc(y);
  if (!CSprite::ms_ignoreCull) {
    VisibleSpan(rect[0], rect[2], px, tw, width, &c0, &c1);
    VisibleSpan(rect[1], rect[3], py, th, height, &r0, &r1);
  }
  if (c0 >= c1 || r0 >= r1) return;
  uint32_t colours[4];
  const uint32_t* white = Graphics::GetColourArray(0xFFFFFFFFu, 1.0f);
  std::copy(white, white + 4, colours);
  QuadReserve reserve(p.texture, int64_t(c1 - c0) * (r1 - r0));
  for (int row = r0; row < r1; ++row)
    for (int column = c0; column < c1; ++column) {
      const uint32_t w = word(column, row), tile = TileShown(*tileset, w, frame);
      // Called for empty cells too, to keep the reserve's countdown in step with the loop.
      TileVertex* quad = reserve.Next(tile != 0);
      if (quad != nullptr)
        WriteQuad(quad, p, *tileset, tile, w, float(column * tw) + x, float(row * th) + y, depth, colours);
    }
}

void DrawTile(const float rect[4], const CTileset* tileset, uint32_t tileData, int frame, float x, float y,
              float depth) {
  // The frame count is tested here because the frame is wrapped by it below: frame 9 of 4 becomes
  // 1.
  if (rect == nullptr || tileset == nullptr || tileset->frameCount <= 0) return;
  TilemapParams p;
  CalcLayerTilemapParams(tileset, p);
  if (p.texture == nullptr) return;
  const int frameIndex = frame % tileset->frameCount;
  const uint32_t colour = GR_Draw_Get_Color();
  const float alpha = float(Draw_Alpha) / 255.0f;
  const uint32_t word = tileData & CLayerManager::m_TiledataMask;
  const uint32_t tile = TileShown(*tileset, word, frameIndex);
  if (tile == 0) return;
  if (!p.direct) {
    DrawGeneralTile(p, *tileset, tile, word, x, y, colour, alpha);
    return;
  }
  uint32_t colours[4];
  const uint32_t* array = Graphics::GetColourArray(colour, alpha);
  std::copy(array, array + 4, colours);
  QuadReserve reserve(p.texture, 1);
  TileVertex* quad = reserve.Next(true);
  if (quad != nullptr) WriteQuad(quad, p, *tileset, tile, word, x, y, depth, colours);
}

// The zeros and GR_Depth take effect only without a layer.
void DrawLayerTilemapElement(const float rect[4], CLayer* layer, CLayerElementBase* element) {
  DrawLayerTilemapElement(rect, layer, element, 0, 0, GR_Depth);
}
