// The small world the instance and game built-in fuzz targets share: `count`
// objects loaded from a written OBJT chunk (object 1 solid, object 2 a child
// of object 0), one 10 × 10 sprite and the collision trees.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Collision/CollisionInit.h"
#include "Files/Event/ObjectLists.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "tools/gamedata/ObjectWriter.h"

inline void LoadFuzzObjectWorld(int count) {
  gamedata::ObjectListSpec objects;
  for (int i = 0; i < count; ++i) {
    gamedata::ObjectSpec spec;
    spec.name = "obj_" + std::to_string(i);
    spec.spriteIndex = 0;
    spec.parentIndex = i == 2 ? 0 : -1;
    spec.solid = i == 1;
    objects.objects.push_back(spec);
  }
  gamedata::GameDataWriter writer;
  gamedata::WriteObjects(writer, objects, 15);
  // Held by a static for the process: the loaded objects point into it.
  static auto* image = new std::vector<uint8_t>();
  *image = writer.Finish();
  g_wadVersion = 15;
  Wad_SetImage(image->data(), uint32_t(image->size()));
  Object_Init();
  uint8_t* objt = image->data() + 8;
  Object_Load(objt + 8, ReadU32LE(objt + 4), image->data());
  Create_Object_Lists();
  Sprite_Init();
  Sprite_AddEmpty();
  CSprite* box = Sprite_Data(0);
  box->i_numFrames = 1;
  box->i_bbox = {0, 0, 9, 9};
  Collision_Init();
}
