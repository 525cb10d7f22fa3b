/*
 * Answers script questions about a tileset without changing it: its name, its texture, where it
 * lies on its texture page, and a struct with its layout and animation frames. Each handler takes
 * the tileset index from argument 0. An unknown index raises an error for the texture and UV
 * queries, while the info query returns with the result untouched. The frames part of the struct
 * lists only tiles whose animation row really changes.
 */
#include "Files/Function/Layer/TilesetBuiltins.h"

#include <algorithm>
#include <string>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/ArrayBuild.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Tileset/Tileset.h"
#include "Files/Tileset/TilesetTable.h"

namespace {

// A tile is animated when its row does not just repeat its own index up to
// the first 0 (a row starting with 0 shows nothing and is not animated).
int AnimatedLength(const CTileset& tileset, int tile) {
  // Counts entries up to the first 0 or frameCount. For tile 5, the row 5, 6, 7, 0 gives 3, while
  // 5, 5, 5, 5 gives 0 because it never shows another tile.
  int length = 0;
  bool ownIndexOnly = true;
  while (length < tileset.frameCount) {
    const uint32_t shown = tileset.TileAt(uint32_t(tile), length);
    if (shown == 0) break;
    ownIndexOnly = ownIndexOnly && shown == uint32_t(tile);
    ++length;
  }
  return length == 0 || ownIndexOnly ? 0 : length;
}

// Builds a struct keyed by the tile number as text, each member an array of the tiles shown in
// turn. Tiles that are not animated get no member, so a script must expect missing keys.
void AddFrames(QJObjectBase* info, const CTileset& tileset) {
  RValue frames;
  RValue_SetUndefined(&frames);
  JS_StandardBuiltInObjectConstructor(frames, nullptr, nullptr, 0, nullptr);
  for (int tile = 0; tile < tileset.tileCount; ++tile) {
    const int length = AnimatedLength(tileset, tile);
    // Leaves before row is set up, so there is nothing to free for this tile.
    if (length == 0) continue;
    RValue row;
    RValue_SetUndefined(&row);
    RefDynamicArrayOfRValue* array = NewResultArray(row);
    for (int frame = 0; frame < length; ++frame) {
      RValue entry;
      RValue_SetReal(&entry, double(tileset.TileAt(uint32_t(tile), frame)));
      WriteArrayElement(array, frame, &entry);
    }
    frames.pObj->Add(std::to_string(tile).c_str(), row, MEMBER_DEFAULT);
    // The local value is released once per animated tile, after Add has been given it.
    FREE_RValue(&row);
  }
  info->Add("frames", frames, MEMBER_DEFAULT);
  FREE_RValue(&frames);
}

void F_TilesetGetName(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetStringResult(result, Tileset_Name(QJGetInt32(arguments, 0)));
}

void F_TilesetGetInfo(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const CTileset* tileset = Tileset_Data(QJGetInt32(arguments, 0));
  // The result is freed only after this test, so an unknown tileset leaves it exactly as it came
  // in.
  if (tileset == nullptr) return;
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
  JS_StandardBuiltInObjectConstructor(result, nullptr, nullptr, 0, nullptr);
  QJObjectBase* info = result.pObj;
  // The casts fix the type handed to Add: whole numbers go in as int, the frame length as double.
  info->Add("width", int(tileset->GetWidth()), MEMBER_DEFAULT);
  info->Add("height", int(tileset->GetHeight()), MEMBER_DEFAULT);
  // A tileset with a page entry reports the entry's texture page; without one its own texture
  // field is used.
  info->Add("texture", int(tileset->entry != nullptr ? tileset->entry->tp : tileset->texture),
            MEMBER_DEFAULT);
  info->Add("tile_width", int(tileset->tileWidth), MEMBER_DEFAULT);
  info->Add("tile_height", int(tileset->tileHeight), MEMBER_DEFAULT);
  info->Add("tile_horizontal_separator", int(tileset->separatorX), MEMBER_DEFAULT);
  info->Add("tile_vertical_separator", int(tileset->separatorY), MEMBER_DEFAULT);
  info->Add("tile_columns", int(tileset->columns), MEMBER_DEFAULT);
  info->Add("tile_count", int(tileset->tileCount), MEMBER_DEFAULT);
  info->Add("frame_count", int(tileset->frameCount), MEMBER_DEFAULT);
  // Divided as a double to keep the fraction: 33333 becomes 33.333.
  info->Add("frame_length_ms", double(tileset->frameLengthUs) / 1000.0, MEMBER_DEFAULT);
  AddFrames(info, *tileset);
}

constexpr const char* kNoTileset = "Trying to get texture from non-existing tileset.";

void F_TilesetGetTexture(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const CTileset* tileset = Tileset_Data(QJGetInt32(arguments, 0));
  if (tileset == nullptr) {
    QJError("%s", kNoTileset);
    return;
  }
  FREE_RValue(&result);
  // The texture number is widened to pointer size first, then stored as a pointer value.
  RValue_SetPtr(&result, reinterpret_cast<void*>(static_cast<intptr_t>(tileset->GetTexture())));
}

// Where the entry lies on its page (0 to 1), its trim offsets and the share
// of the image the crop keeps; the whole texture without an entry.
void F_TilesetGetBaseUV(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const CTileset* tileset = Tileset_Data(QJGetInt32(arguments, 0));
  if (tileset == nullptr) {
    QJError("%s", kNoTileset);
    return;
  }
  // These defaults stay when there is no entry, when its page has no texture, or when the original
  // width or height is 0, which would be a division by zero below.
  double uvs[8] = {0, 0, 1, 1, 0, 0, 1, 1};
  const QJTPageEntry* e = tileset->entry;
  const TextureTableEntry* t = e != nullptr ? GR_Texture_Get(e->tp, false, false, false, true) : nullptr;
  if (t != nullptr && t->texture != nullptr && e->ow != 0 && e->oh != 0) {
    const float iw = t->inverseTextureWidth, ih = t->inverseTextureHeight;
    // With an inverse width of 1/1024, an entry at x = 256 that is 128 wide spans 0.25 to 0.375. A
    // crop width of 96 out of an ow of 128 gives a share of 0.75.
    const double values[8] = {
        float(e->x) * iw,   float(e->y) * ih,   float(e->x + e->w) * iw,      float(e->y + e->h) * ih,
        double(e->XOffset), double(e->YOffset), double(e->CropWidth) / e->ow, double(e->CropHeight) / e->oh};
    std::copy(values, values + 8, uvs);
  }
  FREE_RValue(&result);
  CreateArray(&result, 8, uvs[0], uvs[1], uvs[2], uvs[3], uvs[4], uvs[5], uvs[6], uvs[7]);
}

}  // namespace

// The handlers ignore the argument count and read argument 0 straight away, so a call must come
// with at least one argument.
void InstallTilesetFunctions() {
  Function_Replace("tileset_get_texture", F_TilesetGetTexture);
  Function_Replace("tileset_get_uvs", F_TilesetGetBaseUV);
  Function_Replace("tileset_get_name", F_TilesetGetName);
  Function_Replace("tileset_get_info", F_TilesetGetInfo);
}
