// Legacy tile elements for scripts: single rectangles of a sprite on a
// layer. A setter reads its values only once a tile is found, so a bad value
// on a missing element raises nothing.
#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Layer/LayerArguments.h"
#include "Files/Function/Layer/LayerElementFields.h"
#include "Files/Function/Layer/LayerHandlers.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"

namespace {

// Sizes both the array and the loop in F_LayerTileGetRegion: x offset, y offset, width, height.
constexpr int kRegionWords = 4;

// Most tile built-ins quote their name in the count error.
bool QuotedCountIs(int argumentCount, int expected, const char* name) {
  // Takes the same arguments as CountNamedIs, so the macros below can hand it to SetRecordField
  // and GetRecordField as their count check.
  if (argumentCount == expected) return true;
  QJError("\"%s\"() - wrong number of arguments", name);
  return false;
}

// Finds the tile named by argument 0, or answers null when there is no target room or no tile. The
// cast depends on the tile type requested in the same call.
CLayerTileElement* Tile(RValue* arguments) {
  CRoom* room = LayerTargetRoom();
  if (room == nullptr) return nullptr;
  return static_cast<CLayerTileElement*>(LayerElementArgument(room, arguments, 0, eLayerElementType_Tile));
}

// Any non-zero number shows the tile, so 0.25 and -1 both count as visible.
bool ReadVisible(RValue* arguments, int index) { return QJGetFloat(arguments, index) != 0.0f; }

// A reader for the setter macro that answers the colour unsigned, with its bits unchanged: -1
// becomes 0xFFFFFFFF.
uint32_t ReadColour(RValue* arguments, int index) {
  return static_cast<uint32_t>(QJGetInt32(arguments, index));
}

}  // namespace

// Unlike the sprite and text macros, this one takes the reader as a parameter, because tile fields
// mix integers, floats, a colour and a flag. The reader must suit the type of the field.
#define TILE_SETTER(handler, name, field, reader)                                                           \
  void handler(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {                      \
    SetRecordField(result, count, arguments, QuotedCountIs, name, Tile, &CLayerTileElement::field, reader); \
  }
// The fallback is given per field: -1 for the sprite index, 1 for the scales, 0 for the rest, so a
// missing tile also reads as invisible.
#define TILE_GETTER(handler, name, field, missing)                                                           \
  void handler(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {                       \
    GetRecordField(result, count, arguments, QuotedCountIs, name, Tile, &CLayerTileElement::field, missing); \
  }

// layer_tile_change writes m_index, the field that layer_tile_get_sprite reads back.
TILE_SETTER(F_LayerTileChange, "layer_tile_change", m_index, QJGetInt32)
TILE_SETTER(F_LayerTileXscale, "layer_tile_xscale", m_xscale, QJGetFloat)
TILE_SETTER(F_LayerTileYscale, "layer_tile_yscale", m_yscale, QJGetFloat)
TILE_SETTER(F_LayerTileBlend, "layer_tile_blend", m_blend, ReadColour)
TILE_SETTER(F_LayerTileAlpha, "layer_tile_alpha", m_alpha, QJGetFloat)
TILE_SETTER(F_LayerTileX, "layer_tile_x", m_x, QJGetFloat)
TILE_SETTER(F_LayerTileY, "layer_tile_y", m_y, QJGetFloat)
TILE_SETTER(F_LayerTileVisible, "layer_tile_visible", m_visible, ReadVisible)
TILE_GETTER(F_LayerTileGetSprite, "layer_tile_get_sprite", m_index, -1.0)
TILE_GETTER(F_LayerTileGetXscale, "layer_tile_get_xscale", m_xscale, 1.0)
TILE_GETTER(F_LayerTileGetYscale, "layer_tile_get_yscale", m_yscale, 1.0)
TILE_GETTER(F_LayerTileGetBlend, "layer_tile_get_blend", m_blend, 0.0)
TILE_GETTER(F_LayerTileGetAlpha, "layer_tile_get_alpha", m_alpha, 0.0)
TILE_GETTER(F_LayerTileGetX, "layer_tile_get_x", m_x, 0.0)
TILE_GETTER(F_LayerTileGetY, "layer_tile_get_y", m_y, 0.0)
TILE_GETTER(F_LayerTileGetVisible, "layer_tile_get_visible", m_visible, 0.0)

#undef TILE_SETTER
#undef TILE_GETTER

void F_LayerTileRegion(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 5, "layer_tile_region")) return;
  CLayerTileElement* tile = Tile(arguments);
  if (tile == nullptr) return;
  // The four values are stored as given, with no check against the size of the sprite. The result
  // stays -1 after a successful change.
  tile->m_xo = QJGetInt32(arguments, 1);
  tile->m_yo = QJGetInt32(arguments, 2);
  tile->m_w = QJGetInt32(arguments, 3);
  tile->m_h = QJGetInt32(arguments, 4);
}

void F_LayerTileGetRegion(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 1, "layer_tile_get_region")) return;
  CLayerTileElement* tile = Tile(arguments);
  if (tile == nullptr) return;
  // The array is made only once the tile is known, so a script gets either the number -1 or an
  // array of four numbers.
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  // Same order as arguments 1 to 4 of layer_tile_region, so entry 0 goes back in as argument 1 and
  // entry 3 as argument 4.
  const int32_t words[kRegionWords] = {tile->m_xo, tile->m_yo, tile->m_w, tile->m_h};
  for (int i = 0; i < kRegionWords; ++i) {
    RValue word;
    RValue_SetReal(&word, words[i]);
    WriteArrayElement(array, i, &word);
  }
}

// One argument: any element of that id; two: a tile of that id on the layer.
void F_LayerTileExists(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, 0.0);
  if (argumentCount != 1 && argumentCount != 2) {
    QJError("layer_tile_exists() - takes one or two parameters");
    return;
  }
  CRoom* room = LayerTargetRoom();
  if (argumentCount == 1) {
    // The room is tested before the id is read; without a room the answer stays 0. No type test
    // follows, so the id of a sprite or text element answers 1 as well.
    if (room != nullptr && CLayerManager::GetElementFromID(room, QJGetInt32(arguments, 0)) != nullptr)
      SetRealResult(result, 1.0);
    return;
  }
  CLayer* layer = LayerArgument(room, arguments, 0);
  if (layer == nullptr) return;
  CLayerElementBase* element = CLayerManager::GetElementFromID(layer, QJGetInt32(arguments, 1));
  // This form does test the kind: the same sprite id that answers 1 with one argument answers 0
  // here, even on the right layer.
  if (element != nullptr && element->m_type == eLayerElementType_Tile) SetRealResult(result, 1.0);
}

void F_LayerTileCreate(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 8, "layer_tile_create")) return;
  CRoom* room = LayerTargetRoom();
  CLayer* layer = LayerArgument(room, arguments, 0);
  if (layer == nullptr) {
    // Goes to the console as a message instead of through QJError, which the sprite and text
    // versions use; the script gets -1.
    dbg_csol->Output("layer_tile_create() - could not find specified layer in current room\n");
    return;
  }
  CLayerTileElement* tile = CLayerManager::GetNewTileElement();
  // Scripts pass layer, x, y, sprite, then the region as left, top, width and height, so arguments
  // 4 to 7 fill the same fields as layer_tile_region.
  tile->m_index = QJGetInt32(arguments, 3);
  tile->m_x = QJGetFloat(arguments, 1);
  tile->m_y = QJGetFloat(arguments, 2);
  tile->m_xo = QJGetInt32(arguments, 4);
  tile->m_yo = QJGetInt32(arguments, 5);
  tile->m_w = QJGetInt32(arguments, 6);
  tile->m_h = QJGetInt32(arguments, 7);
  // No argument covers visibility, so a new tile starts out shown; layer_tile_visible can change
  // that later.
  tile->m_visible = true;
  // Drawn from the counter that sprite and text elements use too, and set before the tile joins
  // its layer.
  tile->m_id = CLayerManager::m_CurrentElementID++;
  CLayerManager::AddElementToLayer(room, layer, tile, false);
  // Only a tile placed in the running room gets its run-time data here, and only after it is on
  // the layer.
  if (room == Run_Room) CLayerManager::BuildElementRuntimeData(room, layer, tile);
  SetRealResult(result, tile->m_id);
}

// Any element kind: the id alone names what goes.
void F_LayerTileDestroy(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  // Also the answer after a removal, since nothing below writes the result.
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 1, "layer_tile_destroy")) return;
  CRoom* room = LayerTargetRoom();
  if (room == nullptr) return;
  CLayerManager::RemoveElement(room, QJGetInt32(arguments, 0), true, false);
}
