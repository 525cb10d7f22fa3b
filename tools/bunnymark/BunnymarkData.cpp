#include "tools/bunnymark/BunnymarkData.h"

#include "tools/bunnymark/BunnymarkGame.h"
#include "tools/gameart/Canvas.h"
#include "tools/gameart/PngWrite.h"
#include "tools/gamedata/CodeWriter.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SpriteWriter.h"
#include "tools/gamedata/TextureWriter.h"

namespace bunnymark {

namespace {

constexpr int kFirstInstanceId = 100001;
// Far above any frame rate reached: the frame loop never sleeps.
constexpr int kRoomSpeed = 10000;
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

gamedata::EventSpec Event(int type, int subtype, int code) {
  gamedata::EventSpec event;
  event.type = type;
  event.subtype = subtype;
  event.codeIndex = code;
  return event;
}

gamedata::ObjectListSpec Objects() {
  gamedata::ObjectSpec bench;
  bench.name = "obj_bench";
  bench.events = {Event(0, 0, kBenchCreate), Event(3, 1, kBenchBeginStep), Event(8, 77, kBenchPostDraw)};
  gamedata::ObjectSpec bunny;
  bunny.name = "obj_bunny";
  bunny.spriteIndex = 0;
  bunny.events = {Event(0, 0, kBunnyCreate), Event(3, 0, kBunnyStep)};
  gamedata::ObjectListSpec list;
  list.objects = {bench, bunny};
  return list;
}

gamedata::RoomSpec Room(const BunnymarkSettings& settings) {
  gamedata::RoomSpec room;
  room.name = "rm_bunnymark";
  room.width = kRoomWidth;
  room.height = kRoomHeight;
  room.speed = kRoomSpeed;
  // The controller comes first: its Create event seeds the random numbers
  // every bunny's Create event draws.
  gamedata::RoomInstanceSpec bench;
  bench.id = kFirstInstanceId;
  bench.objectIndex = kBench;
  bench.x = settings.skipped;
  bench.y = settings.measured;
  bench.imageIndex = settings.screenshot ? 1 : 0;
  bench.imageSpeed = 0;
  room.instances.push_back(bench);
  for (int i = 1; i <= settings.bunnies; ++i) {
    gamedata::RoomInstanceSpec bunny;
    bunny.id = kFirstInstanceId + i;
    bunny.objectIndex = kBunny;
    room.instances.push_back(bunny);
  }
  gamedata::LayerSpec background;
  background.name = "Background";
  background.id = 1;
  background.kind = 1;
  background.depth = 100;
  background.background.colour = 0xFF402818;
  gamedata::LayerSpec instances;
  instances.name = "Instances";
  instances.id = 2;
  instances.kind = 2;
  instances.depth = 0;
  for (const gamedata::RoomInstanceSpec& placed : room.instances) {
    room.creationOrder.push_back(placed.id);
    instances.instanceIds.push_back(placed.id);
  }
  room.layers = {background, instances};
  return room;
}

}  // namespace

std::vector<uint8_t> WriteBunnymark(const BunnymarkSettings& settings) {
  gamedata::GameDataWriter writer;
  gamedata::HeaderSpec header;
  header.projectName = "Bunnymark";
  header.displayName = "Bunnymark";
  header.width = kRoomWidth;
  header.height = kRoomHeight;
  // No window option bits: in a window, no full screen and no waiting for
  // the vertical blank.
  header.flags = 0;
  header.maxInstanceId = uint32_t(kFirstInstanceId + settings.bunnies);
  header.roomOrder = {0};
  gamedata::WriteHeader(writer, header);

  std::vector<gamedata::CodeRecordSpec> records;
  for (const char* name : kCodeNames) records.push_back({name, {}});
  gamedata::CodeChunkWriter code(writer, true, records);

  const int16_t size = kBunnySize;
  std::vector<gamedata::Label> entries;
  gamedata::WritePageEntries(writer, {{0, 0, size, size, 0, 0, size, size, size, size, 0}}, &entries);
  gamedata::TexturePageSpec page;
  page.width = kBunnySize;
  page.height = kBunnySize;
  page.image = BunnyPng();
  gamedata::WriteTexturePages(writer, {page});
  gamedata::SpriteSpec sprite;
  sprite.name = "spr_bunny";
  sprite.width = sprite.height = kBunnySize;
  sprite.bboxRight = sprite.bboxBottom = kBunnySize - 1;
  sprite.version = 1;
  sprite.collisionKind = 1;
  sprite.playbackSpeed = 1.0f;
  sprite.playbackSpeedType = 1;
  sprite.frames = {0};
  gamedata::WriteSprites(writer, {sprite}, entries);
  gamedata::WriteObjects(writer, Objects(), kObjectVersion);
  gamedata::RoomListSpec rooms;
  rooms.rooms = {Room(settings)};
  gamedata::WriteRooms(writer, rooms);
  writer.AddChunk("GLOB").U32(0);
  writer.PlaceStringTable();
  return writer.Finish();
}

}  // namespace bunnymark
