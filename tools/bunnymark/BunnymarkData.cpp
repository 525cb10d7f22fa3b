#include "tools/bunnymark/BunnymarkData.h"

#include "tools/bunnymark/BunnymarkGame.h"
#include "tools/gameart/Canvas.h"
#include "tools/gameart/PngWrite.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SmallGame.h"
#include "tools/gamedata/SpriteWriter.h"

namespace bunnymark {

namespace {

constexpr int kFirstInstanceId = 100001;
constexpr int kObjectVersion = 15;

// A face on a light square with a dark border; main.lua draws the same.
std::vector<uint8_t> BunnyPng() {
  gameart::Canvas page(kBunnySize, kBunnySize);
  page.FillRect(0, 0, kBunnySize, kBunnySize, 0x303030);
  page.FillRect(2, 2, kBunnySize - 4, kBunnySize - 4, 0xE8E8E8);
  page.FillRect(9, 10, 4, 4, 0x202020);
  page.FillRect(19, 10, 4, 4, 0x202020);
  page.FillRect(14, 18, 4, 4, 0xF07090);
  return gameart::EncodePng(page);
}

gamedata::ObjectListSpec Objects() {
  gamedata::ObjectSpec bench;
  bench.name = "obj_bench";
  bench.events = {{0, 0, kBenchCreate}, {3, 1, kBenchBeginStep}, {8, 75, kBenchGuiEnd}};
  gamedata::ObjectSpec bunny;
  bunny.name = "obj_bunny";
  bunny.spriteIndex = 0;
  bunny.events = {{0, 0, kBunnyCreate}, {3, 0, kBunnyStep}};
  gamedata::ObjectListSpec list;
  list.objects = {bench, bunny};
  return list;
}

gamedata::RoomSpec Room(const BunnymarkSettings& settings) {
  gamedata::RoomSpec room;
  room.name = "rm_bunnymark";
  room.width = kRoomWidth;
  room.height = kRoomHeight;
  // The controller comes first: its Create event seeds the random numbers
  // every bunny's Create event draws.
  gamedata::RoomInstanceSpec bench;
  bench.id = kFirstInstanceId;
  bench.objectIndex = kBench;
  bench.x = settings.skipped;
  bench.y = settings.measured;
  bench.imageIndex = settings.screenshot ? 1 : 0;
  bench.xscale = settings.applicationSurface ? 1.0f : 0.0f;
  bench.imageSpeed = 0;
  room.instances.push_back(bench);
  for (int i = 1; i <= settings.bunnies; ++i) {
    gamedata::RoomInstanceSpec bunny;
    bunny.id = kFirstInstanceId + i;
    bunny.objectIndex = kBunny;
    room.instances.push_back(bunny);
  }
  std::vector<int32_t> ids;
  for (const gamedata::RoomInstanceSpec& placed : room.instances) ids.push_back(placed.id);
  room.creationOrder = ids;
  room.layers = {gamedata::ColourLayer(1, 100, 0xFF402818), gamedata::InstanceLayer(2, 0, ids)};
  return room;
}

}  // namespace

std::vector<uint8_t> WriteBunnymark(const BunnymarkSettings& settings) {
  gamedata::GameDataWriter writer;
  // No window option bits (flags 0): in a window, no full screen and no
  // waiting for the vertical blank.
  gamedata::HeaderSpec header = gamedata::GameHeader("Bunnymark", "Bunnymark", kRoomWidth, kRoomHeight, 1);
  header.maxInstanceId = uint32_t(kFirstInstanceId + settings.bunnies);
  // Game speed 0: no frame rate, so the frame loop never waits and the
  // benchmark measures how fast frames can be made.
  header.gameSpeed = 0;
  gamedata::WriteHeader(writer, header);
  gamedata::WriteCompiledCodeNames(writer, kCodeNames);

  const int16_t size = kBunnySize;
  const std::vector<gamedata::Label> entries =
      gamedata::WriteOnePage(writer, {gamedata::WholeEntry(0, 0, size, size)}, size, size, BunnyPng());
  gamedata::WriteSprites(writer, {gamedata::OneFrameSprite("spr_bunny", size, size, 0)}, entries);
  gamedata::WriteObjects(writer, Objects(), kObjectVersion);
  gamedata::RoomListSpec rooms;
  rooms.rooms = {Room(settings)};
  gamedata::WriteRooms(writer, rooms);
  return gamedata::FinishGame(writer);
}

}  // namespace bunnymark
