// The world of the rollback state fuzz target: a managed and an unmanaged
// object and two rooms with an "Instances" layer, loaded through the real
// loaders and started in the first room; every input starts from the first
// room with two managed instances and an unmanaged one.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Event/EventInit.h"
#include "Files/GameFlow/GameRun.h"
#include "Files/GameFlow/RoomTransitions.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/RoomList.h"
#include "Files/Sequence/AnimCurveLoad.h"
#include "tests/common/ChunkDriver.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"

namespace rollback_rooms_fuzz {

constexpr int kInstancesLayer = 10;

inline void LoadWorld() {
  g_fInhibitDefaultOutput = true;
  g_fGarbageCollection = false;
  g_wadVersion = 15;
  Event_Init();
  CLayerManager::Init();
  GameFlow_Init();
  New_Room = ROOM_CHANGE_NONE;
  Run_Running = true;

  gamedata::ObjectListSpec objects;
  gamedata::ObjectSpec unit;
  unit.name = "obj_unit";
  unit.managed = true;
  gamedata::ObjectSpec plain;
  plain.name = "obj_plain";
  objects.objects = {unit, plain};
  gamedata::LayerSpec instances;
  instances.name = "Instances";
  instances.id = kInstancesLayer;
  instances.kind = 2;
  gamedata::RoomSpec first;
  first.name = "rm_first";
  first.layers = {instances};
  gamedata::RoomSpec second = first;
  second.name = "rm_second";
  gamedata::RoomListSpec rooms;
  rooms.rooms = {first, second};
  gamedata::GameDataWriter writer;
  gamedata::WriteObjects(writer, objects, 15);
  gamedata::WriteRooms(writer, rooms);
  static auto* image = new runner_test::Image(writer.Finish());
  Object_Init();
  Room_Init();
  Sequence_Init();
  runner_test::DriveChunks(*image);
  gamedata::HeaderSpec header;
  header.roomOrder = {0, 1};
  gamedata::GameDataWriter headerWriter;
  gamedata::WriteHeader(headerWriter, header);
  static const std::vector<uint8_t> bytes = headerWriter.Finish();
  Room_LoadOrder(bytes.data() + 16, ReadU32LE(bytes.data() + 12));
  StartGame(false);
  SetInRollbackMultiplayer(true);
  // The rooms go with the process, so that only what an input leaves counts as a leak.
  std::atexit([] {
    Run_Room = nullptr;
    Room_Free();
  });
}

// Back in the first room with its managed instances made afresh.
inline void FreshRoom() {
  New_Room = ROOM_CHANGE_NONE;
  if (Current_Room != 0) SwitchRoom(0);
  Run_Room->ClearInstances();
  Run_Room->ClearDeactiveInstances();
  CLayer* layer = CLayerManager::GetLayerFromID(Run_Room, kInstancesLayer);
  for (int object : {0, 1, 0}) {
    CInstance* instance = Run_Room->AddInstance(float(object * 10), 5.0f, layer, object);
    if (instance != nullptr) instance->i_flags |= INSTANCE_CREATED;
  }
  CInstance::ms_provisionallyDeadCount = 0;
}

}  // namespace rollback_rooms_fuzz
