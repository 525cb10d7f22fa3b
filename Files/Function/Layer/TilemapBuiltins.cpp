/*
 * Implements the script-facing tilemap handlers. A typical handler writes its failure result
 * first, checks the argument count, finds the tilemap by id in the room the layer functions
 * target, and only then reads or changes the element, so an early return leaves the failure value
 * in place. Finding a tilemap also decodes its cells, so the grid pointer is judged after
 * decoding. Cells hold raw 32-bit tile words in row order; masks are applied only to test an
 * index, not to what is stored. One install function puts the handlers in place under their script
 * names.
 */
#include "Files/Function/Layer/TilemapBuiltins.h"

#include <algorithm>
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Layer/LayerArguments.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/TileData.h"
#include "Files/RoomDraw/TilemapDraw.h"
#include "Files/Tileset/Tilemap.h"
#include "Files/Tileset/Tileset.h"
#include "Files/Tileset/TilesetTable.h"

namespace {

// Given back when the lookup or the creation fails. It still goes out wrapped as a tilemap
// reference, so a script receives a reference to -1 and not a plain number.
constexpr int kNoTilemap = -1;

// Frees the old value first because handlers call this twice on success: once with kNoTilemap at
// the start and again with the real id.
void SetTilemapResult(RValue& result, int id) {
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_TILEMAP, id);
}

// The count must match exactly. On a mismatch the error is raised and false returned, and the
// caller leaves at once with its initial result. The end text is appended to the message;
// tilemap_set uses it to add a newline.
bool CountIs(int argc, int count, const char* name, const char* end = "") {
  if (argc == count) return true;
  QJError("%s() - wrong number of arguments%s", name, end);
  return false;
}

// The tilemap the id argument names in the target room, with its cells
// decoded from the data file; null when there is none.
CLayerTilemapElement* ReadTilemap(RValue* arguments, int index, CLayer** layer = nullptr) {
  // The layer is asked for only by the pixel built-ins, which need its offsets to turn a room
  // point into a map point.
  CLayerTilemapElement* tilemap = Tilemap_Find(LayerTargetRoom(), QJGetInt32(arguments, index), layer);
  if (tilemap != nullptr) Tilemap_DecodeCells(tilemap);
  return tilemap;
}

// Tells whether the word's tile index lies inside the tileset. With a tileCount of 16, index 15
// fits and 16 does not. The caller stores the word it passed in, not the masked one made here.
bool IndexFits(const CLayerTilemapElement* tilemap, uint32_t word) {
  const CTileset* tileset = Tileset_Data(tilemap->m_backgroundIndex);
  if (tileset == nullptr) return true;  // nothing to hold the index against
  // Both the global mask and the tilemap's own mask are applied before the index is taken, so bits
  // they remove cannot make a word fail the test.
  const uint32_t masked = TileData_Masked(word, CLayerManager::m_TiledataMask, tilemap->m_tiledataMask);
  return int64_t(TileData_Index(masked)) < int64_t(tileset->tileCount);
}

// Row-major lookup: with a width of 10, column 3 of row 2 is entry 2 * 10 + 3 = 23. There is no
// bounds check here, so callers must pass InMap or clamp first, and m_pTiles must not be null.
uint32_t& Cell(CLayerTilemapElement* tilemap, int column, int row) {
  return tilemap->m_pTiles[size_t(row) * size_t(tilemap->m_mapWidth) + size_t(column)];
}

bool InMap(const CLayerTilemapElement* tilemap, int column, int row) {
  return column >= 0 && row >= 0 && column < tilemap->m_mapWidth && row < tilemap->m_mapHeight;
}

// The cell under a room point for the four pixel built-ins; false (after
// the built-in's own line or error) when there is no such tilemap or the
// point lies outside it.
// The setter reads the point after the tile word, and its texts end with a
// newline.
bool CellAtPixel(RValue* arguments, const char* name, bool setter, CLayerTilemapElement** out, int* column,
                 int* row) {
  // The layer is fetched along with the tilemap because the map's place in the room is the sum of
  // the element's position and the layer's offset.
  CLayer* layer = nullptr;
  CLayerTilemapElement* tilemap = ReadTilemap(arguments, 0, &layer);
  if (tilemap == nullptr || layer == nullptr) {
    dbg_csol->Output("%s() - couldn't find specified tilemap\n", name);
    return false;
  }
  // The setter and the word getter later clamp to width - 1 and height - 1, which needs both sizes
  // to be at least 1.
  if (tilemap->m_pTiles == nullptr || tilemap->m_mapWidth <= 0 || tilemap->m_mapHeight <= 0) {
    QJError("%s() - tilemap element corrupted%s", name, setter ? "\n" : "");
    return false;
  }
  const CTileset* tileset = Tileset_Data(tilemap->m_backgroundIndex);
  if (tileset == nullptr) {
    QJError("%s() - could not find tileset for this map%s", name, setter ? "\n" : "");
    return false;
  }
  // Keeps the reciprocals below from dividing by zero. This exit writes no message; the caller
  // just keeps its initial result.
  if (tileset->tileWidth <= 0 || tileset->tileHeight <= 0) return false;  // no cell has an extent
  // Makes the room point relative to the map's top left corner. With x = 100, m_x = 20 and a layer
  // offset of 16, px is 64, which is column 2 when tiles are 32 wide.
  const float px = QJGetFloat(arguments, setter ? 2 : 1) - (tilemap->m_x + layer->m_xoffset);
  const float py = QJGetFloat(arguments, setter ? 3 : 2) - (tilemap->m_y + layer->m_yoffset);
  // Written as a negated comparison so that a NaN coordinate is rejected too, before it could
  // reach the conversion to int. The right and bottom edges are outside: 10 columns of 32 pixels
  // accept px below 320, not 320 itself.
  if (!(px >= 0) || !(py >= 0) || px >= float(tileset->tileWidth * tilemap->m_mapWidth) ||
      py >= float(tileset->tileHeight * tilemap->m_mapHeight))
    return false;
  *column = int(std::floor(px * (1.0f / float(tileset->tileWidth))));
  *row = int(std::floor(py * (1.0f / float(tileset->tileHeight))));
  *out = tilemap;
  // The out parameters are filled only on this path, so callers must not use them after a false
  // return.
  return true;
}

void F_LayerTilemapGetId(RValue& result, CInstance*, CInstance*, int argc, RValue* arguments) {
  SetTilemapResult(result, kNoTilemap);
  if (!CountIs(argc, 1, "layer_tilemap_get_id")) return;
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  if (layer == nullptr) {
    dbg_csol->Output("layer_tilemap_get_id() - specified tilemap not found\n");
    return;
  }
  // Walks from the tail of the element list, so when a layer holds several tilemaps, the one
  // nearest the end is returned.
  for (CLayerElementBase* e = layer->m_elements.m_pLast; e != nullptr; e = e->m_pPrev) {
    if (e->m_type != eLayerElementType_Tilemap) continue;
    // The cast relies on the type test just above.
    Tilemap_DecodeCells(static_cast<CLayerTilemapElement*>(e));
    SetTilemapResult(result, e->m_id);
    return;
  }
}

void F_LayerTilemapExists(RValue& result, CInstance*, CInstance*, int argc, RValue* arguments) {
  SetRealResult(result, 0);
  if (!CountIs(argc, 2, "layer_tilemap_exists")) return;
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  if (layer == nullptr) {
    dbg_csol->Output("layer_tilemap_exists() - specified tilemap not found\n");
    return;
  }
  const int id = QJGetInt32(arguments, 1);
  // The first element with the id settles the answer: if it is of some other type the result is 0
  // and the search ends. An id that is not in this layer leaves the initial 0, even if another
  // layer holds it.
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext)
    if (e->m_id == id) {
      SetRealResult(result, e->m_type == eLayerElementType_Tilemap ? 1 : 0);
      return;
    }
}

void F_LayerTilemapCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* arguments) {
  SetTilemapResult(result, kNoTilemap);
  if (!CountIs(argc, 6, "layer_tilemap_create")) return;
  CRoom* room = LayerTargetRoom();
  CLayer* layer = LayerArgument(room, arguments, 0);
  if (room == nullptr || layer == nullptr) {
    QJError("layer_tilemap_create() - could not find specified layer in current room\n");
    return;
  }
  // The fields are filled in before the element joins the layer, so the code that adds it and
  // builds its runtime data sees a complete element.
  CLayerTilemapElement* tilemap = CLayerManager::GetNewTilemapElement();
  tilemap->m_backgroundIndex = QJGetInt32(arguments, 3);
  tilemap->m_x = QJGetFloat(arguments, 1);
  tilemap->m_y = QJGetFloat(arguments, 2);
  tilemap->m_mapWidth = QJGetInt32(arguments, 4);
  tilemap->m_mapHeight = QJGetInt32(arguments, 5);
  // Multiplied in 64 bits because the product can pass the int range: 70000 by 70000 is
  // 4,900,000,000 cells. Each cell takes 4 bytes and starts as word 0.
  const int64_t cells = int64_t(tilemap->m_mapWidth) * int64_t(tilemap->m_mapHeight);
  // A negative size is as empty as a zero one: no cells.
  tilemap->m_pTiles = cells > 0 ? static_cast<uint32_t*>(QJ_MEM_ALLOC_ZERO(size_t(cells) * 4)) : nullptr;
  // Takes the current element id and moves the shared counter on, so the next element created from
  // it gets a different one.
  tilemap->m_id = CLayerManager::m_CurrentElementID++;
  CLayerManager::AddElementToLayer(room, layer, tilemap, false);
  // Runtime data is built here only when the target is the running room. For another target room
  // the element is just added to its layer.
  if (room == Run_Room) CLayerManager::BuildElementRuntimeData(room, layer, tilemap);
  SetTilemapResult(result, tilemap->m_id);
}

void F_LayerTilemapDestroy(RValue& result, CInstance*, CInstance*, int argc, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountIs(argc, 1, "layer_tilemap_destroy")) return;
  CRoom* room = LayerTargetRoom();
  // Removal goes by element id alone; no type is tested here. The result is -1 whether or not
  // something was removed.
  if (room != nullptr) CLayerManager::RemoveElement(room, QJGetInt32(arguments, 0), true, false);
}

// The silent family: act only on a tilemap, else keep the initial result.
template <const char* kName, int kCount, void (*kAct)(CLayerTilemapElement*, RValue&, RValue*)>
void F_TilemapFamily(RValue& result, CInstance*, CInstance*, int argc, RValue* arguments) {
  // Also the final result of the setters, which leave r alone. Only the getters replace it, and a
  // tile size getter that finds no tileset keeps it as well.
  SetRealResult(result, -1);
  if (!CountIs(argc, kCount, kName)) return;
  CLayerTilemapElement* tilemap = ReadTilemap(arguments, 0);
  // The actions rely on this test and use t without a null check of their own.
  if (tilemap != nullptr) kAct(tilemap, result, arguments);
}

// The index is stored without being looked up. Code that needs the tileset calls Tileset_Data
// later and handles a null there.
void SetTileset(CLayerTilemapElement* t, RValue&, RValue* a) { t->m_backgroundIndex = QJGetInt32(a, 1); }
void SetX(CLayerTilemapElement* t, RValue&, RValue* a) { t->m_x = QJGetFloat(a, 1); }
void SetY(CLayerTilemapElement* t, RValue&, RValue* a) { t->m_y = QJGetFloat(a, 1); }
void GetTileset(CLayerTilemapElement* t, RValue& r, RValue*) { SetRealResult(r, t->m_backgroundIndex); }
void GetWidth(CLayerTilemapElement* t, RValue& r, RValue*) { SetRealResult(r, t->m_mapWidth); }
void GetHeight(CLayerTilemapElement* t, RValue& r, RValue*) { SetRealResult(r, t->m_mapHeight); }
void GetX(CLayerTilemapElement* t, RValue& r, RValue*) { SetRealResult(r, t->m_x); }
void GetY(CLayerTilemapElement* t, RValue& r, RValue*) { SetRealResult(r, t->m_y); }
// Passes the current height along so that only the width changes; SetHeight does the same the
// other way round.
void SetWidth(CLayerTilemapElement* t, RValue&, RValue* a) {
  Tilemap_Resize(t, QJGetInt32(a, 1), t->m_mapHeight);
}
void SetHeight(CLayerTilemapElement* t, RValue&, RValue* a) {
  Tilemap_Resize(t, t->m_mapWidth, QJGetInt32(a, 1));
}
void Clear(CLayerTilemapElement* t, RValue&, RValue* a) {
  if (t->m_pTiles == nullptr || t->m_mapWidth <= 0 || t->m_mapHeight <= 0) {
    QJError("tilemap_clear() - tilemap element corrupted");
    return;
  }
  const uint32_t word = uint32_t(QJGetInt32(a, 1));
  // Counts in 64 bits, like the allocation in layer_tilemap_create. Each cell receives the word as
  // given, with no mask applied.
  for (int64_t i = 0, n = int64_t(t->m_mapWidth) * t->m_mapHeight; i < n; ++i) t->m_pTiles[i] = word;
}

// The pointer to member selects tileWidth or tileHeight, so one body serves both built-ins. The
// name is a parameter only for the error text.
template <const char* kName, int(CTileset::*kSize)>
void GetTileSize(CLayerTilemapElement* t, RValue& r, RValue*) {
  const CTileset* tileset = Tileset_Data(t->m_backgroundIndex);
  if (tileset == nullptr) {
    QJError("%s() - could not find tileset for this map", kName);
    return;
  }
  SetRealResult(r, tileset->*kSize);
}

// The family members that write a not-found line.
template <const char* kName, int kCount, void (*kAct)(CLayerTilemapElement*, RValue&, RValue*)>
void F_TilemapTold(RValue& result, CInstance*, CInstance*, int argc, RValue* arguments) {
  // Works like F_TilemapFamily, including the -1 that a setter leaves behind; the difference is
  // the console line when the id finds nothing.
  SetRealResult(result, -1);
  if (!CountIs(argc, kCount, kName)) return;
  CLayerTilemapElement* tilemap = ReadTilemap(arguments, 0);
  if (tilemap == nullptr) {
    dbg_csol->Output("%s() - couldn't find specified tilemap\n", kName);
    return;
  }
  kAct(tilemap, result, arguments);
}
void SetMask(CLayerTilemapElement* t, RValue&, RValue* a) { t->m_tiledataMask = QJGetUint32(a, 1); }
// A double holds each 32-bit value exactly, so a mask with all bits set reads back as 4294967295
// and not as -1.
void GetMask(CLayerTilemapElement* t, RValue& r, RValue*) { SetRealResult(r, double(t->m_tiledataMask)); }
void GetFrame(CLayerTilemapElement* t, RValue& r, RValue*) { SetRealResult(r, t->m_animationFrame); }

void F_TilemapSet(RValue& result, CInstance*, CInstance*, int argc, RValue* arguments) {
  // Stays false on each early exit and turns true only after the cell has been written.
  SetBoolResult(result, false);
  if (!CountIs(argc, 4, "tilemap_set", "\n")) return;
  CLayerTilemapElement* tilemap = ReadTilemap(arguments, 0);
  if (tilemap == nullptr) {
    dbg_csol->Output("tilemap_set() - couldn't find specified tilemap\n");
    return;
  }
  // A map without cells gets a console line here, while tilemap_get raises an error for the same
  // state.
  if (tilemap->m_pTiles == nullptr) {
    dbg_csol->Output("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
    return;
  }
  const int column = QJGetInt32(arguments, 2), row = QJGetInt32(arguments, 3);
  // A cell outside the map is ignored without a message; the script can tell from the false
  // result.
  if (!InMap(tilemap, column, row)) return;
  // Argument order is tilemap, word, column, row. The cast keeps the bit pattern, so a negative
  // number with the high bit set becomes the matching unsigned word.
  const uint32_t word = uint32_t(QJGetInt32(arguments, 1));
  if (!IndexFits(tilemap, word)) {
    dbg_csol->Output("tilemap_set() - tile index outside tile set size\n");
    return;
  }
  Cell(tilemap, column, row) = word;
  SetBoolResult(result, true);
}

void F_TilemapSetAtPixel(RValue& result, CInstance*, CInstance*, int argc, RValue* arguments) {
  SetBoolResult(result, false);
  if (!CountIs(argc, 4, "tilemap_set_at_pixel")) return;
  CLayerTilemapElement* tilemap = nullptr;
  int column = 0, row = 0;
  if (!CellAtPixel(arguments, "tilemap_set_at_pixel", true, &tilemap, &column, &row)) return;
  // The column comes from multiplying by a rounded reciprocal, so a point just inside the right
  // edge may round up to the map width. Clamping brings it back to the last column, for example
  // from 10 to 9 in a map 10 wide, and the same holds for rows.
  column = std::clamp(column, 0, tilemap->m_mapWidth - 1), row = std::clamp(row, 0, tilemap->m_mapHeight - 1);
  const uint32_t word = uint32_t(QJGetInt32(arguments, 1));
  if (!IndexFits(tilemap, word)) {
    dbg_csol->Output("tilemap_set_at_pixel() - tile index outside tile set count\n");
    return;
  }
  Cell(tilemap, column, row) = word;
  SetBoolResult(result, true);
}

// 0: the word, 1: the column, 2: the row.
template <const char* kName, int kWhat>
void F_TilemapAtPixel(RValue& result, CInstance*, CInstance*, int argc, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountIs(argc, 3, kName)) return;
  CLayerTilemapElement* tilemap = nullptr;
  int column = 0, row = 0;
  if (!CellAtPixel(arguments, kName, false, &tilemap, &column, &row)) return;
  // The column and row forms return what CellAtPixel computed. The clamp further down is needed
  // only where the grid is indexed.
  if (kWhat == 1) return SetRealResult(result, column);
  if (kWhat == 2) return SetRealResult(result, row);
  column = std::clamp(column, 0, tilemap->m_mapWidth - 1), row = std::clamp(row, 0, tilemap->m_mapHeight - 1);
  SetRealResult(result, double(Cell(tilemap, column, row)));
}

void F_TilemapGet(RValue& result, CInstance*, CInstance*, int argc, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountIs(argc, 3, "tilemap_get")) return;
  CLayerTilemapElement* tilemap = ReadTilemap(arguments, 0);
  if (tilemap == nullptr) {
    dbg_csol->Output("tilemap_get() - couldn't find specified tilemap\n");
    return;
  }
  if (tilemap->m_pTiles == nullptr) {
    QJError("tilemap_get() - tilemap element corrupted");
    return;
  }
  const int column = QJGetInt32(arguments, 1), row = QJGetInt32(arguments, 2);
  // A cell outside the map leaves -1. Words are widened from unsigned to double, so a stored word
  // never reads back as negative and cannot be mistaken for that.
  if (InMap(tilemap, column, row)) SetRealResult(result, double(Cell(tilemap, column, row)));
}

// A forced depth wins outright and is used as it is; only the depth passed in goes through
// ClampDepth.
float DrawingDepth(float depth) {
  return CLayerManager::m_ForceDepth ? CLayerManager::m_ForcedDepth : ClampDepth(depth);
}

void F_DrawTilemap(RValue& result, CInstance*, CInstance*, int argc, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountIs(argc, 3, "draw_tilemap")) return;
  CLayerTilemapElement* tilemap = ReadTilemap(arguments, 0);
  if (tilemap == nullptr) {
    dbg_csol->Output("draw_tilemap() - couldn't find specified tilemap\n");
    return;
  }
  // Checked before drawing: a map created with a zero size has no cell array.
  if (tilemap->m_pTiles == nullptr) {
    QJError("draw_tilemap() - tilemap element corrupted");
    return;
  }
  DrawLayerTilemapElement(g_roomExtents, nullptr, tilemap, QJGetFloat(arguments, 1), QJGetFloat(arguments, 2),
                          DrawingDepth(GR_Depth));
}

void F_DrawTile(RValue& result, CInstance* self, CInstance*, int argc, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountIs(argc, 5, "draw_tile")) return;
  // Argument 0 is a tileset index here, not a tilemap id, so no room or layer is involved.
  const CTileset* tileset = Tileset_Data(QJGetInt32(arguments, 0));
  if (tileset == nullptr) {
    dbg_csol->Output("draw_tile() - couldn't find specified tilemap\n");
    return;
  }
  const uint32_t word = uint32_t(QJGetInt32(arguments, 1));
  // The index is taken from the unmasked word, unlike in IndexFits, as there is no tilemap whose
  // mask could apply.
  if (int64_t(TileData_Index(word)) >= int64_t(tileset->tileCount)) {
    dbg_csol->Output("draw_tile() - tile index outside tile set count\n");
    return;
  }
  // self can be null or some other kind of object, and i_depth is read only once the kind shows an
  // instance. Otherwise the current GR_Depth is used, as in draw_tilemap.
  const bool instance = self != nullptr && self->m_kind == OBJECT_KIND_INSTANCE;
  DrawTile(g_roomExtents, tileset, word, QJGetInt32(arguments, 2), QJGetFloat(arguments, 3),
           QJGetFloat(arguments, 4), DrawingDepth(instance ? self->i_depth : GR_Depth));
}

// Kept as named arrays because a string literal cannot be a template argument. They feed the
// messages only; the names scripts call are the literals in InstallTilemapFunctions, so a rename
// has to touch both.
constexpr char kTileset[] = "tilemap_tileset";
constexpr char kX[] = "tilemap_x";
constexpr char kY[] = "tilemap_y";
constexpr char kGetTileset[] = "tilemap_get_tileset";
constexpr char kGetTileWidth[] = "tilemap_get_tile_width";
constexpr char kGetTileHeight[] = "tilemap_get_tile_height";
constexpr char kGetWidth[] = "tilemap_get_width";
constexpr char kGetHeight[] = "tilemap_get_height";
constexpr char kSetWidth[] = "tilemap_set_width";
constexpr char kSetHeight[] = "tilemap_set_height";
constexpr char kGetX[] = "tilemap_get_x";
constexpr char kGetY[] = "tilemap_get_y";
constexpr char kClear[] = "tilemap_clear";
constexpr char kAtPixel[] = "tilemap_get_at_pixel";
constexpr char kCellX[] = "tilemap_get_cell_x_at_pixel";
constexpr char kCellY[] = "tilemap_get_cell_y_at_pixel";
constexpr char kSetMask[] = "tilemap_set_mask";
constexpr char kGetMask[] = "tilemap_get_mask";
constexpr char kGetFrame[] = "tilemap_get_frame";

}  // namespace

// The number in each template is the exact argument count its handler accepts, and it must cover
// the highest argument the action reads: SetX reads argument 1, so it needs 2. The actions
// themselves do not check the count.
void InstallTilemapFunctions() {
  Function_Replace("layer_tilemap_get_id", F_LayerTilemapGetId);
  Function_Replace("layer_tilemap_exists", F_LayerTilemapExists);
  Function_Replace("layer_tilemap_create", F_LayerTilemapCreate);
  Function_Replace("layer_tilemap_destroy", F_LayerTilemapDestroy);
  Function_Replace("tilemap_tileset", F_TilemapFamily<kTileset, 2, SetTileset>);
  Function_Replace("tilemap_x", F_TilemapFamily<kX, 2, SetX>);
  Function_Replace("tilemap_y", F_TilemapFamily<kY, 2, SetY>);
  Function_Replace("tilemap_set", F_TilemapSet);
  Function_Replace("tilemap_set_at_pixel", F_TilemapSetAtPixel);
  Function_Replace("tilemap_get_tileset", F_TilemapFamily<kGetTileset, 1, GetTileset>);
  Function_Replace("tilemap_get_tile_width",
                   F_TilemapFamily<kGetTileWidth, 1, GetTileSize<kGetTileWidth, &CTileset::tileWidth>>);
  Function_Replace("tilemap_get_tile_height",
                   F_TilemapFamily<kGetTileHeight, 1, GetTileSize<kGetTileHeight, &CTileset::tileHeight>>);
  Function_Replace("tilemap_get_width", F_TilemapFamily<kGetWidth, 1, GetWidth>);
  Function_Replace("tilemap_get_height", F_TilemapFamily<kGetHeight, 1, GetHeight>);
  // Registered with 1 argument; the handlers want 2.
  Function_Replace("tilemap_set_width", F_TilemapFamily<kSetWidth, 2, SetWidth>);
  Function_Replace("tilemap_set_height", F_TilemapFamily<kSetHeight, 2, SetHeight>);
  Function_Replace("tilemap_get_x", F_TilemapFamily<kGetX, 1, GetX>);
  Function_Replace("tilemap_get_y", F_TilemapFamily<kGetY, 1, GetY>);
  Function_Replace("tilemap_get", F_TilemapGet);
  // The last number selects what the shared handler returns: the word, the column or the row.
  Function_Replace("tilemap_get_at_pixel", F_TilemapAtPixel<kAtPixel, 0>);
  Function_Replace("tilemap_get_cell_x_at_pixel", F_TilemapAtPixel<kCellX, 1>);
  Function_Replace("tilemap_get_cell_y_at_pixel", F_TilemapAtPixel<kCellY, 2>);
  Function_Replace("tilemap_clear", F_TilemapFamily<kClear, 2, Clear>);
  Function_Replace("draw_tilemap", F_DrawTilemap);
  Function_Replace("draw_tile", F_DrawTile);
  Function_Replace("tilemap_set_mask", F_TilemapTold<kSetMask, 2, SetMask>);
  Function_Replace("tilemap_get_mask", F_TilemapTold<kGetMask, 1, GetMask>);
  Function_Replace("tilemap_get_frame", F_TilemapTold<kGetFrame, 1, GetFrame>);
  InstallTileWordFunctions();
}
