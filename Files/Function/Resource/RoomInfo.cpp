// room_get_info: a room definition as one struct of its settings and,
// optionally, its views, layers (with their elements and tile cells) and
// placed instances.
#include <vector>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/InfoStruct.h"
#include "Files/Function/Resource/ResourceArguments.h"
#include "Files/Function/Resource/ResourceHandlers.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerEffectInfo.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Room/RoomList.h"
#include "Files/Room/TileMapDecode.h"
#include "Files/Support/NumberCasts.h"

namespace {

// Added to a code index to form the script ids reported here. AddView also uses it as the border
// between object and instance numbers.
constexpr int kScriptIdBase = 100000;

// Code with index 7 is reported as 100007, and no code as -1, so callers may pass a null pointer.
int32_t CodeId(const CCode* code) { return code != nullptr ? kScriptIdBase + int32_t(code->m_index) : -1; }

// The check comes first because MethodGetIndex is meant for callable values; a layer without a
// script or effect function reports -1.
int32_t CallableIndex(const RValue& value) { return JS_IsCallable(&value) ? MethodGetIndex(&value) : -1; }

void AddView(InfoStruct& out, const CViewKZ& view) {
  out.Bool("visible", view.visible);
  out.Number("xview", view.xview);
  out.Number("yview", view.yview);
  out.Number("wview", view.wview);
  out.Number("hview", view.hview);
  out.Int("xport", view.xport);
  out.Int("yport", view.yport);
  out.Int("wport", view.wport);
  out.Int("hport", view.hport);
  out.Int("hborder", view.hborder);
  out.Int("vborder", view.vborder);
  out.Int("hspeed", view.hspeed);
  out.Int("vspeed", view.vspeed);
  // One field holds either an object or an instance to follow, told apart by size: 5 becomes an
  // object reference, 100003 an instance reference. A value of -1 falls on the object side.
  out.Ref("object", view.object < kScriptIdBase ? REFTYPE_OBJECT : REFTYPE_INSTANCE, view.object);
  out.Int("cameraID", view.cameraID);
}

// Builds the effect's name, its single layer flag and its parameters as a struct of their own,
// then adds that to the layer as "effectInfo". Each parameter becomes a struct with a name and an
// array of values, even when it has just one value.
void AddEffectInfo(InfoStruct& layer, const CLayerEffectInfo& info) {
  RValue holder;
  RValue_SetUndefined(&holder);
  // The struct writes into holder, which must therefore outlive it and is handed to the layer only
  // after the last field is in.
  InfoStruct out(holder);
  out.Text("name", info.effectType.c_str());
  out.Bool("singleLayerOnly", info.affectsSingleLayerOnly);
  InfoArray params;
  for (const LayerEffectParam& param : info.params) {
    params.AddStruct([&](InfoStruct& entry) {
      entry.Text("name", param.name.c_str());
      InfoArray values;
      // The parameter's type decides which of its two lists is read: strings for text, floats for
      // the other types.
      if (param.type == kEffectParamString) {
        for (const std::string& text : param.strings) {
          RValue value;
          RValue_SetUndefined(&value);
          QJCreateString(&value, text.c_str());
          values.Add(value);
        }
      } else {
        for (float number : param.floats) {
          RValue value;
          RValue_SetReal(&value, param.type == kEffectParamFloat ? double(number) : 0.0);
          values.Add(value);
        }
      }
      entry.Array("values", values.Value());
    });
  }
  out.Array("effectParams", params.Value());
  layer.Struct("effectInfo", holder);
}

// The tilemap's cells, width x height of them: the packed stream of the data
// file is decoded without reading past the file or writing past the count;
// cells it does not reach stay 0.
void AddTiles(InfoStruct& out, const CLayerTilemapElement& tilemap) {
  // A width or height of zero or less counts as no cells, so the script gets an empty array. The
  // product is formed in 64 bits, since two 32-bit sides can multiply to more than an int holds. A
  // map of 40 by 30 gives 1200 cells.
  const int64_t count = tilemap.m_mapWidth > 0 && tilemap.m_mapHeight > 0
                            ? int64_t(tilemap.m_mapWidth) * int64_t(tilemap.m_mapHeight)
                            : 0;
  std::vector<uint32_t> cells(size_t(count), 0);
  if (tilemap.m_pTiles != nullptr && count > 0) {
    // The same pointer can lead to two kinds of data. Inside the data file it is a packed byte
    // stream that has to be decoded; elsewhere it is a plain array with one entry per cell, which
    // is copied.
    if (MemoryInWad(tilemap.m_pTiles)) {
      const auto* packed = reinterpret_cast<const uint8_t*>(tilemap.m_pTiles);
      // The distance to the end of the data file is the number of bytes the decoder may read. It
      // is an upper limit, not the length of this stream.
      DecodeTileMap(packed, size_t(g_pWADEndAddress - packed), cells.data(), count);
    } else {
      for (int64_t i = 0; i < count; ++i) cells[size_t(i)] = tilemap.m_pTiles[i];
    }
  }
  InfoArray tiles;
  // The array gets its full length before the loop, which then fills the slots in place.
  SizeResultArray(tiles.Record(), int(count));
  for (int64_t i = 0; i < count; ++i) {
    RValue cell;
    // The cell is widened from an unsigned value, so a cell with its top bit set stays positive:
    // 0x80000001 becomes 2147483649. The value is built by hand as a 64-bit integer, which keeps
    // all 32 bits exact for scripts that take the cell apart.
    cell.v64 = int64_t(cells[size_t(i)]);
    cell.flags = 0;
    cell.kind = VALUE_INT64;
    WriteArrayElement(tiles.Record(), int(i), &cell);
  }
  out.Array("tiles", tiles.Value());
}

// Adds the fields that belong to one kind of element; AddLayer has already written the common
// ones. The casts are not checked at run time, so m_type must match the real class of the element.
// A new element type needs its own case here, or it reports the common fields alone.
void AddElementFields(InfoStruct& out, const CLayerElementBase& element, bool withTiles) {
  switch (element.m_type) {
    case eLayerElementType_Background: {
      const CBackKZ2* back = static_cast<const CLayerBackgroundElement&>(element).m_pBackground;
      // A background element may have no background data; its entry then ends with the common
      // fields.
      if (back == nullptr) return;
      out.Bool("visible", back->visible);
      out.Ref("sprite_index", REFTYPE_SPRITE, back->index);
      out.Bool("htiled", back->htiled);
      out.Bool("vtiled", back->vtiled);
      out.Number("xscale", back->xscale);
      out.Number("yscale", back->yscale);
      out.Bool("stretch", back->stretch);
      out.Int("blendColour", back->blend);
      out.Number("blendAlpha", back->alpha);
      out.Number("image_index", back->imageIndex);
      out.Number("image_speed", back->imageSpeed);
      out.Int("speed_type", back->speedType);
      return;
    }
    case eLayerElementType_Instance:
      // This is only the id of the instance. Its position and settings are found under
      // "instances", where AddInstance writes the same kind of reference as "id".
      out.Ref("inst_id", REFTYPE_INSTANCE, static_cast<const CLayerInstanceElement&>(element).m_instanceID);
      return;
    case eLayerElementType_Sprite: {
      const auto& sprite = static_cast<const CLayerSpriteElement&>(element);
      out.Ref("sprite_index", REFTYPE_SPRITE, sprite.m_spriteIndex);
      out.Number("image_index", sprite.m_imageIndex);
      out.Number("image_speed", sprite.m_imageSpeed);
      out.Int("speed_type", sprite.m_speedType);
      out.Number("image_xscale", sprite.m_scaleX);
      out.Number("image_yscale", sprite.m_scaleY);
      out.Number("image_angle", sprite.m_angle);
      out.Int("image_blend", int32_t(sprite.m_imageBlend));
      out.Number("image_alpha", sprite.m_imageAlpha);
      out.Number("x", sprite.m_x);
      out.Number("y", sprite.m_y);
      return;
    }
    case eLayerElementType_Tilemap: {
      const auto& tilemap = static_cast<const CLayerTilemapElement&>(element);
      out.Number("x", tilemap.m_x);
      out.Number("y", tilemap.m_y);
      out.Int("width", tilemap.m_mapWidth);
      out.Int("height", tilemap.m_mapHeight);
      out.Int("data_mask", int32_t(tilemap.m_tiledataMask));
      out.Ref("tileset_index", REFTYPE_TILESET, tilemap.m_backgroundIndex);
      // The size, mask and tile set are reported either way; only the cells, by far the largest
      // part, depend on the flag.
      if (withTiles) AddTiles(out, tilemap);
      return;
    }
    case eLayerElementType_ParticleSystem: {
      const auto& particles = static_cast<const CLayerParticleElement&>(element);
      out.Number("x", particles.m_x);
      out.Number("y", particles.m_y);
      out.Ref("ps", REFTYPE_PARTICLE_SYSTEM_INSTANCE, particles.m_ps);
      out.Number("xscale", particles.m_xscale);
      out.Number("yscale", particles.m_yscale);
      out.Number("angle", particles.m_angle);
      out.Int("blend", particles.m_imageBlend);
      out.Number("alpha", particles.m_imageAlpha);
      return;
    }
    case eLayerElementType_Tile: {
      const auto& tile = static_cast<const CLayerTileElement&>(element);
      out.Bool("visible", tile.m_visible);
      out.Ref("sprite_index", REFTYPE_SPRITE, tile.m_index);
      out.Number("x", tile.m_x);
      out.Number("y", tile.m_y);
      out.Int("width", tile.m_w);
      out.Int("height", tile.m_h);
      out.Number("image_xscale", tile.m_xscale);
      out.Number("image_yscale", tile.m_yscale);
      out.Number("image_angle", tile.m_reserved);
      out.Int("image_blend", int32_t(tile.m_blend));
      out.Int("image_alpha", TruncToInt32(tile.m_alpha));
      out.Int("xo", tile.m_xo);
      out.Int("yo", tile.m_yo);
      return;
    }
    case eLayerElementType_Sequence: {
      const auto& sequence = static_cast<const CLayerSequenceElement&>(element);
      out.Ref("seq_id", REFTYPE_SEQUENCE, sequence.m_sequenceIndex);
      out.Number("image_speed", sequence.m_playbackSpeed);
      out.Int("speedType", sequence.m_speedType);
      out.Number("image_xscale", sequence.m_scaleX);
      out.Number("image_yscale", sequence.m_scaleY);
      out.Number("image_angle", sequence.m_angle);
      out.Int("image_blend", int32_t(sequence.m_imageBlend));
      out.Int("image_alpha", TruncToInt32(sequence.m_imageAlpha));
      // Position and head position go out as whole numbers here, so an x of 12.75 is reported as
      // 12. Sprites and text report theirs with the fraction.
      out.Int("x", TruncToInt32(sequence.m_x));
      out.Int("y", TruncToInt32(sequence.m_y));
      out.Int("head_position", TruncToInt32(sequence.m_headPosition));
      return;
    }
    case eLayerElementType_Text: {
      const auto& text = static_cast<const CLayerTextElement&>(element);
      out.Number("x", text.m_x);
      out.Number("y", text.m_y);
      out.Ref("font_index", REFTYPE_FONT, text.m_fontIndex);
      out.Number("xscale", text.m_xscale);
      out.Number("yscale", text.m_yscale);
      out.Number("angle", text.m_angle);
      out.Int("blend", text.m_blend);
      out.Number("alpha", text.m_alpha);
      out.Number("xorigin", text.m_xorigin);
      out.Number("yorigin", text.m_yorigin);
      out.Text("text", text.m_pText);
      // The alignment word holds the horizontal alignment in its low byte
      // and the vertical one in the next.
      out.Int("h_align", text.m_alignment & 0xFF);
      // An alignment word of 0x0201 gives a horizontal alignment of 1 and a vertical one of 2. The
      // mask after the shift drops whatever the higher bytes hold.
      out.Int("v_align", (text.m_alignment >> 8) & 0xFF);
      out.Number("char_spacing", text.m_charSpacing);
      out.Number("line_spacing", text.m_lineSpacing);
      out.Number("frame_width", text.m_frameW);
      out.Number("frame_height", text.m_frameH);
      out.Bool("wrap", text.m_wrap);
      return;
    }
    // An unknown type is no error: the element stays in the list with its id and type.
    default:
      return;
  }
}

// Writes one layer's settings, then its elements in list order if they are wanted. Tile cells are
// reached only through the elements, so withTiles has no effect when withElements is false.
void AddLayer(InfoStruct& out, const CLayer& layer, bool withElements, bool withTiles) {
  out.Int("id", layer.m_id);
  out.Text("name", layer.m_pName);
  out.Int("depth", layer.m_depth);
  out.Number("xoffset", layer.m_xoffset);
  out.Number("yoffset", layer.m_yoffset);
  out.Number("hspeed", layer.m_hspeed);
  out.Number("vspeed", layer.m_vspeed);
  out.Bool("visible", layer.m_visible);
  // The two scripts and the effect are stored as script values, not numbers, and are turned into
  // function indices, with -1 for none.
  out.Int("beginScript", CallableIndex(layer.m_beginScript));
  out.Int("endScript", CallableIndex(layer.m_endScript));
  out.Int("effect", CallableIndex(layer.m_effect));
  out.Bool("effectEnabled", layer.m_effectEnabled);
  out.Bool("effectToBeEnabled", layer.m_effectEnabledRequested);
  out.Ref("shaderID", REFTYPE_SHADER, layer.m_shaderID);
  // A layer without initial effect data has no "effectInfo" field at all, so scripts must test for
  // it before reading it.
  if (layer.m_pInitialEffectInfo != nullptr) AddEffectInfo(out, *layer.m_pInitialEffectInfo);
  // Leaves out the "elements" field altogether, which a script can tell from an empty array on a
  // layer without elements.
  if (!withElements) return;
  InfoArray elements;
  for (const CLayerElementBase* element = layer.m_elements.m_pFirst; element != nullptr;
       element = element->m_pNext) {
    elements.AddStruct([&](InfoStruct& entry) {
      // Elements may be unnamed; the field is then missing rather than empty.
      if (element->m_pName != nullptr) entry.Text("name", element->m_pName);
      entry.Int("id", element->m_id);
      entry.Int("type", element->m_type);
      AddElementFields(entry, *element, withTiles);
    });
  }
  out.Array("elements", elements.Value());
}

// Describes an instance as it is stored in the definition, before any room is built from it.
void AddInstance(InfoStruct& out, const RoomStoredInstance& stored) {
  // The object is reported by name although the field is called "object_index". The index is
  // checked before the name is asked for, and a missing object gives "<undefined>".
  const char* objectName = Object_Exists(stored.objectIndex) ? Object_Name(stored.objectIndex) : nullptr;
  out.Int("x", stored.x);
  out.Int("y", stored.y);
  out.Text("object_index", objectName != nullptr ? objectName : "<undefined>");
  // Code_GetEntry turns the stored number into a code entry, and CodeId turns that into a script
  // id, or into -1 when there is no entry.
  out.Int("creation_code", CodeId(Code_GetEntry(stored.creationCode)));
  out.Int("pre_creation_code", CodeId(Code_GetEntry(stored.preCreationCode)));
  out.Number("xscale", stored.xscale);
  out.Number("yscale", stored.yscale);
  out.Number("image_speed", stored.imageSpeed);
  out.Int("image_index", stored.imageIndex);
  out.Int("colour", int32_t(stored.colour));
  out.Number("angle", stored.angle);
  out.Ref("id", REFTYPE_INSTANCE, stored.id);
}

// An argument left out counts as true. With room_get_info(room, false) the count is 2, so index 1
// is read as false while 2 to 5 lie past the end and switch their parts on.
bool FlagArgument(RValue* arguments, int argumentCount, int index) {
  return index >= argumentCount || QJGetBool(arguments, index);
}

}  // namespace

// Fills the struct in two stages: the room's own settings, which are always present, then the
// three optional lists. The element and tile flags are handed down to AddLayer and matter only
// when layers are wanted.
void F_RoomGetInfo(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  const int index = ReadAsset(arguments, 0, REFTYPE_ROOM, Room_Number());
  const bool withViews = FlagArgument(arguments, argumentCount, 1);
  const bool withInstances = FlagArgument(arguments, argumentCount, 2);
  const bool withLayers = FlagArgument(arguments, argumentCount, 3);
  const bool withElements = FlagArgument(arguments, argumentCount, 4);
  const bool withTiles = FlagArgument(arguments, argumentCount, 5);
  const CRoom* room = Room_Data(index);
  // Returns before the struct is made, so for a slot without a room the result stays as the caller
  // passed it.
  if (room == nullptr) return;
  InfoStruct out(result);
  out.Int("width", room->m_width);
  out.Int("height", room->m_height);
  out.Bool("persistent", room->m_persistent);
  out.Int("creationCode", CodeId(room->m_pCreationCode));
  out.Bool("physicsWorld", room->m_physicsWorld);
  out.Int("physicsGravityX", room->m_physicsGravityX);
  out.Int("physicsGravityY", room->m_physicsGravityY);
  out.Number("physicsPixToMeters", room->m_physicsPixToMeters);
  out.Bool("enableViews", room->m_enableViews);
  out.Bool("clearViewportBackground", room->m_clearViewportBackground);
  if (withViews) {
    InfoArray views;
    for (const CViewKZ& view : room->m_Views)
      views.AddStruct([&](InfoStruct& entry) { AddView(entry, view); });
    out.Array("views", views.Value());
  }
  if (withLayers) {
    InfoArray layers;
    // Layers come in the order of the room's linked list; the depth of each is in its own entry.
    for (const CLayer* layer = room->m_pLayersFirst; layer != nullptr; layer = layer->m_pNext)
      layers.AddStruct([&](InfoStruct& entry) { AddLayer(entry, *layer, withElements, withTiles); });
    out.Array("layers", layers.Value());
  }
  if (withInstances) {
    InfoArray instances;
    const RoomStorage* storage = room->m_pStorageInstances;
    // The test for null storage sits in the loop condition, so a room without storage still gets
    // an "instances" field, holding an empty array.
    for (int64_t i = 0; storage != nullptr && i < storage->count; ++i) {
      // Empty records are skipped, so the array can be shorter than the stored count and its
      // positions need not match the record numbers.
      if (const RoomStoredInstance* stored = storage->records[i])
        instances.AddStruct([&](InfoStruct& entry) { AddInstance(entry, *stored); });
    }
    out.Array("instances", instances.Value());
  }
}
