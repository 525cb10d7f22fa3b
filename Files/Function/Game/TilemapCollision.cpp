/*
 * Decides whether a shape placed in the room touches the solid cells of one tilemap. Each test
 * first calls OpenGrid, which turns the element id into a TileGrid holding cells, tileset, sprite,
 * room origin and tile size; the grid's members may be used only after it returns true. The point
 * test then reads one cell directly, while the other four pass AnySolidCell a callback that judges
 * each solid cell by plain geometry or by the tileset's mask. Hit runs once, after the scan, so a
 * call appends at most one reference however many cells match.
 */
#include "Files/Function/Game/TilemapCollision.h"

#include <algorithm>
#include <cmath>

#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsList.h"
#include "Files/Function/Layer/LayerArguments.h"
#include "Files/GameFlow/InstancePlacement.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/InstanceCollisionSprite.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/TileData.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Tileset/Tilemap.h"
#include "Files/Tileset/Tileset.h"
#include "Files/Tileset/TilesetTable.h"

namespace {

// One tilemap ready for testing: its element, tileset and tileset sprite,
// its origin in the room and its tile size.
struct TileGrid {
  const CLayerTilemapElement* tilemap = nullptr;
  const CTileset* tileset = nullptr;
  const CSprite* sprite = nullptr;  // the tileset's, with frames
  const uint8_t* mask = nullptr;    // its frame-0 mask, or null
  float ox = 0, oy = 0;
  int tw = 0, th = 0;
  int frame = 0;

  // Reads through sprite, which is null in a fresh TileGrid, so OpenGrid must have succeeded
  // first.
  bool Precise() const { return sprite->i_collisionKind == COLLISION_KIND_PRECISE; }
  // Room x of a column's left edge: with ox 16 and tw 32, column 3 starts at 16 + 96 = 112.
  float Left(int column) const { return ox + float(column * tw); }
  float Top(int row) const { return oy + float(row * th); }
  // The image tile a cell shows, 0 for an empty cell.
  uint32_t Tile(int column, int row, uint32_t* word) const {
    *word = TileData_Masked(tilemap->m_pTiles[size_t(row) * size_t(tilemap->m_mapWidth) + size_t(column)],
                            CLayerManager::m_TiledataMask, tilemap->m_tiledataMask);
    // Cells are stored row by row and the index is not checked, so callers keep column and row
    // inside the grid. The masked word goes back to the caller because Tilemap_ImageCorners needs
    // it as well as the tile.
    return Tilemap_ImageTile(*tileset, *word, frame);
  }
  // Corners run from top left to top right, bottom right and bottom left, so (xa, ya) and (xc, yc)
  // are the cell's least and greatest coordinates, which the overlap tests rely on.
  ColVertPos Quad(int column, int row) const {
    const float l = Left(column), t = Top(row), r = l + float(tw), b = t + float(th);
    return {l, t, r, t, r, b, l, b};
  }
};

// Whether the id names a tilemap with cells on a layer whose tileset has a
// sprite with frames; a missing tileset raises `who`'s error.
bool OpenGrid(int id, const char* who, TileGrid& grid) {
  CLayer* layer = nullptr;
  const CLayerTilemapElement* tilemap = Tilemap_Find(LayerTargetRoom(), id, &layer);
  // The layer is required as well as the element, since its offsets form part of the origin
  // computed below.
  if (tilemap == nullptr || layer == nullptr || tilemap->m_pTiles == nullptr) return false;
  // Must come before the first read of m_pTiles; the const is cast away because decoding takes a
  // mutable element.
  Tilemap_DecodeCells(const_cast<CLayerTilemapElement*>(tilemap));
  const CTileset* tileset = Tileset_Data(tilemap->m_backgroundIndex);
  // The one refusal that raises an error; the others return false silently.
  if (tileset == nullptr) {
    QJError("%s() - could not find tileset for this map", who);
    return false;
  }
  const CSprite* sprite = Sprite_Data(tileset->collisionSprite);
  if (sprite == nullptr || sprite->GetCount() <= 0) return false;
  // Both sizes are divisors in CellSpan and in the point test, so a zero must not get past here.
  if (tileset->tileWidth <= 0 || tileset->tileHeight <= 0) return false;
  // Filled by position, so this list has to follow the order in which TileGrid declares its
  // fields. The animation frame is truncated: 2.7 shows frame 2.
  grid = {tilemap,
          tileset,
          sprite,
          sprite->GetMaskData(0),
          layer->m_xoffset + tilemap->m_x,
          layer->m_yoffset + tilemap->m_y,
          tileset->tileWidth,
          tileset->tileHeight,
          int(tilemap->m_animationFrame)};
  return true;
}

// Returns true with or without a list, so callers can write "hit && Hit(id, hits)"; a null list
// means only the answer is wanted.
bool Hit(int id, CDS_List* hits) {
  if (hits == nullptr) return true;
  RValue reference;
  RValue_SetRef(&reference, REFTYPE_TILEMAP, id);
  hits->Add(&reference);
  FREE_RValue(&reference);
  return true;
}

// The cells whose coordinates lie between two room values, limited to the
// grid; first > last when there are none.
void CellSpan(float low, float high, float origin, int size, int count, int* first, int* last) {
  // With origin 0, size 32 and 10 cells, 40 to 100 gives cells 1 to 3. A span left of the grid
  // ends at -1 and one to its right starts at 10, so both come out empty. Clamping happens in
  // double, before the conversion to int, so far-off coordinates cannot overflow it.
  const double a = std::floor((double(low) - origin) / size), b = std::floor((double(high) - origin) / size);
  *first = int(std::clamp(a, 0.0, double(count)));
  *last = int(std::clamp(b, -1.0, double(count) - 1));
}

// Visits the solid cells between the corners until `test` says hit.
template <typename Test>
bool AnySolidCell(const TileGrid& grid, float x1, float y1, float x2, float y2, Test test) {
  int c0, c1, r0, r1;
  // The corners are sorted on each axis here because the line test orders only its x values and
  // may pass y1 greater than y2.
  CellSpan(std::min(x1, x2), std::max(x1, x2), grid.ox, grid.tw, grid.tilemap->m_mapWidth, &c0, &c1);
  CellSpan(std::min(y1, y2), std::max(y1, y2), grid.oy, grid.th, grid.tilemap->m_mapHeight, &r0, &r1);
  for (int row = r0; row <= r1; ++row)
    for (int column = c0; column <= c1; ++column) {
      uint32_t word = 0;
      const uint32_t tile = grid.Tile(column, row, &word);
      if (tile == 0) continue;
      ColVertTex tex;
      Tilemap_ImageCorners(*grid.tileset, tile, word, &tex);
      const ColVertPos pos = grid.Quad(column, row);
      if (test(pos, tex)) return true;
    }
  return false;
}

// Pixel-rounded overlap: a box reaching under half a pixel into the cell misses.
bool ValidBBoxOverlap(const InstanceBox& box, const ColVertPos& cell) {
  // For a cell from 0 to 32, a box whose left is 31.6 gives l = 32 and r = 32, a miss; at 31.4, l
  // is 31 and it hits. The slightly smaller 0.49999 makes a left or top edge on an exact half
  // round down, so covering exactly half a pixel still counts.
  const float l = std::floor(std::max(box.left, cell.xa) + 0.49999f);
  const float r = std::floor(std::min(box.right, cell.xc) + 0.5f);
  const float t = std::floor(std::max(box.top, cell.ya) + 0.49999f);
  const float b = std::floor(std::min(box.bottom, cell.yc) + 0.5f);
  return l < r && t < b;
}

}  // namespace

bool Tilemap_PointPlace(float x, float y, int id, CDS_List* hits) {
  TileGrid grid;
  if (!OpenGrid(id, "Tilemap_PointPlace", grid)) return false;
  const float fx = (x - grid.ox) * (1.0f / float(grid.tw)), fy = (y - grid.oy) * (1.0f / float(grid.th));
  // Written as negated comparisons so that a NaN coordinate is refused too, before the conversion
  // to int.
  if (!(fx >= 0) || !(fy >= 0) || fx >= float(grid.tilemap->m_mapWidth) ||
      fy >= float(grid.tilemap->m_mapHeight))
    return false;
  const int column = int(fx), row = int(fy);
  uint32_t word = 0;
  const uint32_t tile = grid.Tile(column, row, &word);
  if (tile == 0) return false;
  // Without a precise sprite the whole cell is solid, so no mask lookup is needed.
  if (!grid.Precise()) return Hit(id, hits);
  ColVertTex c;
  Tilemap_ImageCorners(*grid.tileset, tile, word, &c);
  const float px = (x - grid.Left(column)) / float(grid.tw), py = (y - grid.Top(row)) / float(grid.th);
  const int columns = grid.tileset->GetWidth() / grid.tw;
  // Pixel origin of the tile in the tileset image: with 5 columns of 32 pixels, tile 13 is in
  // column 3, row 2, so left is 96.
  const int left = int(tile % uint32_t(columns)) * grid.tw, top = int(tile / uint32_t(columns)) * grid.th;
  // Moves from corner a towards b by px and towards d by py, which follows a mirrored or turned
  // tile. Rounding can reach the neighbouring tile, so the result is clamped: from 96 to 128 at px
  // 0.99 it rounds to 128 and is held at 127.
  const int u =
      std::clamp(int(std::rint(c.ua + (c.ub - c.ua) * px + (c.ud - c.ua) * py)), left, left + grid.tw - 1);
  const int v =
      std::clamp(int(std::rint(c.va + (c.vb - c.va) * px + (c.vd - c.va) * py)), top, top + grid.th - 1);
  return grid.sprite->ColMaskSet(u, v, grid.mask) && Hit(id, hits);
}

bool Tilemap_InstancePlace(CInstance* self, float x, float y, int id, CDS_List* hits, bool precise) {
  TileGrid grid;
  if (self == nullptr || !OpenGrid(id, "Tilemap_InstancePlace", grid)) return false;
  self->Maybe_Compute_BoundingBox(false);
  // Has to stay in scope until the scan ends, since the callback reads self's position while
  // testing cells.
  PlacedAt placed(self, x, y);
  placed.ComputeBox();
  const CSprite* own = Instance_CollisionSprite(self);
  if (own == nullptr || own->GetCount() <= 0) return false;
  const InstanceBox box = self->i_bbox;
  // One precise side is enough to ask for the pixel test; if neither is precise, or the caller
  // declines, the boxes decide.
  const bool pixels = precise && (grid.Precise() || own->i_collisionKind == COLLISION_KIND_PRECISE);
  const tagQJRECT rect{box.left, box.top, box.right, box.bottom};
  const int image = int(std::floor(self->i_imageindex));
  const auto touches = [&](const ColVertPos& pos, const ColVertTex& tex) {
    if (!pixels) return ValidBBoxOverlap(box, pos);
    return own->PreciseCollisionTilemap(image, &rect, self->i_x, self->i_y, self->i_imagescalex,
                                        self->i_imagescaley, self->i_imageangle, &pos, &tex, grid.mask,
                                        grid.sprite);
  };
  const bool hit = AnySolidCell(grid, box.left, box.top, box.right, box.bottom, touches);
  return hit && Hit(id, hits);
}

bool Tilemap_CollisionRect(float x1, float y1, float x2, float y2, int id, CDS_List* hits, bool precise) {
  TileGrid grid;
  if (!OpenGrid(id, "Tilemap_CollisionRect", grid)) return false;
  const float l = std::min(x1, x2), t = std::min(y1, y2), r = std::max(x1, x2), b = std::max(y1, y2);
  const bool hit = AnySolidCell(grid, l, t, r, b, [&](const ColVertPos& pos, const ColVertTex& tex) {
    // AnySolidCell visits only cells the rectangle reaches, so a solid cell is already a hit here.
    if (!precise || !grid.Precise()) return true;
    // The cell's right and bottom edges are exclusive: for a cell from 32 to 64, a rectangle
    // starting at 64 misses, while one ending at 32 goes on to the mask test.
    if (r < pos.xa || l >= pos.xc || b < pos.ya || t >= pos.yc) return false;
    return grid.sprite->PreciseCollisionTilemapRect(grid.mask, &pos, &tex, l, t, r, b);
  });
  return hit && Hit(id, hits);
}

bool Tilemap_CollisionEllipse(float x1, float y1, float x2, float y2, int id, CDS_List* hits, bool precise) {
  TileGrid grid;
  if (!OpenGrid(id, "Tilemap_CollisionEllipse", grid)) return false;
  const float l = std::min(x1, x2), t = std::min(y1, y2), r = std::max(x1, x2), b = std::max(y1, y2);
  const bool hit = AnySolidCell(grid, l, t, r, b, [&](const ColVertPos& pos, const ColVertTex& tex) {
    // Even without masks the cell needs a geometric test, because the scan covers the bounding
    // rectangle, whose corners lie outside the ellipse.
    if (!precise || !grid.Precise()) return CSprite::CollisionTilemapEllipse(&pos, l, t, r, b);
    return grid.sprite->PreciseCollisionTilemapEllipse(grid.mask, &pos, &tex, l, t, r, b);
  });
  return hit && Hit(id, hits);
}

bool Tilemap_CollisionLine(float x1, float y1, float x2, float y2, int id, CDS_List* hits, bool precise) {
  TileGrid grid;
  if (!OpenGrid(id, "Tilemap_CollisionLine", grid)) return false;
  // Whole endpoints are swapped, so the segment stays the same while x ascends: (50, 10)-(20, 40)
  // becomes (20, 40)-(50, 10).
  if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
  const bool hit = AnySolidCell(grid, x1, y1, x2, y2, [&](const ColVertPos& pos, const ColVertTex& tex) {
    if (!precise || !grid.Precise()) return CSprite::CollisionTilemapLine(&pos, x1, y1, x2, y2);
    return grid.sprite->PreciseCollisionTilemapLine(grid.mask, &pos, &tex, x1, y1, x2, y2);
  });
  return hit && Hit(id, hits);
}

bool Tilemap_ElementPosition(int id, float* x, float* y) {
  CLayer* layer = nullptr;
  const CLayerTilemapElement* tilemap = Tilemap_Find(LayerTargetRoom(), id, &layer);
  // Needs no cells or tileset, unlike OpenGrid; on failure x and y are left unwritten.
  if (tilemap == nullptr || layer == nullptr) return false;
  *x = layer->m_xoffset + tilemap->m_x;
  *y = layer->m_yoffset + tilemap->m_y;
  return true;
}
