#include "tests/rollback_game/RollbackGameData.h"

#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SmallGame.h"

namespace rollback_game {

namespace {

constexpr int kFirstId = 100001;

gamedata::ObjectListSpec Objects() {
  gamedata::ObjectSpec control;
  control.name = "obj_control";
  control.persistent = true;
  control.events = {{0, 0, kControlCreate}, {8, 0, kControlDraw}, {7, 77, kControlStarted}};
  gamedata::ObjectSpec mover;
  mover.name = "obj_mover";
  mover.managed = true;
  mover.events = {{0, 0, kMoverCreate}, {3, 0, kMoverStep}};
  gamedata::ObjectSpec bullet;
  bullet.name = "obj_bullet";
  bullet.managed = true;
  bullet.events = {{0, 0, kBulletCreate}, {3, 0, kBulletStep}};
  gamedata::ObjectListSpec list;
  list.objects = {control, mover, bullet};
  return list;
}

gamedata::RoomInstanceSpec Placed(int id, int object, int x, int y) {
  gamedata::RoomInstanceSpec placed;
  placed.id = id;
  placed.objectIndex = object;
  placed.x = x;
  placed.y = y;
  return placed;
}

gamedata::RoomSpec Room(const char* name, bool withInstances, const RollbackSettings& settings) {
  gamedata::RoomSpec room;
  room.name = name;
  room.width = kRoomWidth;
  room.height = kRoomHeight;
  std::vector<int32_t> ids;
  if (withInstances) {
    // The controller carries the run's settings: frames in x, warm-up frames
    // in y, the leak in its image, single player in its x scale, the frame
    // to leave the game at in its y scale.
    gamedata::RoomInstanceSpec control = Placed(kFirstId, kControl, settings.frames, settings.warmup);
    control.imageIndex = settings.leak ? 1 : 0;
    control.xscale = settings.singlePlayer ? 2 : 1;
    control.yscale = static_cast<float>(settings.leaveAt);
    control.imageSpeed = 0;
    room.instances = {control};
    ids = {kFirstId};
    room.creationOrder = ids;
  }
  gamedata::LayerSpec instances = gamedata::InstanceLayer(2, 0, ids);
  instances.name = "Instances";
  room.layers = {gamedata::ColourLayer(1, 100, 0xFF202020), instances};
  return room;
}

}  // namespace

std::vector<uint8_t> WriteRollbackGame(const RollbackSettings& settings) {
  gamedata::GameDataWriter writer;
  gamedata::HeaderSpec header =
      gamedata::GameHeader("RollbackGame", "Rollback Game", kRoomWidth, kRoomHeight, 2);
  header.maxInstanceId = kFirstId;
  // No frame rate: the frame loop does not wait, the run takes as long as its frames.
  header.gameSpeed = 0;
  gamedata::WriteHeader(writer, header);
  gamedata::WriteCompiledCodeNames(writer, kCodeNames);
  gamedata::WriteObjects(writer, Objects(), 15);
  gamedata::RoomListSpec rooms;
  rooms.rooms = {Room("rm_first", true, settings), Room("rm_second", false, settings)};
  gamedata::WriteRooms(writer, rooms);
  return gamedata::FinishGame(writer);
}

}  // namespace rollback_game
