// Drawing tilemap elements and single tiles. When the tileset's image sits
// untrimmed in its texture the tiles go straight into the vertex batch as
// textured quads (only the visible cells visited); otherwise each tile is
// drawn through the tileset's general routine. A word naming a tile past the
// tileset's table, or a tileset without columns or frames, draws nothing.
// Main thread only.
#pragma once

#include <cstdint>

class CLayer;
class CLayerElementBase;
class CTileset;
struct Texture;

// Where the tiles lie in the tileset's texture (all in texture coordinates
// but the scales, the image's placed size over its original size).
struct TilemapParams {
  Texture* texture = nullptr;
  float uBase = 0, vBase = 0, tileU = 1, tileV = 1, strideU = 0, strideV = 0;
  float scaleX = 1, scaleY = 1;
  bool direct = false;  // the texture-coordinate path may be used
};
void CalcLayerTilemapParams(const CTileset* tileset, TilemapParams& params);

// With a layer: at the element's position plus the layer offset, at the
// current draw depth; without one (draw_tilemap) at (x, y) and `depth`.
// `rect` (left, top, right, bottom) is the culling rectangle.
void DrawLayerTilemapElement(const float rect[4], CLayer* layer, CLayerElementBase* element, float x, float y,
                             float depth);
// The room drawing's entry (the drawer table's signature).
void DrawLayerTilemapElement(const float rect[4], CLayer* layer, CLayerElementBase* element);
// One tile word (with the global mask) with its top-left at (x, y), in the
// current draw colour and alpha; nothing for a null rect or tileset.
void DrawTile(const float rect[4], const CTileset* tileset, uint32_t tileData, int frame, float x, float y,
              float depth);
