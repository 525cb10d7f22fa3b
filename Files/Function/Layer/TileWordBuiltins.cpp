// The tile word built-ins: the global mask and building and taking apart
// tile words. Setters answer the word as a signed number; the mask reads as
// an unsigned one. Both are the same word to every built-in taking tile data.
#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Layer/TilemapBuiltins.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/TileData.h"

namespace {

// Keeps bits 19 to 31 and clears bits 0 to 18, which hold the tile index; the largest index that
// fits is 524287.
constexpr uint32_t kTileBitsAboveIndex = 0xFFF80000;

// The message and the count are template arguments, so each use is tied to one built-in. The
// message is printed through "%s" and is never taken as a format itself.
template <const char* kError, int kCount>
bool CountIs(int argc) {
  if (argc == kCount) return true;
  QJError("%s", kError);
  return false;
}

// These are named arrays because a string literal cannot be a template argument; CountIs and the
// two bit templates need an object with a fixed address.
constexpr char kSetEmpty[] = "tile_set_empty() - wrong number of arguments";
constexpr char kSetIndex[] = "tile_set_index() - wrong number of arguments";
constexpr char kSetFlip[] = "tile_set_flip() - wrong number of arguments";
constexpr char kSetMirror[] = "tile_set_mirror() - wrong number of arguments";
constexpr char kSetRotate[] = "tile_set_rotate() - wrong number of arguments";
constexpr char kGetEmpty[] = "tilemap_tile_get_empty() - wrong number of arguments";
constexpr char kGetIndex[] = "tilemap_tile_get_index() - wrong number of arguments";
constexpr char kGetFlip[] = "tilemap_tile_get_flip() - wrong number of arguments";
constexpr char kGetMirror[] = "tilemap_tile_get_mirror() - wrong number of arguments";
constexpr char kGetRotate[] = "tilemap_tile_get_rotate() - wrong number of arguments";
constexpr char kSetGlobalMask[] = "tilemap_set_global_mask() - wrong number of arguments";

// Reads a tile word as unsigned so that masks work on its bare bits. A signed answer from a setter
// comes back intact: -524288 is 0xFFF80000 again.
uint32_t Word(RValue* arguments, int index) { return uint32_t(QJGetInt32(arguments, index)); }

void F_TileSetEmpty(RValue& result, CInstance*, CInstance*, int argc, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountIs<kSetEmpty, 1>(argc)) return;
  // Only the index is cleared, while the bits above it survive. The cast to int32_t before double
  // gives the signed answer: 0x80000005 becomes 0x80000000 and reads as -2147483648.
  SetRealResult(result, double(int32_t(Word(arguments, 0) & kTileBitsAboveIndex)));
}

// The index is not masked: bits above the index are ORed in as well.
void F_TileSetIndex(RValue& result, CInstance*, CInstance*, int argc, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountIs<kSetIndex, 2>(argc)) return;
  // The old index is cleared before the new one is ORed in, or the two would mix: 0x00080003 with
  // index 5 gives 0x00080005, not 0x00080007.
  const uint32_t word = (Word(arguments, 0) & kTileBitsAboveIndex) | Word(arguments, 1);
  SetRealResult(result, double(int32_t(word)));
}

// One body serves flip, mirror and rotate. kBit picks the bit and kError the message, and the two
// have to be matched where the template is named.
template <const char* kError, uint32_t kBit>
void F_TileSetBit(RValue& result, CInstance*, CInstance*, int argc, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountIs<kError, 2>(argc)) return;
  const uint32_t word = Word(arguments, 0);
  // Above 0.5 sets the bit; 0.5 itself, 0 and negative numbers clear it. The other bits pass
  // through unchanged.
  SetRealResult(result, double(int32_t(QJGetFloat(arguments, 1) > 0.5f ? word | kBit : word & ~kBit)));
}

template <const char* kError, uint32_t kBit>
void F_TileGetBit(RValue& result, CInstance*, CInstance*, int argc, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountIs<kError, 1>(argc)) return;
  // The masked bit can be a large number, so it is turned into a plain 1 or 0.
  SetRealResult(result, (Word(arguments, 0) & kBit) != 0 ? 1 : 0);
}

void F_TileGetEmpty(RValue& result, CInstance*, CInstance*, int argc, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountIs<kGetEmpty, 1>(argc)) return;
  // Only the index decides: a word cleared by tile_set_empty counts as empty even if it still
  // carries a flip bit.
  SetRealResult(result, TileData_Index(Word(arguments, 0)) == 0 ? 1 : 0);
}

void F_TileGetIndex(RValue& result, CInstance*, CInstance*, int argc, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountIs<kGetIndex, 1>(argc)) return;
  SetRealResult(result, double(TileData_Index(Word(arguments, 0))));
}

void F_TilemapSetGlobalMask(RValue& result, CInstance*, CInstance*, int argc, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountIs<kSetGlobalMask, 1>(argc)) return;
  // Replaces the whole mask, which is one value shared through CLayerManager. The result stays -1
  // on success too.
  CLayerManager::m_TiledataMask = QJGetUint32(arguments, 0);
}

// The count is not tested.
void F_TilemapGetGlobalMask(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // No signed cast here, so a mask of 0xFFFFFFFF reads as 4294967295; a double holds each 32-bit
  // value exactly.
  SetRealResult(result, double(CLayerManager::m_TiledataMask));
}

}  // namespace

// The handlers are private to this file, so scripts reach them only through the names bound here.
// In the six template lines the message and the bit must agree, for nothing else ties a bit to its
// name.
void InstallTileWordFunctions() {
  Function_Replace("tilemap_set_global_mask", F_TilemapSetGlobalMask);
  Function_Replace("tilemap_get_global_mask", F_TilemapGetGlobalMask);
  Function_Replace("tile_set_empty", F_TileSetEmpty);
  Function_Replace("tile_set_index", F_TileSetIndex);
  Function_Replace("tile_set_flip", F_TileSetBit<kSetFlip, kTileFlip>);
  Function_Replace("tile_set_mirror", F_TileSetBit<kSetMirror, kTileMirror>);
  Function_Replace("tile_set_rotate", F_TileSetBit<kSetRotate, kTileRotate>);
  Function_Replace("tile_get_empty", F_TileGetEmpty);
  Function_Replace("tile_get_index", F_TileGetIndex);
  Function_Replace("tile_get_flip", F_TileGetBit<kGetFlip, kTileFlip>);
  Function_Replace("tile_get_mirror", F_TileGetBit<kGetMirror, kTileMirror>);
  Function_Replace("tile_get_rotate", F_TileGetBit<kGetRotate, kTileRotate>);
}
