// The world the rollback section fuzz targets share: three objects (0 and 1
// managed, 2 not) loaded from a written OBJT chunk, the placeholder object,
// one built-in for methods, and a room made afresh for every input with
// three managed instances and an unmanaged one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/Collector.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Event/ObjectLists.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectTable.h"
#include "tools/gamedata/ObjectWriter.h"

namespace rollback_fuzz {

inline void Method(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetReal(&result, 1); }

inline void LoadWorld() {
  g_fInhibitDefaultOutput = true;
  g_fGarbageCollection = false;
  gamedata::ObjectListSpec objects;
  for (int i = 0; i < 3; ++i) {
    gamedata::ObjectSpec spec;
    spec.name = "obj_" + std::to_string(i);
    spec.managed = i < 2;
    objects.objects.push_back(spec);
  }
  gamedata::GameDataWriter writer;
  gamedata::WriteObjects(writer, objects, 15);
  static auto* image = new std::vector<uint8_t>();
  *image = writer.Finish();
  g_wadVersion = 15;
  Wad_SetImage(image->data(), uint32_t(image->size()));
  Object_Init();
  uint8_t* objt = image->data() + 8;
  Object_Load(objt + 8, ReadU32LE(objt + 4), image->data());
  CreateDummyObject();
  Create_Object_Lists();
  Function_Add("rollback_fuzz_method", Method, 0, false);
}

// The room emptied and filled again.
inline CRoom* FreshRoom() {
  static CRoom* room = new CRoom();
  Run_Room = room;
  room->ClearInstances();
  room->ClearDeactiveInstances();
  room_maxid = 99999;
  for (int object : {0, 1, 0, 2}) room->AddInstance(0.0f, 0.0f, object)->i_flags |= INSTANCE_CREATED;
  return room;
}

}  // namespace rollback_fuzz
