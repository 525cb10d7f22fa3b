// Layers in a saved game state. A layer is read whole, with its elements,
// before the room sees any of it, so a damaged save changes nothing.
// Instance elements are not in the form: they come back when the room's
// instances are placed. Sequence, particle and text elements are not kept.
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/SavedFields.h"
#include "Files/Code/Conversions.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/TileMapDecode.h"

using namespace saved_fields;  // the typed fields every record is made of

namespace {

// The smallest record of each kind, for checking a count against the bytes
// left before anything is taken from the pools.
constexpr int kBackgroundRecordBytes = 13 * 4;
// Six words, at least one byte for the name and the tile data mask: 29 bytes. The cells are not
// counted here; ReadTilemap checks them once it knows the map's size.
constexpr int kTilemapRecordBytes = 6 * 4 + 1 + 4;
// Ten fields of four bytes, as WriteSprite puts them. A field added there must be added here and
// in ReadSprite.
constexpr int kSpriteRecordBytes = 10 * 4;
// Thirteen fields of four bytes, 52 in all, with the visible flag counted as a whole word.
constexpr int kTileRecordBytes = 13 * 4;

// A method or an effect object cannot be written down: -1 stands for it.
int32_t ScriptWord(const RValue& value) { return value.Kind() == VALUE_OBJECT ? -1 : INT32_RValue(&value); }
// An undefined effect is also written as -1, so no effect and an effect that cannot be saved read
// back alike.
int32_t EffectWord(const RValue& value) {
  return value.Kind() == VALUE_OBJECT || value.Kind() == VALUE_UNDEFINED ? -1 : INT32_RValue(&value);
}

// Reads through the signed form and keeps the bits; out is left untouched when the read fails.
bool GetU32(IBuffer* buffer, uint32_t* out) {
  int32_t word = 0;
  if (!GetS32(buffer, &word)) return false;
  *out = static_cast<uint32_t>(word);
  return true;
}

// The bit pattern survives the trip: 0xFFFFFFFF goes out as -1 and GetU32 turns it back.
void PutU32(IBuffer* buffer, uint32_t word) { PutS32(buffer, static_cast<int32_t>(word)); }

// Must select exactly the elements WriteGroup writes, since the reader trusts this number to find
// where the next group begins.
int CountOf(const CLayer& layer, int kind) {
  int count = 0;
  for (const CLayerElementBase* e = layer.m_elements.m_pFirst; e != nullptr; e = e->m_pNext)
    count += e->m_type == kind;
  return count;
}

// Writes the count, then the matching elements in list order. The cast is unchecked, so Element
// has to be the class that belongs to kind.
template <typename Element, typename Write>
void WriteGroup(IBuffer* buffer, const CLayer& layer, int kind, Write write) {
  PutS32(buffer, CountOf(layer, kind));
  for (const CLayerElementBase* e = layer.m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
    if (e->m_type == kind) write(*static_cast<const Element*>(e));
  }
}

// The cells follow the sizes only when both are positive. ReadTilemap makes the same test, and the
// two must change together or every later field is read from the wrong place.
void WriteTilemap(IBuffer* buffer, const CLayerTilemapElement& map) {
  PutS32(buffer, map.m_backgroundIndex);
  saved_fields::PutText(buffer, map.m_pName);
  PutF32(buffer, map.m_x);
  PutF32(buffer, map.m_y);
  PutS32(buffer, map.m_mapWidth);
  PutS32(buffer, map.m_mapHeight);
  PutF32(buffer, map.m_animationFrame);
  if (map.m_mapWidth > 0 && map.m_mapHeight > 0) {
    // Multiplied in 64 bits: 70000 by 70000 cells is 4900000000, which a 32-bit product could not
    // hold.
    const int64_t cells = static_cast<int64_t>(map.m_mapWidth) * map.m_mapHeight;
    // A template's tiles may still lie encoded in the data file.
    std::vector<uint32_t> words(static_cast<size_t>(cells), 0);
    // A map without tiles writes zero words, so the number of cells in the save still agrees with
    // the written sizes.
    if (map.m_pTiles != nullptr && MemoryInWad(map.m_pTiles)) {
      const auto* encoded = reinterpret_cast<const uint8_t*>(map.m_pTiles);
      // The encoded length is not known here, so the decoder is given everything up to the end of
      // the data file as its limit.
      DecodeTileMap(encoded, static_cast<size_t>(g_pWADEndAddress - encoded), words.data(), cells);
    } else if (map.m_pTiles != nullptr) {
      std::copy(map.m_pTiles, map.m_pTiles + cells, words.begin());
    }
    for (uint32_t word : words) PutU32(buffer, word);
  }
  PutU32(buffer, map.m_tiledataMask);
}

// The field order is the format; ReadSprite reads the same sequence back.
void WriteSprite(IBuffer* buffer, const CLayerSpriteElement& sprite) {
  PutS32(buffer, sprite.m_spriteIndex);
  PutF32(buffer, sprite.m_imageSpeed);
  PutS32(buffer, sprite.m_speedType);
  for (float value : {sprite.m_scaleX, sprite.m_scaleY, sprite.m_angle}) PutF32(buffer, value);
  PutU32(buffer, sprite.m_imageBlend);
  for (float value : {sprite.m_imageAlpha, sprite.m_x, sprite.m_y}) PutF32(buffer, value);
}

// The reserved float is written too, so the record keeps its 13 words and the value comes back
// unchanged.
void WriteTile(IBuffer* buffer, const CLayerTileElement& tile) {
  PutBool(buffer, tile.m_visible);
  PutS32(buffer, tile.m_index);
  PutF32(buffer, tile.m_x);
  PutF32(buffer, tile.m_y);
  PutS32(buffer, tile.m_w);
  PutS32(buffer, tile.m_h);
  for (float value : {tile.m_xscale, tile.m_yscale, tile.m_reserved}) PutF32(buffer, value);
  PutU32(buffer, tile.m_blend);
  PutF32(buffer, tile.m_alpha);
  PutS32(buffer, tile.m_xo);
  PutS32(buffer, tile.m_yo);
}

// Stops at the first field that cannot be read and leaves the map half filled. The caller still
// owns the element and returns it to its pool.
bool ReadTilemap(IBuffer* buffer, CLayerTilemapElement* map) {
  if (!GetS32(buffer, &map->m_backgroundIndex) || !saved_fields::GetText(buffer, &map->m_pName)) return false;
  if (!GetF32(buffer, &map->m_x) || !GetF32(buffer, &map->m_y) || !GetS32(buffer, &map->m_mapWidth) ||
      !GetS32(buffer, &map->m_mapHeight) || !GetF32(buffer, &map->m_animationFrame)) {
    return false;
  }
  if (map->m_mapWidth > 0 && map->m_mapHeight > 0) {
    const int64_t cells = static_cast<int64_t>(map->m_mapWidth) * map->m_mapHeight;
    // The cells need four bytes each; checking this before allocating keeps damaged sizes from
    // asking for a huge block.
    if (!saved_fields::CountFits(buffer, cells, 4)) return false;
    // The loaded map gets plain words in memory of its own, so saving it again takes the copying
    // branch of WriteTilemap and not the decoding one.
    map->m_pTiles = static_cast<uint32_t*>(QJ_MEM_ALLOC_ZERO(static_cast<size_t>(cells) * sizeof(uint32_t)));
    for (int64_t i = 0; i < cells; ++i) {
      if (!GetU32(buffer, &map->m_pTiles[i])) return false;
    }
  }
  return GetU32(buffer, &map->m_tiledataMask);
}

bool ReadSprite(IBuffer* buffer, CLayerSpriteElement* sprite) {
  // The && chain keeps the reads in written order and stops at the first failure.
  return GetS32(buffer, &sprite->m_spriteIndex) && GetF32(buffer, &sprite->m_imageSpeed) &&
         GetS32(buffer, &sprite->m_speedType) && GetF32(buffer, &sprite->m_scaleX) &&
         GetF32(buffer, &sprite->m_scaleY) && GetF32(buffer, &sprite->m_angle) &&
         GetU32(buffer, &sprite->m_imageBlend) && GetF32(buffer, &sprite->m_imageAlpha) &&
         GetF32(buffer, &sprite->m_x) && GetF32(buffer, &sprite->m_y);
}

// Follows WriteTile field by field, from the visible flag to the yo offset.
bool ReadTile(IBuffer* buffer, CLayerTileElement* tile) {
  return GetBool(buffer, &tile->m_visible) && GetS32(buffer, &tile->m_index) && GetF32(buffer, &tile->m_x) &&
         GetF32(buffer, &tile->m_y) && GetS32(buffer, &tile->m_w) && GetS32(buffer, &tile->m_h) &&
         GetF32(buffer, &tile->m_xscale) && GetF32(buffer, &tile->m_yscale) &&
         GetF32(buffer, &tile->m_reserved) && GetU32(buffer, &tile->m_blend) &&
         GetF32(buffer, &tile->m_alpha) && GetS32(buffer, &tile->m_xo) && GetS32(buffer, &tile->m_yo);
}

// The old value is released before the slot is overwritten, or whatever it held would be lost.
void SetScriptNumber(RValue* slot, int32_t word) {
  FREE_RValue(slot);
  RValue_SetReal(slot, static_cast<double>(word));
}

// A staged layer that never reached a room.
void DiscardLayer(CLayer* layer) {
  // The name and the script values are released by hand before Give resets the record. The layer
  // is in no list or map at this point, so nothing has to be unlinked.
  if (layer->m_pName != nullptr) qj_free(layer->m_pName);
  layer->m_pName = nullptr;
  for (RValue* value : {&layer->m_beginScript, &layer->m_endScript, &layer->m_effect}) FREE_RValue(value);
  CLayerManager::m_LayerPool.Give(layer);
}

}  // namespace

// Puts 13 fields, which is what kBackgroundRecordBytes counts; DeSerialise takes them in the same
// order.
void CBackKZ2::Serialise(IBuffer* buffer) const {
  PutBool(buffer, visible);
  PutBool(buffer, foreground);
  PutS32(buffer, index);
  PutBool(buffer, htiled);
  PutBool(buffer, vtiled);
  PutF32(buffer, xscale);
  PutF32(buffer, yscale);
  PutBool(buffer, stretch);
  PutS32(buffer, blend);
  for (float value : {alpha, imageIndex, imageSpeed}) PutF32(buffer, value);
  PutS32(buffer, speedType);
}

// On failure the fields read so far keep their new values, so the caller has to drop the object.
bool CBackKZ2::DeSerialise(IBuffer* buffer) {
  return GetBool(buffer, &visible) && GetBool(buffer, &foreground) && GetS32(buffer, &index) &&
         GetBool(buffer, &htiled) && GetBool(buffer, &vtiled) && GetF32(buffer, &xscale) &&
         GetF32(buffer, &yscale) && GetBool(buffer, &stretch) && GetS32(buffer, &blend) &&
         GetF32(buffer, &alpha) && GetF32(buffer, &imageIndex) && GetF32(buffer, &imageSpeed) &&
         GetS32(buffer, &speedType);
}

// Layer fields first, then four groups in a fixed order: backgrounds, tilemaps, sprites, tiles.
// Order is kept within a kind but not between kinds: a sprite, a tile and a sprite come back as
// two sprites, then the tile.
void CLayer::Serialize(IBuffer* buffer) const {
  PutS32(buffer, m_id);
  saved_fields::PutText(buffer, m_pName);
  PutS32(buffer, m_depth);
  for (float value : {m_xoffset, m_yoffset, m_hspeed, m_vspeed}) PutF32(buffer, value);
  PutBool(buffer, m_visible);
  PutBool(buffer, m_dynamic);
  // A method comes back as -1 after loading; only a script given as an index survives a save.
  PutS32(buffer, ScriptWord(m_beginScript));
  PutS32(buffer, ScriptWord(m_endScript));
  PutS32(buffer, EffectWord(m_effect));
  PutS32(buffer, m_shaderID);
  WriteGroup<CLayerBackgroundElement>(buffer, *this, eLayerElementType_Background,
                                      [buffer](const CLayerBackgroundElement& e) {
                                        if (e.m_pBackground != nullptr) {
                                          e.m_pBackground->Serialise(buffer);
                                        } else {
                                          // The element has already been counted, so one without a
                                          // background still needs a record; default values fill
                                          // it.
                                          CBackKZ2().Serialise(buffer);
                                        }
                                      });
  WriteGroup<CLayerTilemapElement>(buffer, *this, eLayerElementType_Tilemap,
                                   [buffer](const CLayerTilemapElement& e) { WriteTilemap(buffer, e); });
  WriteGroup<CLayerSpriteElement>(buffer, *this, eLayerElementType_Sprite,
                                  [buffer](const CLayerSpriteElement& e) { WriteSprite(buffer, e); });
  WriteGroup<CLayerTileElement>(buffer, *this, eLayerElementType_Tile,
                                [buffer](const CLayerTileElement& e) { WriteTile(buffer, e); });
}

bool CLayerManager::DeSerializeLayer(CRoom* room, IBuffer* buffer) {
  // From here on the layer and its elements are held only by this call, so each failure before the
  // layer is inserted has to leave through fail.
  CLayer* layer = m_LayerPool.Take();
  std::vector<CLayerElementBase*> elements;
  const auto fail = [&]() {
    // Elements are not linked to the layer yet, so they go back one by one from the vector.
    for (CLayerElementBase* element : elements) ReturnElement(element);
    DiscardLayer(layer);
    return false;
  };
  // Read into locals first, since the layer keeps these three as script values and not as plain
  // integers.
  int32_t begin = -1, end = -1, effect = -1;
  if (!GetS32(buffer, &layer->m_id) || !saved_fields::GetText(buffer, &layer->m_pName) ||
      !GetS32(buffer, &layer->m_depth) || !GetF32(buffer, &layer->m_xoffset) ||
      !GetF32(buffer, &layer->m_yoffset) || !GetF32(buffer, &layer->m_hspeed) ||
      !GetF32(buffer, &layer->m_vspeed) || !GetBool(buffer, &layer->m_visible) ||
      !GetBool(buffer, &layer->m_dynamic) || !GetS32(buffer, &begin) || !GetS32(buffer, &end) ||
      !GetS32(buffer, &effect) || !GetS32(buffer, &layer->m_shaderID)) {
    return fail();
  }
  SetScriptNumber(&layer->m_beginScript, begin);
  SetScriptNumber(&layer->m_endScript, end);
  // The effect is stored as an integer, whereas the two scripts above are stored as reals.
  FREE_RValue(&layer->m_effect);
  RValue_SetInt32(&layer->m_effect, effect);

  // Each group: the count checked against the bytes left, then its records.
  std::vector<size_t> groupStarts;
  // Notes where the group starts, checks its count, then takes and reads one record at a time.
  // take and read must deal in the same element type.
  const auto readGroup = [&](int recordBytes, auto take, auto read) {
    groupStarts.push_back(elements.size());
    int32_t count = 0;
    // Checked before the loop, so a damaged count cannot drain the pools.
    if (!GetS32(buffer, &count) || !saved_fields::CountFits(buffer, count, recordBytes)) return false;
    for (int32_t i = 0; i < count; ++i) {
      auto* element = take();
      // Listed before it is read, so that fail also returns an element whose record breaks off
      // halfway.
      elements.push_back(element);
      if (!read(element)) return false;
    }
    return true;
  };
  // The groups must come in the order CLayer::Serialize writes them. A failed group ends the
  // chain, and the later ones are not attempted.
  const bool read = readGroup(
                        kBackgroundRecordBytes, [] { return GetNewBackgroundElement(); },
                        [buffer](CLayerBackgroundElement* e) {
                          // The element needs a background object to read into; it owns none when
                          // fresh from the pool.
                          e->m_pBackground = new CBackKZ2();
                          return e->m_pBackground->DeSerialise(buffer);
                        }) &&
                    readGroup(
                        kTilemapRecordBytes, [] { return GetNewTilemapElement(); },
                        [buffer](CLayerTilemapElement* e) { return ReadTilemap(buffer, e); }) &&
                    readGroup(
                        kSpriteRecordBytes, [] { return GetNewSpriteElement(); },
                        [buffer](CLayerSpriteElement* e) { return ReadSprite(buffer, e); }) &&
                    readGroup(
                        kTileRecordBytes, [] { return GetNewTileElement(); },
                        [buffer](CLayerTileElement* e) { return ReadTile(buffer, e); });
  // Two layers under one id would leave the room's map pointing at one only.
  if (!read || room == nullptr || GetLayerFromID(room, layer->m_id) != nullptr) return fail();

  // Index 0 counts as a script, so the test is for zero or more. The shared instance such scripts
  // run on is made before the layer joins the room.
  if (begin >= 0 || end >= 0) GetScriptInstance();
  InsertLayerIntoActiveList(room, layer);
  // A group's first element goes where a new one would; the rest follow it
  // in the saved order, so elements of one kind keep their drawing order.
  CLayerElementBase* previous = nullptr;
  for (size_t i = 0; i < elements.size(); ++i) {
    CLayerElementBase* element = elements[i];
    // With two backgrounds, no tilemaps, three sprites and one tile the starts are 0, 2, 2 and 5,
    // so previous is reset at elements 0, 2 and 5. The empty group shares its start with the next
    // one and does no harm.
    if (std::find(groupStarts.begin(), groupStarts.end(), i) != groupStarts.end()) previous = nullptr;
    // Element ids are not in the save; each element gets a fresh one, so ids held from before the
    // save do not name it.
    element->m_id = m_CurrentElementID++;
    AddElementAfter(room, layer, element, previous);
    previous = element;
    // In a room that is not running, elements stay unbuilt until BuildRoomLayerRuntimeData reaches
    // them.
    if (room == Run_Room) BuildElementRuntimeData(room, layer, element);
  }
  return true;
}
